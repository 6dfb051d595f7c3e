// The default audio session: a new object on every request, accepting every mode the sound
// channels ask for.

#include "ZoduDideruz/AppServices/YDeviceAudioSession.h"

#include <gtest/gtest.h>

namespace {

TEST(YDeviceAudioSession, EachRequestGivesANewSessionThatAcceptsTheChannelsModes)
{
    YSmartPtr<YDeviceAudioSession> first = YDeviceAudioSession::sharedSession();
    YSmartPtr<YDeviceAudioSession> second = YDeviceAudioSession::sharedSession();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    for (int32_t mode : {2, 3, 4}) {
        EXPECT_EQ(first->setMode(mode, 0), 0);
        EXPECT_EQ(second->setMode(mode, 0), 0);
    }
}

} // namespace
