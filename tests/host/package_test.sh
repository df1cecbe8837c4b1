#!/usr/bin/env bash
# Builds the .deb with CPack, unpacks it into a temporary root and runs the unpacked program:
# lintian --pedantic finds nothing, the install layout, the desktop entry and AppStream data
# validate, Depends holds what the program cannot run without and Recommends the rest,
# `--version` answers, a start finds its .env in the unpacked data dir and its warnings are on
# standard error, and a missing QML module is said there too.
#   package_test.sh <build dir>
set -uo pipefail
build=${1:?usage: package_test.sh <build dir>}

for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli lintian; do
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

echo "== lintian --pedantic"
# Errors, warnings and pedantic notes fail; info lines (hardening of a Debug build) are shown.
lintian --pedantic --display-info --fail-on error,warning,pedantic "$deb" 2>&1 \
  | grep -v 'running with root privileges' | tee "$scratch/lintian.log"
[[ ${PIPESTATUS[0]} -eq 0 ]] || fail "lintian"

maintainer=$(dpkg-deb -f "$deb" Maintainer)
echo "Maintainer: $maintainer"
grep -Eq '^[^<>]+ <[^@<> ]+@[^@<> ]+\.[^@<> ]+>$' <<<"$maintainer" || fail "Maintainer: $maintainer"
grep -q '@localhost' <<<"$maintainer" && fail "Maintainer at localhost: $maintainer"
description=$(dpkg-deb -f "$deb" Description)
grep -q ';' <<<"$description" && fail "Description lines joined with ';': $description"

has() { grep -Eq "(^|[ ,|])$2([ ,(|]|$)" <<<"$1"; }
depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
echo "Depends: $depends"
echo "Recommends: $recommends"
# From dpkg-shlibdeps (the libraries the program links) and the runtime list.
for package in libqt6core6 libqt6quick6 libgeonames0 fonts-comfortaa qml6-module-qtquick-controls; do
  has "$depends" "$package" || fail "Depends lacks $package"
done
# The effects' shaders come compiled: no runtime shader compiler, nor the Qt5Compat effects.
for package in libqt6shadertools6 qml6-module-qt5compat-graphicaleffects; do
  has "$depends" "$package" && fail "Depends holds $package"
done
# It runs without these: no keyring keeps the sign-in for the run, no location service asks for
# a place, no Qt catalogues leave Qt's own controls in English, no qt6-wayland uses XWayland.
for package in libsecret-1-0 gnome-keyring libqt6positioning6-plugins geoclue-2.0 \
               qt6-translations-l10n qt6-wayland; do
  has "$depends" "$package" && fail "Depends holds $package, which belongs in Recommends"
  has "$recommends" "$package" || fail "Recommends lacks $package"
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
            usr/share/man/man1/hourlune.1.gz \
            usr/share/doc/hourlune/copyright \
            usr/share/doc/hourlune/changelog.gz \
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
# Offscreen there is no tray: the one warning says so, in Qt's form (offscreen has no raise()).
grep -qx 'hourlune: No system tray is available: Hourlune opens as a normal window' "$scratch/app.err" \
  || { cat "$scratch/app.err"; fail "the missing tray is not on standard error"; }
unexpected=$(grep -v -e '^hourlune: No system tray' -e "^hourlune: The device's place could not be found" \
                     -e '^This plugin does not support' "$scratch/app.err")
[[ -z "$unexpected" ]] || { cat "$scratch/app.err"; fail "the unpacked program complained"; }
[[ -s "$scratch/app.out" ]] && { cat "$scratch/app.out"; fail "the unpacked program wrote to stdout"; }
echo "running (pid $app_pid) with its packaged .env"
kill "$app_pid"; wait "$app_pid" 2>/dev/null; app_pid=""

# Its QML modules hidden (a qt.conf beside the program): standard error says which one is missing.
qt_prefix=$(qtpaths6 --query QT_INSTALL_PREFIX 2>/dev/null || echo /usr)
qt_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
printf '[Paths]\nPrefix=%s\nPlugins=%s\nQmlImports=%s\n' "$qt_prefix" "$qt_plugins" "$scratch/no-qml" \
  >"$root/usr/bin/qt.conf"
env -u HOURLUNE_ENV_FILE -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY \
  HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" XDG_DATA_HOME="$scratch/home/data" \
  XDG_CACHE_HOME="$scratch/home/cache" XDG_RUNTIME_DIR="$scratch/runtime" \
  QT_QPA_PLATFORM=offscreen timeout 3 "$root/usr/bin/hourlune" >/dev/null 2>"$scratch/noqml.err"
grep -q 'module "QtQuick' "$scratch/noqml.err" && grep -q '^hourlune: The interface could not be loaded' "$scratch/noqml.err" \
  || { cat "$scratch/noqml.err"; fail "a missing QML module is not on standard error"; }
rm "$root/usr/bin/qt.conf"
echo "a missing QML module is on standard error"

# Without that file the same start stops and says where it looked.
rm "$root/usr/share/hourlune/.env"
error=$(env -u HOURLUNE_ENV_FILE -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY \
  HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/config" XDG_RUNTIME_DIR="$scratch/runtime" \
  QT_QPA_PLATFORM=offscreen timeout 30 "$root/usr/bin/hourlune" 2>&1 >/dev/null) \
  && fail "started without its .env"
grep -q "share/hourlune/.env" <<<"$error" || fail "unexpected complaint without .env: $error"
echo "PASS"
