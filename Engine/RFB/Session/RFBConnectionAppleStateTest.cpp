// The VNC session's Apple state on its own: a new connection gets a new drag and cancels and lets
// go of the old connection's file copy, while the user's session choice and the displays the
// server described stay.

#include "Engine/RFB/Session/RFBConnectionAppleState.h"

#include "Engine/RFB/RFBAppleFileTransferManager.h"
#include "Engine/RFB/Session/HVAppleDrag.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <gtest/gtest.h>

namespace {
class CountingFileTransfer : public RFBAppleFileTransferManager {
public:
    YClassName className() const override { return "CountingFileTransfer"; }
    void setUp(RFBNetworkDest*, const YString*) override {}
    void sendItems(const YArray*, const YString*) override {}
    void retrieveItems(const YArray*, const YString*) override {}
    void routeCommand(uint32_t, uint16_t, const YData*) override {}
    void outputDrained() override {}
    bool hasSessions() const override { return false; }
    void cancelAll() override { ++cancels; }
    int cancels = 0;
};
} // namespace

TEST(RFBConnectionAppleState, ANewConnectionRenewsTheDragAndEndsTheFileCopy)
{
    RFBConnectionAppleState apple;
    ASSERT_TRUE(apple.drag());
    EXPECT_EQ(apple.sessionChoice(), -1) << "no choice before the user made one";
    YSmartPtr<HVAppleDrag> oldDrag = apple.drag();
    YSmartPtr<CountingFileTransfer> copy = YMake<CountingFileTransfer>();
    apple.setFileTransfer(copy);
    apple.setSessionChoice(2);
    YSmartPtr<YMutableArray> displays = YMutableArray::array();
    apple.setDisplays(displays, 3);

    apple.resetForConnect();
    EXPECT_EQ(copy->cancels, 1);
    EXPECT_EQ(apple.fileTransfer(), nullptr);
    ASSERT_TRUE(apple.drag());
    EXPECT_NE(apple.drag().get(), oldDrag.get());
    EXPECT_FALSE(apple.screenLock().isStateKnown());
    EXPECT_EQ(apple.sessionChoice(), 2);
    EXPECT_EQ(apple.displayList(), displays.get());

    apple.resetForConnect();
    EXPECT_EQ(copy->cancels, 1) << "a connection without a file copy cancels nothing";
}
