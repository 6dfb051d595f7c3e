#!/usr/bin/env bash
# Sets up a fresh machine, builds the sanitized tree and runs every test, the threaded tests once
# more under ThreadSanitizer and each fuzz target for a short fixed time; then builds the
# optimized tree's benchmarks, so that they keep compiling (they are run by scripts/bench.sh).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
stage() { printf '%s: %s (%s)\n' "$(basename "$0")" "$1" "$(date +%T)"; }
"$top/scripts/setup.sh"

stage "sanitized build"
"$top/scripts/build.sh" debug
stage "tests"
(cd "$top/build" && ctest --output-on-failure -j "$(nproc)" --timeout 600)

stage "ThreadSanitizer build"
"$top/scripts/build.sh" tsan
stage "ThreadSanitizer tests"
while read -r program filter; do
  echo "tsan: $program ${filter:-(all)}"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" "$top/build-tsan/$program" \
    --gtest_color=no --gtest_brief=1 ${filter:+--gtest_filter="$filter"}
done < <(grep -vE '^\s*(#|$)' "$top/scripts/tsan-tests.txt")

stage "fuzz targets"
"$top/scripts/fuzz.sh"

stage "optimized build (program and benchmarks)"
"$top/scripts/build.sh" release
stage "done"
