// The chat model through a scripted transport: following the session's state, the
// conversation list and its order, routing of packets, queries, the unread total, the
// text-message notices, look-ups and search.

#include "Client/Desktop/Sources/Models/Chat/HVChat.h"
#include "Client/Desktop/Sources/Models/Chat/HVChatDialog.h"
#include "Client/Desktop/Sources/Models/Chat/HVChatTestSupport.h"

#include "Tests/Support/LogCapture.h"

#include "RizuDuvadudova/YLog.h"

#include <gtest/gtest.h>

namespace {

using namespace halvane::test;
using namespace halvane::test::chat;

// Writes every notice into one string, so that a single comparison checks which notices came, with
// what values and in what order.
class Listener : public YObject {
public:
    void state(HVChat*) { add("state"); }
    void unread(HVChat*, long long total) { add("unread " + std::to_string(total)); }
    void text(HVChatDialog* dialog, YDictionary* description)
    {
        std::string line = "text " + utf8(dialog->chatUID());
        for (const char* key : {kMessageDescriptionIsNewKey, kMessageDescriptionFromKey, kMessageDescriptionTextKey,
                                kMessageDescriptionUsernameKey}) {
            // A key that is absent shows as "-", which lets a test tell a missing username from an
            // empty one.
            YSmartPtr<YObject> value = description->objectForKey(YStr(key));
            line += std::string(" ") + key + "=" + (value ? utf8(value->description()) : "-");
        }
        add(line);
    }
    void add(const std::string& word) { events += (events.empty() ? "" : "; ") + word; }
    // Hands over the notices and starts afresh, so each check sees just what came since the one
    // before.
    std::string take() { return std::exchange(events, {}); }
    std::string events;
};

// The counter is the unread count the dialog takes over from the list.
YSmartPtr<YDictionary> entry(const char* chatUID, std::initializer_list<YSmartPtr<YObject>> participants, long long counter = 0)
{
    return dict({{"chatuid", s(chatUID)}, {"counter", num(counter)}, {"participants", arr(participants)}});
}

// Null arguments leave their keys out, since dict() skips null values. lastSeen takes any object,
// so that tests can also pass something that is not a date.
YSmartPtr<YDictionary> person(const char* uid, YSmartPtr<YObject> lastSeen = nullptr, const char* name = nullptr,
                              const char* machine = nullptr)
{
    return dict({{"uid", s(uid)}, {"lastseen", lastSeen}, {"name", name ? s(name) : nullptr},
                 {"machineuid", machine ? s(machine) : nullptr}});
}

YSmartPtr<YDictionary> iq(std::initializer_list<YSmartPtr<YObject>> items)
{
    return dict({{"tag", s("iq")}, {"content", arr(items)}});
}

// The selfuid is the same me@x that the tests use as the sender of the user's own messages.
YSmartPtr<YDictionary> setChatsItem(std::initializer_list<YSmartPtr<YObject>> chats)
{
    return dict({{"query", s("set-chats")}, {"selfuid", s("me@x")}, {"chats", arr(chats)}});
}

class HVChatTest : public testing::Test {
protected:
    // The listener is attached synchronously, so notices are recorded in the order the chat raises
    // them.
    void SetUp() override
    {
        chat->setDelegate(transport);
        chat->onStateUpdated.addSynchronous(listener.get(), &Listener::state);
        chat->onUnreadCountUpdated.addSynchronous(listener.get(), &Listener::unread);
        chat->onTextMessage.addSynchronous(listener.get(), &Listener::text);
    }
    // Members are destroyed in reverse order, listener and transport before the chat, so the chat
    // is detached here while both still exist.
    void TearDown() override { chat->setDelegate(nullptr); }

    // Brings the session up and then delivers the list, the order in which a real session does it.
    // Requests and notices caused by this are thrown away, so a test starts with empty records.
    void logIn(std::initializer_list<YSmartPtr<YObject>> chats)
    {
        transport->setState(true, true);
        transport->deliver(iq({setChatsItem(chats)}));
        transport->take();
        listener->take();
    }
    std::string order() const { return chatUIDs(chat->dialogs()); }
    std::string chatUIDs(const YArray* dialogs) const
    {
        std::string text;
        for (uint64_t i = 0; i < dialogs->count(); ++i)
            text += (i ? " " : "") + utf8(static_cast<HVChatDialog*>(dialogs->objectAtIndex(i))->chatUID());
        return text;
    }

    YSmartPtr<HVChat> chat = YMake<HVChat>();
    YSmartPtr<RecordingChatTransport> transport = YMake<RecordingChatTransport>();
    YSmartPtr<Listener> listener = YMake<Listener>();
};

TEST_F(HVChatTest, SessionComingUpAsksForChatsAndResendsButNotifiesOnlyWithTheList)
{
    EXPECT_FALSE(chat->isLoggedIn());
    // Connected but not signed in: the listeners hear of it, yet nothing is requested.
    transport->setState(true, false);
    EXPECT_EQ(listener->take(), "state");
    EXPECT_TRUE(transport->take().empty());

    logIn({entry("C1", {person("ann@x")})});
    // The text is never acknowledged, so it stays waiting and has to go out again when the session
    // comes up. The take() drops its first sending.
    chat->dialogForChatUID(s("C1"))->sendText(s("waiting"));
    transport->take();

    // Each signed-in state change asks for the list and resends, even without a change of the
    // flags: two calls give four packets, list request and resend in turn. No notice comes until a
    // list arrives.
    transport->setState(true, true);
    transport->setState(true, true);
    EXPECT_TRUE(chat->isLoggedIn());
    EXPECT_EQ(listener->take(), "");
    std::vector<YSmartPtr<YDictionary>> sent = transport->take();
    ASSERT_EQ(sent.size(), 4u);
    const std::string chats = R"({"content":[{"query":"get-chats"}],"tag":"iq"})";
    EXPECT_EQ(wireJSON({sent[0]}), "[" + chats + "]");
    EXPECT_EQ(wireJSON({sent[2]}), "[" + chats + "]");
    // A resent item carries "status" and "ts", which messageItem does not write, so the server can
    // tell when the text was first sent.
    for (size_t i : {1u, 3u}) {
        YSmartPtr<YDictionary> resend = sent[i];
        EXPECT_EQ(utf8(resend->stringForKey(s("chatuid"))), "C1");
        YSmartPtr<YDictionary> item = resend->arrayForKey(s("content"))->dictionaryAtIndex(0);
        EXPECT_EQ(utf8(item->stringForKey(s("body"))), "waiting");
        EXPECT_EQ(item->numberForKey(s("status"))->longLongValue(), 3);
        EXPECT_TRUE(item->dateForKey(s("ts")));
    }

    // The unread total is told before the state, and the list is followed by a request for
    // undelivered messages.
    transport->deliver(iq({setChatsItem({entry("C1", {person("ann@x")}, 2)})}));
    EXPECT_EQ(listener->take(), "unread 2; state");
    EXPECT_EQ(wireJSON(transport->take()), R"([{"content":[{"query":"get-undelivered"}],"tag":"iq"}])");
}

TEST_F(HVChatTest, SigningOutEmptiesTheDialogsAndNotifies)
{
    logIn({entry("C1", {person("ann@x")}), entry("C2", {person("bob@x")})});
    chat->selectDialog(s("C1"));
    // Held here because the chat drops its dialogs on sign-out. The selection outlives that and
    // still points to the same object.
    YSmartPtr<HVChatDialog> kept = chat->dialogForChatUID(s("C1"));
    transport->setState(true, false);
    EXPECT_FALSE(chat->isLoggedIn());
    EXPECT_EQ(chat->dialogs()->count(), 0u);
    EXPECT_FALSE(chat->dialogForChatUID(s("C1")));
    EXPECT_EQ(chat->selectedDialog().get(), kept.get());
    EXPECT_EQ(listener->take(), "state");

    // A dialog the chat has let go of sends nothing.
    kept->sendText(s("too late"));
    EXPECT_TRUE(transport->take().empty());

    // Without a transport the chat keeps what it has and tells nothing.
    logIn({entry("C1", {person("ann@x")})});
    chat->setDelegate(nullptr);
    EXPECT_EQ(chat->dialogs()->count(), 1u);
    EXPECT_EQ(listener->take(), "");
}

TEST_F(HVChatTest, ChatListKeepsKnownDialogsDropsAbsentOnesAndSortsThem)
{
    logIn({entry("C1", {person("ann@x")}), entry("C2", {person("bob@x")})});
    // Kept to check below that a new list updates this very object, with its rows, and does not
    // replace it.
    YSmartPtr<HVChatDialog> c1 = chat->dialogForChatUID(s("C1"));
    transport->deliver(dict({{"chatuid", s("C1")}, {"tag", s("message")},
                             {"content", arr({dict({{"uid", num(5)}, {"from", s("ann@x")}, {"body", s("hi")}})})}}));
    ASSERT_EQ(c1->rowCount(), 1u);
    transport->take();

    // Dialogs without a last-seen value come first, then dated ones from the earliest (500 before
    // 900), then those whose value is no date. Within a group the chatuid decides, so N1 precedes
    // N2 although it is listed later. The entry without a chatuid and the plain string are
    // skipped, and C2 goes because it is not listed.
    transport->deliver(iq({setChatsItem({
        entry("Z-online", {person("zed@x")}),
        entry("C1", {person("ann@x", date(500))}, 4),
        entry("N2", {person("nat@x", s("never"))}),
        entry("A-online", {person("abe@x")}),
        entry("late", {person("lou@x", date(900))}),
        entry("N1", {person("nik@x", num(0))}),
        entry("same", {person("sam@x", date(500))}),
        dict({{"counter", num(1)}}),
        s("no dictionary"),
    })}));
    EXPECT_EQ(order(), "A-online Z-online C1 same late N1 N2");
    EXPECT_EQ(chat->dialogForChatUID(s("C1")).get(), c1.get());
    EXPECT_EQ(c1->rowCount(), 1u);
    // The count comes from the list's counter, 4, and not from the single row held.
    EXPECT_EQ(c1->unreadCount(), 4u);
    EXPECT_FALSE(chat->dialogForChatUID(s("C2")));
    EXPECT_EQ(listener->take(), "unread 4; state");
    EXPECT_EQ(wireJSON(transport->take()), R"([{"content":[{"query":"get-undelivered"}],"tag":"iq"}])");

    // A user coming online moves the dialog up.
    transport->deliver(iq({dict({{"query", s("set-user-status")}, {"uid", s("lou@x")}, {"status", s("online")}})}));
    EXPECT_EQ(order(), "A-online Z-online late C1 same N1 N2");
    EXPECT_EQ(listener->take(), "state");
}

TEST_F(HVChatTest, PacketsGoToTheirDialogOrAreTakenAsQueries)
{
    logIn({entry("C1", {person("ann@x")})});
    LogCapture log;
    transport->deliver(dict({{"chatuid", s("nope")}, {"tag", s("message")}, {"content", arr({})}}));
    EXPECT_TRUE(log.contains("HVChat", kYLogLevelWarn, "no dialog with id: nope, dialogs: 1."));

    // Without a chatuid only "iq" counts: a message packet or a packet without a tag does nothing.
    transport->deliver(dict({{"tag", s("message")}, {"content", arr({dict({{"query", s("set-chats")}})})}}));
    // Were this packet taken as a query, its empty list would remove C1; the order checked below
    // shows that it was not.
    transport->deliver(dict({{"content", arr({setChatsItem({})})}}));
    // A query that is a number, an item that is no dictionary and an unknown query are each passed
    // over without a notice.
    transport->deliver(iq({dict({{"query", num(3)}}), s("x"), dict({{"query", s("who-knows")}})}));
    transport->deliver(dict({{"tag", s("iq")}, {"content", s("no array")}}));
    EXPECT_EQ(order(), "C1");
    EXPECT_EQ(listener->take(), "");
    EXPECT_TRUE(transport->take().empty());
}

TEST_F(HVChatTest, UserStatusChangesOnlyTheFirstDialogOfTheUser)
{
    // Ann is in all three dialogs with the same date, so the tie is broken by chatuid and A is the
    // first one met.
    logIn({entry("A", {person("ann@x", date(100))}), entry("B", {person("ann@x", date(100))}),
           entry("G", {person("ann@x", date(100)), person("bob@x")})});
    YSmartPtr<YDate> later = date(300);
    transport->deliver(iq({dict({{"query", s("set-user-status")}, {"uid", s("ann@x")}, {"status", s("away")}, {"lastseen", later}})}));
    // Reads the first participant, who is Ann in each of these dialogs.
    auto lastSeenOf = [&](const char* chatUID) {
        YSmartPtr<YObject> value = chat->dialogForChatUID(s(chatUID))->participants()->dictionaryAtIndex(0)->objectForKey(s("lastseen"));
        return value ? utf8(value->description()) : "-";
    };
    EXPECT_EQ(lastSeenOf("A"), utf8(later->description()));
    EXPECT_EQ(lastSeenOf("B"), utf8(date(100)->description()));
    EXPECT_EQ(lastSeenOf("G"), utf8(date(100)->description()));
    EXPECT_EQ(listener->take(), "state");

    // The list is sorted again (B G A, earliest last seen first), so B is the first met now;
    // without "lastseen" the key goes. An unknown user changes nothing.
    transport->deliver(iq({dict({{"query", s("set-user-status")}, {"uid", s("ann@x")}, {"status", s("away")}})}));
    EXPECT_EQ(lastSeenOf("B"), "-");
    EXPECT_EQ(lastSeenOf("A"), utf8(later->description()));
    transport->deliver(iq({dict({{"query", s("set-user-status")}, {"uid", s("zed@x")}, {"status", s("online")}})}));
    // Two packets, one notice: the unknown user's status adds none.
    EXPECT_EQ(listener->take(), "state");
}

TEST_F(HVChatTest, UnreadTotalLeavesTheActiveDialogOut)
{
    logIn({entry("A", {person("ann@x")}, 3), entry("B", {person("bob@x")}, 2)});
    chat->selectDialog(s("A"));
    chat->selectedDialog()->setActive(true);
    // Only B is named, so A keeps its 3. The total is 2 and not 5 because A is active.
    transport->deliver(iq({dict({{"query", s("set-unread-counts")}, {"counts", dict({{"B", num(2)}})}})}));
    EXPECT_EQ(listener->take(), "unread 2");
    // The active dialog is left out of the total but not out of this look-up.
    EXPECT_EQ(chat->firstUnreadDialog().get(), chat->dialogForChatUID(s("A")).get());

    // Selecting another dialog makes the former one inactive; an unknown chatuid further down
    // leaves the selection alone.
    chat->selectDialog(s("B"));
    EXPECT_FALSE(chat->dialogForChatUID(s("A"))->isActive());
    EXPECT_EQ(utf8(chat->selectedDialog()->chatUID()), "B");
    chat->selectDialog(s("missing"));
    EXPECT_EQ(utf8(chat->selectedDialog()->chatUID()), "B");
    chat->clearSelectedDialog();
    EXPECT_FALSE(chat->selectedDialog());
}

TEST_F(HVChatTest, NewMessagesAreToldWithTheirLastItem)
{
    logIn({entry("C1", {person("ann@x")})});
    auto messages = [&](std::initializer_list<YSmartPtr<YObject>> items) {
        transport->deliver(dict({{"chatuid", s("C1")}, {"tag", s("message")}, {"content", arr(items)}}));
    };
    // Both messages are stored, but the packet gives one notice, for "two". Its status 0 makes it
    // new, while status 2 in the next packet does not.
    messages({dict({{"uid", num(1)}, {"from", s("ann@x")}, {"body", s("one")}, {"status", num(1)}}),
              dict({{"uid", num(2)}, {"from", s("ann@x")}, {"body", s("two")}, {"status", num(0)}, {"username", s("Ann")}})});
    messages({dict({{"uid", num(3)}, {"from", s("me@x")}, {"body", s("mine")}, {"status", num(2)}})});
    // A last item without "body" updates the dialog but tells nothing; neither does a duplicate.
    messages({dict({{"uid", num(4)}, {"from", s("ann@x")}, {"status", num(0)}})});
    messages({dict({{"uid", num(3)}, {"from", s("me@x")}, {"body", s("mine")}, {"status", num(2)}})});
    // Uids 1 to 4 make four rows; the second packet with uid 3 adds none.
    EXPECT_EQ(chat->dialogForChatUID(s("C1"))->rowCount(), 4u);
    EXPECT_EQ(listener->take(), "text C1 isNew=true from=ann@x text=two username=Ann; "
                                "text C1 isNew=false from=me@x text=mine username=-");
}

TEST_F(HVChatTest, LookUpsAndSearch)
{
    logIn({entry("A", {person("ann@x", nullptr, "Ann", "M-ann")}), entry("B", {person("bob@x", nullptr, "ANN", "M-bob")}),
           entry("C", {person("joanne@x", nullptr, "Joanne", "M-jo")}), entry("D", {person("dan@x")}, 5)});
    // The search ignores case and covers names, uids and machine uids: "ann" finds A and B by name
    // and C inside "joanne", but not "dan@x". "(m-bo" finds B because the machine uid is searched
    // with a parenthesis in front.
    struct Case {
        const char* search;
        const char* found;
    } cases[] = {{"ann", "A B C"}, {"ANN", "A B C"}, {"", "A B C D"}, {"(m-bo", "B"}, {"zzz", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(chatUIDs(chat->dialogsMatchingSearchString(s(c.search))), c.found) << c.search;
    // Null is treated like an empty search and finds every dialog.
    EXPECT_EQ(chatUIDs(chat->dialogsMatchingSearchString(nullptr)), "A B C D");
    EXPECT_EQ(utf8(chat->dialogForMachineUID(s("M-jo"))->chatUID()), "C");
    EXPECT_EQ(utf8(chat->dialogForUserID(s("dan@x"))->chatUID()), "D");
    // A user's uid is not accepted as a machine uid, even for a dialog that has none.
    EXPECT_FALSE(chat->dialogForMachineUID(s("dan@x")));
    // D is the one dialog listed with a counter above 0.
    EXPECT_EQ(utf8(chat->firstUnreadDialog()->chatUID()), "D");
}

// The shared chat lives across tests, and the checks below expect it signed out and empty. The
// fixture makes a chat of its own for each test and so leaves this one untouched.
TEST(HVChatShared, TheClassFactoryMakesOneChat)
{
    YSmartPtr<HVChat> first = HVChat::shared();
    ASSERT_TRUE(first);
    EXPECT_EQ(HVChat::shared().get(), first.get());
    EXPECT_TRUE(YCastPtr<MHVChat>(first.get()));
    EXPECT_FALSE(first->isLoggedIn());
    EXPECT_EQ(first->dialogs()->count(), 0u);
}

} // namespace
