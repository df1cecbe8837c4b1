#!/usr/bin/env bash
# Builds the fuzz configuration (clang, ASan, UBSan, libFuzzer) in build-fuzz/ and runs targets.
#   scripts/fuzz.sh <target|all> <seconds> [jobs]   fuzz each target for <seconds> (niced),
#                                                  <jobs> targets at once (default 1)
#   scripts/fuzz.sh --replay [target...]           run every corpus input once (regression)
#   scripts/fuzz.sh --list                         the targets
# New inputs go to build-fuzz/corpus/<target>/ (the repo's seeds in fuzz/corpus/ stay small);
# crashes, leaks and hangs to build-fuzz/findings/<target>/. Minimise a finding with
#   build-fuzz/fuzz/fuzz_<target> -minimize_crash=1 -runs=10000 <file>
# and add the result to fuzz/corpus/<target>/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
targets=(env version_order appcast error_reporting key_mask stored_places stored_settings
         google_answers pocketbase_answers realtime_stream filter_binder geonames_files)

usage() {
  sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
}

configure_and_build() {
  # HOURLUNE_FUZZ_NO_BUILD=1: run what is built (while another build uses the directory).
  [[ "${HOURLUNE_FUZZ_NO_BUILD:-}" == 1 ]] && return 0
  if ! command -v clang++ >/dev/null; then
    echo "fuzz: clang++ is not installed" >&2
    exit 1
  fi
  if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja -DHOURLUNE_BUILD_FUZZ=ON \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  cmake --build "$build" --target "${@/#/fuzz_}"
}

# Options every run shares: a unit that takes 25 s (a hang) is a finding. Niced on a busy
# machine a unit can wait seconds for a core, so only that long counts as slow.
common=(-timeout=25 -report_slow_units=25 -rss_limit_mb=2048 -print_final_stats=1)

fuzz_one() {
  local target=$1 seconds=$2
  local corpus="$build/corpus/$target" findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  local log="$build/findings/$target.log"
  echo "== $target: ${seconds}s"
  # The first directory collects new inputs; the seeds are read only.
  # New inputs stay under 16 KiB (longer seeds are cut while fuzzing, replayed whole).
  nice -n 19 "$build/fuzz/fuzz_$target" "${common[@]}" -max_len=16384 -max_total_time="$seconds" \
    -artifact_prefix="$findings/" "$corpus" "$root/fuzz/corpus/$target" >"$log" 2>&1 || true
  local runs execs corpus_size
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  execs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  corpus_size=$(find "$corpus" -type f | wc -l)
  local found
  found=$(find "$findings" -type f ! -name 'slow-unit-*' | wc -l)
  printf '%-20s executions %-10s per second %-6s corpus %-6s findings %s\n' \
    "$target" "${runs:-?}" "${execs:-?}" "$corpus_size" "$found"
  if grep -q -E '^==[0-9]+==ERROR|PROPERTY BROKEN|ALARM: working on the last Unit' "$log"; then
    grep -m3 -E 'ERROR|PROPERTY BROKEN|ALARM|Test unit written' "$log" | sed 's/^/    /'
  fi
}

replay() {
  local failed=0
  for target in "$@"; do
    # -runs=0: read (and so run) every corpus input once, fuzz nothing.
    mkdir -p "$build/findings/replay"
    if ! "$build/fuzz/fuzz_$target" "${common[@]}" -runs=0 -artifact_prefix="$build/findings/replay/" \
      "$root/fuzz/corpus/$target" \
      >"$build/replay_$target.log" 2>&1; then
      echo "fuzz replay FAILED: $target (see $build/replay_$target.log)"
      grep -m5 -E 'ERROR|PROPERTY BROKEN|Test unit|^a=|^value' "$build/replay_$target.log" || true
      failed=1
    else
      echo "fuzz replay ok: $target ($(find "$root/fuzz/corpus/$target" -type f | wc -l) inputs)"
    fi
  done
  return $failed
}

[[ $# -ge 1 ]] || usage
case "$1" in
--list)
  printf '%s\n' "${targets[@]}"
  ;;
--replay)
  shift
  selected=("$@")
  [[ ${#selected[@]} -gt 0 ]] || selected=("${targets[@]}")
  configure_and_build "${selected[@]}"
  replay "${selected[@]}"
  ;;
*)
  [[ $# -ge 2 ]] || usage
  selected=("$1")
  [[ "$1" == all ]] && selected=("${targets[@]}")
  seconds=$2
  jobs=${3:-1}
  configure_and_build "${selected[@]}"
  export -f fuzz_one
  export build root
  export common_flags="${common[*]}"
  printf '%s\n' "${selected[@]}" |
    xargs -P "$jobs" -I{} bash -c 'common=($common_flags); fuzz_one "$1" "$2"' _ {} "$seconds"
  ;;
esac
