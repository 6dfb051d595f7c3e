#!/usr/bin/env bash
# Configures and builds one build tree. Usage: scripts/build.sh [debug|fuzz] (default: debug,
# which is the sanitized tree the tests run in).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-debug}"
jobs="$(nproc)"
case "$kind" in
  debug)
    dir="$top/build"
    cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHALVANE_SANITIZE=ON >/dev/null
    ;;
  fuzz)
    dir="$top/build-fuzz"
    CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DHALVANE_FUZZ=ON >/dev/null
    ;;
  *) echo "unknown build kind $kind" >&2; exit 2 ;;
esac
cmake --build "$dir" -j "$jobs"
