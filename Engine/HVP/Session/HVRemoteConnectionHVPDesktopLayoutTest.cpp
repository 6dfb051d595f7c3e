// The HVP session's desktop layout without a video channel: a layout from the agent is kept as a
// copy of its own, displays are found by position and id, and the user interface hears of a
// size only when it changes after a first one.

#include "Engine/HVP/Session/HVRemoteConnectionHVPDesktopLayout.h"

#include "Engine/HVP/Client/VideoClient/HVPVideoDisplaySetup.h"
#include "Engine/HVP/Protocol/Video/HVDisplayInfo.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <gtest/gtest.h>

TEST(HVRemoteConnectionHVPDesktopLayout, KeepsTheAgentsLayoutAndFindsItsDisplays)
{
    HVRemoteConnectionHVPDesktopLayout layout;
    EXPECT_EQ(layout.displays(), nullptr);
    EXPECT_EQ(layout.displayCount(), 0u);
    EXPECT_EQ(layout.displayAt(0), nullptr);
    EXPECT_EQ(layout.displayForID(7), nullptr);

    YSmartPtr<YMutableArray> displays = YMutableArray::array();
    displays->addObject(YMake<HVDisplayInfo>(7, 1, nullptr, YIntRect{0, 0, 2880, 1800}, YIntRect{0, 0, 1440, 900}).get());
    displays->addObject(YMake<HVDisplayInfo>(9, 1, nullptr, YIntRect{2880, 0, 1920, 1080}, YIntRect{1440, 0, 1920, 1080}).get());
    YSmartPtr<HVPVideoDisplaySetup> setup =
        YMake<HVPVideoDisplaySetup>(9u, YIntRect{0, 0, 4800, 1800}, YIntRect{0, 0, 3360, 1080}, displays.get(), true);
    layout.take(setup.get());
    displays->removeAllObjects();

    EXPECT_EQ(layout.mainDisplayID(), 9u);
    EXPECT_EQ(layout.physicalDesktop().width, 4800);
    EXPECT_EQ(layout.logicalDesktop().width, 3360);
    EXPECT_EQ(layout.logicalDesktop().height, 1080);
    EXPECT_TRUE(layout.hasCustomModes());
    ASSERT_EQ(layout.displayCount(), 2u) << "a copy: the agent's array may change after";
    EXPECT_EQ(layout.displayAt(0)->displayID(), 7);
    EXPECT_EQ(layout.displayAt(2), nullptr);
    ASSERT_NE(layout.displayForID(9), nullptr);
    EXPECT_EQ(layout.displayForID(9)->logicalRect().x, 1440);
    EXPECT_EQ(layout.displayForID(8), nullptr);
}

TEST(HVRemoteConnectionHVPDesktopLayout, ASizeIsReportedWhenItChangesAfterAFirstOne)
{
    HVRemoteConnectionHVPDesktopLayout layout;
    const struct {
        int64_t width, height;
        bool reported;
    } sizes[] = {
        {1440, 900, false}, // the first size: the user interface asked for it
        {1440, 900, false}, {1920, 1080, true}, {1920, 1200, true},
        {0, 0, false},      // an empty size is never reported, and no size is known after it
        {1440, 900, false}, {1440, 900, false}, {0, 900, true},
    };
    for (const auto& s : sizes) {
        SCOPED_TRACE(testing::Message() << s.width << "x" << s.height);
        EXPECT_EQ(layout.takeReportedSize(s.width, s.height), s.reported);
    }
}
