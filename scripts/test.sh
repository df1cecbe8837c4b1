#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite headless:
# offscreen Qt, a private D-Bus session with an unlocked keyring, and Xvfb (started by the
# tests that need a real X server).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-test"
"$root/scripts/install-deps.sh" --test

echo "== format check"
mapfile -t sources < <(cd "$root" && git ls-files '*.cpp' '*.h' '*.mm' 2>/dev/null)
if [[ ${#sources[@]} -gt 0 ]]; then
  (cd "$root" && clang-format --dry-run --Werror "${sources[@]}")
fi

echo "== await check"
perl "$root/scripts/check-awaits.pl" "$root/src"

echo "== build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build"

# The fuzz targets over their corpora: seconds, after a clang build of the parsers' libraries
# in build-fuzz/. Only with the whole suite: a run filtered with -R is a quick loop.
if [[ $# -eq 0 ]] && command -v clang++ >/dev/null; then
  echo "== fuzz regression"
  "$root/scripts/fuzz.sh" --replay
fi

echo "== tests"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/data" "$scratch/runtime" "$scratch/config" "$scratch/home"
chmod 700 "$scratch/runtime"
export XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/runtime" \
       XDG_CONFIG_HOME="$scratch/config" HOME="$scratch/home"
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
dbus-run-session -- bash -c '
  printf %s ci-password | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  ctest --test-dir "$0" --output-on-failure --timeout 600 "${@}"
' "$build" "$@"
