#!/usr/bin/env bash
# When the header clock of the running app turns, against the real minute: the app runs under
# libfaketime from a chosen moment (default: 40 s before London's clocks go forward, 2027-03-28
# 01:00 UTC) on a private Xvfb, and the header's text is read through the accessibility tree
# every 20 ms. Prints each change and how long after the minute it came.
# Usage: bench/places/clock_lag.sh BINARY [START_UTC] [SECONDS] [TZ]
# Needs: Xvfb, faketime, dbus-run-session, at-spi2-core, python3-pyatspi.
set -u
bin=${1:?binary}
start=${2:-2027-03-28 00:59:20}
seconds=${3:-150}
zone=${4:-Europe/London}
T=$(mktemp -d /tmp/clock_lag.XXXXXX); export T
trap 'rm -rf "$T"' EXIT
export XDG_CONFIG_HOME=$T/config XDG_DATA_HOME=$T/data XDG_CACHE_HOME=$T/cache
export XDG_RUNTIME_DIR=$T/run HOME=$T/home
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$HOME"
chmod 700 "$XDG_RUNTIME_DIR"
cat > "$T/poll.py" <<'PY'
import math, sys, time, pyatspi
offset, duration = float(sys.argv[1]), float(sys.argv[2])
def find_app():
    desk = pyatspi.Registry.getDesktop(0)
    for _ in range(300):
        for i in range(desk.childCount):
            a = desk.getChildAtIndex(i)
            if a is not None and "hourlune" in (a.name or "").lower():
                return a
        time.sleep(0.1)
    sys.exit("no accessible application named hourlune")
def header_clock(acc):
    try:
        if acc.getRoleName() == "panel" and acc.name == "Current place":
            for i in range(acc.childCount):
                c = acc.getChildAtIndex(i)
                if c.getRoleName() == "label":
                    return c
        for i in range(acc.childCount):
            found = header_clock(acc.getChildAtIndex(i))
            if found is not None:
                return found
    except Exception:
        return None
app = find_app()
label = None
while label is None:
    label = header_clock(app)
    time.sleep(0.1)
shown, end, lags = label.name, time.time() + duration, []
print("shown at start:", shown, flush=True)
while time.time() < end:
    t0 = time.time()
    name = label.name
    t1 = time.time()
    if name != shown:
        fake = (t0 + t1) / 2 + offset
        lag = fake - math.floor(fake / 60) * 60
        lags.append(lag)
        print(f"{shown} -> {name} at {time.strftime('%H:%M:%S', time.gmtime(fake))} UTC: "
              f"{lag:.2f} s after the minute", flush=True)
        shown = name
    time.sleep(0.02)
if lags:
    print(f"header clock: {len(lags)} turns, {min(lags):.2f}-{max(lags):.2f} s after the minute")
PY
Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp > "$T/display" 2>/dev/null & XVFB=$!
for _ in $(seq 50); do [ -s "$T/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$T/display")
offset=$(( $(date -u -d "$start" +%s) - $(date +%s) ))
export bin offset seconds zone
dbus-run-session -- bash -c '
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 & L=$!
  sleep 1
  TZ=$zone QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 HOURLUNE_BENCH=1 \
    faketime -f "+$offset" "$bin" > "$T/app.out" 2>&1 & A=$!
  /usr/bin/python3 "$T/poll.py" "$offset" "$seconds" 2>&1 | grep -v -E "^\s*(return Atspi|dbind-WARNING)"
  kill $A $L 2>/dev/null
' 2> >(grep -v "fd limit" >&2)
kill $XVFB 2>/dev/null
