#pragma once
// Timing and profiling, and Windows time stamps: 100-nanosecond ticks from 1 January of year 1,
// so that 1 January 1970 is 621355968000000000.

#include "RDP/portability/WinTypes.h"

#include <ctime>

struct STOPWATCH {
    clock_t start;
    clock_t end;
    double elapsed; // processor clock ticks
    uint32_t count; // starts
};

STOPWATCH* stopwatch_create();
void stopwatch_free(STOPWATCH* stopwatch);
void stopwatch_start(STOPWATCH* stopwatch);
void stopwatch_stop(STOPWATCH* stopwatch);
void stopwatch_reset(STOPWATCH* stopwatch);
double stopwatch_get_elapsed_time_in_seconds(STOPWATCH* stopwatch);
void stopwatch_get_elapsed_time_in_useconds(STOPWATCH* stopwatch, uint32_t* seconds, uint32_t* useconds);

struct PROFILER {
    char* name;
    STOPWATCH* stopwatch;
};

PROFILER* profiler_create(const char* name);
void profiler_free(PROFILER* profiler);
void profiler_enter(PROFILER* profiler);
void profiler_exit(PROFILER* profiler);
// A table on standard error: header, one row per profiler, footer.
void profiler_print_header();
void profiler_print(PROFILER* profiler);
void profiler_print_footer();

inline constexpr uint64_t WINDOWS_TICKS_AT_UNIX_EPOCH = 621355968000000000ull;

uint64_t hrdp_windows_gmtime(); // now
uint64_t hrdp_get_windows_time_from_unix_time(time_t seconds);
time_t hrdp_get_unix_time_from_windows_time(uint64_t ticks);
