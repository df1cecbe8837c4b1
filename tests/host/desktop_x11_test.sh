#!/usr/bin/env bash
# The tray icon and the popover on real X11 panels, each under a private Xvfb: XFCE's panel with
# xfwm4 (light and dark; top, bottom, left and right; the XEmbed tray and StatusNotifierItem, with
# the icons installed and tinted too; 125 % and 2x) and trayer on black. On each: the icon reads
# at 3:1 all round on the panel's own pixels; a left click opens the popover against the panel
# next to the icon, inside the screen's free area (as high as that area where it is lower), with
# the keyboard focus; a click on another window hides it; a right click shows the menu (the
# app's on XEmbed, the panel's own through DBusMenu on StatusNotifierItem, and only that one).
#   desktop_x11_test.sh <hourlune> <panel_contrast> [pictures folder]
# Pictures (the icon on its panel at 4x, the screen with the popover open) go to the folder
# given or $HOURLUNE_DESKTOP_OUT, when either is set.
set -uo pipefail
app=${1:?usage: desktop_x11_test.sh <hourlune> <panel_contrast> [pictures folder]}
pc=${2:?usage: desktop_x11_test.sh <hourlune> <panel_contrast> [pictures folder]}
out=${3:-${HOURLUNE_DESKTOP_OUT:-}}

for tool in Xvfb xdotool xfce4-panel xfwm4 trayer dbus-run-session; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps.sh --test)"
    exit 77
  fi
done
[[ -n "$out" ]] && mkdir -p "$out"

# One desktop: <name> <panel: xfce|trayer> <dark: true|false> <edge: top|bottom|left|right>
#   <tray: xembed|sni|sni-installed> <screen WxH> <scale>
# "sni-installed": the icons are installed as the package does, and the panel tints symbolic
# icons (it finds the -symbolic form of the name the app gives).
one_desktop() {
  local name=$1 panel=$2 dark=$3 edge=$4 tray=$5 size=$6 scale=$7
  local scratch pids=() failed=""
  scratch=$(mktemp -d)
  fail() { failed="$name: $*"; echo "FAIL: $failed"; }
  stop() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$scratch"
  }
  mkdir -p "$scratch/home" "$scratch/config/xfce4/xfconf/xfce-perchannel-xml" "$scratch/data" \
           "$scratch/cache" "$scratch/runtime"
  chmod 700 "$scratch/runtime"
  export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
         XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime" NO_AT_BRIDGE=1
  printf 'GOOGLE_MAP_API_KEY=\nUPDATER_STATIC_URL=\n' >"$scratch/env"

  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$scratch/display" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do [[ -s "$scratch/display" ]] && break; sleep 0.05; done
  export DISPLAY=":$(head -n1 "$scratch/display")"
  local sw=${size%x*} sh=${size#*x}
  # Services the bus starts get the private settings too (xfconfd reads the panel's).
  dbus-update-activation-environment HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME \
    XDG_RUNTIME_DIR DISPLAY NO_AT_BRIDGE 2>/dev/null

  if [[ $panel == xfce ]]; then
    local position mode=0
    case $edge in
      top) position="p=6;x=0;y=0" ;;
      bottom) position="p=10;x=0;y=0" ;;
      left) position="p=5;x=0;y=0"; mode=1 ;;
      right) position="p=1;x=0;y=0"; mode=1 ;;
    esac
    cat >"$scratch/config/xfce4/xfconf/xfce-perchannel-xml/xfce4-panel.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="dark-mode" type="bool" value="$dark"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="$position"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="28"/>
      <property name="mode" type="uint" value="$mode"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray">
      <property name="symbolic-icons" type="bool" value="$([[ $tray == sni-installed ]] && echo true || echo false)"/>
    </property>
  </property>
</channel>
EOF
    xfwm4 --compositor=off >"$scratch/wm.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do xdotool search --class xfwm4 >/dev/null 2>&1 && break; sleep 0.05; done
    xfce4-panel >"$scratch/panel.log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do xdotool search --class wrapper-2.0 >/dev/null 2>&1 && break; sleep 0.05; done
  else
    # No window manager here: nothing moves the keyboard focus between windows.
    trayer --edge top --align right --widthtype request --height 24 --tint 0x000000 \
           --transparent true --alpha 0 --SetDockType false --SetPartialStrut false >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do xdotool search --class trayer >/dev/null 2>&1 && break; sleep 0.05; done
  fi

  if [[ $tray == sni-installed ]]; then
    local icons="$scratch/data/icons/hicolor"
    mkdir -p "$icons/scalable/apps" "$icons/symbolic/apps"
    cp /usr/share/icons/hicolor/index.theme "$icons/"
    cp "$sources/src/host/resources/statusbar_icon.svg" "$icons/scalable/apps/org.hourlune.Hourlune-tray.svg"
    cp "$sources/packaging/org.hourlune.Hourlune-tray-symbolic.svg" "$icons/symbolic/apps/"
  fi
  local bus=()
  [[ $tray == xembed ]] && bus=(-u DBUS_SESSION_BUS_ADDRESS)
  env "${bus[@]}" -u WAYLAND_DISPLAY HOURLUNE_ENV_FILE="$scratch/env" QT_QPA_PLATFORM=xcb \
    QT_SCALE_FACTOR="$scale" "$app" >"$scratch/app.out" 2>"$scratch/app.log" &
  local app_pid=$!
  pids+=($app_pid)

  geometry_of() { # <window id> -> "x y w h"
    local g
    g=$(xdotool getwindowgeometry "$1" 2>/dev/null) || return 1
    sed -n 's/.*Position: \(-\{0,1\}[0-9]*\),\(-\{0,1\}[0-9]*\).*/\1 \2/p' <<<"$g" | tr '\n' ' '
    sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\).*/\1 \2/p' <<<"$g"
  }
  # The icon's cell: its own window on an XEmbed tray, the tray plugin's on XFCE's SNI host.
  local cell="" id x y w h
  for _ in $(seq 100); do
    kill -0 "$app_pid" 2>/dev/null || { fail "hourlune exited early"; break; }
    if [[ $tray == xembed ]]; then
      # Read once docked: a new icon window shows briefly where the tray has not put it yet.
      for id in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        read -r x y w h <<<"$(geometry_of "$id")"
        if (( w >= 16 && w <= 64 && h >= 16 && h <= 64 )) &&
           "$pc" screen $x $y $w $h >/dev/null 2>&1; then
          cell="$x $y $w $h"
          break
        fi
      done
    else
      for id in $(xdotool search --onlyvisible --class wrapper-2.0 2>/dev/null); do
        read -r x y w h <<<"$(geometry_of "$id")"
        "$pc" screen $x $y $w $h >/dev/null 2>&1 && { cell="$x $y $w $h"; break; }
      done
    fi
    [[ -n "$cell" ]] && break
    sleep 0.1
  done
  [[ -z "$failed" && -z "$cell" ]] && fail "no tray icon appeared"
  if [[ -z "$failed" ]]; then
    local reading
    reading=$("$pc" screen $cell ${out:+"$out/$name-icon.png"}) || fail "icon unreadable: $reading"
    echo "$name: $reading"
  fi

  # The panel's rect: where the free area begins.
  local panel_rect="0 0 0 0"
  if [[ $panel == xfce ]]; then
    for id in $(xdotool search --onlyvisible --class xfce4-panel 2>/dev/null); do
      read -r x y w h <<<"$(geometry_of "$id")"
      (( w >= 100 || h >= 100 )) && panel_rect="$x $y $w $h"
    done
  else
    for id in $(xdotool search --onlyvisible --class trayer 2>/dev/null); do
      read -r x y w h <<<"$(geometry_of "$id")"
      panel_rect="$x $y $w $h"
    done
  fi

  popover() { # sets px py pw ph of the shown popover
    local id
    for id in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
      read -r px py pw ph <<<"$(geometry_of "$id")"
      (( pw >= 300 )) && { popover_id=$id; return 0; }
    done
    return 1
  }
  hidden() { ! popover; }
  snap() { # <what>: the whole screen, when pictures are asked for
    [[ -n "$out" ]] || return 0
    "$pc" screen 0 0 1 1 "$scratch/shot.png" >/dev/null 2>&1
    mv "$scratch/shot-screen.png" "$out/$name-$1.png"
  }
  wait_for() { for _ in $(seq 60); do "$1" && return 0; sleep 0.05; done; return 1; }
  local px py pw ph popover_id
  if [[ -z "$failed" ]]; then
    read -r x y w h <<<"$cell"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    if ! wait_for popover; then
      fail "left click opened no popover"
    else
      sleep 0.4
      popover
      echo "$name: icon at $cell, panel $panel_rect, popover at $px,$py ${pw}x${ph}"
      snap popover
      local bx by bw bh
      read -r bx by bw bh <<<"$panel_rect"
      # Inside the screen and off the panel.
      (( px >= 0 && py >= 0 && px + pw <= sw && py + ph <= sh )) ||
        fail "popover $px,$py ${pw}x${ph} runs off the ${size} screen"
      case $edge in
        top) (( py >= by + bh - 2 && py <= by + bh + 2 )) || fail "popover not under the top panel" ;;
        bottom) (( py + ph <= by + 2 && py + ph >= by - 2 )) || fail "popover not above the bottom panel" ;;
        left) (( px >= bx + bw - 2 && px <= bx + bw + 2 )) || fail "popover not beside the left panel" ;;
        right) (( px + pw <= bx + 2 && px + pw >= bx - 2 )) || fail "popover not beside the right panel" ;;
      esac
      # Near the icon along the panel.
      if [[ $edge == left || $edge == right ]]; then
        (( y + h / 2 >= py - 2 && y + h / 2 <= py + ph + 2 )) || fail "popover far from the icon"
      else
        (( x + w / 2 >= px - 2 && x + w / 2 <= px + pw + 2 )) || fail "popover far from the icon"
      fi
      # As wide as ever, and no higher than the free area.
      local scaled_width
      scaled_width=$(awk -v s="$scale" 'BEGIN { printf "%d", 360 * s + 0.5 }')
      (( pw == scaled_width )) || fail "popover ${pw} wide, not ${scaled_width}"
    fi
  fi
  if [[ -z "$failed" && $panel == xfce ]]; then
      [[ "$(xdotool getactivewindow 2>/dev/null)" == "$popover_id" ]] ||
        fail "the popover has no keyboard focus"
      # Another window taking the focus hides it.
      local ox=40
      (( px < sw / 2 )) && ox=$((sw - 260))
      QT_QPA_PLATFORM=xcb "$pc" window $ox $((sh / 2)) >/dev/null 2>&1 &
      local other=$!
      pids+=($other)
      local other_id=""
      for _ in $(seq 60); do
        other_id=$(xdotool search --onlyvisible --pid "$other" 2>/dev/null | head -n1)
        [[ -n "$other_id" ]] && break
        sleep 0.05
      done
      if [[ -n "$other_id" ]]; then
        read -r x y w h <<<"$(geometry_of "$other_id")"
        xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
        wait_for hidden || fail "the popover stayed when another window took the focus"
      else
        fail "the other window did not show"
      fi
      kill "$other" 2>/dev/null
  fi
  # A right click: the XEmbed tray shows the app's native menu; XFCE's StatusNotifierItem host
  # shows the same entries through DBusMenu itself, and the app then shows none of its own.
  if [[ -z "$failed" ]]; then
    read -r x y w h <<<"$cell"
    sleep 0.4
    app_menu() {
      local id mx my mw mh
      for id in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        read -r mx my mw mh <<<"$(geometry_of "$id")"
        (( mw > 64 && mw < 300 )) && return 0
      done
      return 1
    }
    panel_menu() { # a window of the panel's that was not there before the click
      local id
      for id in $(xdotool search --onlyvisible --name '' 2>/dev/null); do
        grep -qx "$id" <<<"$before" || return 0
      done
      return 1
    }
    local before
    before=$(xdotool search --onlyvisible --name '' 2>/dev/null)
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 3
    if [[ $tray == xembed ]]; then
      wait_for app_menu || fail "right click showed no menu"
    else
      wait_for panel_menu || fail "right click showed no menu of the panel's"
      sleep 0.3
      ! app_menu || fail "the app showed a second menu over the panel's"
    fi
    snap menu
    xdotool key Escape
  fi
  if [[ -n "$failed" ]]; then
    echo "--- $name: hourlune's log"; tail -n 20 "$scratch/app.log"
  fi
  stop
  [[ -z "$failed" ]]
}
export -f one_desktop
sources=$(cd "$(dirname "$0")/../.." && pwd)
export app pc out sources

status=0
while read -r name panel dark edge tray size scale; do
  dbus-run-session -- bash -c 'one_desktop "$@"' _ "$name" "$panel" "$dark" "$edge" "$tray" \
    "$size" "$scale" 2> >(grep -v -e 'fd limit' -e 'Activating service' -e 'Successfully activated' >&2) ||
    status=1
done <<'EOF'
xfce-light-top-xembed xfce false top xembed 1280x800 1
xfce-dark-bottom-xembed xfce true bottom xembed 1280x800 1
xfce-dark-left-xembed xfce true left xembed 1280x800 1
xfce-light-right-sni xfce false right sni 1280x800 1
xfce-dark-top-sni xfce true top sni 1280x800 1
xfce-light-top-sni-installed-tinted xfce false top sni-installed 1280x800 1
xfce-dark-top-sni-installed-tinted xfce true top sni-installed 1280x800 1
xfce-light-bottom-sni-laptop-125 xfce false bottom sni 1366x768 1.25
xfce-dark-top-xembed-scale2 xfce true top xembed 1920x1080 2
trayer-black-top-xembed trayer false top xembed 1280x800 1
EOF
(( status == 0 )) && echo PASS
exit $status
