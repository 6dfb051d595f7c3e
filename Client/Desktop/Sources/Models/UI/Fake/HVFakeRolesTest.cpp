// The roles on the recording fake: geometry in the toolkit's terms, the responder chain and menu
// validation, alerts and their answers, deferred layout, drawing.

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"
#include "Client/Desktop/Sources/Models/UI/HVAlert.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

YSmartPtr<YString> text(const char* utf8) { return YString::stringWithUTF8String(utf8); }

// Gives each test here its own fake with one known screen, and takes the shared backend away
// afterwards so that nothing carries over to the next test.
class FakeRoles : public testing::Test {
protected:
    void SetUp() override
    {
        fake = HVFakeBackend::install();
        // The first rectangle is the whole screen, the second its visible part, both from the top
        // left: a strip of 25 at the top is taken, which leaves 1440 - 25 = 1415.
        fake->setScreens({HVScreen{YRect{0, 0, 2560, 1440}, YRect{0, 25, 2560, 1415}}});
    }
    void TearDown() override { HVUIBackend::setShared(nullptr); }
    YSmartPtr<HVFakeBackend> fake;
};

// A view that keeps the actions it was sent and knows only "delete:".
class ActionView : public HVView {
public:
    using HVView::HVView;
    bool performAction(std::string_view selector, YObject*) override
    {
        // False means "not mine" and lets the action walk on to the next responder; true would end
        // the walk here.
        if (selector != "delete:") return false;
        performed.emplace_back(selector);
        return true;
    }
    // Two answers in one: the return value says whether the action is known, the flag whether it
    // may run now. A known action that is switched off must still return true, or the search would
    // go on past this view.
    bool validateAction(std::string_view selector, bool* enabled) const override
    {
        if (selector != "delete:") return false;
        *enabled = canDelete;
        return true;
    }
    std::vector<std::string> performed;
    bool canDelete = true;
};

// Stands in the chain behind the window and knows one action that no view knows, so a test can see
// that the walk goes beyond the view tree.
class Controller : public HVResponder {
public:
    bool performAction(std::string_view selector, YObject*) override
    {
        if (selector != "selectAll:") return false;
        performed.emplace_back(selector);
        return true;
    }
    bool validateAction(std::string_view selector, bool* enabled) const override
    {
        if (selector != "selectAll:") return false;
        *enabled = true;
        return true;
    }
    std::vector<std::string> performed;
};

// Refuses to quit unless told otherwise, so "terminate:" can be sent without the application
// starting to end.
class AppDelegate : public HVApplicationDelegate {
public:
    bool applicationShouldTerminate() override { return allow; }
    bool allow = false;
};

} // namespace

TEST_F(FakeRoles, FramesInBottomLeftPointsReachTheToolkitTopLeft)
{
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{0, 200, 800, 600});
    HVFakeWindowPeer* peer = HVFakeBackend::peerOf(window.get());
    // 1440 - 200 - 600: 640 below the screen's top.
    EXPECT_TRUE(YEqualRects(peer->geometry, YRect{0, 640, 800, 600}));
    YSmartPtr<HVView> child = YMake<HVView>(YRect{10, 20, 100, 50});
    window->contentView()->addSubview(child.get());
    // 600 - 20 - 50 from the content's top.
    EXPECT_TRUE(YEqualRects(HVFakeBackend::peerOf(child.get())->geometry, YRect{10, 530, 100, 50}));
    // A taller window keeps the child at its bottom-left place, which moves down in Qt's terms.
    window->setFrame(YRect{0, 200, 800, 700});
    // The new content height is 700, so the child's top is at 700 - 20 - 50 = 630, 100 further
    // down than before. Its own frame was not touched; the peer's geometry has to be worked out
    // again when the parent's height changes.
    EXPECT_TRUE(YEqualRects(HVFakeBackend::peerOf(child.get())->geometry, YRect{10, 630, 100, 50}));
    // Off every screen: moved onto the main screen's visible frame.
    window->setFrame(YRect{5000, 5000, 800, 600});
    // Asks for an overlap with the screen and leaves the exact place open.
    EXPECT_TRUE(YRectsIntersect(window->frame(), YRect{0, 0, 2560, 1440}));
}

TEST_F(FakeRoles, ActionsWalkFromTheFocusedViewToTheApplication)
{
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 100, 400, 300});
    YSmartPtr<ActionView> outer = YMake<ActionView>(YRect{0, 0, 400, 300});
    YSmartPtr<HVView> inner = YMake<HVView>(YRect{10, 10, 100, 100});
    window->contentView()->addSubview(outer.get());
    outer->addSubview(inner.get());
    Controller controller;
    // Puts the controller after the window, so actions the views do not know get to it before the
    // application.
    window->setNextResponder(&controller);
    AppDelegate appDelegate;
    HVApplication::shared()->setDelegate(&appDelegate);
    window->makeKeyAndOrderFront();
    // The plain inner view knows none of the actions, so each one below has to climb from it.
    ASSERT_TRUE(window->makeFirstResponder(inner.get()));

    // delete: reaches the ancestor, selectAll: the controller, terminate: the application.
    EXPECT_TRUE(window->sendAction("delete:", nullptr));
    EXPECT_EQ(outer->performed, std::vector<std::string>{"delete:"});
    EXPECT_TRUE(window->sendAction("selectAll:", nullptr));
    EXPECT_EQ(controller.performed, std::vector<std::string>{"selectAll:"});
    // Nobody in the chain knows "copy:", so the walk runs to its end and reports false.
    EXPECT_FALSE(window->sendAction("copy:", nullptr));
    EXPECT_TRUE(window->sendAction("terminate:", nullptr));
    // The action counted as handled, yet the delegate said no: being handled and really quitting
    // are separate results.
    EXPECT_FALSE(HVApplication::shared()->isTerminating());

    // Validation asks the first that knows the action; nobody knowing it disables the item.
    HVResponder* first = window->firstResponder();
    EXPECT_TRUE(first->validateAlongChain("delete:"));
    outer->canDelete = false;
    // The outer view still knows the action and answers "disabled", which settles the matter.
    EXPECT_FALSE(first->validateAlongChain("delete:"));
    EXPECT_TRUE(first->validateAlongChain("selectAll:"));
    EXPECT_FALSE(first->validateAlongChain("copy:"));

    // A view of another window cannot become the first responder.
    YSmartPtr<HVView> stray = YMake<HVView>();
    EXPECT_FALSE(window->makeFirstResponder(stray.get()));
    EXPECT_EQ(HVApplication::shared()->keyWindow(), window.get());
    window->close();
    EXPECT_EQ(HVApplication::shared()->keyWindow(), nullptr);
    // The application object is shared and outlives this test, while the delegate is a local; the
    // pointer must be cleared before it goes.
    HVApplication::shared()->setDelegate(nullptr);
}

TEST_F(FakeRoles, AlertsAnswerTheirButtonCodes)
{
    YSmartPtr<HVAlert> alert = YMake<HVAlert>();
    alert->setMessageText(text("Remove the entry?"));
    alert->addButtonWithTitle(text("Remove"));
    alert->addButtonWithTitle(text("Cancel"));
    // Answers are button indexes from 0 in the order the buttons were added, and one run uses up
    // one answer. The second run below therefore finds the queue empty.
    fake->queueAlertAnswer(0);
    EXPECT_EQ(alert->runModal(), kHVAlertFirstButtonReturn);
    // Escape (the empty queue) takes the second button.
    EXPECT_EQ(alert->runModal(), kHVAlertSecondButtonReturn);
    ASSERT_EQ(fake->alerts().size(), 2u);
    EXPECT_EQ(fake->alerts()[0].buttons, (std::vector<std::string>{"Remove", "Cancel"}));

    // The panel's codes are 1 for the default button, 0 for the alternate and -1 for the other
    // one, whatever their positions. Escape takes the second button present: "Cancel" gives 0, but
    // with no alternate "More" moves up and gives -1. A panel with the default button alone
    // answers 1.
    struct Case {
        const char* alternate;
        const char* other;
        int64_t answerIndex; // -1: Escape
        int64_t expected;
    } cases[] = {{"Cancel", nullptr, 0, 1},  {"Cancel", nullptr, 1, 0},   {"Cancel", nullptr, -1, 0},
                 {"Cancel", "More", 2, -1},  {"Cancel", "More", -1, 0},   {nullptr, "More", -1, -1},
                 {nullptr, nullptr, -1, 1}};
    for (const Case& c : cases) {
        // For Escape nothing is queued, since the empty queue is what plays it.
        if (c.answerIndex >= 0) fake->queueAlertAnswer(c.answerIndex);
        EXPECT_EQ(HVAlert::runAlertPanel(text("T"), text("M"), text("OK"), c.alternate ? text(c.alternate).get() : nullptr,
                                         c.other ? text(c.other).get() : nullptr),
                  c.expected)
            << c.answerIndex << (c.other ? c.other : "");
    }

    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 100, 400, 300});
    std::vector<int64_t> codes;
    // The call returns with the sheet still open; the code arrives through the callback once the
    // test answers.
    HVAlert::beginAlertSheet(text("T"), text("M"), text("OK"), text("Cancel"), text("Other"), window.get(),
                             [&](int64_t code) { codes.push_back(code); });
    ASSERT_TRUE(fake->hasPendingAlertSheet());
    EXPECT_TRUE(fake->alerts().back().sheet);
    // Index 2 is "Other", the panel style's -1.
    fake->answerAlertSheet(2);
    alert->beginSheetModalForWindow(window.get(), [&](int64_t code) { codes.push_back(code); });
    // Index 1 on the alert with its own buttons gives 1001, the second button's return code, so
    // the two kinds of sheet number their answers differently.
    fake->answerAlertSheet(1);
    EXPECT_EQ(codes, (std::vector<int64_t>{-1, 1001}));
}

namespace {

// Counts the layout passes that really ran, as opposed to the requests the fake counts, and paints
// its whole bounds so that one drawing is recorded.
class CountingView : public HVView {
public:
    using HVView::HVView;
    void layout() override { ++layouts; }
    void drawRect(HVGraphics& graphics, YRect) override { graphics.fillRect(bounds(), HVColorValue{1, 0, 0, 1}); }
    int layouts = 0;
};

} // namespace

TEST_F(FakeRoles, LayoutRunsOnceForManyRequestsAndDrawingIsRecorded)
{
    YSmartPtr<CountingView> view = YMake<CountingView>(YRect{0, 0, 100, 40});
    // The result is dropped: the call is there so that the view has its peer before the requests
    // start.
    HVFakeBackend::peerOf(view.get());
    view->setNeedsLayout();
    view->setFrameSize(YSize{120, 40});
    view->addSubview(YMake<HVView>().get());
    // The explicit request, the new size and the new subview all ask for layout, but the toolkit
    // is asked once while a pass is still due.
    EXPECT_EQ(fake->layoutRequests(), 1);
    view->layoutSubtreeIfNeeded();
    // The first call did the pending pass; this one finds nothing to do, so the count stays at 1.
    view->layoutSubtreeIfNeeded();
    EXPECT_EQ(view->layouts, 1);
    std::vector<HVFakeDrawing> drawings = HVFakeBackend::draw(view.get());
    ASSERT_EQ(drawings.size(), 1u);
    EXPECT_EQ(drawings[0].op, "fill");
    // The rectangle is 120 wide and not 100, as drawing takes the bounds after the resize.
    EXPECT_TRUE(YEqualRects(drawings[0].rect, YRect{0, 0, 120, 40}));
}

TEST_F(FakeRoles, ControlsPassTheirStateToTheirPeers)
{
    YSmartPtr<HVTextField> field = YMake<HVTextField>(YRect{0, 0, 200, 22});
    field->setStringValue(text("abc"));
    field->setPlaceholderString(text("Name"));
    field->setEnabled(false);
    auto* peer = dynamic_cast<HVFakeTextFieldPeer*>(HVFakeBackend::peerOf(field.get()));
    ASSERT_TRUE(peer);
    EXPECT_EQ(peer->text, "abc");
    EXPECT_EQ(peer->placeholder, "Name");
    EXPECT_FALSE(peer->enabled);
    // The fake is told the size of this text, so the result can be foreseen: 30 + 8 by 15 + 6 is
    // 38 x 21.
    fake->setTextSize("abc", YSize{30, 15});
    EXPECT_EQ(field->intrinsicContentSize(), (YSize{38, 21}));

    YSmartPtr<HVSecureTextField> secure = YMake<HVSecureTextField>(YRect{0, 0, 200, 22});
    EXPECT_TRUE(dynamic_cast<HVFakeTextFieldPeer*>(HVFakeBackend::peerOf(secure.get()))->secure);

    YSmartPtr<HVButton> button = YMake<HVButton>(YRect{0, 0, 80, 28});
    int clicks = 0;
    button->setAction([&](HVControl*) { ++clicks; });
    button->setTitle(text("OK"));
    EXPECT_EQ(dynamic_cast<HVFakeButtonPeer*>(HVFakeBackend::peerOf(button.get()))->title, "OK");
    EXPECT_TRUE(button->performClick());
    button->setEnabled(false);
    // A disabled button reports false and sends nothing, so the count stays at the one click made
    // before.
    EXPECT_FALSE(button->performClick());
    EXPECT_EQ(clicks, 1);
}
