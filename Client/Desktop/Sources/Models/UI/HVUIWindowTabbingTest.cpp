// A window's place among tabs, over windows on the recording fake that only stand for their
// places: the group made once with its window selected, joining before or after another tab,
// leaving (the selection goes on to the next tab), which windows a merge takes in, and the tab
// bar's titles.

#include "Client/Desktop/Sources/Models/UI/HVUIWindowTabbing.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/UI/HVWindowTabGroup.h"

#include "RizuDuvadudova/YMutableString.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

YSmartPtr<YString> text(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

class HVUIWindowTabbingTest : public testing::Test {
protected:
    void SetUp() override
    {
        backend = HVFakeBackend::install();
        backend->setScreens({HVScreen{{0, 0, 1600, 1000}, {0, 0, 1600, 1000}, 1}});
    }
    void TearDown() override
    {
        places.clear();
        windows.clear();
        HVUIBackend::setShared(nullptr);
    }
    // The place of a new window with that title (null: untitled).
    HVUIWindowTabbing& place(const char* title)
    {
        YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{0, 0, 400, 300});
        if (title) window->setTitle(text(title).get());
        windows.push_back(window);
        places.push_back(std::make_unique<HVUIWindowTabbing>(window.get()));
        return *places.back();
    }
    std::vector<HVUIWindow*> ofWindows(std::initializer_list<size_t> indexes) const
    {
        std::vector<HVUIWindow*> found;
        for (size_t index : indexes)
            found.push_back(windows[index].get());
        return found;
    }

    YSmartPtr<HVFakeBackend> backend;
    std::vector<YSmartPtr<HVUIWindow>> windows;
    std::vector<std::unique_ptr<HVUIWindowTabbing>> places;
};

} // namespace

TEST_F(HVUIWindowTabbingTest, TheGroupIsMadeOnceWithItsWindowSelected)
{
    HVUIWindowTabbing& first = place("First");
    EXPECT_EQ(first.group(), nullptr);
    EXPECT_TRUE(first.windows().empty());
    // A window in no group is the one on the screen.
    EXPECT_TRUE(first.isSelected());

    HVWindowTabGroup* group = first.makeGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(first.windows(), ofWindows({0}));
    EXPECT_EQ(group->selectedWindow(), windows[0].get());
    EXPECT_TRUE(first.isSelected());
    EXPECT_EQ(first.makeGroup(), group);
    EXPECT_EQ(first.windows(), ofWindows({0}));
}

TEST_F(HVUIWindowTabbingTest, TabsJoinAfterOrBeforeAnotherAndShareItsGroup)
{
    HVUIWindowTabbing& a = place("A");
    HVUIWindowTabbing& b = place("B");
    HVUIWindowTabbing& c = place("C");
    HVUIWindowTabbing& d = place("D");
    HVUIWindowTabbing& alone = place("Alone");
    HVUIWindowTabbing& alsoAlone = place("Also alone");
    // Two windows in no group share none.
    EXPECT_FALSE(alone.sharesGroupWith(alsoAlone));

    a.makeGroup();
    b.join(a, true);
    c.join(a, false);
    d.join(b, true);
    EXPECT_EQ(a.windows(), ofWindows({2, 0, 1, 3}));
    EXPECT_EQ(d.windows(), a.windows());
    for (HVUIWindowTabbing* tab : {&b, &c, &d}) {
        EXPECT_TRUE(tab->sharesGroupWith(a));
        EXPECT_TRUE(a.sharesGroupWith(*tab));
        // Joining does not select: the group's first window stays the one on the screen.
        EXPECT_FALSE(tab->isSelected());
    }
    EXPECT_FALSE(alone.sharesGroupWith(a));
    EXPECT_FALSE(a.sharesGroupWith(alone));

    b.select();
    EXPECT_TRUE(b.isSelected());
    EXPECT_FALSE(a.isSelected());
}

TEST_F(HVUIWindowTabbingTest, LeavingHandsTheSelectionToTheNextTab)
{
    HVUIWindowTabbing& a = place("A");
    HVUIWindowTabbing& b = place("B");
    HVUIWindowTabbing& c = place("C");
    a.makeGroup();
    b.join(a, true);
    c.join(b, true);
    b.select();
    YSmartPtr<HVWindowTabGroup> group = a.group();

    b.leave();
    EXPECT_EQ(b.group(), nullptr);
    EXPECT_TRUE(b.windows().empty());
    EXPECT_TRUE(b.isSelected());
    EXPECT_FALSE(b.sharesGroupWith(a));
    EXPECT_EQ(a.windows(), ofWindows({0, 2}));
    EXPECT_TRUE(c.isSelected());

    // The last tab leaving hands it to the one before; leaving twice changes nothing.
    c.leave();
    c.leave();
    EXPECT_EQ(group->windows(), ofWindows({0}));
    EXPECT_TRUE(a.isSelected());
}

TEST_F(HVUIWindowTabbingTest, AMergeTakesInTheWindowsOfItsIdentifierThatAllowIt)
{
    using Mode = HVUIWindowTabbing::Mode;
    const struct {
        Mode mode;
        const char* own;
        const char* merging;
        bool joins;
    } cases[] = {
        {Mode::Automatic, "viewer", "viewer", true},   {Mode::Preferred, "viewer", "viewer", true},
        {Mode::Disallowed, "viewer", "viewer", false}, {Mode::Preferred, "viewer", "other", false},
        {Mode::Preferred, nullptr, "viewer", false},   {Mode::Preferred, "viewer", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.own ? c.own : "(none)") + " / " + (c.merging ? c.merging : "(none)") +
                     " mode " + std::to_string(int(c.mode)));
        HVUIWindowTabbing& tab = place("Tab");
        tab.setMode(c.mode);
        tab.setIdentifier(c.own ? text(c.own).get() : nullptr);
        EXPECT_EQ(tab.mode(), c.mode);
        EXPECT_EQ(tab.joinsMergeOf(c.merging ? text(c.merging).get() : nullptr), c.joins);
    }
}

TEST_F(HVUIWindowTabbingTest, TheIdentifierIsACopy)
{
    HVUIWindowTabbing& tab = place("Tab");
    YSmartPtr<YMutableString> identifier = YMutableString::stringWithString(text("viewer").get());
    tab.setIdentifier(identifier.get());
    identifier->appendString(text("-changed").get());
    EXPECT_STREQ(tab.identifier()->UTF8String(), "viewer");
    tab.setIdentifier(nullptr);
    EXPECT_EQ(tab.identifier(), nullptr);
}

TEST_F(HVUIWindowTabbingTest, TheTabBarNamesEveryTabAndTheSelectedOne)
{
    HVUIWindowTabbing& one = place("One");
    HVUIWindowTabbing& untitled = place(nullptr);
    HVUIWindowTabbing& three = place("Three");
    size_t selected = 99;
    EXPECT_TRUE(one.titles(&selected).empty());
    EXPECT_EQ(selected, 0u);

    one.makeGroup();
    untitled.join(one, true);
    three.join(untitled, true);
    three.select();
    const std::vector<std::string> expected{"One", "", "Three"};
    for (HVUIWindowTabbing* tab : {&one, &untitled, &three}) {
        selected = 99;
        EXPECT_EQ(tab->titles(&selected), expected);
        EXPECT_EQ(selected, 2u);
    }
}
