#!/usr/bin/env bash
# Hourlune with 20 and with 200 stored places against a bare Qt Quick window (the floor), side by
# side under bench/measure_gui.py (a private Xvfb and tray, rounds interleaved), then the place
# maps made for QML per run (bench_startup). Prints each figure against its goal:
#   20 places:  PSS and anonymous PSS <= 1.1x the bare window, first real content <= 1.1x it
#   200 places: PSS <= 1.1x and first content <= 1.2x the 20-place figures, a shown minute costs
#               what it costs at 20
#   hidden: no wake-up a minute; shown idle: one, and the minute's CPU <= 29 ms (GNOME Clocks)
#   bench/floor/places_floor.sh [--runs N] [--idle S] [--build DIR] [--json PATH]
# --build takes an existing build folder (with hourlune, bench_bare_window and bench_startup)
# instead of configuring a release one.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=7 idle=60 build="" json=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    --build) build=$(realpath "$2"); shift 2 ;;
    --json) json=$2; shift 2 ;;
    *) echo "usage: $0 [--runs N] [--idle S] [--build DIR] [--json PATH]" >&2; exit 2 ;;
  esac
done
if [[ -z "$build" ]]; then
  "$root/scripts/install-deps.sh" --test
  build="$root/build-release"
  echo "== release build ($build)"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DHOURLUNE_BUILD_TESTS=OFF -DHOURLUNE_BUILD_BENCH=ON >/dev/null
  cmake --build "$build" --target hourlune bench_bare_window bench_startup
fi
program="$build/src/host/hourlune"
bare="$build/bench/floor/bench_bare_window"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'GOOGLE_MAP_API_KEY=\nUPDATER_STATIC_URL=\n' >"$scratch/env"
[[ -n "$json" ]] || json="$scratch/measure.json"
setup="sh $root/bench/compare/hourlune-20-places.sh"

echo "== measure_gui: $runs rounds, idle ${idle} s (shown, and hidden for hourlune)"
# The machine may be shared: only ratios from one interleaved run mean anything. A second start
# of hourlune toggles its popover: that hides it. The software renderer, as on a machine without
# a GPU.
QT_QUICK_BACKEND=software python3 "$root/bench/measure_gui.py" --runs "$runs" --warmup 1 \
  --idle "$idle" --settle 3 --tray --json "$json" \
  --label bare "$bare" \
  --label hourlune-20 --setup "$setup 20" \
  --hide "env HOURLUNE_ENV_FILE=$scratch/env $program" \
  "env HOURLUNE_BENCH=1 HOURLUNE_ENV_FILE=$scratch/env $program" \
  --label hourlune-200 --setup "$setup 200" \
  --hide "env HOURLUNE_ENV_FILE=$scratch/env $program" \
  "env HOURLUNE_BENCH=1 HOURLUNE_ENV_FILE=$scratch/env $program"

echo "== place maps made for QML over a start (bench_startup, offscreen)"
maps20=$(env -u DISPLAY "$build/bench/startup/bench_startup" 3 3 "$program" --places 20 | tail -1)
maps200=$(env -u DISPLAY "$build/bench/startup/bench_startup" 3 3 "$program" --places 200 | tail -1)
echo "$maps20"
echo "$maps200"

echo "== goals (paired by round; goal in brackets)"
python3 - "$json" "$maps20" "$maps200" <<'PY'
import json, re, statistics, sys
doc = json.load(open(sys.argv[1]))
runs = [r for r in doc["runs"] if not r["warmup"] and r["ok"]]
rounds = sorted({r["round"] for r in runs})
scale = 60.0 / doc["settings"]["idle"]
def value(label, rnd, key):
    for r in runs:
        if r["label"] == label and r["round"] == rnd:
            return r["metrics"].get(key)
    return None
def med(label, key):
    values = [r["metrics"][key] for r in runs if r["label"] == label and r["metrics"].get(key) is not None]
    return statistics.median(values) if values else float("nan")
def ratio(a, b, key_a, key_b=None):
    out = []
    for rnd in rounds:
        x, y = value(a, rnd, key_a), value(b, rnd, key_b or key_a)
        if x is not None and y:
            out.append(x / y)
    return out
def line(title, ratios, goal):
    if not ratios:
        print("%-52s n/a" % title); return
    m = statistics.median(ratios)
    print("%-52s %.2fx (min %.2f, max %.2f)  [<= %.2fx: %s]" % (
        title, m, min(ratios), max(ratios), goal, "met" if m <= goal else "NOT met"))
def absolute(title, figure, unit, goal):
    print("%-52s %.1f %s  [<= %s: %s]" % (title, figure, unit, goal,
                                          "met" if figure <= goal else "NOT met"))

print("%-14s %9s %9s %9s %9s %11s %11s %14s" % ("medians", "map ms", "content", "PSS MiB",
      "anon MiB", "shown CPU", "hidden CPU", "hidden wake/min"))
for label in ("bare", "hourlune-20", "hourlune-200"):
    print("%-14s %9.1f %9.1f %9.1f %9.1f %9.1f ms %9.1f ms %14.1f" % (
        label, med(label, "map_ms"), med(label, "paint_ms"), med(label, "pss_mib"),
        med(label, "pss_anon_mib"), med(label, "shown_sched_ms"), med(label, "hidden_sched_ms"),
        med(label, "hidden_ctxsw") * scale))
print()
line("20 places: PSS / bare", ratio("hourlune-20", "bare", "pss_mib"), 1.1)
line("20 places: anonymous PSS / bare", ratio("hourlune-20", "bare", "pss_anon_mib"), 1.1)
line("20 places: first real content / bare", ratio("hourlune-20", "bare", "paint_ms"), 1.1)
line("200 places: PSS / 20 places", ratio("hourlune-200", "hourlune-20", "pss_mib"), 1.1)
line("200 places: first real content / 20 places", ratio("hourlune-200", "hourlune-20", "paint_ms"), 1.2)
line("200 places: a shown minute's CPU / 20 places", ratio("hourlune-200", "hourlune-20", "shown_sched_ms"), 1.1)
for label in ("hourlune-20", "hourlune-200"):
    absolute("%s: a shown minute's CPU (GNOME Clocks 29 ms)" % label,
             med(label, "shown_sched_ms") * scale, "ms", 29)
    absolute("%s: main-thread wake-ups a minute hidden" % label,
             med(label, "hidden_ctxsw") * scale, "", 0)
for text in sys.argv[2:]:
    found = re.search(r"\((\d+) places\).*place maps for QML (-?\d+)", text)
    if found:
        print("%-52s %s" % ("%s places: place maps made for QML in a start" % found.group(1),
                            found.group(2)))
print("load at the end: %s (nproc %s)" % (" ".join(doc["machine"].get("loadavg_at_end", [])),
                                           doc["machine"].get("nproc")))
PY
