#!/usr/bin/env bash
# Sets up a fresh machine, builds the sanitized tree and runs every test, the threaded tests once
# more under ThreadSanitizer and each fuzz target for a short fixed time; then builds the
# optimized tree's benchmarks, so that they keep compiling (they are run by scripts/bench.sh).
# The tests spend much of their time waiting on their peers, so the other two trees build beside
# them at a low priority, on the processor time they leave.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
started=$SECONDS
stage() {
  printf '%s: %s (%s, %d:%02d in)\n' "$(basename "$0")" "$1" "$(date +%T)" \
    $(( (SECONDS - started) / 60 )) $(( (SECONDS - started) % 60 ))
}
# beside NAME LEVEL LOG COMMAND...: runs a build in the background at nice LEVEL.
declare -A beside_pids=() beside_logs=()
# It gets a process group of its own (job control), so that it can be stopped as a whole, but stays
# in this session: the kernel shares the processors between sessions first, so a build in a session
# of its own (setsid) would take half of them from the tests whatever its nice level.
beside() {
  local name="$1" level="$2" log="$3"; shift 3
  set -m
  nice -n "$level" "$@" >"$log" 2>&1 &
  set +m
  beside_pids[$name]=$!
  beside_logs[$name]="$log"
}
# A failing stage stops the background builds too.
stop_beside() {
  local pid
  for pid in "${beside_pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
}
trap stop_beside EXIT
# wait_beside NAME WHAT: waits for a background build; its output is shown only when it fails.
wait_beside() {
  local name="$1" what="$2" pid="${beside_pids[$1]}"
  unset "beside_pids[$name]"
  if ! wait "$pid"; then
    tail -50 "${beside_logs[$name]}"; echo "$(basename "$0"): $what failed (log ${beside_logs[$name]})"; exit 1
  fi
  stage "$what done"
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
# The ThreadSanitizer tree, needed first, builds at a higher priority than the fuzz targets (in the
# sanitized tree, which the tests only read meanwhile) and the optimized tree; all take the
# processor time the tests leave while they wait on their peers, and the optimized one goes on
# through the ThreadSanitizer tests.
stage "tests, the ThreadSanitizer and optimized trees building beside them"
mkdir -p "$top/build-tsan" "$top/build-release"
beside tsan 10 "$top/build-tsan/build.log" "$top/scripts/build.sh" tsan
beside fuzz 14 "$top/build/fuzz-build.log" "$top/scripts/build.sh" debug fuzz
beside release 19 "$top/build-release/build.log" "$top/scripts/build.sh" release
# ctest cuts a failing program's output at 300 KB, often before its failures; the failures are
# gathered again from the full log, last, where a reader of the run's end sees them.
failed_cases() {
  grep -aE -A6 '^[^ ]+:[0-9]+: Failure$|^\[  FAILED  \] [^0-9]|ERROR: [A-Za-z]+Sanitizer|\*\*\*Timeout|\*\*\*Exception' \
    "$top/build/Testing/Temporary/LastTest.log" | cut -c1-300 | head -300
}
tests_rc=0
(cd "$top/build" && ctest --output-on-failure -j "$(nproc)" --timeout 600) || tests_rc=$?
if [ "$tests_rc" -ne 0 ]; then
  echo "$(basename "$0"): the failing test cases:"; failed_cases; exit "$tests_rc"
fi
stage "tests done"
wait_beside tsan "ThreadSanitizer build"

stage "ThreadSanitizer tests"
grep -vE '^\s*(#|$)' "$top/scripts/tsan-tests.txt" | awk '{print $1; print $2}' |
  xargs -d '\n' -n 2 -P "$(nproc)" bash -c 'run_tsan "$1" "$2"' _
stage "ThreadSanitizer tests done"

wait_beside fuzz "fuzz targets' build"
stage "fuzz targets"
"$top/scripts/fuzz.sh"
wait_beside release "optimized build"
stage "done"
