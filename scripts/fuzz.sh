#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short, fixed time.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${HALVANE_FUZZ_SECONDS:-20}"
"$top/scripts/build.sh" fuzz
shopt -s nullglob
for target in "$top"/build-fuzz/fuzz/*Fuzz; do
  name="$(basename "$target")"
  corpus="$top/build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  echo "fuzz: $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=0 "$corpus" \
    > "$top/build-fuzz/$name.log" 2>&1 || { tail -50 "$top/build-fuzz/$name.log"; exit 1; }
done
