#!/usr/bin/env bash
# The tray icon and the popover on Wayland, each compositor headless and private:
# - sway with swaybar, natively at output scale 2 (1920x1080, so 960x540) with the bar on top,
#   and through XWayland at 1366x768 scale 1.25 with the bar at the bottom. The icon reads at
#   3:1 all round on swaybar's pixels (grim); the host's Activate (what a click on the icon
#   sends) opens the popover at the bar's corner by the tray, inside the free area, as high as
#   that area, focused, with no border; another window taking the focus hides it; the host's
#   ContextMenu (swaybar has no DBusMenu) opens it with the app's menu, whose "Exit" (Return on a
#   virtual keyboard) quits with status 0. Once with the icons installed as the package does
#   (swaybar draws the one it finds by name, untinted).
# - Weston headless, which has no keyboard or pointer: the app starts, keeps running, and opens
#   its window on --toggle.
# sway refuses to run as root: as root the compositors and the app run as "nobody".
#   desktop_wayland_test.sh <hourlune> <panel_contrast> [pictures folder]
# Pictures go to the folder given or $HOURLUNE_DESKTOP_OUT, when either is set.
set -uo pipefail

if [[ "${1:-}" == --inner ]]; then
  shift
  case_name=$1 compositor=$2 platform=$3 resolution=$4 scale=$5 edge=$6
  cd "$S" || exit 1
  failed=""
  pids=()
  fail() { [[ -z "$failed" ]] && failed="$case_name: $*"; echo "FAIL: $case_name: $*"; }
  finish() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    if [[ -n "$failed" ]]; then
      echo "--- $case_name: hourlune's log"; tail -n 20 "$S/app.log"
      echo "--- compositor's log"; tail -n 10 "$S/compositor.log"
    fi
    [[ -z "$failed" ]]
    exit $?
  }
  snap() { [[ -n "$OUT" ]] && grim "$OUT/$case_name-$1.png" 2>/dev/null; }
  wait_for() { for _ in $(seq "${2:-60}"); do "$1" && return 0; sleep 0.05; done; return 1; }

  if [[ $compositor == weston ]]; then
    weston --backend=headless-backend.so --socket=wayland-hl --idle-time=0 \
      >"$S/compositor.log" 2>&1 &
    pids+=($!)
    socket_up() { [[ -S "$XDG_RUNTIME_DIR/wayland-hl" ]]; }
    wait_for socket_up 100 || { fail "weston did not start"; finish; }
    export WAYLAND_DISPLAY=wayland-hl QT_QPA_PLATFORM=wayland
    "$APP" >"$S/app.out" 2>"$S/app.log" &
    app_pid=$!
    pids+=($app_pid)
    sleep 2
    kill -0 "$app_pid" 2>/dev/null || { wait "$app_pid"; fail "hourlune ended with $? at start"; finish; }
    timeout 20 "$APP" --toggle >>"$S/app.log" 2>&1 || fail "--toggle did not reach the running app"
    sleep 1
    kill -0 "$app_pid" 2>/dev/null || { wait "$app_pid"; fail "hourlune ended with $? on --toggle"; finish; }
    echo "$case_name: runs without a keyboard or pointer, opens on --toggle"
    finish
  fi

  cat >"$S/sway.config" <<EOF
output HEADLESS-1 resolution $resolution scale $scale
default_border pixel 2
bar {
  position $edge
  status_command while :; do echo ready; sleep 60; done
  tray_output *
}
exec env > $S/sway.env
EOF
  sway -c "$S/sway.config" >"$S/compositor.log" 2>&1 &
  pids+=($!)
  socket_up() { [[ -S "$XDG_RUNTIME_DIR/wayland-1" ]] && ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock >/dev/null 2>&1; }
  wait_for socket_up 100 || { fail "sway did not start"; finish; }
  export WAYLAND_DISPLAY=wayland-1
  SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -n1)
  export SWAYSOCK
  env_up() { [[ -s "$S/sway.env" ]]; }
  wait_for env_up 100
  if [[ $platform == xcb ]]; then
    DISPLAY=$(sed -n 's/^DISPLAY=//p' "$S/sway.env")
    [[ -n "$DISPLAY" ]] || { fail "sway started no XWayland"; finish; }
    export DISPLAY
  fi
  export QT_QPA_PLATFORM=$platform
  "$APP" >"$S/app.out" 2>"$S/app.log" &
  app_pid=$!
  pids+=($app_pid)

  # The item swaybar shows: the service the watcher lists.
  item=""
  find_item() {
    item=$(gdbus call --session --dest org.kde.StatusNotifierWatcher \
             --object-path /StatusNotifierWatcher \
             --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher \
             RegisteredStatusNotifierItems 2>/dev/null | grep -o "'[^']*'" | head -n1 | tr -d "'")
    [[ -n "$item" ]]
  }
  wait_for find_item 200 || { fail "no tray item registered with swaybar"; finish; }
  service=${item%%/*}
  path=/${item#*/}
  [[ "$item" == */* ]] || path=/StatusNotifierItem
  call_item() { gdbus call --session --dest "$service" --object-path "$path" \
                  --method "org.kde.StatusNotifierItem.$1" 0 0 >/dev/null; }

  if [[ $case_name == *installed* ]]; then
    icon_name=$(gdbus call --session --dest "$service" --object-path "$path" \
                  --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem IconName)
    [[ "$icon_name" == *"'org.hourlune.Hourlune-tray'"* ]] || fail "the item names no installed icon: $icon_name"
  fi
  # The free area (the focused workspace) and the output, in sway's logical pixels.
  read -r fx fy fw fh <<<"$(swaymsg -t get_workspaces -r |
    jq -r '.[] | select(.focused) | "\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height)"')"
  read -r ow oh <<<"$(swaymsg -t get_outputs -r | jq -r '.[0] | "\(.rect.width) \(.rect.height)"')"
  # The icon: the right end of the bar, on swaybar's own pixels.
  sleep 1
  grim "$S/bar.png"
  read -r pw ph <<<"$(awk -v w="$ow" -v h="$oh" -v s="$scale" \
                       'BEGIN { printf "%d %d", w * s + 0.5, h * s + 0.5 }')"
  bar=$(awk -v h="$oh" -v f="$fh" -v s="$scale" 'BEGIN { printf "%d", (h - f) * s }')
  if [[ $edge == top ]]; then cy=0; else cy=$((ph - bar)); fi
  # The tray sits at the bar's right end, its icon a little smaller than the bar is high (the cell
  # stays inside the bar, so that its surroundings give the bar's colour).
  reading=$("$PC" "$S/bar.png" $((pw - bar + 2)) $((cy + 2)) $((bar - 2)) $((bar - 4)) ${OUT:+"$OUT/$case_name-icon.png"}) ||
    fail "icon unreadable: $reading"
  echo "$case_name: $reading"

  window() { # the popover in sway's tree: "x y w h focused visible border" or nothing
    swaymsg -t get_tree -r | jq -r --argjson pid "$app_pid" '.. | objects
      | select(.pid? == $pid and .type? == "floating_con")
      | "\(.rect.x) \(.rect.y) \(.rect.width) \(.rect.height) \(.focused) \(.visible) \(.border)"' |
      head -n1
  }
  placed() {
    read -r x y w h focused visible border <<<"$(window)"
    [[ "${visible:-}" == true && "$x" -gt 0 ]]
  }
  hidden() { [[ -z "$(window)" ]] || { read -r _ _ _ _ _ visible _ <<<"$(window)"; [[ $visible != true ]]; }; }
  call_item Activate
  if ! wait_for placed 100; then
    fail "Activate did not open a floating popover: $(window)"
  else
    sleep 0.3
    read -r x y w h focused visible border <<<"$(window)"
    echo "$case_name: free area $fx,$fy ${fw}x$fh; popover at $x,$y ${w}x$h focused=$focused border=$border"
    snap popover
    expected_h=$(( fh < 640 ? fh : 640 ))
    (( w == 360 )) || fail "popover ${w} wide"
    (( h == expected_h )) || fail "popover ${h} high, not $expected_h"
    (( x + w == fx + fw )) || fail "popover not at the right edge"
    if [[ $edge == top ]]; then
      (( y == fy )) || fail "popover not under the bar"
    else
      (( y + h == fy + fh )) || fail "popover not above the bar"
    fi
    [[ $focused == true ]] || fail "the popover has no keyboard focus"
    [[ $border == none ]] || fail "the popover has a border ($border)"

    QT_QPA_PLATFORM=wayland "$PC" window 10 10 >/dev/null 2>&1 &
    other=$!
    pids+=($other)
    wait_for hidden 100 || fail "the popover stayed when another window took the focus"
    kill "$other" 2>/dev/null
  fi

  sleep 0.4
  call_item ContextMenu
  wait_for placed 100 || fail "ContextMenu did not open the popover with the menu"
  sleep 0.5
  snap menu
  # The menu's first choice is "Exit": Return on a virtual keyboard chooses it.
  if command -v wtype >/dev/null; then
    # A keyboard that has just appeared may lose its first key: typed after a pause, again.
    for _ in 1 2 3; do
      wtype -s 400 -k Return 2>>"$S/app.log" || fail "wtype could not type"
      for _ in $(seq 20); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.05; done
      kill -0 "$app_pid" 2>/dev/null || break
    done
    if kill -0 "$app_pid" 2>/dev/null; then
      fail "Return on the menu's Exit did not quit"
    else
      wait "$app_pid"
      status=$?
      (( status == 0 )) || fail "hourlune ended with $status after Exit"
      echo "$case_name: Exit from the app's menu quit"
    fi
  fi
  finish
fi

app=$(readlink -f "${1:?usage: desktop_wayland_test.sh <hourlune> <panel_contrast> [pictures folder]}")
pc=$(readlink -f "${2:?usage: desktop_wayland_test.sh <hourlune> <panel_contrast> [pictures folder]}")
out=${3:-${HOURLUNE_DESKTOP_OUT:-}}
for tool in sway swaybar swaymsg grim weston jq gdbus dbus-run-session; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps.sh --test)"
    exit 77
  fi
done
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  command -v runuser >/dev/null || { echo "SKIP: runuser is missing (sway refuses root)"; exit 77; }
  as_user=(runuser -u nobody --)
  # A build inside a private folder (/root) is out of nobody's reach.
  if ! runuser -u nobody -- test -x "$app" || ! runuser -u nobody -- test -x "$pc"; then
    echo "SKIP: nobody cannot run $app (a build folder others cannot enter)"
    exit 77
  fi
fi
if [[ -n "$out" ]]; then
  mkdir -p "$out"
  [[ ${#as_user[@]} -gt 0 ]] && chmod 777 "$out"
fi
self=$(readlink -f "$0")
sources=$(cd "$(dirname "$self")/../.." && pwd)

status=0
while read -r name compositor platform resolution scale edge; do
  scratch=$(mktemp -d)
  mkdir -p "$scratch/home" "$scratch/runtime" "$scratch/config" "$scratch/data" "$scratch/cache"
  printf 'GOOGLE_MAP_API_KEY=\nUPDATER_STATIC_URL=\n' >"$scratch/env"
  if [[ $name == *installed* ]]; then
    # The icons as the package installs them: swaybar then draws the one it finds by name.
    icons="$scratch/data/icons/hicolor"
    mkdir -p "$icons/scalable/apps" "$icons/symbolic/apps"
    cp /usr/share/icons/hicolor/index.theme "$icons/"
    cp "$sources/src/host/resources/statusbar_icon.svg" "$icons/scalable/apps/org.hourlune.Hourlune-tray.svg"
    cp "$sources/packaging/org.hourlune.Hourlune-tray-symbolic.svg" "$icons/symbolic/apps/"
  fi
  chmod 755 "$scratch"
  chmod 644 "$scratch/env"
  [[ ${#as_user[@]} -gt 0 ]] && chown -R nobody "$scratch"
  chmod 700 "$scratch/runtime"
  "${as_user[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin S="$scratch" APP="$app" PC="$pc" OUT="$out" \
    HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/runtime" XDG_CONFIG_HOME="$scratch/config" \
    XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" HOURLUNE_ENV_FILE="$scratch/env" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman FONTCONFIG_FILE=/etc/fonts/fonts.conf \
    dbus-run-session -- bash "$self" --inner "$name" "$compositor" "$platform" "$resolution" \
    "$scale" "$edge" 2> >(grep -v -e 'fd limit' -e Fontconfig >&2) || status=1
  rm -rf "$scratch"
done <<'EOF'
sway-native-scale2-top sway wayland 1920x1080 2 top
sway-xwayland-125-bottom sway xcb 1366x768 1.25 bottom
sway-native-installed-top sway wayland 1280x800 1 top
weston-headless weston wayland - - -
EOF
(( status == 0 )) && echo PASS
exit $status
