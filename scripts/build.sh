#!/usr/bin/env bash
# Configures and builds one build tree. Usage: scripts/build.sh [debug|fuzz|tsan] (default: debug,
# which is the sanitized tree the tests run in; tsan builds only the threaded tests' programs).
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
  tsan)
    dir="$top/build-tsan"
    cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHALVANE_TSAN=ON >/dev/null
    cmake --build "$dir" -j "$jobs" --target RizuDuvadudovaTests SocketsTests SSHTests ProxyClientsTests RFBTests RFBSessionTests \
      RemoteConnectionTests GLToolkitTests RDPPortabilityTests MediaTests
    exit 0
    ;;
  *) echo "unknown build kind $kind" >&2; exit 2 ;;
esac
cmake --build "$dir" -j "$jobs"
