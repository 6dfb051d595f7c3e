// The HVP session's displays without video: the main display is found first by its id, the
// others by id or video client, a null client finds none, and the copy of the others is the
// caller's own.

#include "Engine/HVP/Session/HVRemoteConnectionHVPDisplaySet.h"

#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"
#include "RizuDuvadudova/YArray.h"

#include <gtest/gtest.h>

// Walks from the empty start, where the main display has neither client nor layout id, to a set
// with a main display 7 and a further display 9.
TEST(HVRemoteConnectionHVPDisplaySet, DisplaysAreFoundByIdAndByVideoClient)
{
    HVRemoteConnectionHVPDisplaySet displays(2);
    ASSERT_NE(displays.main(), nullptr);
    EXPECT_TRUE(displays.main()->main);
    EXPECT_EQ(displays.forVideoClient(nullptr), nullptr) << "the main display has no client yet";
    EXPECT_EQ(displays.forID(-1), displays.main()) << "its id is -1 until the layout";

    YSmartPtr<HVPVideoClient> mainVideo = YMake<HVPVideoClient>(true, false);
    YSmartPtr<HVPVideoClient> otherVideo = YMake<HVPVideoClient>(true, false);
    // This client belongs to no display, so its lookup must run through the main display and the
    // others and end in null.
    YSmartPtr<HVPVideoClient> stranger = YMake<HVPVideoClient>(true, false);
    displays.main()->displayID = 7;
    displays.main()->videoClient = mainVideo;
    YSmartPtr<HVRemoteDisplay> other = YMake<HVRemoteDisplay>(false, 2);
    other->displayID = 9;
    other->videoClient = otherVideo;
    displays.others()->addObject(other.get());

    EXPECT_EQ(displays.forVideoClient(mainVideo.get()), displays.main());
    EXPECT_EQ(displays.forVideoClient(otherVideo.get()), other.get());
    EXPECT_EQ(displays.forVideoClient(stranger.get()), nullptr);
    EXPECT_EQ(displays.forVideoClient(nullptr), nullptr);
    EXPECT_EQ(displays.forID(7), displays.main());
    EXPECT_EQ(displays.forID(9), other.get());
    // Id 8 lies between the two ids in use and matches neither, so the result is null and not the
    // nearest or the main display.
    EXPECT_EQ(displays.forID(8), nullptr);

    YSmartPtr<YArray> copy = displays.othersCopy();
    // Emptying the list after the copy was made shows both sides: the copy still counts 1, while
    // the lookup of 9 fails at once.
    displays.others()->removeAllObjects();
    EXPECT_EQ(copy->count(), 1u);
    EXPECT_EQ(displays.forID(9), nullptr);
}

TEST(HVRemoteConnectionHVPDisplaySet, ANewConnectionWaitsForTheLayoutAgain)
{
    HVRemoteConnectionHVPDisplaySet displays(2);
    EXPECT_FALSE(displays.isLayoutSeenAtStart());
    displays.markLayoutSeenAtStart();
    EXPECT_TRUE(displays.isLayoutSeenAtStart());
    // The pointer is taken before the reset, so the last check compares the same object and not
    // just an equal one.
    HVRemoteDisplay* main = displays.main();
    displays.reset();
    EXPECT_FALSE(displays.isLayoutSeenAtStart());
    EXPECT_EQ(displays.main(), main) << "the main display is kept for the session's life";
}
