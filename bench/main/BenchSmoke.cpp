#include "bench/main/BenchSmoke.h"

#include <cstdlib>
#include <cstring>

namespace halvane::bench {

bool smokeRun()
{
    // Read when the benchmarks register, before main: the environment is there by then.
    static const bool smoke = [] {
        const char* value = std::getenv("HALVANE_BENCH_SMOKE");
        return value && *value && std::strcmp(value, "0") != 0;
    }();
    return smoke;
}

int64_t iterations(int64_t count)
{
    return smokeRun() ? 1 : count;
}

double minTime(double seconds)
{
    // Any one iteration takes longer than this, and the benchmark library takes no zero here.
    return smokeRun() ? 1e-9 : seconds;
}

} // namespace halvane::bench
