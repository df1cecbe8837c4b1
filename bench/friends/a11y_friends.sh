#!/usr/bin/env bash
# Real pointer input on the friends tab of a built app, through /work/shared/tools/a11y:
#   bench/friends/a11y_friends.sh BUILD_DIR     (with hourlune and friends_fake_server built; the
#   app is pointed at the loopback server through a settings file)
# Signs in by clicking "Login by google" (a stand-in browser follows the loopback sign-in page)
# and "Continue" on the first-sign-in question,
# double-clicks "Accept", slides a friend aside, clicks "Delete" and double-clicks "Yes", refreshes
# from the menu and with F5, opens the status field's text menu with Shift+F10 (a picture goes to
# $A11Y_SHOTS when set) and prints what the server received: one PATCH and one DELETE.
set -u
build=${1:?build dir}
tool=${A11Y_TOOL:-/work/shared/tools/a11y}
shim=$(mktemp -d)
cat > "$shim/browser" <<'B'
#!/bin/sh
exec /usr/bin/python3 -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1], timeout=10).read()' "$1"
B
chmod +x "$shim/browser"
port=${A11Y_PORT:-18090}
printf 'HOURLUNE_BACKEND_BASE_URL=http://127.0.0.1:%s\n' "$port" > "$shim/hourlune.env"
cp "$shim/browser" "$shim/xdg-open"
# A keyring unlocked up front: no password prompt grabs the pointer.
cat > "$shim/setup.sh" <<'S'
mkdir -p "$XDG_DATA_HOME/dbus-1/services"
printf '%s\n' '[D-BUS Service]' 'Name=org.freedesktop.secrets' \
  'Exec=/bin/sh -c "printf %s a11y-pass | /usr/bin/gnome-keyring-daemon --unlock --components=secrets --foreground"' \
  > "$XDG_DATA_HOME/dbus-1/services/org.freedesktop.secrets.service"
S
"$build/bench/friends/friends_fake_server" "$port" 3 2 > "$shim/server.log" 2>&1 &
server=$!
sleep 1
A11Y_SETUP="bash $shim/setup.sh" A11Y_ENV="BROWSER=$shim/browser PATH=$shim:/usr/bin:/bin HOURLUNE_ENV_FILE=$shim/hourlune.env" \
  "$tool" "$build/src/host/hourlune" absent:Cancel 'click:Login by google' 'until:Is this you?=30' \
  'expect:Me Myself' "shot:${A11Y_SHOTS:-$shim}/confirm.png" click:Continue 'until:Ana Lindqvist=30' \
  wait:2 'expect:Me Myself' dblclick:Accept wait:2 count:Accept=1 'drag:Bo Ferreira=-150,0' wait:1 \
  click:Delete wait:1 dblclick:Yes wait:2 'absent:Bo Ferreira' press:Menu wait:1 expect:Refresh \
  press:Refresh key:Escape key:F5 wait:1 key:Tab key:shift+F10 wait:1 \
  'expect:Select All' "shot:${A11Y_SHOTS:-$shim}/status-menu.png" key:Escape wait:1 'absent:Select All'
rc=$?
kill $server
echo "--- the server received:"
grep -E '^(PATCH|DELETE|POST) /api/collections/friends_requests' "$shim/server.log"
rm -rf "$shim"
exit $rc
