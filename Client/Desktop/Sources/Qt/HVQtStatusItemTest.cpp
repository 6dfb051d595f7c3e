// Status items on Qt: a tray icon with the item's picture, tool tip and menu; the tray's
// activations reach the item as its clicks.

#include "Client/Desktop/Sources/Qt/HVQtStatusItemPeer.h"

#include "Client/Desktop/Sources/Models/UI/HVStatusItem.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <QMenu>

#include <gtest/gtest.h>

// Walks one item through its life in a fixed order: creation, picture and tip, clicks, menu,
// removal. The clicks have to come before the menu, because a peer with a menu no longer passes
// activations to the item.
TEST(QtStatusItem, ATrayIconWithThePictureTipAndMenuWhoseActivationsAreClicks)
{
    halvane::test::ensureQtApplication();
    HVUIBackend::setShared(nullptr);
    HVStatusBar* bar = HVStatusBar::systemStatusBar();
    YSmartPtr<HVStatusItem> item = bar->statusItemWithLength(24);
    auto* peer = dynamic_cast<HVQtStatusItemPeer*>(item->peer());
    // The peer is dereferenced next, so a missing one has to end the test here.
    ASSERT_NE(peer, nullptr);
    QSystemTrayIcon* tray = peer->trayIcon();
    EXPECT_TRUE(tray->isVisible());

    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    // The pixels are never filled in; the test only asks that the tray icon is no longer null.
    ASSERT_EQ(bitmap->setSize(16, 16), kYResultOK);
    item->setImage(HVImage::imageWithBitmap(bitmap.get()).get());
    EXPECT_FALSE(tray->icon().isNull());
    item->setToolTip(YString::stringWithUTF8String("Halvane").get());
    EXPECT_EQ(tray->toolTip(), QStringLiteral("Halvane"));

    std::vector<std::string> clicks;
    item->setAction([&] { clicks.push_back("left"); });
    item->setRightClickAction([&] { clicks.push_back("right"); });
    // The signals are emitted directly, so the test needs no real click in a system tray. Trigger
    // has to arrive as the left click and Context as the right one, in that order.
    emit tray->activated(QSystemTrayIcon::Trigger);
    emit tray->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(clicks, (std::vector<std::string>{"left", "right"}));

    YSmartPtr<HVMenu> menu = YMake<HVMenu>(YString::stringWithUTF8String("Status").get());
    menu->addItem(YMake<HVMenuItem>(YString::stringWithUTF8String("Preferences…").get(), "showPreferences:", "").get());
    item->setMenu(menu.get());
    ASSERT_NE(tray->contextMenu(), nullptr);
    // Pending Qt work is run before the rendered actions are counted.
    halvane::test::processQtPending();
    ASSERT_EQ(tray->contextMenu()->actions().size(), 1);
    EXPECT_EQ(tray->contextMenu()->actions()[0]->text(), QStringLiteral("Preferences…"));

    bar->removeStatusItem(item.get());
    // The test still holds the item, so it can check that removal took the peer away.
    EXPECT_EQ(item->peer(), nullptr);
    HVUIBackend::setShared(nullptr);
}
