#!/usr/bin/env bash
# Hourlune against GNOME Clocks, side by side under bench/measure_gui.py (a private Xvfb, a tray,
# rounds interleaved A B A B): hourlune with its popover opened at start and twenty stored places,
# gnome-clocks with four world clocks. Prints the measurer's medians, then the paired ratios of
#   start -> first paint, memory (PSS, anonymous PSS), CPU shown idle, and the hidden minute.
#   bench/compare_gnome_clocks.sh [--runs N] [--idle S] [--json PATH] [--hourlune PATH]
# --hourlune measures an already built program instead of building a release.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=15 idle=60 json="" program=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --idle) idle=$2; shift 2 ;;
    --json) json=$2; shift 2 ;;
    --hourlune) program=$(realpath "$2"); shift 2 ;;
    *) echo "usage: $0 [--runs N] [--idle S] [--json PATH] [--hourlune PATH]" >&2; exit 2 ;;
  esac
done
"$root/scripts/install-deps.sh" --test
sudo=""; [[ $(id -u) -ne 0 ]] && sudo="sudo"
command -v gnome-clocks >/dev/null ||
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends gnome-clocks
command -v dbus-run-session >/dev/null ||
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends dbus-daemon

if [[ -z "$program" ]]; then
  build="$root/build-release"
  echo "== release build ($build)"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DHOURLUNE_BUILD_TESTS=OFF -DHOURLUNE_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" --target hourlune
  program="$build/src/host/hourlune"
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'GOOGLE_MAP_API_KEY=\nUPDATER_STATIC_URL=\n' >"$scratch/env"
[[ -n "$json" ]] || json="$scratch/measure.json"

echo "== measure_gui: $runs rounds, idle ${idle} s (shown, and hidden for hourlune)"
# The machine may be shared: only ratios from one interleaved run mean anything. A second start
# of hourlune toggles its popover: that hides it.
python3 "$root/bench/measure_gui.py" --runs "$runs" --warmup 1 --idle "$idle" --settle 3 --tray \
  --json "$json" \
  --label hourlune --setup "sh $root/bench/compare/hourlune-20-places.sh" \
  --hide "env HOURLUNE_ENV_FILE=$scratch/env $program" \
  "env HOURLUNE_BENCH=1 HOURLUNE_ENV_FILE=$scratch/env $program" \
  --label gnome-clocks --setup "sh $root/bench/compare/gnome-clocks-world-clocks.sh" \
  "gnome-clocks"

echo "== hourlune against gnome-clocks (paired by round; goal in brackets)"
python3 - "$json" <<'PY'
import json, statistics, sys
doc = json.load(open(sys.argv[1]))
runs = [r for r in doc["runs"] if not r["warmup"] and r["ok"]]
def value(label, rnd, key):
    for r in runs:
        if r["label"] == label and r["round"] == rnd:
            return r["metrics"].get(key)
    return None
rounds = sorted({r["round"] for r in runs})
def paired(key_a, key_b=None):
    out = []
    for rnd in rounds:
        a, b = value("hourlune", rnd, key_a), value("gnome-clocks", rnd, key_b or key_a)
        if a is not None and b:
            out.append(a / b)
    return out
def line(title, ratios, goal):
    if not ratios:
        print("%-44s n/a" % title); return
    med = statistics.median(ratios)
    print("%-44s %.3f (min %.3f, max %.3f, n %d)  [<= %.2f: %s]" % (
        title, med, min(ratios), max(ratios), len(ratios), goal, "met" if med <= goal else "NOT met"))
line("start -> first paint / clocks start -> window", paired("paint_ms", "map_ms"), 0.5)
line("  (first paint / clocks first paint)", paired("paint_ms"), 0.5)
line("memory: PSS", paired("pss_mib"), 0.65)
line("memory: anonymous PSS", paired("pss_anon_mib"), 0.4)
line("CPU, a minute shown and idle (schedstat)", paired("shown_sched_ms"), 0.5)
line("  (utime+stime)", paired("shown_cpu_ms"), 0.5)
def own(key):
    return [r["metrics"][key] for r in runs if r["label"] == "hourlune" and r["metrics"].get(key) is not None]
wakeups = own("hidden_ctxsw")
scale = 60.0 / doc["settings"]["idle"]
if wakeups:
    print("%-44s main-thread wake-ups per minute median %.1f, max %.1f  [<= 2: %s]" % (
        "hourlune hidden a minute", statistics.median(wakeups) * scale, max(wakeups) * scale,
        "met" if statistics.median(wakeups) * scale <= 2 else "NOT met"))
else:
    print("hourlune hidden a minute: not measured")
for label in ("hourlune", "gnome-clocks"):
    m = lambda k: statistics.median([r["metrics"][k] for r in runs if r["label"] == label and r["metrics"].get(k) is not None] or [float("nan")])
    print("%s medians: paint %.0f ms, map %.0f ms, PSS %.1f MiB, anon %.1f MiB, shown CPU %.1f ms, "
          "hidden CPU %.1f ms, hidden wake-ups %.0f" % (label, m("paint_ms"), m("map_ms"), m("pss_mib"),
          m("pss_anon_mib"), m("shown_sched_ms"), m("hidden_sched_ms"), m("hidden_ctxsw")))
print("load at the end: %s (nproc %s)" % (" ".join(doc["machine"].get("loadavg_at_end", [])), doc["machine"].get("nproc")))
PY
