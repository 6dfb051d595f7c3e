// The chat window on the recording fake, over the shared chat and a scripted transport: its
// frame and states, the dialog list with search and badges, the dialog pane's rows, keys and
// typing notices, the cells, the unread label, and the notifications of new messages.

#include "Client/Desktop/Sources/Models/Chat/HVChat.h"
#include "Client/Desktop/Sources/Models/Chat/HVChatDialog.h"
#include "Client/Desktop/Sources/Models/Chat/HVChatTestSupport.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatDialogCellView.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatFade.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatMessageCellView.h"
#include "Client/Desktop/Sources/Windows/Chat/HVChatWindowController.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"

#include "Tests/Support/FakeClock.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

namespace {

using namespace halvane::test;
using namespace halvane::test::chat;

class RecordingNotifier : public HVChatNotifier {
public:
    void post(const YString* summary, const YString* body, const YString* chatUID) override
    {
        posted.push_back(utf8(summary) + "|" + utf8(body) + "|" + utf8(chatUID));
    }
    void closeAll() override { ++closed; }
    void setUnreadCount(long long count, const YString* label) override
    {
        labels.push_back(std::to_string(count) + ":" + (label ? utf8(label) : "none"));
    }

    std::vector<std::string> posted;
    std::vector<std::string> labels;
    int closed = 0;
};

YSmartPtr<YDictionary> person(const char* uid, const char* name, const char* machine = nullptr, YSmartPtr<YObject> lastSeen = nullptr)
{
    return dict({{"uid", s(uid)}, {"name", s(name)}, {"machineuid", machine ? s(machine) : nullptr}, {"lastseen", lastSeen}});
}

YSmartPtr<YDictionary> entry(const char* chatUID, YSmartPtr<YDictionary> participant, long long counter = 0)
{
    return dict({{"chatuid", s(chatUID)}, {"counter", num(counter)}, {"participants", arr({participant})}});
}

class HVChatWindowControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        fake = HVFakeBackend::install();
        HVChat::shared()->clearSelectedDialog();
        controller = YMake<HVChatWindowController>(nullptr, transport, s("Halvane Cloud"), false, notifier);
        chat = controller->chat();
    }
    void TearDown() override
    {
        controller = nullptr;
        HVUIBackend::setShared(nullptr);
    }

    void logIn(std::initializer_list<YSmartPtr<YObject>> chats)
    {
        transport->setState(true, true);
        YSmartPtr<YDictionary> item = dict({{"query", s("set-chats")}, {"selfuid", s("me@x")}, {"chats", arr(chats)}});
        transport->deliver(dict({{"tag", s("iq")}, {"content", arr({item})}}));
        transport->take();
    }
    void logInThree()
    {
        logIn({entry("C1", person("ann@x", "Ann", "M1")), entry("C2", person("bob@x", "ANN", "M2")),
               entry("C3", person("jo@x", "Joanne", "M3")), entry("C4", person("dan@x", "Dan", "M4"))});
    }
    void message(const char* chatUID, long long uid, const char* from, const char* body, long long status = 0)
    {
        transport->deliver(dict({{"chatuid", s(chatUID)},
                                 {"tag", s("message")},
                                 {"content", arr({dict({{"uid", num(uid)}, {"from", s(from)}, {"body", s(body)},
                                                        {"status", num(status)}, {"ts", date(localTime(0, 12, 0))}})})}}));
    }
    HVChatDialogView* pane() const { return controller->dialogViewController()->dialogView(); }
    HVTableView* list() const { return controller->dialogListViewController()->tableView(); }
    std::string listed() const
    {
        std::string text;
        YArray* dialogs = controller->dialogListViewController()->dialogs();
        for (uint64_t i = 0; i < dialogs->count(); ++i)
            text += (i ? " " : "") + utf8(static_cast<HVChatDialog*>(dialogs->objectAtIndex(i))->chatUID());
        return text;
    }
    void search(const char* text)
    {
        HVTextField* field = controller->searchView()->searchField();
        field->setStringValue(s(text));
        controller->controlTextDidChange(field);
    }
    void select(const char* chatUID) { controller->dialogListViewController()->selectDialog(chat->dialogForChatUID(s(chatUID))); }
    HVChatDialogCellView* cellOf(int64_t row) const { return YCastPtr<HVChatDialogCellView>(list()->viewAtColumnRow(0, row, true)); }
    void type(const char* text)
    {
        HVTextView* input = pane()->textView();
        input->userDidEdit(input->string()->stringByAppendingString(s(text)));
    }
    void press(int32_t key, uint32_t flags) { HVFakeUser::pressKey(pane()->textView(), key, flags, 0); }

    FakeClock clock;
    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<RecordingChatTransport> transport = YMake<RecordingChatTransport>();
    YSmartPtr<RecordingNotifier> notifier = YMake<RecordingNotifier>();
    YSmartPtr<HVChatWindowController> controller;
    HVChat* chat = nullptr;
};

TEST_F(HVChatWindowControllerTest, WindowFrameAndItsStates)
{
    HVUIWindow* window = controller->window();
    EXPECT_EQ(window->frame().width, 800);
    EXPECT_EQ(window->frame().height, 600);
    EXPECT_EQ(utf8(window->title()), "Halvane Chat");
    EXPECT_EQ(controller->windowWillResizeToSize(window, YSize{300, 200}).width, 600);
    EXPECT_EQ(controller->windowWillResizeToSize(window, YSize{300, 200}).height, 400);
    auto frame = [](HVView* view) {
        YRect r = view->frame();
        return std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.width)) + "x" +
               std::to_string(int(r.height));
    };
    EXPECT_EQ(frame(controller->searchView()), "0,558 250x42");
    EXPECT_EQ(frame(controller->titleView()), "251,558 549x42");
    EXPECT_EQ(frame(controller->dialogListViewController()->view()), "0,0 250x557");
    EXPECT_EQ(frame(pane()), "251,0 549x557");

    // Signed out from the start: the text says chat needs the cloud account, and the typing row alone.
    EXPECT_FALSE(pane()->placeholderLabel()->isHidden());
    EXPECT_EQ(utf8(pane()->placeholderLabel()->stringValue()),
              "Chat needs a Halvane Cloud account. Log in to start messaging.");
    EXPECT_FALSE(controller->searchView()->searchField()->isEnabled());
    EXPECT_TRUE(pane()->textView()->isHidden());
    EXPECT_EQ(pane()->tableView()->numberOfRows(), 1);
    EXPECT_EQ(controller->dialogViewController()->heightOfRow(0), 38);

    // Signed out: the search goes empty and off, the not-logged-in text shows.
    logInThree();
    search("ann");
    transport->setState(true, false);
    HVTextField* field = controller->searchView()->searchField();
    EXPECT_FALSE(field->isEnabled());
    EXPECT_EQ(utf8(field->stringValue()), "");
    EXPECT_EQ(utf8(pane()->placeholderLabel()->stringValue()), "Chat needs a Halvane Cloud account. Log in to start messaging.");
    EXPECT_EQ(listed(), "");

    // Back: the field comes on again, the selection is cleared, all dialogs are listed.
    logInThree();
    EXPECT_TRUE(field->isEnabled());
    EXPECT_EQ(listed(), "C1 C2 C3 C4");
    EXPECT_EQ(utf8(pane()->placeholderLabel()->stringValue()), "Select a chat to start messaging");
}

TEST_F(HVChatWindowControllerTest, DialogListSearchSelectionAndBadges)
{
    logInThree();
    search("ann");
    EXPECT_EQ(listed(), "C1 C2 C3");
    search("");
    EXPECT_EQ(listed(), "C1 C2 C3 C4");

    select("C4");
    EXPECT_EQ(utf8(chat->selectedDialog()->chatUID()), "C4");
    EXPECT_EQ(utf8(controller->titleView()->titleField()->stringValue()), "Dan (M4)");
    EXPECT_FALSE(pane()->textView()->isHidden());
    search("ann");
    EXPECT_FALSE(chat->selectedDialog());
    EXPECT_FALSE(controller->dialogViewController()->dialog());
    EXPECT_EQ(utf8(controller->titleView()->titleField()->stringValue()), "");
    search("");
    EXPECT_FALSE(chat->selectedDialog());
    EXPECT_EQ(list()->selectedRow(), -1);

    // A dialog not listed changes nothing; a click on a row's badge selects the row.
    search("dan");
    select("C1");
    EXPECT_FALSE(chat->selectedDialog());

    search("");
    transport->deliver(dict({{"tag", s("iq")},
                             {"content", arr({dict({{"query", s("set-unread-counts")},
                                                    {"counts", dict({{"C2", num(12)}, {"C3", YNumber::numberWithUnsignedLongLong(18446744073709551615ull)}})}})})}}));
    struct Case {
        int64_t row;
        bool hidden;
        const char* badge;
    } cases[] = {{0, true, "0"}, {1, false, "12"}, {2, false, "18446744073709551615"}};
    for (const Case& c : cases) {
        HVChatDialogCellView* cell = cellOf(c.row);
        ASSERT_TRUE(cell);
        cell->layoutSubtreeIfNeeded();
        EXPECT_EQ(cell->unreadCountBadge()->isHidden(), c.hidden) << c.row;
        EXPECT_EQ(utf8(cell->unreadCountBadge()->title()), c.badge) << c.row;
        if (!c.hidden) {
            YRect badge = cell->unreadCountBadge()->frame();
            EXPECT_LE(cell->titleField()->frame().x + cell->titleField()->frame().width + 8, badge.x);
            EXPECT_GE(badge.width, 15);
        }
    }
    HVChatDialogCellView* cell = cellOf(2);
    YRect badge = cell->unreadCountBadge()->frame();
    EXPECT_EQ(cell->hitTest(YPoint{cell->frame().x + badge.x + 2, cell->frame().y + badge.y + 2}), cell);

    // Typing and online marks follow the dialog; going offline changes the icon and status
    // line, not the title.
    HVChatDialogCellView* first = cellOf(0);
    transport->deliver(dict({{"chatuid", s("C1")}, {"tag", s("presence")}, {"content", arr({dict({{"type", s("typing")}})})}}));
    EXPECT_FALSE(first->typingIcon()->isHidden());
    EXPECT_EQ(utf8(first->statusIcon()->identifier()), "mark_online");
    transport->deliver(dict({{"tag", s("iq")},
                             {"content", arr({dict({{"query", s("set-user-status")}, {"uid", s("ann@x")}, {"status", s("away")},
                                                    {"lastseen", date(800000000)}})})}}));
    EXPECT_EQ(listed(), "C2 C3 C4 C1");
    first = cellOf(3);
    EXPECT_EQ(utf8(first->statusIcon()->identifier()), "mark_offline");
    EXPECT_EQ(utf8(first->titleField()->stringValue()), "Ann (M1)");
    EXPECT_EQ(utf8(first->subtitleField()->stringValue()).rfind("Last seen ", 0), 0u);
}

TEST_F(HVChatWindowControllerTest, UnreadLabelsAndNotifications)
{
    logInThree();
    struct Case {
        long long total;
        const char* label;
    } cases[] = {{0, "0:none"}, {1, "1:1"}, {99, "99:99"}, {100, "100:99+"}, {250, "250:99+"}};
    for (const Case& c : cases) {
        transport->deliver(dict({{"tag", s("iq")},
                                 {"content", arr({dict({{"query", s("set-unread-counts")}, {"counts", dict({{"C4", num(c.total)}})}})})}}));
        EXPECT_EQ(notifier->labels.back(), c.label) << c.total;
    }

    // Key window: nothing posted. Not key: one notification per message of the dialog (the
    // notifier puts the newer in the place of the older); delivered or read messages post nothing.
    controller->window()->userKeyChanged(true);
    message("C1", 1, "ann@x", "seen");
    controller->window()->userKeyChanged(false);
    message("C1", 2, "ann@x", "hello");
    message("C1", 3, "ann@x", "again");
    message("C2", 4, "bob@x", "read elsewhere", 2);
    message("C2", 5, "bob@x", "delivered elsewhere", 1);
    ASSERT_EQ(notifier->posted.size(), 2u);
    EXPECT_EQ(notifier->posted[0], "Halvane Cloud|Message from ann@x\nhello|C1");
    EXPECT_EQ(notifier->posted[1], "Halvane Cloud|Message from ann@x\nagain|C1");

    // The action brings the window forward and selects the dialog; one for a dialog that is
    // gone selects nothing.
    notifier->onActionInvoked.call(s("C1"));
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(notifier->closed, 1);
    EXPECT_EQ(utf8(chat->selectedDialog()->chatUID()), "C1");
    chat->clearSelectedDialog();
    notifier->onActionInvoked.call(s("gone"));
    EXPECT_FALSE(chat->selectedDialog());
}

TEST_F(HVChatWindowControllerTest, SelectionMarksReadInTheKeyWindowOnly)
{
    logInThree();
    message("C1", 7, "ann@x", "hi");
    message("C2", 8, "bob@x", "hi");
    transport->take();
    // The rows do not fill the pane, so selecting asks for history at once.
    controller->window()->userKeyChanged(true);
    select("C1");
    EXPECT_EQ(wireJSON(transport->take()),
              R"([{"chatuid":"C1","content":[{"type":"read","uids":[7]}],"tag":"presence"},)"
              R"({"content":[{"chatuid":"C1","count":30,"from":7,"query":"get-history"}],"tag":"iq"}])");
    EXPECT_TRUE(chat->dialogForChatUID(s("C1"))->isActive());

    controller->window()->userKeyChanged(false);
    EXPECT_FALSE(chat->dialogForChatUID(s("C1"))->isActive());
    select("C2");
    EXPECT_EQ(wireJSON(transport->take()), R"([{"content":[{"chatuid":"C2","count":30,"from":8,"query":"get-history"}],"tag":"iq"}])");
    controller->window()->userKeyChanged(true);
    EXPECT_EQ(wireJSON(transport->take()), R"([{"chatuid":"C2","content":[{"type":"read","uids":[8]}],"tag":"presence"}])");
}

TEST_F(HVChatWindowControllerTest, ChatForAComputerAskedBeforeTheListIsOpenedWhenItArrives)
{
    transport->setState(true, true);
    controller->openChatForMachineUID(s("M3"));
    EXPECT_FALSE(chat->selectedDialog());
    logInThree();
    ASSERT_TRUE(chat->selectedDialog());
    EXPECT_EQ(utf8(chat->selectedDialog()->chatUID()), "C3");

    controller->openChatForUserID(s("dan@x"));
    EXPECT_EQ(utf8(chat->selectedDialog()->chatUID()), "C4");
    controller->openChatForUserID(s("nobody@x"));
    EXPECT_EQ(utf8(chat->selectedDialog()->chatUID()), "C4");
}

TEST_F(HVChatWindowControllerTest, InputSendsOnReturnAndKeepsBlankText)
{
    logInThree();
    select("C1");
    transport->take();
    struct Case {
        const char* text;
        int32_t key;
        uint32_t flags;
        const char* sent; // null: nothing sent
        const char* left;
    } cases[] = {
        {"hello", 36, 0, "hello", ""},
        {"alt", 36, kHVEventModifierOption, "alt", ""},
        {"ctrl", 36, kHVEventModifierControl, "ctrl", ""},
        {"meta", 36, kHVEventModifierCommand, "meta", ""},
        {"  ", 36, 0, nullptr, "  "},
        {" both ", 36, 0, " both ", ""},
        {"\n\n", 36, 0, "\n\n", ""},
        {"line", 36, kHVEventModifierShift, nullptr, "line\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        pane()->textView()->setString(s(""));
        type(c.text);
        transport->take();
        press(c.key, c.flags);
        std::vector<YSmartPtr<YDictionary>> sent = transport->take();
        if (c.sent) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(utf8(sent[0]->arrayForKey(s("content"))->dictionaryAtIndex(0)->stringForKey(s("body"))), c.sent);
        } else {
            EXPECT_TRUE(sent.empty());
        }
        EXPECT_EQ(utf8(pane()->textView()->string()), c.left);
    }
    // Keypad Enter starts a new line through the same command.
    pane()->textView()->setString(s("pad"));
    EXPECT_TRUE(pane()->textView()->doCommandBySelector("insertNewline:"));
    EXPECT_EQ(utf8(pane()->textView()->string()), "pad\n");

    // The same dialog again keeps the text; another clears it.
    select("C1");
    EXPECT_EQ(utf8(pane()->textView()->string()), "pad\n");
    select("C2");
    EXPECT_EQ(utf8(pane()->textView()->string()), "");
}

TEST_F(HVChatWindowControllerTest, TypingNoticesAtMostOncePerSecond)
{
    logInThree();
    select("C1");
    transport->take();
    auto notices = [&] {
        size_t count = 0;
        for (const auto& packet : transport->take()) count += utf8(packet->stringForKey(s("tag"))) == "presence";
        return count;
    };
    for (int i = 0; i < 10; ++i) {
        type("x");
        clock.advanceSeconds(0.05);
    }
    EXPECT_EQ(notices(), 1u);
    clock.advanceSeconds(1.5 - 0.5);
    type("y");
    EXPECT_EQ(notices(), 1u);
}

TEST_F(HVChatWindowControllerTest, TypingRowSlidesAndFades)
{
    logInThree();
    select("C1");
    auto* typing = YCastPtr<HVChatMessageTypingCellView>(controller->dialogViewController()->viewOfRow(0, true));
    ASSERT_TRUE(typing);
    EXPECT_EQ(typing->labelOffset(), HVChatMessageTypingCellView::kHiddenOffset);
    EXPECT_EQ(typing->labelAlpha(), 0);

    // The peer types: half-way through the tenth of a second the label is on its way up and
    // half seen; at the end it stands in the middle, fully seen, and the animation is over.
    transport->deliver(dict({{"chatuid", s("C1")}, {"tag", s("presence")}, {"content", arr({dict({{"type", s("typing")}})})}}));
    ASSERT_TRUE(typing->isTyping());
    clock.advanceSeconds(0.05);
    pumpPending();
    EXPECT_GT(typing->labelOffset(), 0);
    EXPECT_LT(typing->labelOffset(), HVChatMessageTypingCellView::kHiddenOffset);
    EXPECT_GT(typing->labelAlpha(), 0);
    EXPECT_LT(typing->labelAlpha(), 1);
    // Stopped half-way, it goes back down from where it stands.
    typing->setTyping(false);
    double from = typing->labelOffset();
    clock.advanceSeconds(0.02);
    pumpPending();
    EXPECT_GT(typing->labelOffset(), from);
    typing->setTyping(true);
    clock.advanceSeconds(0.11);
    pumpPending();
    EXPECT_EQ(typing->labelOffset(), 0);
    EXPECT_EQ(typing->labelAlpha(), 1);
    EXPECT_FALSE(typing->isAnimating());
    // Typing again leaves it in place.
    typing->setTyping(true);
    EXPECT_FALSE(typing->isAnimating());
    EXPECT_EQ(typing->labelOffset(), 0);
}

TEST_F(HVChatWindowControllerTest, NewRowsFadeInAndAPageOfHistoryDoesNot)
{
    logInThree();
    select("C1");
    HVChatDialogViewController* pane = controller->dialogViewController();
    auto fading = [&] {
        std::vector<double> alphas;
        for (int64_t row = 1; row < pane->rowCount(); ++row) {
            HVView* view = pane->viewOfRow(row, false);
            HVChatFade* fade = nullptr;
            if (auto* cell = YCastPtr<HVChatMessageCellView>(view)) fade = cell->fade();
            if (auto* date = YCastPtr<HVChatMessageDateCellView>(view)) fade = date->fade();
            if (fade && fade->isRunning()) alphas.push_back(fade->alpha());
        }
        return alphas;
    };
    auto deliver = [&](std::vector<long long> uids, int daysAgo) {
        YSmartPtr<YMutableArray> content = YMutableArray::array();
        for (long long uid : uids)
            content->addObject(dict({{"uid", num(uid)}, {"from", s("ann@x")}, {"body", s("hello")}, {"status", num(0)},
                                     {"ts", date(localTime(daysAgo, 12, int(uid % 60)))}}));
        transport->deliver(dict({{"chatuid", s("C1")}, {"tag", s("message")}, {"content", content}}));
    };

    // A message fades in from nothing, half-way it is half seen, then it stands fully drawn.
    deliver({100}, 0);
    ASSERT_EQ(pane->rowCount(), 2);
    EXPECT_EQ(fading(), (std::vector<double>{0}));
    auto* cell = YCastPtr<HVChatMessageCellView>(pane->viewOfRow(1, false));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->messageTextView()->textStyle().color.alpha, 0);
    clock.advanceSeconds(HVChatFade::kDuration / 2);
    pumpPending();
    ASSERT_EQ(fading().size(), 1u);
    EXPECT_GT(fading()[0], 0.2);
    EXPECT_LT(fading()[0], 0.8);
    clock.advanceSeconds(HVChatFade::kDuration);
    pumpPending();
    EXPECT_TRUE(fading().empty());
    EXPECT_EQ(cell->messageTextView()->textStyle().color.alpha, HVColor::isDarkTheme() ? 1 : 0.85);

    // Two messages at once fade in.
    deliver({101, 102}, 0);
    ASSERT_EQ(pane->rowCount(), 4);
    EXPECT_EQ(fading().size(), 2u);
    clock.advanceSeconds(HVChatFade::kDuration * 2);
    pumpPending();

    // A page of 30 of the day before (and their separator) comes in without animation.
    std::vector<long long> page;
    for (long long uid = 30; uid >= 1; --uid) page.push_back(uid);
    deliver(page, 1);
    ASSERT_EQ(pane->rowCount(), 4 + 31);
    EXPECT_TRUE(fading().empty());
}

TEST_F(HVChatWindowControllerTest, LinksInMessagesOpenThroughTheDelegate)
{
    struct OpeningDelegate : HVChatWindowControllerDelegate {
        std::vector<std::string> opened;
        void chatWindowOpenLink(const std::string& url) override { opened.push_back(url); }
    };
    // Outlives the controller, which the fixture lets go after the test.
    static OpeningDelegate delegate;
    delegate.opened.clear();
    controller = nullptr;
    controller = YMake<HVChatWindowController>(&delegate, transport.get(), s("Halvane"), false, notifier.get());
    logInThree();
    select("C1");
    message("C1", 10, "ann@x", "see www.example.com/build, then mail bob@example.com");
    HVChatDialogViewController* pane = controller->dialogViewController();
    auto* cell = YCastPtr<HVChatMessageCellView>(pane->viewOfRow(1, true));
    ASSERT_TRUE(cell);
    HVChatMessageTextView* text = cell->messageTextView();
    ASSERT_EQ(text->links().size(), 2u);

    // Laid out piece by piece (7 points a character, 16 a line on the fake) at 30 characters:
    // "see www.example.com/build, " on the first line, "then mail bob@example.com" on the
    // second; the row is as high as the lines the view draws.
    text->setFrame(YRect{30, 0, 7 * 30, 100});
    double top = text->bounds().height;
    text->clickAt(YPoint{7 * 2, top - 8});
    EXPECT_TRUE(delegate.opened.empty());
    text->clickAt(YPoint{7 * 5, top - 8});
    text->clickAt(YPoint{7 * 12, top - 16 - 8});
    text->clickAt(YPoint{7 * 2, top - 16 - 8});
    EXPECT_EQ(delegate.opened, (std::vector<std::string>{"http://www.example.com/build", "mailto:bob@example.com"}));
    EXPECT_EQ(HVChatMessageTextView::textHeight(text->stringValue(), HVChatMessageCellView::kTextFontSize, 7 * 30), 16 * 2);
    // The links draw blue and underlined, the rest in the text colour.
    std::vector<std::string> underlined;
    for (const HVFakeDrawing& drawing : HVFakeBackend::draw(text))
        if (drawing.op == "text" && drawing.style.underline) underlined.push_back(drawing.text);
    EXPECT_EQ(underlined, (std::vector<std::string>{"www.example.com/build", "bob@example.com"}));
}

// A word of several pieces (a link inside brackets) and a link wider than the line wrap: the
// word moves to the next line and is broken where a line ends, and nothing draws past the
// view's right edge. On the fake a character is 7 points and a line 16; the view is 12
// characters wide.
TEST_F(HVChatWindowControllerTest, WordsWiderThanTheLineWrapInsteadOfOverflowing)
{
    struct Case {
        const char* text;
        std::vector<std::string> drawn;
        double height;
        std::string clickedOnLastLine;
    } cases[] = {
        {"see (www.example.com).", {"see", "(", "www.example", ".com", ")."}, 16 * 3, "http://www.example.com"},
        {"www.abcdefghijklmnopqrstuvwxyz.com", {"www.abcdefgh", "ijklmnopqrst", "uvwxyz.com"}, 16 * 3,
         "http://www.abcdefghijklmnopqrstuvwxyz.com"},
        // Exactly the line's width stays on it.
        {"a www.b.com!", {"a", "www.b.com", "!"}, 16, "http://www.b.com"},
    };
    const double width = 7 * 12;
    HVTextStyle style;
    style.fontSize = HVChatMessageCellView::kTextFontSize;
    for (const Case& c : cases) {
        std::vector<std::string> opened;
        YSmartPtr<HVChatMessageTextView> view = YMake<HVChatMessageTextView>(style, true);
        view->setLinkHandler([&](const std::string& url) { opened.push_back(url); });
        view->setStringValue(s(c.text));
        double height = HVChatMessageTextView::textHeight(view->stringValue(), HVChatMessageCellView::kTextFontSize, width);
        EXPECT_EQ(height, c.height) << c.text;
        view->setFrame(YRect{0, 0, width, height});
        std::vector<std::string> drawn;
        for (const HVFakeDrawing& drawing : HVFakeBackend::draw(view)) {
            if (drawing.op != "text") continue;
            drawn.push_back(drawing.text);
            EXPECT_LE(drawing.rect.x + drawing.rect.width, width + 1) << c.text << ": " << drawing.text;
        }
        EXPECT_EQ(drawn, c.drawn) << c.text;
        // The last line's second character belongs to the link in every case.
        view->clickAt(YPoint{7 * 2.5, 8});
        EXPECT_EQ(opened, std::vector<std::string>{c.clickedOnLastLine}) << c.text;
    }
}

TEST_F(HVChatWindowControllerTest, RowsHeightsAndCells)
{
    logInThree();
    select("C1");
    HVChatDialog* dialog = chat->dialogForChatUID(s("C1"));
    message("C1", 10, "ann@x", "first");
    dialog->sendText(s("mine"));
    HVChatDialogViewController* pane = controller->dialogViewController();
    ASSERT_EQ(pane->rowCount(), 3);
    // Text heights on the fake are 16 points a line.
    EXPECT_EQ(pane->heightOfRow(1), 16 + 51);
    EXPECT_EQ(pane->heightOfRow(2), 16 + 51);

    auto* own = YCastPtr<HVChatMessageCellView>(pane->viewOfRow(1, true));
    auto* other = YCastPtr<HVChatMessageCellView>(pane->viewOfRow(2, true));
    ASSERT_TRUE(own && other);
    EXPECT_EQ(utf8(own->fromTextField()->stringValue()), "You");
    EXPECT_EQ(utf8(other->fromTextField()->stringValue()), "ann@x");
    EXPECT_EQ(utf8(other->dateTextField()->stringValue()), "12:00");
    EXPECT_TRUE(own->sendingIndicator()->isAnimating());

    // The hub confirms it: the spinner stops. An older own message (from another device) then
    // comes in above it, so it is no longer first of its run, but its row keeps the taller
    // height it was first shown with.
    transport->deliver(dict({{"chatuid", s("C1")}, {"tag", s("presence")},
                             {"content", arr({dict({{"type", s("sent")}, {"uids", arr({num(20)})}, {"tmpuids", arr({num(1)})}})})}}));
    EXPECT_FALSE(own->sendingIndicator()->isAnimating());
    message("C1", 15, "me@x", "elsewhere");
    ASSERT_EQ(pane->rowCount(), 4);
    EXPECT_FALSE(dialog->isFirstMessageOfRun(0));
    EXPECT_EQ(pane->heightOfRow(1), 16 + 51);
    EXPECT_EQ(pane->heightOfRow(2), 16 + 51);

    // A failed message shows the error mark and red text.
    YSmartPtr<YMutableDictionary> failed = dict({{"body", s("x")}, {"status", num(4)}});
    other->setMessage(failed, false);
    EXPECT_FALSE(other->errorIconView()->isHidden());
    EXPECT_GT(other->messageTextView()->textStyle().color.red, 0.9);

    // A long message measures at the table's width less 116; nothing cuts the text.
    std::string longText(200000, 'w');
    dialog->sendText(s(longText.c_str()));
    double width = pane->dialogView()->tableView()->bounds().width - 116;
    EXPECT_EQ(pane->heightOfRow(1), 16 * std::ceil(4000 * 7 / width) + 20);
    EXPECT_EQ(YCast<YDictionary>(dialog->rowAtIndex(0).get())->stringForKey(s("body"))->length(), 4000u);

    // A separator of 00:30 on 6 March reads "06 March".
    struct tm march {};
    march.tm_year = 126;
    march.tm_mon = 2;
    march.tm_mday = 6;
    march.tm_min = 30;
    march.tm_isdst = -1;
    EXPECT_EQ(utf8(HVChatDayText(YDate::dateWithTimeIntervalSince1970(double(mktime(&march))))), "06 March");
}

} // namespace
