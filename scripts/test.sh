#!/usr/bin/env bash
# Sets up a fresh machine, builds the sanitized tree and runs every test, the threaded tests once
# more under ThreadSanitizer and the fuzz targets (scripts/fuzz.sh: 20 s each, or within the
# budget HALVANE_FUZZ_BUDGET gives the whole run); builds the benchmark program in the sanitized
# tree and runs every benchmark once beside the fuzz targets (scripts/bench-smoke.py: that each
# runs, not how fast; scripts/bench.sh builds them optimized and measures them), and builds the
# program in the optimized tree, as scripts/run.sh starts it, which the tests that run the program
# then run again (label `optimized`). At the end it prints the minutes of every stage.
# The tests spend much of their time waiting on their peers, so the other builds run beside them
# at a low priority, on the processor time they leave.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
me="$(basename "$0")"
started=$SECONDS
stage_names=() stage_seconds=()
current="" current_start=0
# stage NAME: the script's own work goes on with the named stage.
stage() {
  end_stage
  current="$1" current_start=$SECONDS
  printf '%s: %s (%s, %d:%02d in)\n' "$me" "$1" "$(date +%T)" \
    $(( (SECONDS - started) / 60 )) $(( (SECONDS - started) % 60 ))
}
end_stage() {
  [ -n "$current" ] || return 0
  stage_names+=("$current") stage_seconds+=($(( SECONDS - current_start )))
  current=""
}
minutes() { awk -v what="$1" -v s="$2" 'BEGIN { printf "  %-66s %5.1f\n", what, s / 60 }'; }
retried=()
print_minutes() {
  local i name
  end_stage
  echo "$me: minutes of each stage (the builds beside the tests overlap the stages):"
  for i in "${!stage_names[@]}"; do
    minutes "${stage_names[$i]}" "${stage_seconds[$i]}"
  done
  minutes "total" $(( SECONDS - started ))
  for name in "${retried[@]}"; do echo "retried: $name"; done
}
# beside NAME LEVEL LOG WHAT COMMAND...: runs a build in the background at nice LEVEL; its own
# minutes join the stage list when it is waited for.
declare -A beside_pids=() beside_logs=() beside_whats=()
# It gets a process group of its own (job control), so that it can be stopped as a whole, but stays
# in this session: the kernel shares the processors between sessions first, so a build in a session
# of its own (setsid) would take half of them from the tests whatever its nice level.
beside() {
  local name="$1" level="$2" log="$3" what="$4"; shift 4
  set -m
  (
    begin=$SECONDS rc=0
    nice -n "$level" "$@" >"$log" 2>&1 || rc=$?
    echo $(( SECONDS - begin )) >"$log.seconds"
    exit "$rc"
  ) &
  set +m
  beside_pids[$name]=$!
  beside_logs[$name]="$log"
  beside_whats[$name]="$what"
}
# A failing stage stops the background builds too.
stop_beside() {
  local pid
  for pid in "${beside_pids[@]}"; do kill -- "-$pid" 2>/dev/null || true; done
}
trap stop_beside EXIT
# wait_beside NAME: waits for a background build; its output is shown only when it fails.
wait_beside() {
  local name="$1" what="${beside_whats[$1]}" log="${beside_logs[$1]}" pid="${beside_pids[$1]}" rc=0
  stage "waiting for the $what"
  unset "beside_pids[$name]"
  wait "$pid" || rc=$?
  stage_names+=("$what (in the background)") stage_seconds+=("$(cat "$log.seconds" 2>/dev/null || echo 0)")
  if [ "$rc" -ne 0 ]; then
    print_minutes; tail -50 "$log"; echo "$me: $what failed (log $log)"; exit 1
  fi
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
# ctest cuts a failing program's output at 300 KB, often before its failures; the failures are
# gathered again from the full log, last, where a reader of the run's end sees them.
failed_cases() {
  grep -aE -A6 '^[^ ]+:[0-9]+: Failure$|^\[  FAILED  \] [^0-9]|ERROR: [A-Za-z]+Sanitizer|\*\*\*Timeout|\*\*\*Exception|: runtime error: |Sanitizer has encountered a fatal error|Tracer caught signal|\[CrashHandler\] catched fatal signal' \
    "$top/build/Testing/Temporary/LastTest.log" | cut -c1-300 | head -300
}
# The tests' files are thrown away at their end, so their saves need not reach the disk: with
# eatmydata's library preloaded a save's fsync returns at once instead of waiting behind the
# builds' writes. (Its own command is a dash script, which would drop the exported functions.)
unsynced=(env "LD_PRELOAD=${LD_PRELOAD:+$LD_PRELOAD }libeatmydata.so")
# Runs every test, twice as many side by side as there are processors: a program labelled `waits`
# counts as one of them, any other as two (see cmake/Halvane.cmake). A program labelled X11 that
# fails runs once more, named in a line "retried: NAME"; a failure of any other program, or a
# second one, fails the run.
# The arguments choose the tests (ctest's label options).
run_tests() {
  local build="$top/build" name x11=() failed=() retry=() chosen=("$@")
  # Asked first: even a listing (ctest -N) writes Testing/Temporary/LastTest.log anew, and the
  # run's log there is where failed_cases finds the failures.
  mapfile -t x11 < <(cd "$build" && ctest -N -L '^X11$' | sed -n 's/^ *Test *#[0-9]*: //p')
  (cd "$build" && "${unsynced[@]}" ctest --output-on-failure -j $(( 2 * $(nproc) )) --timeout 600 "${chosen[@]}") && return 0
  mapfile -t failed < <(cut -d: -f2- "$build/Testing/Temporary/LastTestsFailed.log" 2>/dev/null)
  [ "${#failed[@]}" -gt 0 ] || return 1
  for name in "${failed[@]}"; do
    printf '%s\n' "${x11[@]}" | grep -qxF -- "$name" || return 1
    retry+=("$name")
  done
  cp "$build/Testing/Temporary/LastTest.log" "$build/Testing/Temporary/LastTest-before-retry.log"
  retried+=("${retry[@]}")
  for name in "${retry[@]}"; do echo "retried: $name"; done
  (cd "$build" && "${unsynced[@]}" ctest --output-on-failure --rerun-failed -j $(( 2 * $(nproc) )) --timeout 600)
}

stage "setup"
"$top/scripts/setup.sh"
# The trees of a whole run (the sanitized one with its fuzz targets, ThreadSanitizer's, the
# optimized one) take about 30 GB; on a fuller disk tests fail in ways that look like faults of
# their own (no temporary folder, no log), so the run says so first.
free_gb=$(df -Pk "$top" | awk 'NR == 2 { print int($4 / 1048576) }')
if [ "${free_gb:-0}" -lt 35 ]; then
  echo "$me: only ${free_gb} GB free where the trees are built; a whole run needs about 30 GB and its tests more"
fi

stage "sanitized build"
"$top/scripts/build.sh" debug
# The optimized program, whose tests run first after the others, and the ThreadSanitizer tree,
# needed next, build at a higher priority than the fuzz targets and the benchmark programs (in the
# sanitized tree, which the tests only read meanwhile); all take the processor time the tests
# leave while they wait on their peers.
mkdir -p "$top/build-tsan" "$top/build-release"
beside release 10 "$top/build-release/build.log" "optimized program's build" \
  "$top/scripts/build.sh" release halvane
beside tsan 11 "$top/build-tsan/build.log" "ThreadSanitizer build" "$top/scripts/build.sh" tsan
beside fuzz 14 "$top/build/fuzz-build.log" "fuzz targets' and benchmark programs' build" \
  "$top/scripts/build.sh" debug fuzz bench
stage "tests"
if ! run_tests -LE '^optimized$'; then
  print_minutes; echo "$me: the failing test cases:"; failed_cases; exit 1
fi
# The program users start, optimized, under the tests that run the program.
wait_beside release
stage "tests of the optimized program"
if ! run_tests -L '^optimized$'; then
  print_minutes; echo "$me: the failing test cases:"; failed_cases; exit 1
fi
wait_beside tsan

stage "ThreadSanitizer tests"
grep -vE '^\s*(#|$)' "$top/scripts/tsan-tests.txt" | awk '{print $1; print $2}' |
  "${unsynced[@]}" xargs -d '\n' -n 2 -P "$(nproc)" bash -c 'run_tsan "$1" "$2"' _

wait_beside fuzz
# The fuzz targets run for a fixed time whatever else runs: every benchmark's one run takes its
# share of the processors meanwhile, at the same priority, and what is left of it runs after them.
beside smoke 0 "$top/build/bench-smoke.log" "benchmarks' smoke run" \
  "${unsynced[@]}" python3 "$top/scripts/bench-smoke.py"
stage "fuzz targets"
"$top/scripts/fuzz.sh"
wait_beside smoke
print_minutes
