// The chat window on Qt offscreen, light and dark: signed out, no dialog selected, a
// conversation over two days with a waiting and a failed message and the typing row, the list
// filtered by a search, and a long message; each written into the build's screenshot folder.

#include "Client/Desktop/Sources/Models/Chat/HVChat.h"
#include "Client/Desktop/Sources/Models/Chat/HVChatDialog.h"
#include "Client/Desktop/Sources/Models/Chat/HVChatTestSupport.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatMessageCellView.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatWindowController.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVRoleDriver.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace halvane::test;
using namespace halvane::test::chat;

// One entry of a chat's participants. The tests pass lastSeen as null, a date or the word "never".
YSmartPtr<YDictionary> person(const char* uid, const char* name, YSmartPtr<YObject> lastSeen = nullptr)
{
    return dict({{"uid", s(uid)}, {"name", s(name)}, {"machineuid", s("M")}, {"lastseen", lastSeen}});
}

// The test parameter is true for dark and false for light, so each test below runs once in either
// appearance.
class ChatScreenshot : public testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        driver = makeQtRoleDriver();
        driver->install();
        dark = GetParam();
        // Palette and appearance are set before the controller is built, so that the window is
        // made in the colours under test.
        QApplication::setPalette(screenshotPalette(dark));
        HVQtAppearance::update();
        driver->settle();
        // The chat object is shared by the whole process, so a dialog selected in an earlier test
        // would otherwise still be selected here.
        HVChat::shared()->clearSelectedDialog();
        controller = YMake<HVChatWindowController>(nullptr, transport, s("Halvane Cloud"), false, nullptr);
        controller->showWindow();
    }
    void TearDown() override
    {
        controller->window()->close();
        controller = nullptr;
        // Work left over from closing the window runs now, while the driver still exists. After
        // that the process-wide state is put back to light and the shared back end is cleared, so
        // nothing carries over into the next test.
        driver->settle();
        QApplication::setPalette(screenshotPalette(false));
        HVAppearance::setDark(false);
        HVUIBackend::setShared(nullptr);
    }
    void logIn()
    {
        transport->setState(true, true);
        // The four chats differ on purpose: counters of one digit, two digits and none; a
        // last-seen value that is missing, a date or "never"; and in C4 two participants instead
        // of one.
        YSmartPtr<YMutableArray> chats = arr({
            dict({{"chatuid", s("C1")}, {"counter", num(2)}, {"participants", arr({person("ann@example.com", "Ann")})}}),
            dict({{"chatuid", s("C2")}, {"counter", num(12)}, {"participants", arr({person("bob@example.com", "Bob", date(800000000))})}}),
            dict({{"chatuid", s("C3")}, {"participants", arr({person("jo@example.com", "Joanne", s("never"))})}}),
            dict({{"chatuid", s("C4")}, {"participants", arr({person("dan@example.com", "Dan"), person("eve@example.com", "Eve")})}}),
        });
        // The selfuid is the sender used for the user's own messages in the conversation test.
        YSmartPtr<YDictionary> item = dict({{"query", s("set-chats")}, {"selfuid", s("me@example.com")}, {"chats", chats}});
        transport->deliver(dict({{"tag", s("iq")}, {"content", arr({item})}}));
        driver->settle();
    }
    void receive(long long uid, const char* from, const char* body, double ts, long long status = 2)
    {
        // The message goes to C1 whatever is selected, so a test that wants it in the picture
        // selects C1 first.
        transport->deliver(dict({{"chatuid", s("C1")}, {"tag", s("message")},
                                 {"content", arr({dict({{"uid", num(uid)}, {"from", s(from)}, {"body", s(body)},
                                                        {"status", num(status)}, {"ts", date(ts)}})})}}));
    }
    // New rows fade in over a quarter of a second: the pictures show them once drawn in full.
    void settleFades()
    {
        HVChatDialogViewController* pane = controller->dialogViewController();
        // Polls until no message or date cell is still fading. Row 0 is left out because it is the
        // typing row, which has its own animation. With fewer than two rows the loop has nothing
        // to look at and the wait ends at once.
        EXPECT_TRUE(processQtUntil([&] {
            for (int64_t row = 1; row < pane->rowCount(); ++row) {
                HVView* view = pane->viewOfRow(row, false);
                auto* cell = YCastPtr<HVChatMessageCellView>(view);
                auto* date = YCastPtr<HVChatMessageDateCellView>(view);
                if ((cell && cell->fade()->isRunning()) || (date && date->fade()->isRunning())) return false;
            }
            return true;
        }));
    }
    void shot(const std::string& state)
    {
        settleFades();
        driver->settle();
        QWidget* widget = HVQtBackend::widgetOf(controller->window());
        processQtUntil([&] { return widget && widget->isVisible(); });
        processQtPending();
        // The file name joins state and appearance: "search" in the dark run gives
        // "chat-search-dark".
        QImage image = writeScreenshot(widget, "chat-" + state + (dark ? "-dark" : "-light"));
        // A fatal failure here leaves only this helper, not the test, which is why the tests call
        // it as their last step.
        ASSERT_FALSE(image.isNull()) << state;
        // The window's own width: opened wholly on the 800-pixel screen, its borders included.
        EXPECT_EQ(image.width(), int(controller->window()->frame().width)) << state;
        EXPECT_LE(image.width(), 800) << state;
    }

    // Declared first and so destroyed last, after the transport and anything else that may still
    // use the back end.
    std::unique_ptr<HVRoleDriver> driver;
    bool dark = false;
    // Made with the fixture and not with the controller, so a test can build a second controller
    // on the same transport.
    YSmartPtr<RecordingChatTransport> transport = YMake<RecordingChatTransport>();
    YSmartPtr<HVChatWindowController> controller;
};

TEST_P(ChatScreenshot, SignedOut)
{
    // The second flag is what differs from logIn, which passes true for both.
    transport->setState(true, false);
    shot("signed-out");
}

TEST_P(ChatScreenshot, NoDialogSelected)
{
    logIn();
    shot("no-dialog");
}

TEST_P(ChatScreenshot, ConversationOverTwoDays)
{
    logIn();
    controller->dialogListViewController()->selectDialog(controller->chat()->dialogForChatUID(s("C1")));
    // The first argument of localTime drops from 1 to 0 after the second message, which is what
    // spreads the conversation over two days.
    receive(1, "ann@example.com", "Hello! Did the build go through yesterday? See www.example.com/build, please.", localTime(1, 17, 5));
    receive(2, "me@example.com", "Yes, all green.", localTime(1, 17, 9));
    receive(3, "ann@example.com", "Great, thanks.", localTime(0, 9, 30));
    // Status 4 in place of the default 2 makes this the failed message.
    receive(4, "me@example.com", "This one did not go out.", localTime(0, 9, 41), 4);
    // Sent through the dialog and not delivered by the transport; no answer to it follows, so it
    // is still waiting when the picture is taken.
    controller->chat()->dialogForChatUID(s("C1"))->sendText(s("And this one is on its way."));
    transport->deliver(dict({{"chatuid", s("C1")}, {"tag", s("presence")}, {"content", arr({dict({{"type", s("typing")}})})}}));
    // The typing label has slid into place.
    auto* typing = YCastPtr<HVChatMessageTypingCellView>(controller->dialogViewController()->viewOfRow(0, false));
    ASSERT_TRUE(typing);
    // settleFades skips row 0, so the typing row's own movement has to be waited for here.
    EXPECT_TRUE(processQtUntil([&] { return !typing->isAnimating(); }));
    shot("conversation");
}

TEST_P(ChatScreenshot, ListFilteredBySearch)
{
    logIn();
    HVTextField* field = controller->searchView()->searchField();
    field->setStringValue(s("ann"));
    // Called by hand in place of the notice that typing would bring. The text "ann" occurs in both
    // "Ann" and "Joanne", but not in Bob, Dan or Eve.
    controller->controlTextDidChange(field);
    shot("search");
}

TEST_P(ChatScreenshot, LongMessage)
{
    logIn();
    controller->dialogListViewController()->selectDialog(controller->chat()->dialogForChatUID(s("C1")));
    std::string text;
    // Sixty times 42 characters make 2520, far more than one line of the window holds.
    for (int i = 0; i < 60; ++i) text += "a long message that wraps over many lines ";
    receive(1, "ann@example.com", text.c_str(), localTime(0, 10, 0));
    shot("long-message");
}

// A real click on a link in a message hands its address to the window's owner; a click on the
// plain words beside it does nothing.
TEST_P(ChatScreenshot, AClickOnALinkOpensItsAddress)
{
    struct OpeningDelegate : HVChatWindowControllerDelegate {
        std::vector<std::string> opened;
        void chatWindowOpenLink(const std::string& url) override { opened.push_back(url); }
    };
    // Outlives the controller, which the fixture lets go after the test.
    static OpeningDelegate delegate;
    // The delegate is static and so shared by the light and dark runs; without this the second run
    // would still hold the first one's address.
    delegate.opened.clear();
    // The delegate is a constructor argument and SetUp passed null, so the window has to be
    // replaced to get one.
    controller->window()->close();
    // The old window lets go of the shared chat before the new one takes it.
    controller = nullptr;
    controller = YMake<HVChatWindowController>(&delegate, transport, s("Halvane Cloud"), false, nullptr);
    controller->showWindow();
    logIn();
    controller->dialogListViewController()->selectDialog(controller->chat()->dialogForChatUID(s("C1")));
    receive(1, "ann@example.com", "see www.example.com/build now", localTime(0, 10, 0));
    settleFades();
    driver->settle();
    // The only message sits in row 1, behind row 0. The check is fatal because the steps below
    // rely on that row.
    ASSERT_EQ(controller->dialogViewController()->rowCount(), 2);
    auto* cell = YCastPtr<HVChatMessageCellView>(controller->dialogViewController()->viewOfRow(1, false));
    ASSERT_TRUE(cell);
    HVChatMessageTextView* text = cell->messageTextView();
    const double fontSize = HVChatMessageCellView::kTextFontSize;
    // Measuring "see " at the cell's own font size finds where the link begins without fixed pixel
    // positions.
    YSize see = HVUIBackend::shared()->textSize(s("see "), fontSize);
    // Heights count from the bottom, so the first line lies at the top of the bounds. A view 40
    // high with 16-high text gives 32, the middle of that line.
    const double firstLine = text->bounds().height - see.height / 2;
    // A third of the way into "see " is still on the plain words.
    driver->clickInView(text, YPoint{see.width / 3, firstLine});
    driver->settle();
    EXPECT_TRUE(delegate.opened.empty());
    // Ten points past "see " falls inside the link.
    driver->clickInView(text, YPoint{see.width + 10, firstLine});
    driver->settle();
    EXPECT_EQ(delegate.opened, std::vector<std::string>{"http://www.example.com/build"});
}

// The names replace the bare index in the test's name, as in
// "Appearance/ChatScreenshot.SignedOut/light".
INSTANTIATE_TEST_SUITE_P(Appearance, ChatScreenshot, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "dark" : "light"; });

} // namespace
