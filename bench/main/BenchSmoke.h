#pragma once
// The smoke run (HALVANE_BENCH_SMOKE=1, as scripts/bench-smoke.py starts the programs) checks that
// every benchmark runs, not how fast: each runs once, at the least its own set-up allows. The
// registrations that fix their own iterations or time, or take a large size, ask these, so that a
// normal run measures what it always measured.

#include <cstdint>

namespace halvane::bench {

// Whether this is a smoke run.
bool smokeRun();

// `count` iterations, or one in a smoke run.
int64_t iterations(int64_t count);

// At least `seconds` of iterations, or one iteration in a smoke run.
double minTime(double seconds);

} // namespace halvane::bench
