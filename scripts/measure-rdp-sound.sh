#!/usr/bin/env bash
# Measures RDP sound as users meet it on a busy machine: the optimized program against xrdp, in
# ten freshly started programs and then in ten sessions of one program, four seconds of a tone in
# each session recorded from a PulseAudio null sink's monitor, while stress-ng keeps two other
# cores busy. Prints each session's RMS per half second and longest pause (and which play it was,
# when the first broke: the tests judge the first whole play of up to five), and the verdicts.
#   scripts/measure-rdp-sound.sh [RUN_CORES [STRESS_CORES]]   (default 0,1 and 2,3: taskset lists)
# Needs build/AppShellTests and build-release/Client/halvane (scripts/build.sh debug AppShellTests;
# scripts/build.sh release halvane).
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
run_cores="${1:-0,1}"
stress_cores="${2:-2,3}"
out="$(mktemp -d)"
taskset -c "$stress_cores" stress-ng --cpu 2 --timeout 3600 >/dev/null 2>&1 &
stress=$!
trap 'kill "$stress" 2>/dev/null || true' EXIT
cd "$top/build"
export HALVANE_PROGRAM="$top/build-release/Client/halvane"
taskset -c "$run_cores" ./AppShellTests --gtest_filter=HalvaneProgram.AnXrdpSessionsToneReachesTheLocalOutputWhole \
  --gtest_repeat=10 >"$out/fresh.txt" 2>&1 || true
HALVANE_XRDP_TONE_SESSIONS=10 taskset -c "$run_cores" ./AppShellTests \
  --gtest_filter=HalvaneProgram.EveryXrdpSessionsToneOfOneProgramReachesTheLocalOutputWhole >"$out/one.txt" 2>&1 || true
echo "fresh programs:"
grep -hE '^session [0-9]+:|^\[ +(OK|FAILED) +\]' "$out/fresh.txt" || true
echo "one program:"
grep -hE '^session [0-9]+:|^\[ +(OK|FAILED) +\]' "$out/one.txt" || true
echo "(whole output in $out)"
