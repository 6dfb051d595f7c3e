#!/usr/bin/env bash
# Configures and builds one build tree: scripts/build.sh [debug|release|tsan] [target...]
#   debug    build/          clang, AddressSanitizer + UndefinedBehaviorSanitizer, line tables only:
#                            every test program (the tests' tree); the target `fuzz` builds every
#                            libFuzzer target there (scripts/fuzz.sh does), the target `bench` the
#                            benchmark programs (the test command does, so that they keep compiling);
#                            its program-level tests (label `optimized`) run build-release/'s program too
#   release  build-release/  gcc, optimized (-O3, assertions off, no sanitizers): the program; the target
#                            `bench` builds the benchmark programs (scripts/bench.sh does)
#   tsan     build-tsan/     clang, ThreadSanitizer: only the threaded tests' programs, made of the
#                            test files that hold the tests scripts/tsan-tests.txt lists
#   odr      build-odr/      gcc, unoptimized, link-time optimization through the GNU linker: the
#                            program only, whose link fails on a type defined differently in two
#                            objects (-Wodr, -Wlto-type-mismatch; clang and lld have no such check)
# Without targets the tree's whole set is built.
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-debug}"
shift || true
targets=("$@")
jobs="${HALVANE_JOBS:-$(nproc)}"
case "$kind" in
  debug)
    dir="$top/build"
    CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
      -DHALVANE_SANITIZE=ON -DHALVANE_FUZZ=ON -DHALVANE_BENCH=ON \
      "-DHALVANE_OPTIMIZED_PROGRAM=$top/build-release/Client/halvane" >/dev/null
    ;;
  release)
    dir="$top/build-release"
    # The system's compiler (gcc): clang compiles the program in three quarters of gcc's processor
    # time, but the program and its benchmarks are measured with gcc's code (clang's makes the RDP
    # hash table's lookups twice std::unordered_map's where gcc's stay within 1.2-1.6 times).
    cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHALVANE_TESTS=OFF \
      -DHALVANE_BENCH=ON >/dev/null
    ;;
  tsan)
    dir="$top/build-tsan"
    CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
      -DHALVANE_TSAN=ON >/dev/null
    [ "${#targets[@]}" -gt 0 ] || mapfile -t targets < <(grep -vE '^\s*(#|$)' "$top/scripts/tsan-tests.txt" | awk '{print $1}' | sort -u)
    ;;
  odr)
    dir="$top/build-odr"
    # The archives need gcc's own ar for the linker plugin, and lld cannot read gcc's objects.
    cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DHALVANE_TESTS=OFF -DHALVANE_LLD=OFF \
      -DCMAKE_AR=/usr/bin/gcc-ar -DCMAKE_RANLIB=/usr/bin/gcc-ranlib \
      "-DCMAKE_C_FLAGS=-O0 -flto=auto" "-DCMAKE_CXX_FLAGS=-O0 -flto=auto -Wodr -Wlto-type-mismatch" \
      "-DCMAKE_EXE_LINKER_FLAGS=-flto=auto -Werror=odr -Werror=lto-type-mismatch" >/dev/null
    [ "${#targets[@]}" -gt 0 ] || targets=(halvane)
    ;;
  *) echo "unknown build kind $kind" >&2; exit 2 ;;
esac
if [ "${#targets[@]}" -gt 0 ]; then
  cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$dir" -j "$jobs"
fi
