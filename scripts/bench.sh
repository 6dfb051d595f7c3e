#!/usr/bin/env bash
# Builds the benchmark programs in the optimized tree and runs them all, or those named
# (scripts/bench.sh [ProgramName...]); prints, for each benchmark and the reference registered
# right after it, both times and their ratio. Extra Google Benchmark flags go in BENCH_FLAGS; on a
# loaded machine BENCH_FLAGS="--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true"
# compares medians of runs interleaved with their references', so a load that drifts weighs on both
# alike. The optimized program is built too: a benchmark of its whole run measures that one. Exits
# non-zero, naming them, when a program fails or a benchmark reports an error or lacks its pair.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/setup.sh" >&2
out="$top/build-release/bench-results"
mkdir -p "$out"
if [ "$#" -gt 0 ]; then
  programs=("$@")
  "$top/scripts/build.sh" release "${programs[@]}" halvane >&2
else
  mapfile -t programs < <(cd "$top/bench" && ls ./*.cpp | xargs -n1 basename | sed 's/\.cpp$//')
  "$top/scripts/build.sh" release bench halvane >&2
fi
# A program that fails (a crash, an exit status) leaves no results of its own: the run goes on with
# the others, and the end names it and fails.
crashed=()
for program in "${programs[@]}"; do
  echo "== $program" >&2
  rm -f "$out/$program.json"
  rc=0
  # shellcheck disable=SC2086
  (cd "$out" && "$top/build-release/bench/$program" --benchmark_format=json \
     --benchmark_out="$out/$program.json" --benchmark_out_format=json ${BENCH_FLAGS:-} >/dev/null) || rc=$?
  if [ "$rc" -ne 0 ]; then
    crashed+=("$program (exit $rc)")
    rm -f "$out/$program.json"
  fi
done
# It names every benchmark that reported an error and every pair that lacks a side, and fails then.
rc=0
python3 "$top/scripts/bench-ratios.py" "${programs[@]/#/$out/}" || rc=$?
if [ "${#crashed[@]}" -gt 0 ]; then
  printf 'bench.sh: a benchmark program failed: %s\n' "${crashed[@]}" >&2
  rc=1
fi
exit "$rc"
