#!/usr/bin/env bash
# Sets up, builds the program in the optimized tree (build-release/, nothing else) and starts it
# with the given arguments.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/setup.sh" >&2
"$top/scripts/build.sh" release halvane >&2
exec "$top/build-release/Client/halvane" "$@"
