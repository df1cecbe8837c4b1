#!/usr/bin/env bash
# Installs what Hourlune needs from Debian 12's archive; does nothing when all is present.
#   scripts/install-deps.sh          build and run
#   scripts/install-deps.sh --test   also what the headless test suite needs
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-declarative-dev qt6-tools-dev qt6-l10n-tools qt6-svg-dev
  qt6-positioning-dev qt6-httpserver-dev qt6-shadertools-dev
  qml6-module-qtquick qml6-module-qtqml qml6-module-qtqml-models
  qml6-module-qtquick-controls qml6-module-qtquick-layouts qml6-module-qtquick-shapes
  qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qttest qml6-module-qtpositioning
  qml6-module-qt-labs-platform qml6-module-qtquick-dialogs libqt6positioning6-plugins
  qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-0 nlohmann-json3-dev libgeonames-dev
  fonts-comfortaa libwayland-dev qt6-wayland
)
# Never dbus-x11: it auto-launches session buses that outlive the tests.
# clang and its runtime build the fuzz targets that scripts/test.sh replays.
test_packages=(gnome-keyring dbus-daemon xvfb xdotool trayer clang-format clang libclang-rt-14-dev
               desktop-file-utils appstream dpkg-dev file faketime lintian
               xfce4-panel xfwm4 sway grim wtype weston xwayland jq libglib2.0-bin)

if [[ "${1:-}" == "--test" ]]; then
  packages+=("${test_packages[@]}")
  # The friends server's tests build it from its Go module (backend/go.mod): a Go of 1.21 or
  # later, on PATH or in /usr/local/go, which takes the go1.27.3 toolchain go.mod needs from the
  # Go module proxy (GOTOOLCHAIN, set by the build). Debian 12's golang-go (1.19) cannot.
  if ! PATH="$PATH:/usr/local/go/bin" go version >/dev/null 2>&1; then
    echo "Go 1.21 or later is needed for backend/ (not found on PATH nor in /usr/local/go)" >&2
    exit 1
  fi
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "Installing needs root: run this as root, or install sudo and give yourself sudo rights." >&2
    exit 1
  fi
  sudo="sudo"
fi
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
