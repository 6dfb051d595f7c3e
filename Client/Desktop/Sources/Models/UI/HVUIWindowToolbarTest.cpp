// The toolbar's part of a window against a peer of the test's own that writes down the calls:
// a toolbar set in place of another stops hearing from it, entering and leaving full screen hide
// and bring back the toolbar around the window's own change, and the pointer at the screen's top
// edge brings the hidden toolbar down until it leaves well below.

#include "Client/Desktop/Sources/Models/UI/HVUIWindowToolbar.h"

#include "Client/Desktop/Sources/Models/UI/HVPeers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes down the full-screen and toolbar calls, in order.
class CallsPeer : public HVWindowPeer {
public:
    void setGeometry(YRect) override {}
    void setTitle(const YString*) override {}
    void setContent(HVViewPeer*) override {}
    void show() override {}
    void hide() override {}
    void showAsSheetOf(HVWindowPeer*) override {}
    void setFullScreen(bool on) override { calls.push_back(on ? "fullScreen on" : "fullScreen off"); }
    void setMainMenu(HVMenu*) override {}
    void setToolbar(HVToolbar*) override {}
    void setToolbarHiddenInFullScreen(bool on) override { calls.push_back(on ? "hidden on" : "hidden off"); }
    void setToolbarRevealedInFullScreen(bool on) override
    {
        calls.push_back(on ? "revealed on" : "revealed off");
    }
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

} // namespace

TEST(HVUIWindowToolbar, AToolbarReplacedOrLeftByItsWindowStopsTellingIt)
{
    HVUIWindowToolbar part;
    YSmartPtr<HVToolbar> first = YMake<HVToolbar>("first");
    YSmartPtr<HVToolbar> second = YMake<HVToolbar>("second");
    int firstChanges = 0, secondChanges = 0;
    EXPECT_TRUE(part.set(first.get()));
    first->setWindowObserver([&] { ++firstChanges; });
    // The same toolbar again changes nothing: it keeps telling the window.
    EXPECT_FALSE(part.set(first.get()));
    first->setNeedsDisplay();
    EXPECT_EQ(firstChanges, 1);

    EXPECT_TRUE(part.set(second.get()));
    EXPECT_EQ(part.toolbar(), second.get());
    second->setWindowObserver([&] { ++secondChanges; });
    first->setNeedsDisplay();
    EXPECT_EQ(firstChanges, 1);

    // The window goes: its toolbar stays held until then but tells it nothing more.
    part.windowGone();
    EXPECT_EQ(part.toolbar(), second.get());
    second->setNeedsDisplay();
    EXPECT_EQ(secondChanges, 0);

    EXPECT_TRUE(part.set(nullptr));
    EXPECT_EQ(part.toolbar(), nullptr);
}

TEST(HVUIWindowToolbar, FullScreenHidesTheToolbarBeforeAndBringsItBackAfter)
{
    struct Case {
        const char* name;
        bool hides;
        // Whether the pointer brought the hidden toolbar down before the window left full screen.
        bool revealed;
        Calls enter, leave;
    } cases[] = {
        {"toolbar kept", false, false, {"fullScreen on"}, {"fullScreen off"}},
        {"toolbar hidden", true, false, {"hidden on", "fullScreen on"}, {"fullScreen off", "hidden off"}},
        {"hidden and shown at the top",
         true,
         true,
         {"hidden on", "fullScreen on", "revealed on"},
         {"fullScreen off", "revealed off", "hidden off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVUIWindowToolbar part;
        YSmartPtr<HVToolbar> toolbar = YMake<HVToolbar>("bar");
        part.set(toolbar.get());
        CallsPeer peer;
        part.fullScreenChanged(true, c.hides, peer);
        EXPECT_EQ(part.isHiddenInFullScreen(), c.hides);
        if (c.revealed && part.followPointer(0)) peer.setToolbarRevealedInFullScreen(part.isRevealed());
        EXPECT_EQ(peer.calls, c.enter);
        peer.calls.clear();
        part.fullScreenChanged(false, false, peer);
        EXPECT_EQ(peer.calls, c.leave);
        EXPECT_FALSE(part.isHiddenInFullScreen());
        EXPECT_FALSE(part.isRevealed());
    }
}

TEST(HVUIWindowToolbar, ThePointerAtTheTopEdgeBringsTheHiddenToolbarDownUntilItLeavesWellBelow)
{
    HVUIWindowToolbar part;
    YSmartPtr<HVToolbar> toolbar = YMake<HVToolbar>("bar");
    part.set(toolbar.get());
    CallsPeer peer;
    part.fullScreenChanged(true, true, peer);
    // Points below the top edge, and whether the toolbar is down after each.
    const struct {
        double fromTop;
        bool changed, revealed;
    } moves[] = {
        {3, false, false},  // not at the edge yet
        {2, true, true},    // at the edge: down
        {0, false, true},   // staying at the edge changes nothing
        {112, false, true}, // down over the bar and the menu bar above it
        {113, true, false}, // well below: up again
        {50, false, false}, // coming back up does not bring it before the edge
        {-5, true, true},   // past the edge
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.fromTop);
        EXPECT_EQ(part.followPointer(move.fromTop), move.changed);
        EXPECT_EQ(part.isRevealed(), move.revealed);
    }

    // A toolbar that does not hide in full screen, and a window without a toolbar, never move.
    HVUIWindowToolbar kept;
    kept.set(toolbar.get());
    kept.fullScreenChanged(true, false, peer);
    HVUIWindowToolbar none;
    none.fullScreenChanged(true, true, peer);
    for (HVUIWindowToolbar* other : {&kept, &none}) {
        EXPECT_FALSE(other->followPointer(0));
        EXPECT_FALSE(other->isRevealed());
    }
}
