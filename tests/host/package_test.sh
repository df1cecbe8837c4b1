#!/usr/bin/env bash
# Builds the .deb with CPack, unpacks it into a temporary root and runs the unpacked program:
# the install layout, the desktop entry and AppStream data validate, the dependencies hold the
# runtime packages, `--version` answers and a start finds its .env in the unpacked data dir.
#   package_test.sh <build dir>
set -uo pipefail
build=${1:?usage: package_test.sh <build dir>}

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed (scripts/install-deps.sh --test)"
    exit 77
  fi
done

scratch=$(mktemp -d)
app_pid=""
cleanup() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

echo "== cpack"
cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 \
  || { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$(ls "$scratch"/out/hourlune_*.deb 2>/dev/null | head -n1)
[[ -f "$deb" ]] || { cat "$scratch/cpack.log"; fail "no .deb was written"; }
echo "$(basename "$deb"): $(du -k "$deb" | cut -f1) KiB"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# From dpkg-shlibdeps (the libraries the program links) and the runtime list.
for package in libqt6core6 libqt6quick6 libsecret-1-0 gnome-keyring \
               libqt6positioning6-plugins libgeonames0 fonts-comfortaa qml6-module-qtquick-controls; do
  grep -Eq "(^|[ ,|])$package([ ,(|]|$)" <<<"$depends" || fail "Depends lacks $package"
done

root="$scratch/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
for file in usr/bin/hourlune \
            usr/share/applications/org.hourlune.Hourlune.desktop \
            usr/share/icons/hicolor/scalable/apps/org.hourlune.Hourlune.svg \
            usr/share/icons/hicolor/symbolic/apps/org.hourlune.Hourlune-symbolic.svg \
            usr/share/icons/hicolor/scalable/apps/org.hourlune.Hourlune-tray.svg \
            usr/share/icons/hicolor/symbolic/apps/org.hourlune.Hourlune-tray-symbolic.svg \
            usr/share/metainfo/org.hourlune.Hourlune.metainfo.xml \
            usr/share/hourlune/.env; do
  [[ -e "$root/$file" ]] || fail "the package has no /$file"
done
[[ -x "$root/usr/bin/hourlune" ]] || fail "/usr/bin/hourlune is not executable"
desktop-file-validate "$root/usr/share/applications/org.hourlune.Hourlune.desktop" \
  || fail "desktop-file-validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.hourlune.Hourlune.metainfo.xml" \
  || fail "appstreamcli validate"

echo "== the unpacked program"
version=$("$root/usr/bin/hourlune" --version 2>&1) || fail "--version failed: $version"
echo "$version"
grep -Eq '^Hourlune [0-9]+\.[0-9]+\.[0-9]+' <<<"$version" || fail "unexpected --version: $version"

# A private home; no environment file given, so it must find share/hourlune/.env beside bin/.
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
env -u HOURLUNE_ENV_FILE -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY \
  HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" XDG_DATA_HOME="$scratch/home/data" \
  XDG_CACHE_HOME="$scratch/home/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
  QT_QPA_PLATFORM=offscreen \
  "$root/usr/bin/hourlune" >"$scratch/app.out" 2>"$scratch/app.err" &
app_pid=$!
for _ in $(seq 50); do
  kill -0 "$app_pid" 2>/dev/null || break
  [[ -S "$scratch/runtime/hourlune.socket" ]] && break
  sleep 0.1
done
sleep 1
if ! kill -0 "$app_pid" 2>/dev/null; then
  wait "$app_pid"; status=$?; app_pid=""
  cat "$scratch/app.err"
  fail "the unpacked program stopped at start (status $status)"
fi
[[ -S "$scratch/runtime/hourlune.socket" ]] || fail "the unpacked program does not listen"
[[ -s "$scratch/app.err" ]] && { cat "$scratch/app.err"; fail "the unpacked program complained"; }
echo "running (pid $app_pid) with its packaged .env"
kill "$app_pid"; wait "$app_pid" 2>/dev/null; app_pid=""

# Without that file the same start stops and says where it looked.
rm "$root/usr/share/hourlune/.env"
error=$(env -u HOURLUNE_ENV_FILE -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY \
  HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" XDG_RUNTIME_DIR="$scratch/runtime" \
  QT_QPA_PLATFORM=offscreen timeout 30 "$root/usr/bin/hourlune" 2>&1 >/dev/null) \
  && fail "started without its .env"
grep -q "share/hourlune/.env" <<<"$error" || fail "unexpected complaint without .env: $error"
echo "PASS"
