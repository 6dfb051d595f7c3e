#include "RizuDuvadudova/YRandom.h"

#include "RizuDuvadudova/YResult.h"

#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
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

#if defined(__x86_64__)
namespace {

// Runs in a child process: makes getrandom() fail, then exits 0 when the fill reports -1.
[[noreturn]] void fillWithFailingKernelGenerator()
{
    sock_filter rules[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_getrandom, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EIO),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof rules / sizeof rules[0]), rules};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) _exit(2);
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) _exit(3);
    uint8_t buffer[32] = {0};
    _exit(YRandom::fillRandomBytes(buffer, sizeof buffer) == kYResultFail ? 0 : 1);
}

} // namespace

TEST(YRandom, AFailingKernelGeneratorIsAnErrorNotAFallback)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(fillWithFailingKernelGenerator(), testing::ExitedWithCode(0), "");
}
#endif

TEST(YRandom, PseudoRandomIsInRangeAndRepeatsForASeed)
{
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
