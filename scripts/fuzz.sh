#!/usr/bin/env bash
# Builds the libFuzzer targets (in the sanitized tree) and runs them, as many side by side as there
# are processors. Each target first runs every input of its seed folder and saved corpus, then
# mutates them until its time is up:
#   HALVANE_FUZZ_SECONDS   seconds a target (default 20), when no budget is given
#   HALVANE_FUZZ_BUDGET    seconds for the whole run instead (CI gives 240): each target gets
#                          budget x processors / targets seconds, at least 3
#   HALVANE_FUZZ_TARGETS   the targets to run (names, space separated); default every one
# The saved corpus (build/corpus/<target>) keeps what a run found, so runs build on each other.
# A finding fails the run; at its end each is shown with the end of its log and the command that
# reproduces it.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# A finding of UndefinedBehaviorSanitizer shows where it happened, as AddressSanitizer's do.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
read -r -a wanted <<<"${HALVANE_FUZZ_TARGETS:-}"
if [ "${#wanted[@]}" -gt 0 ]; then
  "$top/scripts/build.sh" debug "${wanted[@]}"
  targets=("${wanted[@]/#/$top/build/fuzz/}")
else
  "$top/scripts/build.sh" debug fuzz
  targets=("$top"/build/fuzz/*Fuzz)
fi
processors="$(nproc)"
if [ -n "${HALVANE_FUZZ_BUDGET:-}" ]; then
  seconds=$(( HALVANE_FUZZ_BUDGET * processors / ${#targets[@]} ))
  [ "$seconds" -ge 3 ] || seconds=3
else
  seconds="${HALVANE_FUZZ_SECONDS:-20}"
fi
# Findings are written here, not into the folder the script was started from.
findings="$top/build/fuzz-findings"
failed="$(mktemp -d)"
trap 'rm -rf "$failed"' EXIT
mkdir -p "$findings"
echo "fuzz: ${#targets[@]} targets, ${seconds}s each, $processors side by side"
run_one() {
  local target="$1" name log corpus source seeds=()
  name="$(basename "$target")"
  corpus="$top/build/corpus/$name"
  log="$top/build/$name.log"
  mkdir -p "$corpus"
  # Seed inputs kept beside a target's source (TestData/<target>Seeds) are read, never written.
  source="$(find "$top" -path "$top/build*" -prune -o -name "$name.cpp" -print -quit)"
  if [ -n "$source" ] && [ -d "$(dirname "$source")/TestData/${name}Seeds" ]; then
    seeds=("$(dirname "$source")/TestData/${name}Seeds")
  fi
  # libFuzzer stops only once a whole second more than its limit has passed, so the limit it is
  # given is one second less than the target's time (0 would be no limit at all).
  if "$target" -max_total_time="$(( seconds > 1 ? seconds - 1 : 1 ))" -max_len=4096 -print_final_stats=0 \
       -artifact_prefix="$findings/$name-" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    echo "fuzz: $name ran ${seconds}s"
  else
    echo "fuzz: $name FAILED"; touch "$failed/$name"
  fi
}
export top seconds findings failed
export -f run_one
printf '%s\n' "${targets[@]}" | xargs -d '\n' -P "$processors" -I{} bash -c 'run_one "$1"' _ {}
found=("$failed"/*)
[ -e "${found[0]}" ] || exit 0
for marker in "${found[@]}"; do
  name="$(basename "$marker")"
  echo "fuzz: $name FAILED, the end of its log ($top/build/$name.log):"
  tail -50 "$top/build/$name.log"
  # libFuzzer names the input it saved ("Test unit written to <file>").
  artifact="$(grep -ao 'Test unit written to .*' "$top/build/$name.log" | tail -1 | cut -d' ' -f5- || true)"
  if [ -n "$artifact" ]; then
    echo "fuzz: reproduce with: $top/build/fuzz/$name $artifact"
  else
    echo "fuzz: $name saved no input; run it again with: $top/build/fuzz/$name $top/build/corpus/$name"
  fi
done
exit 1
