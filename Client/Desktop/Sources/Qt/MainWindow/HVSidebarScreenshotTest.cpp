// Screenshots of the main window's sidebar on Qt offscreen, light and dark: signed out over a
// tree of several groups with one chosen; signed in with the Nearby item's badge and a name too
// long for the width; a group's title being edited in place. Each is written into the build's
// screenshot folder and checked at what it must show.

#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindow.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSBTreeItemView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSidebarViewController.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/MainWindow/MainWindowScreenshotTestSupport.h"
#include "Engine/NetScanner/HVNetScannerInet.h"
#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/Sidebar/HVNetScannerLocal.h"
#include "Engine/ServerList/HVNetScannerView.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/HVServerListView.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/RunLoopPump.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnection.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class SidebarScreenshot : public halvane::test::MainWindowShotFixture {
protected:
    void TearDown() override
    {
        if (YSmartPtr<HVGSConnection> session = HVGSConnection::sharedConnection()) session->logout();
        YAppSettings::sharedSettings()->removeObjectForKey(YStr("lastScannerUID").get());
        MainWindowShotFixture::TearDown();
    }
    HVSidebarViewController* open()
    {
        window()->setFrame(YRect{0, 0, 900, 420});
        window()->makeKeyAndOrderFront();
        halvane::test::pumpPending();
        return window()->sidebarController();
    }
    YSmartPtr<HVNetScanner> group(const std::string& name)
    {
        YSmartPtr<HVNetScanner> scanner =
            HVNetScanner::createStored(dispatcher->serverList(), nullptr, shotText(name).get());
        dispatcher->serverList()->addScanners(YArray::arrayWithObject(scanner.get()).get());
        return scanner;
    }
    // Offices with entries, a group without, and a name too long for the sidebar.
    void groups()
    {
        YSmartPtr<HVNetScanner> office = group("Office");
        group("Home");
        group("Servers in the basement of the old building");
        for (const char* name : {"Desk", "Printer room"}) {
            YSmartPtr<RFBServerSettings> settings = RFBServerSettings::settingsWithType(
                YStr("connectionTypeVNC").get(), shotText(name).get(), YStr("127.0.0.1").get());
            settings->setCredentialStore(keychain);
            settings->setCategories(YArray::arrayWithObject(office->uid().get()).get());
            dispatcher->serverList()->saveServer(settings);
        }
        halvane::test::pumpPending();
    }
    QImage shoot(const std::string& state)
    {
        driver->settle();
        halvane::test::processQtPending();
        return halvane::test::writeScreenshot(HVQtBackend::widgetOf(window()),
                                              state + (dark ? "-dark" : "-light"));
    }
    // Pixels of the view's rectangle (bottom-left points) that differ from the colour.
    static int inked(const QImage& image, HVView* view, HVColorValue background)
    {
        const YPoint origin = view->convertPointToWindow(YPoint{0, 0});
        const QColor ground =
            QColor::fromRgbF(float(background.red), float(background.green), float(background.blue));
        int count = 0;
        const int top = image.height() - int(origin.y + view->frame().height);
        for (int y = std::max(0, top); y < std::min(image.height(), top + int(view->frame().height)); ++y)
            for (int x = std::max(0, int(origin.x));
                 x < std::min(image.width(), int(origin.x + view->frame().width)); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (std::abs(pixel.red() - ground.red()) + std::abs(pixel.green() - ground.green()) +
                        std::abs(pixel.blue() - ground.blue()) >
                    60)
                    ++count;
            }
        return count;
    }
    static QColor at(const QImage& image, HVView* view, YPoint point)
    {
        const YPoint p = view->convertPointToWindow(point);
        return image.pixelColor(int(p.x), image.height() - 1 - int(p.y));
    }
    static bool same(QColor pixel, HVColorValue color)
    {
        const QColor want = QColor::fromRgbF(float(color.red), float(color.green), float(color.blue));
        return std::abs(pixel.red() - want.red()) + std::abs(pixel.green() - want.green()) +
                   std::abs(pixel.blue() - want.blue()) <
               12;
    }
    HVSBTreeItemView* cell(HVSidebarViewController* sidebar, int64_t row)
    {
        return YCastPtr<HVSBTreeItemView>(sidebar->outlineView()->viewAtColumnRow(0, row, false));
    }
};

} // namespace

TEST_P(SidebarScreenshot, SignedOutOverATreeOfGroupsWithOneChosen)
{
    groups();
    HVSidebarViewController* sidebar = open();
    ASSERT_TRUE(sidebar);
    if (YSmartPtr<HVGSConnection> session = HVGSConnection::sharedConnection()) session->logout();
    sidebar->updateCloudControl(HVNetScannerInet::kCloudStateNoLogin);
    sidebar->selectItem(dispatcher->serverList()->scanners()->objectAtIndexAs<HVNetScanner>(1)->uid());
    QImage image = shoot("sidebar-signedout");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(std::string(sidebar->cloudItem()->label()->stringValue()->UTF8String()), "Sign In");
    EXPECT_TRUE(sidebar->cloudItem()->sublabel()->isHidden());
    // The sidebar's ground, the chosen row's colour and texts on both.
    EXPECT_TRUE(same(at(image, sidebar->qcItem(), YPoint{150, 2}), HVColor::sidebarBackgroundColor()));
    ASSERT_EQ(sidebar->outlineView()->selectedRow(), 2);
    HVSBTreeItemView* chosen = cell(sidebar, 2);
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(
        same(at(image, chosen, YPoint{chosen->frame().width - 3, 2}), HVColor::sidebarSelectedRowColor()));
    EXPECT_GT(inked(image, chosen->titleField(), HVColor::sidebarSelectedRowColor()), 20);
    EXPECT_GT(inked(image, chosen->serverCountBadge(), HVColor::sidebarSelectedRowColor()), 5);
    EXPECT_GT(inked(image, cell(sidebar, 3)->titleField(), HVColor::sidebarBackgroundColor()), 20);
    EXPECT_GT(inked(image, sidebar->cloudItem()->label(), HVColor::sidebarBackgroundColor()), 20);
    EXPECT_GT(inked(image, sidebar->nearbyItem()->sublabel(), HVColor::sidebarBackgroundColor()), 20);
}

TEST_P(SidebarScreenshot, SignedInWithTheNearbyBadgeAndALongNameCut)
{
    groups();
    HVSidebarViewController* sidebar = open();
    ASSERT_TRUE(sidebar);
    YSmartPtr<HVGSConnection> session = HVGSConnection::sharedConnection();
    ASSERT_TRUE(session);
    session->logout();
    session->setLoginAndPassword(YStr("ann@example.test"), nullptr);
    sidebar->updateCloudControl(HVNetScannerInet::kCloudStateListed);
    auto* nearby = YCastPtr<HVNetScannerLocal>(dispatcher->serverList()->nearbyScanner());
    ASSERT_TRUE(nearby);
    for (const char* address : {"127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
        YSmartPtr<HVServerInfo> computer = HVServerInfo::create(shotText(address), shotText(address));
        computer->addConnection(YStr("connectionTypeVNC").get(), 5900);
        nearby->foundServers()->addObject(computer);
    }
    dispatcher->serverList()->refreshNearbyMatches();
    sidebar->updateCellForScannerView(window()->serverListView()->viewForScanner(nearby));
    sidebar->nearbyItemAction();
    QImage image = shoot("sidebar-signedin");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(std::string(sidebar->nearbyItem()->badge()->stringValue()->UTF8String()), "3");
    EXPECT_FALSE(sidebar->cloudItem()->sublabel()->isHidden());
    EXPECT_EQ(std::string(sidebar->cloudItem()->label()->stringValue()->UTF8String()), "ann@example.test");
    EXPECT_TRUE(same(at(image, sidebar->nearbyItem(), YPoint{4, 4}), HVColor::sidebarSelectedRowColor()));
    EXPECT_GT(inked(image, sidebar->nearbyItem()->badge(), HVColor::sidebarSelectedRowColor()), 5);
    EXPECT_GT(inked(image, sidebar->cloudItem()->sublabel(), HVColor::sidebarBackgroundColor()), 20);
    // The long name ends before the edge, cut: its last pixels stay on the ground.
    HVSBTreeItemView* longName = cell(sidebar, 4);
    ASSERT_TRUE(longName);
    const YRect title = longName->titleField()->frame();
    EXPECT_LE(title.x + title.width, longName->frame().width - 17);
    EXPECT_GT(inked(image, longName->titleField(), HVColor::sidebarBackgroundColor()), 40);
}

TEST_P(SidebarScreenshot, AGroupTitleBeingEdited)
{
    groups();
    HVSidebarViewController* sidebar = open();
    ASSERT_TRUE(sidebar);
    sidebar->selectItem(dispatcher->serverList()->scanners()->objectAtIndexAs<HVNetScanner>(2)->uid());
    // The list shows the group first (and takes the keyboard); then the rename.
    driver->settle();
    sidebar->scannerListRenameAction(sidebar->outlineView());
    HVTextField* field = sidebar->titleTextField(sidebar->selectedScannerUID());
    ASSERT_TRUE(field);
    EXPECT_TRUE(halvane::test::processQtUntil([&] { return field->isBeingEdited(); }, 30));
    QImage image = shoot("sidebar-editing");
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(field->isBeingEdited());
    EXPECT_EQ(window()->firstResponder(), field);
    EXPECT_GT(inked(image, field, HVColor::sidebarSelectedRowColor()), 20);
    field->endEditing();
}

INSTANTIATE_TEST_SUITE_P(Appearance, SidebarScreenshot, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Dark" : "Light";
                         });
