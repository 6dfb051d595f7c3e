#include "RDP/encoding/HrdpTime.h"
#include "RDP/portability/WinLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/time.h>

STOPWATCH* stopwatch_create() { return static_cast<STOPWATCH*>(calloc(1, sizeof(STOPWATCH))); }
void stopwatch_free(STOPWATCH* stopwatch) { free(stopwatch); }

void stopwatch_start(STOPWATCH* stopwatch)
{
    stopwatch->start = clock();
    stopwatch->count++;
}

void stopwatch_stop(STOPWATCH* stopwatch)
{
    stopwatch->end = clock();
    stopwatch->elapsed += double(stopwatch->end - stopwatch->start);
}

void stopwatch_reset(STOPWATCH* stopwatch) { *stopwatch = {}; }

double stopwatch_get_elapsed_time_in_seconds(STOPWATCH* stopwatch) { return stopwatch->elapsed / 1000000.0; }

void stopwatch_get_elapsed_time_in_useconds(STOPWATCH* stopwatch, uint32_t* seconds, uint32_t* useconds)
{
    const uint64_t ticks = uint64_t(stopwatch->elapsed);
    *seconds = uint32_t(ticks / 1000000);
    *useconds = uint32_t(ticks % 1000000);
}

PROFILER* profiler_create(const char* name)
{
    auto* profiler = static_cast<PROFILER*>(calloc(1, sizeof(PROFILER)));
    if (!profiler) return nullptr;
    profiler->name = strdup(name ? name : "");
    profiler->stopwatch = stopwatch_create();
    return profiler;
}

void profiler_free(PROFILER* profiler)
{
    if (!profiler) return;
    free(profiler->name);
    stopwatch_free(profiler->stopwatch);
    free(profiler);
}

void profiler_enter(PROFILER* profiler) { stopwatch_start(profiler->stopwatch); }
void profiler_exit(PROFILER* profiler) { stopwatch_stop(profiler->stopwatch); }

void profiler_print_header()
{
    wpl_log("hrdp.encoding", kYLogLevelDebug, "\n");
    wpl_log("hrdp.encoding", kYLogLevelDebug, "                                             |-----------------------|\n");
    wpl_log("hrdp.encoding", kYLogLevelDebug, "                PROFILER                     |    elapsed seconds    |\n");
    wpl_log("hrdp.encoding", kYLogLevelDebug, "|--------------------------------------------|-----------------------|\n");
    wpl_log("hrdp.encoding", kYLogLevelDebug, "| code section                  | iterations |     total |      avg. |\n");
    wpl_log("hrdp.encoding", kYLogLevelDebug, "|-------------------------------|------------|-----------|-----------|\n");
}

void profiler_print(PROFILER* profiler)
{
    const double seconds = stopwatch_get_elapsed_time_in_seconds(profiler->stopwatch);
    const uint32_t count = profiler->stopwatch->count;
    wpl_log("hrdp.encoding", kYLogLevelDebug, "| %-30.30s| %'10lu | %'9f | %'9f |\n", profiler->name, (unsigned long)count, seconds,
            count ? seconds / count : 0.0);
}

void profiler_print_footer()
{
    wpl_log("hrdp.encoding", kYLogLevelDebug, "|--------------------------------------------------------------------|\n");
}

uint64_t hrdp_windows_gmtime()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return hrdp_get_windows_time_from_unix_time(now.tv_sec) + uint64_t(now.tv_usec) * 10;
}

uint64_t hrdp_get_windows_time_from_unix_time(time_t seconds)
{
    return uint64_t(int64_t(seconds) * 10000000 + int64_t(WINDOWS_TICKS_AT_UNIX_EPOCH));
}

time_t hrdp_get_unix_time_from_windows_time(uint64_t ticks)
{
    return time_t((int64_t(ticks) - int64_t(WINDOWS_TICKS_AT_UNIX_EPOCH)) / 10000000);
}
