#!/usr/bin/env bash
# Installs what is missing, builds a release and starts Hourlune.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build-release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DHOURLUNE_BUILD_TESTS=OFF -DHOURLUNE_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-release" --target hourlune
exec "$root/build-release/src/host/hourlune" "$@"
