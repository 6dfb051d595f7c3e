/*
 * Runs the byte filler against the live kernel generator and, on a separate thread, against one
 * made to fail. Checks on random content use bounds wide enough that chance practically never
 * breaks them. The last test changes the process-wide pseudo-random state, so it reseeds from the
 * time when done.
 */
#include "RizuDuvadudova/YRandom.h"

#include "RizuDuvadudova/YResult.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/RandomFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <thread>
#include <vector>

TEST(YRandom, FillsExactlyTheAskedLength)
{
    for (size_t length : {size_t{1}, size_t{16}, size_t{255}, size_t{4096}}) {
        std::vector<uint8_t> buffer(length + 32, 0xA5);
        ASSERT_EQ(YRandom::fillRandomBytes(buffer.data() + 16, length), kYResultOK);
        for (size_t i = 0; i < 16; ++i) {
            EXPECT_EQ(buffer[i], 0xA5);
            EXPECT_EQ(buffer[16 + length + i], 0xA5);
        }
        if (length >= 16) {
            size_t unchanged = std::count(buffer.begin() + 16, buffer.begin() + 16 + length, 0xA5);
            // A random byte is 0xA5 once in 256, so 4096 bytes hold about 16 against a limit of
            // 516; an unfilled buffer would hold 4096.
            EXPECT_LT(unchanged, length / 8 + 4) << length;
        }
    }
    EXPECT_EQ(YRandom::fillRandomBytes(nullptr, 0), kYResultOK);
    EXPECT_EQ(YRandom::fillRandomBytes(nullptr, 8), kYResultInvalidArguments);
}

TEST(YRandom, FillsRequestsLargerThanOneKernelCall)
{
    // The kernel hands out at most 32 MiB - 1 per call.
    const size_t length = (size_t{32} << 20) + 4096;
    std::vector<uint8_t> buffer(length, 0);
    ASSERT_EQ(YRandom::fillRandomBytes(buffer.data(), length), kYResultOK);
    size_t zeros = std::count(buffer.end() - 8192, buffer.end(), 0);
    EXPECT_LT(zeros, 200u);
}

TEST(YRandom, AFailingKernelGeneratorIsAnErrorNotAFallback)
{
    bool filtered = false;
    YResult result = kYResultOK;
    // A seccomp filter cannot be removed from a thread once installed, so a short-lived thread
    // keeps it away from the other tests.
    std::thread([&] {
        filtered = halvane::test::failGetrandomOnThisThread();
        uint8_t buffer[32] = {0};
        if (filtered) result = YRandom::fillRandomBytes(buffer, sizeof buffer);
    }).join();
    HALVANE_REQUIRE(filtered, "seccomp filters are not available here");
    EXPECT_EQ(result, kYResultFail);
}

TEST(YRandom, PseudoRandomIsInRangeAndRepeatsForASeed)
{
    // These draws also use up the one-time seeding, which would otherwise replace the seed 42 set
    // below.
    for (int i = 0; i < 100; ++i) {
        int64_t value = YRandom::pseudoRandom();
        EXPECT_GE(value, 0);
        EXPECT_LE(value, 2147483647);
    }
    YRandom::setSeed(42);
    int64_t first[4];
    for (int64_t& v : first) v = YRandom::pseudoRandom();
    YRandom::setSeed(42);
    for (int64_t v : first) EXPECT_EQ(YRandom::pseudoRandom(), v);
    YRandom::seedWithTime();
}
