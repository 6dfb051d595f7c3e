/*
 * Checks the errno mapping from three sides: mapped values give their code silently, unmapped ones
 * give -1 with one debug line, and the two small helpers agree with it. LogCapture collects the
 * log records that the first two tests inspect.
 */
#include "RizuDuvadudova/YResultPosix.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

TEST(YResultPosix, MapsErrnoNames)
{
    // The expected codes are plain numbers, so renumbering a constant in YResult.h fails here.
    const struct {
        int error;
        YResult code;
    } cases[] = {
        {EPERM, -8},          {ENOENT, -506},       {EIO, -500},          {EBADF, -14},
        {EACCES, -501},       {EBUSY, -502},        {EEXIST, -503},       {EFBIG, -508},
        {ENOSPC, -509},       {EROFS, -504},        {EPIPE, -109},        {EINPROGRESS, -101},
        {EADDRINUSE, -100},   {ENETDOWN, -111},     {ENETUNREACH, -112},  {ECONNRESET, -106},
        {ENOBUFS, -110},      {ENOTCONN, -108},     {ETIMEDOUT, -2},      {ECONNREFUSED, -104},
        {EHOSTDOWN, -107},    {EHOSTUNREACH, -105}, {EDQUOT, -507},
    };
    halvane::test::LogCapture capture;
    for (const auto& c : cases) EXPECT_EQ(YResultPosix::resultFromErrno(c.error), c.code) << c.error;
    EXPECT_TRUE(capture.records().empty());
}

TEST(YResultPosix, UnmappedErrnoLogsOneDebugLineWithTheSystemText)
{
    // 0 is among the unmapped values, and 9999 stands for a number the system does not define.
    for (int error : {EINTR, EAGAIN, 0, 9999}) {
        // A new capture for each value, so the count of one below applies to that errno alone.
        halvane::test::LogCapture capture;
        EXPECT_EQ(YResultPosix::resultFromErrno(error), -1);
        // glibc's own text is the reference.
        char expected[300];
        std::snprintf(expected, sizeof expected, "errno %d %s", error, std::strerror(error));
        auto records = capture.records();
        // ASSERT stops the test here when the count is wrong; the lines below would otherwise
        // index an empty list.
        ASSERT_EQ(records.size(), 1u) << error;
        EXPECT_EQ(records[0].tag, "YResultPosix");
        EXPECT_EQ(records[0].level, kYLogLevelDebug);
        EXPECT_EQ(records[0].message, expected);
    }
}

TEST(YResultPosix, LastErrorReadsErrnoAndFailureFlagIsZeroOrMinusOne)
{
    // Set immediately before the call, since the checks in between may change errno.
    errno = ETIMEDOUT;
    EXPECT_EQ(YResultPosix::lastError(), kYResultTimeout);
    errno = ENOENT;
    EXPECT_EQ(YResultPosix::lastError(), kYResultFileNotFound);
    EXPECT_EQ(YResultPosix::resultFromFailureFlag(0), 0);
    EXPECT_EQ(YResultPosix::resultFromFailureFlag(1), -1);
    EXPECT_EQ(YResultPosix::resultFromFailureFlag(-7), -1);
}
