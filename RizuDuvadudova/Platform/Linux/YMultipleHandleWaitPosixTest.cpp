/*
 * Checks the poll-based handle wait against real socket pairs: its choice by the factory, its
 * immediate returns, its time-out, its readiness and its refusals. One end of a pair is watched
 * while a byte written to the other end makes it readable.
 */
#include "RizuDuvadudova/Platform/Linux/YMultipleHandleWaitPosix.h"

#include "RizuDuvadudova/YResult.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// Two connected stream sockets, closed when the test's scope ends.
struct Pair {
    Pair() { EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0); }
    ~Pair()
    {
        close(ends[0]);
        close(ends[1]);
    }
    int ends[2];
};

} // namespace

TEST(YMultipleHandleWaitPosix, IsTheHandleWaitOfTheSystem)
{
    // The cast gives an object only if the factory chose the POSIX class for the abstract name.
    EXPECT_TRUE(YCast<YMultipleHandleWaitPosix>(YMultipleHandleWait::create()));
}

TEST(YMultipleHandleWaitPosix, ReturnsAtOnceTimesOutOrReportsReadiness)
{
    YSmartPtr<YMultipleHandleWait> wait = YMake<YMultipleHandleWaitPosix>();
    EXPECT_EQ(wait->wait(nullptr, 0, nullptr, 0, 60000000), kYResultOK); // no handles: at once
    int64_t zero[] = {0};
    EXPECT_EQ(wait->wait(zero, 1, nullptr, 0, 60000000), kYResultOK); // largest handle 0: at once

    Pair pair;
    int64_t idle[] = {pair.ends[0]};
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(wait->wait(idle, 1, nullptr, 0, 10000), kYResultTimeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(10));
    // Nothing fills the send buffer, so the same end that timed out for reading is ready for
    // writing.
    EXPECT_EQ(wait->wait(nullptr, 0, idle, 1, 10000), kYResultOK); // writable
    ASSERT_EQ(write(pair.ends[1], "x", 1), 1);
    EXPECT_EQ(wait->wait(idle, 1, nullptr, 0, 10000), kYResultOK);
}

TEST(YMultipleHandleWaitPosix, TakesLargeDescriptorsAndRefusesBadInput)
{
    YSmartPtr<YMultipleHandleWait> wait = YMake<YMultipleHandleWaitPosix>();
    Pair pair;
    // Beyond a select set's 1024 descriptors; a lower soft limit is raised when the hard one allows.
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_cur < 1600 && limit.rlim_max >= 1600) {
        rlimit raised{1600, limit.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);
    }
    // Gives the lowest free descriptor from 1500 up for the same socket, so a byte sent to the
    // other end shows on it as well.
    int high = fcntl(pair.ends[0], F_DUPFD_CLOEXEC, 1500);
    HALVANE_REQUIRE(high >= 0, "the descriptor limit is below 1500");
    int64_t large[] = {high};
    EXPECT_EQ(wait->wait(large, 1, nullptr, 0, 10000), kYResultTimeout);
    ASSERT_EQ(write(pair.ends[1], "x", 1), 1);
    EXPECT_EQ(wait->wait(large, 1, nullptr, 0, 10000), kYResultOK);
    close(high);
    EXPECT_EQ(wait->wait(large, 1, nullptr, 0, 10000), kYResultFail); // not open any more

    int64_t negative[] = {-3};
    EXPECT_EQ(wait->wait(negative, 1, nullptr, 0, 10000), kYResultFail);
    EXPECT_EQ(wait->wait(nullptr, 1, nullptr, 0, 10000), kYResultInvalidArguments);
    // The handle is closed by now, but the time-out is checked before any handle, so the result is
    // not kYResultFail.
    EXPECT_EQ(wait->wait(large, 1, nullptr, 0, -1), kYResultInvalidArguments);
}
