// Window tabs on the recording fake: a window added as a tab takes the group's frame and the
// screen while the others stay open off it, each tab bar names the group, the delegates hear of
// every change; closing, selecting, moving and dragging tabs out as the tab bar reports them;
// merging every window of one identifier; and the windows that cannot become tabs.

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/UI/HVWindowDelegate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class TabsDelegate : public HVWindowDelegate {
public:
    bool windowShouldClose(HVUIWindow*) override { return agrees; }
    void windowDidUpdate(HVUIWindow* window) override { tabCounts.push_back(window->tabbedWindows().size()); }
    void windowDidResize(HVUIWindow*) override { ++resizes; }
    bool agrees = true;
    std::vector<size_t> tabCounts;
    int resizes = 0;
};

class WindowTabsTest : public testing::Test {
protected:
    void SetUp() override
    {
        backend = HVFakeBackend::install();
        backend->setScreens({HVScreen{{0, 0, 1600, 1000}, {0, 0, 1600, 1000}, 1}});
    }
    void TearDown() override
    {
        for (const YSmartPtr<HVUIWindow>& window : windows) window->close();
        windows.clear();
        HVUIBackend::setShared(nullptr);
    }
    // A shown window of the identifier with its title, its frame set apart from the others'.
    HVUIWindow* open(const char* title, const char* identifier = "HVWindow")
    {
        const double step = double(windows.size()) * 40;
        YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100 + step, 200 - step, 600 + step, 400});
        window->setTitle(YString::stringWithUTF8String(title).get());
        if (identifier) window->setTabbingIdentifier(YString::stringWithUTF8String(identifier).get());
        delegates.push_back(std::make_unique<TabsDelegate>());
        window->setDelegate(delegates.back().get());
        window->makeKeyAndOrderFront();
        windows.push_back(window);
        return window.get();
    }
    static HVFakeWindowPeer* peer(HVUIWindow* window) { return HVFakeBackend::peerOf(window); }
    static std::vector<std::string> titles(HVUIWindow* window)
    {
        std::vector<std::string> found;
        for (HVUIWindow* tab : window->tabbedWindows()) found.push_back(tab->title()->UTF8String());
        return found;
    }
    // Only the selected window of the group is on the screen, every member's bar shows the group
    // with the selected tab, and all of them stay open.
    static void expectShown(HVUIWindow* selected)
    {
        const std::vector<HVUIWindow*> tabs = selected->tabbedWindows();
        const size_t index = size_t(std::find(tabs.begin(), tabs.end(), selected) - tabs.begin());
        ASSERT_LT(index, tabs.size());
        for (HVUIWindow* tab : tabs) {
            SCOPED_TRACE(tab->title()->UTF8String());
            EXPECT_EQ(peer(tab)->visible, tab == selected);
            EXPECT_TRUE(tab->isVisible());
            EXPECT_EQ(tab->isSelectedTab(), tab == selected);
            EXPECT_EQ(peer(tab)->tabs, titles(selected));
            EXPECT_EQ(peer(tab)->selectedTab, index);
            const auto& shown = HVApplication::shared()->windows();
            EXPECT_NE(std::find(shown.begin(), shown.end(), tab), shown.end());
        }
    }

    YSmartPtr<HVFakeBackend> backend;
    std::vector<std::unique_ptr<TabsDelegate>> delegates;
    std::vector<YSmartPtr<HVUIWindow>> windows;
};

} // namespace

TEST_F(WindowTabsTest, AnAddedTabTakesTheGroupsFrameAndTheScreenInTabOrder)
{
    HVUIWindow* a = open("a");
    HVUIWindow* b = open("b");
    HVUIWindow* c = open("c");
    const YRect frame = a->frame();
    ASSERT_TRUE(a->addTabbedWindow(b, true));
    EXPECT_EQ(titles(a), (std::vector<std::string>{"a", "b"}));
    ASSERT_NO_FATAL_FAILURE(expectShown(b));
    EXPECT_EQ(b->frame().x, frame.x);
    EXPECT_EQ(b->frame().y, frame.y);
    EXPECT_EQ(b->frame().width, frame.width);
    EXPECT_EQ(delegates[1]->resizes, 1);
    EXPECT_EQ(HVApplication::shared()->keyWindow(), b);
    // Ordered below b: before it.
    ASSERT_TRUE(b->addTabbedWindow(c, false));
    EXPECT_EQ(titles(a), (std::vector<std::string>{"a", "c", "b"}));
    ASSERT_NO_FATAL_FAILURE(expectShown(c));
    EXPECT_EQ(delegates[0]->tabCounts, (std::vector<size_t>{2, 3}));
    EXPECT_EQ(delegates[2]->tabCounts, (std::vector<size_t>{3}));
    // A title changed shows in every bar.
    c->setTitle(YString::stringWithUTF8String("c2").get());
    EXPECT_EQ(peer(a)->tabs, (std::vector<std::string>{"a", "c2", "b"}));
    // Selecting through the role (makeKeyAndOrderFront) or the bar.
    a->makeKeyAndOrderFront();
    ASSERT_NO_FATAL_FAILURE(expectShown(a));
    c->userSelectedTab(2);
    ASSERT_NO_FATAL_FAILURE(expectShown(b));
}

TEST_F(WindowTabsTest, TheSelectedTabTakesTheFrameWhereTheUserMovedTheGroup)
{
    HVUIWindow* a = open("a");
    HVUIWindow* b = open("b");
    ASSERT_TRUE(a->addTabbedWindow(b, true));
    // The window system holds b's content at 300, 100 (top-left) now.
    peer(b)->movedTo = YRect{300, 100, b->frame().width, b->frame().height};
    a->selectTab();
    EXPECT_EQ(a->frame().x, 300);
    EXPECT_EQ(a->frame().y + a->frame().height, 1000 - 100);
    EXPECT_EQ(b->frame().x, 300);
    // A tab closed in full screen leaves the group's frame to the next one, not the screen's.
    const YRect group = a->frame();
    a->toggleFullScreen();
    peer(a)->movedTo = YRect{0, 0, 1600, 1000};
    a->close();
    EXPECT_EQ(b->frame().x, group.x);
    EXPECT_EQ(b->frame().y, group.y);
    EXPECT_EQ(b->frame().width, group.width);
    EXPECT_TRUE(peer(b)->visible);
}

TEST_F(WindowTabsTest, ClosingATabShowsItsNeighbourAndAGroupOfOneEnds)
{
    HVUIWindow* a = open("a");
    HVUIWindow* b = open("b");
    HVUIWindow* c = open("c");
    ASSERT_TRUE(a->addTabbedWindow(b, true));
    ASSERT_TRUE(b->addTabbedWindow(c, true));
    b->selectTab();
    // The close box's question first: refused, the tab stays.
    delegates[1]->agrees = false;
    c->userClosedTab(1);
    EXPECT_EQ(titles(a), (std::vector<std::string>{"a", "b", "c"}));
    delegates[1]->agrees = true;
    c->userClosedTab(1);
    EXPECT_FALSE(b->isVisible());
    EXPECT_TRUE(b->tabbedWindows().empty());
    EXPECT_TRUE(peer(b)->tabs.empty());
    // The tab after it takes its place; the last tab gives it to the one before.
    ASSERT_NO_FATAL_FAILURE(expectShown(c));
    c->close();
    EXPECT_TRUE(a->tabbedWindows().empty());
    EXPECT_TRUE(peer(a)->visible);
    EXPECT_TRUE(peer(a)->tabs.empty());
    EXPECT_EQ(delegates[0]->tabCounts.back(), 0u);
    EXPECT_EQ(HVApplication::shared()->keyWindow(), a);
}

TEST_F(WindowTabsTest, AWindowThatGoesLeavesItsGroup)
{
    HVUIWindow* a = open("a");
    HVUIWindow* b = open("b");
    HVUIWindow* c = open("c");
    ASSERT_TRUE(a->addTabbedWindow(b, true));
    ASSERT_TRUE(a->addTabbedWindow(c, true));
    // Released without closing (its owner went).
    b->setDelegate(nullptr);
    windows.erase(windows.begin() + 1);
    EXPECT_EQ(titles(a), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(peer(a)->tabs, (std::vector<std::string>{"a", "c"}));
}

TEST_F(WindowTabsTest, TabsMoveAlongTheBarAndOutIntoWindowsOfTheirOwn)
{
    HVUIWindow* a = open("a");
    HVUIWindow* b = open("b");
    HVUIWindow* c = open("c");
    ASSERT_TRUE(a->addTabbedWindow(b, true));
    ASSERT_TRUE(b->addTabbedWindow(c, true));
    c->userMovedTab(2, 0);
    EXPECT_EQ(titles(a), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(peer(a)->tabs, (std::vector<std::string>{"c", "a", "b"}));
    // Dragged out of the bar: its content's corner where it was dropped (toolkit top-left 500, 300).
    c->userDraggedTabOut(1, YPoint{500, 300});
    EXPECT_TRUE(a->tabbedWindows().empty());
    EXPECT_TRUE(peer(a)->visible);
    EXPECT_EQ(a->frame().x, 500);
    EXPECT_EQ(a->frame().y + a->frame().height, 1000 - 300);
    EXPECT_EQ(HVApplication::shared()->keyWindow(), a);
    ASSERT_NO_FATAL_FAILURE(expectShown(c));
    // Moved to a window of its own: beside the group, both shown, the group of one ended.
    const YRect group = c->frame();
    b->moveTabToNewWindow();
    EXPECT_TRUE(b->tabbedWindows().empty());
    EXPECT_TRUE(c->tabbedWindows().empty());
    EXPECT_TRUE(peer(b)->visible);
    EXPECT_TRUE(peer(c)->visible);
    EXPECT_EQ(b->frame().x, group.x + 24);
    EXPECT_EQ(b->frame().y, group.y - 24);
}

TEST_F(WindowTabsTest, MergingGathersTheWindowsOfTheIdentifierThatAllowTabs)
{
    HVUIWindow* a = open("a");
    HVUIWindow* b = open("b");
    HVUIWindow* c = open("c");
    HVUIWindow* d = open("d");
    HVUIWindow* off = open("off");
    HVUIWindow* other = open("other", "Elsewhere");
    HVUIWindow* none = open("none", nullptr);
    off->setTabbingMode(HVUIWindow::TabbingMode::Disallowed);
    // A group of its own comes along whole, in its order.
    ASSERT_TRUE(c->addTabbedWindow(d, false));
    a->mergeAllWindows();
    EXPECT_EQ(titles(a), (std::vector<std::string>{"a", "b", "d", "c"}));
    ASSERT_NO_FATAL_FAILURE(expectShown(a));
    for (HVUIWindow* alone : {off, other, none}) {
        EXPECT_TRUE(alone->tabbedWindows().empty());
        EXPECT_TRUE(peer(alone)->visible);
    }
    // A merge with nothing left to gather changes nothing.
    b->mergeAllWindows();
    EXPECT_EQ(titles(a), (std::vector<std::string>{"a", "b", "d", "c"}));
    ASSERT_NO_FATAL_FAILURE(expectShown(a));
}

TEST_F(WindowTabsTest, WindowsThatCannotBeTabsAreRefused)
{
    HVUIWindow* a = open("a");
    HVUIWindow* b = open("b");
    HVUIWindow* hidden = open("hidden");
    hidden->orderOut();
    HVUIWindow* borderless = open("borderless");
    borderless->setBorderless(true);
    HVUIWindow* full = open("full");
    full->toggleFullScreen();
    YSmartPtr<HVUIWindow> sheet = YMake<HVUIWindow>(YRect{0, 0, 200, 100});
    b->beginSheet(sheet.get(), nullptr);
    struct Case {
        const char* name;
        HVUIWindow* into;
        HVUIWindow* added;
    };
    const Case cases[] = {
        {"itself", a, a}, {"none", a, nullptr}, {"not shown", a, hidden}, {"borderless", a, borderless},
        {"in full screen", a, full}, {"into full screen", full, a}, {"a sheet", a, sheet.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.into->addTabbedWindow(c.added, true));
        EXPECT_TRUE(c.into->tabbedWindows().empty());
    }
    b->endSheet(sheet.get(), 0);
    ASSERT_TRUE(a->addTabbedWindow(b, true));
    EXPECT_FALSE(b->addTabbedWindow(a, true)) << "a tab of its group already";
    EXPECT_EQ(titles(a), (std::vector<std::string>{"a", "b"}));
    full->toggleFullScreen();
}
