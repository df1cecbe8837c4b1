#!/usr/bin/env bash
# The server address set in a built app, through /work/shared/tools/a11y:
#   bench/friends/a11y_server_address.sh BUILD_DIR   (with hourlune and friends_fake_server built)
# Starts with no server at all: the friends tab says so and offers "Server address". A port
# nobody listens on is typed first (its words appear), then the loopback server's address; after
# "Connect" the sign-in is offered, and signing in (a stand-in browser follows the one-time
# loopback page) asks "Is this you?" before anything is shared. Pictures go to $A11Y_SHOTS.
set -u
build=${1:?build dir}
tool=${A11Y_TOOL:-/work/shared/tools/a11y}
port=${A11Y_PORT:-18091}
shim=$(mktemp -d)
shots=${A11Y_SHOTS:-$shim}
cat > "$shim/browser" <<'B'
#!/bin/sh
exec /usr/bin/python3 -c 'import sys, urllib.request; urllib.request.urlopen(sys.argv[1], timeout=10).read()' "$1"
B
chmod +x "$shim/browser"
cp "$shim/browser" "$shim/xdg-open"
# No server set anywhere: the value is empty.
printf 'HOURLUNE_BACKEND_BASE_URL=\n' > "$shim/hourlune.env"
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
  "$tool" "$build/src/host/hourlune" press:Friends 'until:Friends need a Hourlune server.=10' \
  'absent:Login by google' "type:Server address=http://127.0.0.1:1" press:Connect \
  'until:No server answers at this address. Check it and your connection.=15' \
  "shot:$shots/server-address-error.png" \
  "type:Server address=http://127.0.0.1:$port" press:Connect 'until:Login by google=15' \
  "shot:$shots/server-address-set.png" 'click:Login by google' 'until:Is this you?=30' \
  'expect:me@example.com' 'absent:Ana Lindqvist' press:Continue 'until:Ana Lindqvist=30'
rc=$?
kill $server
rm -rf "$shim"
exit $rc
