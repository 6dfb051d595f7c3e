#!/usr/bin/env bash
# Sets up a fresh machine, builds the sanitized tree and runs every test, then runs each fuzz
# target for a short fixed time.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/setup.sh"
"$top/scripts/build.sh" debug
(cd "$top/build" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
"$top/scripts/fuzz.sh"
