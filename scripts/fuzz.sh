#!/usr/bin/env bash
# Builds the libFuzzer targets (in the sanitized tree) and runs each for a short, fixed time,
# as many side by side as there are processors.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export HALVANE_FUZZ_SECONDS="${HALVANE_FUZZ_SECONDS:-20}"
# A finding of UndefinedBehaviorSanitizer shows where it happened, as AddressSanitizer's do.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
"$top/scripts/build.sh" debug fuzz
run_one() {
  local target="$1" name log corpus source seeds=()
  name="$(basename "$target")"
  corpus="$(dirname "$target")/../corpus/$name"
  log="$(dirname "$target")/../$name.log"
  mkdir -p "$corpus"
  # Seed inputs kept beside a target's source (TestData/<target>Seeds) are read, never written.
  source="$(find "$top" -name "$name.cpp" -not -path "$top/build*" -print -quit)"
  if [ -n "$source" ] && [ -d "$(dirname "$source")/TestData/${name}Seeds" ]; then
    seeds=("$(dirname "$source")/TestData/${name}Seeds")
  fi
  if "$target" -max_total_time="$HALVANE_FUZZ_SECONDS" -max_len=4096 -print_final_stats=0 "$corpus" "${seeds[@]}" \
       >"$log" 2>&1; then
    echo "fuzz: $name ran ${HALVANE_FUZZ_SECONDS}s"
  else
    echo "fuzz: $name FAILED"; tail -50 "$log"; return 1
  fi
}
export top
export -f run_one
printf '%s\n' "$top"/build/fuzz/*Fuzz | xargs -P "$(nproc)" -I{} bash -c 'run_one "$1"' _ {}
