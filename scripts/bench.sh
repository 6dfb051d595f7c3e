#!/usr/bin/env bash
# Builds the benchmark programs in the optimized tree and runs them all, or those named
# (scripts/bench.sh [ProgramName...]); prints, for each benchmark and the reference registered
# right after it, both times and their ratio. Extra Google Benchmark flags go in BENCH_FLAGS; on a
# loaded machine BENCH_FLAGS="--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true"
# compares medians of runs interleaved with their references', so a load that drifts weighs on both
# alike. The optimized program is built too: a benchmark of its whole run measures that one.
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
for program in "${programs[@]}"; do
  echo "== $program" >&2
  # shellcheck disable=SC2086
  (cd "$out" && "$top/build-release/bench/$program" --benchmark_format=json \
     --benchmark_out="$out/$program.json" --benchmark_out_format=json ${BENCH_FLAGS:-} >/dev/null)
done
python3 "$top/scripts/bench-ratios.py" "${programs[@]/#/$out/}"
