// Status items on the fake: made and removed by the system status bar, clicks reach the item's
// actions unless a menu opens instead.

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"
#include "Client/Desktop/Sources/Models/UI/HVStatusItem.h"

#include <gtest/gtest.h>

TEST(FakeStatusItem, TheStatusBarShowsItsItemsAndClicksReachTheirActions)
{
    YSmartPtr<HVFakeBackend> fake = HVFakeBackend::install();
    HVStatusBar* bar = HVStatusBar::systemStatusBar();
    YSmartPtr<HVStatusItem> item = bar->statusItemWithLength(24);
    item->setToolTip(YString::stringWithUTF8String("Halvane").get());
    std::vector<std::string> clicks;
    item->setAction([&] { clicks.push_back("left"); });
    item->setRightClickAction([&] { clicks.push_back("right"); });
    ASSERT_EQ(fake->statusItems().size(), 1u);
    EXPECT_EQ(fake->statusItems()[0]->toolTip, "Halvane");
    item->userClicked(false);
    item->userClicked(true);
    EXPECT_EQ(clicks, (std::vector<std::string>{"left", "right"}));

    // With a menu, the click opens it and no action runs.
    YSmartPtr<HVMenu> menu = YMake<HVMenu>(YString::stringWithUTF8String("Status").get());
    item->setMenu(menu.get());
    EXPECT_EQ(fake->statusItems()[0]->menu.get(), menu.get());
    item->userClicked(false);
    EXPECT_EQ(clicks.size(), 2u);

    // Removed: off the screen although still held, and clicks go nowhere.
    item->setMenu(nullptr);
    bar->removeStatusItem(item.get());
    EXPECT_TRUE(fake->statusItems().empty());
    EXPECT_FALSE(item->isInStatusBar());
    item->userClicked(false);
    EXPECT_EQ(clicks.size(), 2u);
    EXPECT_TRUE(bar->items().empty());
    HVUIBackend::setShared(nullptr);
}
