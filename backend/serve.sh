#!/usr/bin/env bash
# Builds the friends server from its Go module (pinned in go.mod) and runs it.
#   backend/serve.sh hourlune.example.org         https on ports 80 and 443, its own certificate
#   backend/serve.sh --http 127.0.0.1:8090        plain http behind your own https proxy
# Data lives in backend/pb_data (HOURLUNE_DATA to move it). Extra arguments go to "serve".
set -euo pipefail
cd "$(dirname "$0")"
go=$(command -v go || echo /usr/local/go/bin/go)
if ! [[ -x "$go" ]]; then
  echo "Go 1.25 or later is needed (go.mod names the version); see backend/README.md" >&2
  exit 1
fi
GOFLAGS=-buildvcs=false "$go" build -o hourlune-server .
exec ./hourlune-server serve --dir "${HOURLUNE_DATA:-pb_data}" "$@"
