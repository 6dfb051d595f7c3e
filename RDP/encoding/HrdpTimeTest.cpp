#include "RDP/encoding/HrdpTime.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/time.h>
#include <memory>

TEST(HrdpTime, WindowsTimeStamps)
{
    EXPECT_EQ(hrdp_get_unix_time_from_windows_time(621355968000000000ull), 0);
    EXPECT_EQ(hrdp_get_windows_time_from_unix_time(0), 621355968000000000ull);
    EXPECT_EQ(hrdp_get_windows_time_from_unix_time(1), 621355968010000000ull);
    EXPECT_EQ(hrdp_get_unix_time_from_windows_time(hrdp_get_windows_time_from_unix_time(1700000000)), 1700000000);
    EXPECT_EQ(hrdp_get_unix_time_from_windows_time(621355968000000000ull - 10000000), -1); // before 1970
    timeval now;
    gettimeofday(&now, nullptr);
    const uint64_t ticks = hrdp_windows_gmtime();
    EXPECT_LE(hrdp_get_unix_time_from_windows_time(ticks) - now.tv_sec, 1);
    EXPECT_GE(hrdp_get_unix_time_from_windows_time(ticks), now.tv_sec);
}

TEST(HrdpTime, StopwatchAndProfilerTable)
{
    PROFILER* profiler = profiler_create("decode tiles");
    for (int i = 0; i < 3; i++) {
        profiler_enter(profiler);
        profiler_exit(profiler);
    }
    EXPECT_EQ(profiler->stopwatch->count, 3u);
    uint32_t seconds = 99, useconds = 99;
    profiler->stopwatch->elapsed = 2500000;
    stopwatch_get_elapsed_time_in_useconds(profiler->stopwatch, &seconds, &useconds);
    EXPECT_EQ(seconds, 2u);
    EXPECT_EQ(useconds, 500000u);
    EXPECT_DOUBLE_EQ(stopwatch_get_elapsed_time_in_seconds(profiler->stopwatch), 2.5);
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    profiler_print_header();
    profiler_print(profiler);
    profiler_print_footer();
    const std::string table = diagnostics->messagesOf("hrdp.encoding");
    EXPECT_NE(table.find("PROFILER"), std::string::npos);
    EXPECT_NE(table.find("elapsed seconds"), std::string::npos);
    EXPECT_NE(table.find("|-------------------------------|------------|-----------|-----------|\n"), std::string::npos);
    EXPECT_NE(table.find("| decode tiles                  |          3 |  2.500000 |  0.833333 |\n"), std::string::npos)
        << table;
    EXPECT_NE(table.find("|--------------------------------------------------------------------|\n"), std::string::npos);
    stopwatch_reset(profiler->stopwatch);
    EXPECT_EQ(profiler->stopwatch->count, 0u);
    profiler_free(profiler);
}
