// The echo of a received clipboard: the one local change its write makes is taken once, and a
// failed write leaves none to take.

#include "Client/Desktop/Sources/Shell/HVServerConnectionClipboardEcho.h"

#include <gtest/gtest.h>

TEST(ServerConnectionClipboardEcho, TheWritesChangeIsTakenOnceAndAFailedWriteLeavesNone)
{
    HVServerConnectionClipboardEcho echo;
    EXPECT_FALSE(echo.take());
    echo.expect();
    echo.expect();
    EXPECT_TRUE(echo.isExpected());
    EXPECT_TRUE(echo.take());
    EXPECT_FALSE(echo.take());

    echo.expect();
    echo.cancel();
    EXPECT_FALSE(echo.isExpected());
    EXPECT_FALSE(echo.take());
}
