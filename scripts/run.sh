#!/usr/bin/env bash
# Sets up, builds and starts the program with the given arguments.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$top/scripts/setup.sh" >&2
"$top/scripts/build.sh" debug >&2
exec "$top/build/Client/halvane" "$@"
