#!/usr/bin/env bash
# Sets up a fresh machine, builds the sanitized tree and runs every test, the threaded tests once
# more under ThreadSanitizer and each fuzz target for a short fixed time; then builds the
# optimized tree's benchmarks, so that they keep compiling (they are run by scripts/bench.sh).
# The tests spend much of their time waiting on their peers, so the next tree builds beside them
# at the lowest priority, on the processor time they leave.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
started=$SECONDS
stage() {
  printf '%s: %s (%s, %d:%02d in)\n' "$(basename "$0")" "$1" "$(date +%T)" \
    $(( (SECONDS - started) / 60 )) $(( (SECONDS - started) % 60 ))
}
# beside LOG COMMAND...: runs a build at the lowest priority in the background.
beside() {
  local log="$1"; shift
  beside_log="$log"
  setsid nice -n 19 "$@" >"$log" 2>&1 &
  beside_pid=$!
}
# A failing stage stops the background build too (setsid gave it a process group of its own).
trap '[ -z "${beside_pid:-}" ] || kill -- "-$beside_pid" 2>/dev/null || true' EXIT
# Waits for the background build; its output is shown only when it fails.
wait_beside() {
  if ! wait "$beside_pid"; then
    beside_pid=""
    tail -50 "$beside_log"; echo "$(basename "$0"): $1 failed (log $beside_log)"; exit 1
  fi
  beside_pid=""
  stage "$1 done"
}
run_tsan() {
  local program="$1" filter="$2" log
  log="$top/build-tsan/$program.tsan.log"
  if TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$top/build-tsan/$program" \
       --gtest_color=no --gtest_brief=1 ${filter:+--gtest_filter="$filter"} >"$log" 2>&1; then
    echo "tsan: $program ${filter:-(all)}: passed"
  else
    echo "tsan: $program ${filter:-(all)}: FAILED"; cat "$log"; return 1
  fi
}
export -f run_tsan
export top

"$top/scripts/setup.sh"

stage "sanitized build"
"$top/scripts/build.sh" debug
stage "tests, the ThreadSanitizer tree building beside them"
mkdir -p "$top/build-tsan"
beside "$top/build-tsan/build.log" "$top/scripts/build.sh" tsan
(cd "$top/build" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
stage "tests done"
wait_beside "ThreadSanitizer build"

stage "ThreadSanitizer tests, the optimized tree (program and benchmarks) building beside them"
mkdir -p "$top/build-release"
beside "$top/build-release/build.log" "$top/scripts/build.sh" release
grep -vE '^\s*(#|$)' "$top/scripts/tsan-tests.txt" | awk '{print $1; print $2}' |
  xargs -d '\n' -n 2 -P "$(nproc)" bash -c 'run_tsan "$1" "$2"' _
stage "ThreadSanitizer tests done"
wait_beside "optimized build"

stage "fuzz targets"
"$top/scripts/fuzz.sh"
stage "done"
