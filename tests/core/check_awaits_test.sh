#!/usr/bin/env bash
# The await checker reports exactly the lines marked BAD in the shapes file, and nothing under
# src/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
shapes="$root/tests/fixtures/awaits/shapes.txt"
checker="$root/scripts/check-awaits.pl"

expected=$(grep -n 'BAD' "$shapes" | while IFS=: read -r line text; do
  for kind in $(grep -o 'BAD [a-z]*' <<<"$text" | cut -d' ' -f2); do echo "$line $kind"; done
done | sort)
if perl "$checker" "$shapes" >/dev/null; then
  echo "the checker passed the shapes file"; exit 1
fi
# A shape spanning lines is reported (and marked) where it starts.
found=$(perl "$checker" "$shapes" | perl -ne 'print "$1 call\n" if /:(\d+): co_await on a call/; print "$1 $2\n" if /:(\d+): co_await inside a .(\w+)./' | sort || true)
if [[ "$found" != "$expected" ]]; then
  echo "expected:"; echo "$expected"; echo "found:"; echo "$found"; exit 1
fi
perl "$checker" "$root/src"
echo "await checker: ok"
