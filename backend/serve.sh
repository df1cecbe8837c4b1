#!/usr/bin/env bash
# Builds the friends server from its Go module (pinned in go.mod) and runs it.
#   backend/serve.sh hourlune.example.org         https on ports 80 and 443, its own certificate
#   backend/serve.sh --http 127.0.0.1:8090        plain http behind your own https proxy
# Data lives in backend/pb_data (HOURLUNE_DATA to move it). Extra arguments go to "serve".
set -euo pipefail
cd "$(dirname "$0")"
go=$(command -v go || echo /usr/local/go/bin/go)
# Older Go neither knows toolchain switching nor says so: it fails on missing packages instead.
minor=$({ GOTOOLCHAIN=local "$go" env GOVERSION 2>/dev/null || true; } | sed -n 's/^go1\.\([0-9]*\).*/\1/p')
if ! [[ -x "$go" ]] || (( ${minor:-0} < 21 )); then
  echo "Go 1.21 or later is needed (it fetches the 1.27 toolchain go.mod asks for); see backend/README.md" >&2
  exit 1
fi
# A system service has no HOME, where Go keeps its caches by default: keep them beside the build.
if [[ -z "${HOME:-}" ]]; then
  export GOPATH="${GOPATH:-$PWD/.go}" GOCACHE="${GOCACHE:-$PWD/.go/cache}"
fi
# go.mod needs Go 1.27; any Go from 1.21 on fetches that toolchain by name from the module proxy.
GOTOOLCHAIN=go1.27.3 GOFLAGS=-buildvcs=false "$go" build -o hourlune-server .
exec ./hourlune-server serve --dir "${HOURLUNE_DATA:-pb_data}" "$@"
