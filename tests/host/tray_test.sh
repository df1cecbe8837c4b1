#!/usr/bin/env bash
# Drives the tray icon of a real `hourlune` under a private Xvfb with trayer as the tray:
# a left click opens the 360x640 popover, a second one closes it, one right click while it is
# open shows the menu, "Exit" in that menu quits with status 0, and clicks print nothing on
# standard output.
#   tray_test.sh <path to hourlune>
set -uo pipefail
app=${1:?usage: tray_test.sh <hourlune>}

for tool in Xvfb trayer xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (apt-get install xvfb trayer xdotool)"
    exit 77
  fi
done

scratch=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  echo "--- hourlune output:"; cat "$scratch/app.out" "$scratch/app.log" 2>/dev/null
  exit 1
}

# Our own X server on a free display; -displayfd tells which.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [[ -s "$scratch/display" ]] && break; sleep 0.1; done
[[ -s "$scratch/display" ]] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$scratch/display")"
echo "X display $DISPLAY"

trayer --edge top --align right --widthtype request --height 24 \
       --SetDockType false --SetPartialStrut false >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do xdotool search --class trayer >/dev/null 2>&1 && break; sleep 0.1; done
xdotool search --class trayer >/dev/null 2>&1 || fail "trayer did not start"

# A private home, settings and environment file: the run touches nothing of the user's.
mkdir -p "$scratch/home" "$scratch/config" "$scratch/data" "$scratch/cache" "$scratch/runtime"
chmod 700 "$scratch/runtime"
printf 'GOOGLE_MAP_API_KEY=\nUPDATER_STATIC_URL=\n' >"$scratch/env"
run_app() { # [timeout] [args]: the same private environment for every start
  local limit=()
  [[ "${1:-}" == timeout ]] && { limit=(timeout 20); shift; }
  "${limit[@]}" env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY \
    HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
    XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
    HOURLUNE_ENV_FILE="$scratch/env" QT_QPA_PLATFORM=xcb \
    "$app" "$@"
}
# Started directly (not through the function) so that $! is hourlune's own pid.
env -u DBUS_SESSION_BUS_ADDRESS -u WAYLAND_DISPLAY \
  HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
  XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
  HOURLUNE_ENV_FILE="$scratch/env" QT_QPA_PLATFORM=xcb \
  "$app" >"$scratch/app.out" 2>"$scratch/app.log" &
app_pid=$!
pids+=($app_pid)

# The icon docks into trayer: a 22x22-ish child window of trayer's window.
icon=""
for _ in $(seq 150); do
  kill -0 "$app_pid" 2>/dev/null || fail "hourlune exited early"
  for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null) || continue
    size=$(sed -n 's/.*Geometry: //p' <<<"$geometry")
    w=${size%x*}; h=${size#*x}
    if (( w >= 16 && w <= 32 && h >= 16 && h <= 32 )); then
      pos=$(sed -n 's/.*Position: \([0-9]*,[0-9]*\).*/\1/p' <<<"$geometry")
      icon="$((${pos%,*} + w / 2)) $((${pos#*,} + h / 2))"
      break
    fi
  done
  [[ -n "$icon" ]] && break
  sleep 0.1
done
[[ -n "$icon" ]] || fail "no tray icon appeared"
echo "icon at $icon"

popover_mapped() {
  for id in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    if xdotool getwindowgeometry "$id" 2>/dev/null | grep -q 'Geometry: 360x640'; then
      return 0
    fi
  done
  return 1
}
wait_for() { # <condition> <what>
  for _ in $(seq 100); do "$1" && return 0; sleep 0.1; done
  fail "$2"
}
popover_hidden() { ! popover_mapped; }

xdotool mousemove $icon click 1
wait_for popover_mapped "left click did not open a 360x640 popover"
# Kept on the screen (1280 wide) although the icon sits at its right edge.
for id in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
  geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null) || continue
  grep -q 'Geometry: 360x640' <<<"$geometry" || continue
  x=$(sed -n 's/.*Position: \([0-9-]*\),.*/\1/p' <<<"$geometry")
  (( x >= 0 && x + 360 <= 1280 )) || fail "popover at x=$x runs off the screen"
done
echo "popover open"
sleep 0.5
xdotool mousemove $icon click 1
wait_for popover_hidden "second left click did not close the popover"
echo "popover closed"

# Later starts hand over to this one and end at once: a plain start and --toggle open or
# close the popover, --show only opens it; Escape closes it.
second() { # <what> [args]
  local what=$1; shift
  run_app timeout "$@" >>"$scratch/second.log" 2>&1 || fail "$what: the second start did not exit 0"
  kill -0 "$app_pid" 2>/dev/null || fail "$what: the first instance went away"
}
second "--toggle" --toggle
wait_for popover_mapped "--toggle did not open the popover"
second "--toggle again" --toggle
wait_for popover_hidden "a second --toggle did not close the popover"
second "a plain start"
wait_for popover_mapped "a second plain start did not open the popover"
second "--show" --show
sleep 0.5
popover_mapped || fail "--show closed the open popover"
xdotool key Escape
wait_for popover_hidden "Escape did not close the popover"
echo "second starts and Escape work"

# One right click while the popover is open shows the menu (and the popover goes).
xdotool mousemove $icon click 1
wait_for popover_mapped "left click did not open the popover before the right click"
sleep 0.5
find_menu() { # sets $menu to "x y w h" of the shown menu, "" when none
  menu=""
  for id in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null) || continue
    size=$(sed -n 's/.*Geometry: //p' <<<"$geometry")
    [[ "$size" == "360x640" ]] && continue
    (( ${size%x*} > 40 )) || continue # the icon itself
    pos=$(sed -n 's/.*Position: \([0-9]*,[0-9]*\).*/\1/p' <<<"$geometry")
    menu="${pos%,*} ${pos#*,} ${size%x*} ${size#*x}"
  done
  [[ -n "$menu" ]]
}
menu_gone() { ! find_menu; }
xdotool mousemove $icon click 3
wait_for find_menu "right click over the open popover showed no menu"
wait_for popover_hidden "the popover stayed open under the menu"
echo "menu over the popover works"

# Once the menu has closed, a left click opens the popover again; a right click shows the menu.
xdotool key Escape
wait_for menu_gone "Escape did not close the menu"
sleep 0.5
xdotool mousemove $icon click 1
wait_for popover_mapped "left click after the menu did not open the popover"
sleep 0.5
xdotool mousemove $icon click 1
wait_for popover_hidden "left click did not close the popover after the menu"
sleep 0.5
xdotool mousemove $icon click 3
wait_for find_menu "right click showed no menu"
read -r mx my mw mh <<<"$menu"
echo "menu at $mx,$my ${mw}x${mh}"
# "Exit" is the last of three rows: "Hourlune", a separator, "Exit".
xdotool mousemove $((mx + mw / 2)) $((my + mh - 12))
sleep 0.3
xdotool click 1

for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$app_pid" 2>/dev/null; then fail "Exit did not quit"; fi
wait "$app_pid"; status=$?
[[ $status -eq 0 ]] || fail "hourlune exited with $status"
[[ ! -s "$scratch/app.out" ]] || fail "clicks printed on standard output: $(head -c 200 "$scratch/app.out")"
echo "PASS"
