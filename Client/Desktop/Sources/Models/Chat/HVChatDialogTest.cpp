// One conversation through the chat and a scripted transport: where messages land among the
// rows, the hub's confirmations and status changes with the acknowledgements owed, typing and
// history on the test clock, the texts shown, and bad packets.

#include "Client/Desktop/Sources/Models/Chat/HVChat.h"
#include "Client/Desktop/Sources/Models/Chat/HVChatDialog.h"
#include "Client/Desktop/Sources/Models/Chat/HVChatTestSupport.h"

#include "Tests/Support/FakeClock.h"

#include "RizuDuvadudova/YDateFormatter.h"
#include "RizuDuvadudova/YIndexSet.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace halvane::test;
using namespace halvane::test::chat;

// Walks the set by asking for the next greater index until YNotFound, so rows 0 and 1 give "{0,1}"
// and an empty set, whose first index is already YNotFound, gives "{}".
std::string setText(const YIndexSet* set)
{
    std::string text = "{";
    for (uint64_t i = set->firstIndex(); i != static_cast<uint64_t>(YNotFound); i = set->indexGreaterThanIndex(i))
        text += (text.size() > 1 ? "," : "") + std::to_string(i);
    return text + "}";
}

// What the dialog's lists said, one word per call.
class Recorder : public YObject {
public:
    void inserted(HVChatDialog*, YIndexSet* rows) { add(insertions, setText(rows)); }
    void updated(HVChatDialog*, YIndexSet* rows, YDictionary* mapping)
    {
        // The rows come first, then one "key:value" for each mapping entry: message 2 confirmed as
        // uid 101 in row 1 reads "{1} 2:101", while a plain status change has an empty mapping and
        // reads just "{1}".
        std::string text = setText(rows);
        YSmartPtr<YArray> keys = mapping->allKeys();
        for (uint64_t i = 0; i < keys->count(); ++i)
            text += " " + utf8(keys->objectAtIndex(i)->description()) + ":" +
                    utf8(mapping->objectForKey(keys->objectAtIndex(i))->description());
        add(updates, text);
    }
    void typing(HVChatDialog*, bool on) { add(typings, on ? "on" : "off"); }
    void unread(HVChatDialog*, unsigned long long count) { add(unreads, std::to_string(count)); }
    void status(HVChatDialog*) { add(statuses, "status"); }

    // Words are joined by a space, so one string shows both how many calls came and in what order:
    // "{0} {0,1}" is two insertions, the second of two rows.
    static void add(std::string& list, const std::string& word) { list += (list.empty() ? "" : " ") + word; }
    std::string insertions, updates, typings, unreads, statuses;
};

YSmartPtr<YDictionary> message(long long uid, const char* from, double ts, const char* hash = nullptr, long long status = 0)
{
    return dict({{"type", s("chat")},
                 {"body", s("text")},
                 {"uid", num(uid)},
                 {"from", s(from)},
                 {"status", num(status)},
                 {"ts", date(ts)},
                 {"hash", hash ? s(hash) : nullptr}});
}

// lastSeen is any object rather than a date so that a test can also hand in a value of the wrong
// type.
YSmartPtr<YDictionary> participant(const char* uid, const char* name = nullptr, YSmartPtr<YObject> lastSeen = nullptr)
{
    return dict({{"uid", s(uid)}, {"name", name ? s(name) : nullptr}, {"lastseen", lastSeen}});
}

class HVChatDialogTest : public testing::Test {
public:
    // Runs before each test and once more for each case of the rows table, giving a new chat,
    // transport and dialog. The recorder is not renewed, so a caller repeating this must clear the
    // recorder's strings itself.
    void SetUp() override
    {
        chat = YMake<HVChat>();
        transport = YMake<RecordingChatTransport>();
        chat->setDelegate(transport);
        transport->setState(true, true);
        // The dialog exists only once the chat list has been delivered. Its counter of 3 arrives
        // before the recorder is attached, so the recorder's unread list still starts empty.
        setChats(arr({dict({{"chatuid", s("C1")}, {"counter", num(3)}, {"participants", arr({participant("ann@x", "Ann")})}})}));
        dialog = chat->dialogForChatUID(s("C1"));
        ASSERT_TRUE(dialog);
        // Synchronous handlers let the tests read the recorder straight after a delivery, without
        // pumping the run loop.
        dialog->onRowsInserted.addSynchronous(recorder.get(), &Recorder::inserted);
        dialog->onRowsUpdated.addSynchronous(recorder.get(), &Recorder::updated);
        dialog->onTypingUpdated.addSynchronous(recorder.get(), &Recorder::typing);
        dialog->onUnreadCountUpdated.addSynchronous(recorder.get(), &Recorder::unread);
        dialog->onStatusUpdated.addSynchronous(recorder.get(), &Recorder::status);
        // Empties the transport, so that a test sees only the packets its own steps cause.
        transport->take();
    }
    // The transport member is released before the chat, as members go in reverse order of
    // declaration, so the chat is parted from its delegate first.
    void TearDown() override { chat->setDelegate(nullptr); }

    // The selfuid given here is what makes messages from "me@x" the user's own in all these tests.
    void setChats(YSmartPtr<YArray> chats)
    {
        YSmartPtr<YDictionary> item = dict({{"query", s("set-chats")}, {"selfuid", s("me@x")}, {"chats", chats}});
        transport->deliver(dict({{"tag", s("iq")}, {"content", arr({item})}}));
    }
    void deliver(const char* tag, std::initializer_list<YSmartPtr<YObject>> items)
    {
        transport->deliver(dict({{"chatuid", s("C1")}, {"tag", s(tag)}, {"content", arr(items)}}));
    }
    void receive(YSmartPtr<YDictionary> item) { deliver("message", {item}); }
    void presence(const char* type, YSmartPtr<YArray> uids, YSmartPtr<YArray> tmpuids = nullptr)
    {
        deliver("presence", {dict({{"type", s(type)}, {"uids", uids}, {"tmpuids", tmpuids}})});
    }

    // "uid" or "t<tmpuid>" per message, "day" per separator ("day:older" when it holds the
    // "ts" of the message just older); "*" marks the first message of a run.
    std::string rowsText() const
    {
        // Rows are read newest first, so the older neighbour of a separator at row 1 is row 2.
        // When that row is missing or is itself a separator the cast gives null and the word stays
        // "day", which makes a misplaced separator show up in the comparison.
        std::string text;
        for (uint64_t i = 0; i < dialog->rowCount(); ++i) {
            YSmartPtr<YObject> row = dialog->rowAtIndex(i);
            std::string word;
            if (YSmartPtr<YDate> day = YCast<YDate>(row.get())) {
                YSmartPtr<YDictionary> older = YCast<YDictionary>(dialog->rowAtIndex(i + 1).get());
                word = older && YEqualObjects(older->dateForKey(s("ts")), day) ? "day:older" : "day";
            } else {
                YSmartPtr<YDictionary> m = YCast<YDictionary>(row.get());
                YSmartPtr<YNumber> uid = m->numberForKey(s("uid"));
                // An own message has only a tmpuid until the hub confirms it, so the same row
                // turns from "t2" into "101". A message row must have one of the two numbers to be
                // printed here.
                word = uid ? std::to_string(uid->longLongValue())
                           : "t" + std::to_string(m->numberForKey(s("tmpuid"))->longLongValue());
                if (dialog->isFirstMessageOfRun(i)) word += "*";
            }
            text += (text.empty() ? "" : " | ") + word;
        }
        return text;
    }
    YSmartPtr<YDictionary> row(uint64_t index) const { return YCast<YDictionary>(dialog->rowAtIndex(index).get()); }
    // Only for a row that holds a message with a numeric status; a separator has none.
    long long statusOf(uint64_t index) const { return row(index)->numberForKey(s("status"))->longLongValue(); }

    // Declared first and therefore destroyed last, so the test clock outlives the chat and the
    // dialog that run on it.
    FakeClock clock;
    YSmartPtr<HVChat> chat;
    YSmartPtr<RecordingChatTransport> transport;
    YSmartPtr<HVChatDialog> dialog;
    YSmartPtr<Recorder> recorder = YMake<Recorder>();
};

TEST_F(HVChatDialogTest, MessagesLandInUidAndDayOrderWithSeparatorsAndRuns)
{
    // Noon keeps each of the three times well inside its local day, so the separators depend only
    // on the first argument, the number of days back.
    const double today = localTime(0, 12, 0);
    const double yesterday = localTime(1, 12, 0);
    const double twoDaysAgo = localTime(2, 12, 0);
    struct Case {
        const char* name;
        std::function<void(HVChatDialogTest&)> steps;
        const char* rows;
        const char* insertions;
    } cases[] = {
        {"own messages go in at the top",
         [](HVChatDialogTest& t) {
             // Each text enters at row 0 and pushes the earlier ones down. The mark stays on t1,
             // because the first message of a run is its oldest and therefore its lowest row.
             for (int i = 0; i < 3; ++i) t.dialog->sendText(s("a"));
         },
         "t3 | t2 | t1*", "{0} {0} {0}"},
        {"a text after yesterday's message",
         [&](HVChatDialogTest& t) {
             // The text takes row 0 and the new separator row 1, both reported in one call as
             // "{0,1}".
             t.receive(message(5, "ann@x", yesterday));
             t.dialog->sendText(s("a"));
         },
         "t1* | day:older | 5*", "{0} {0,1}"},
        {"received messages in uid order",
         [&](HVChatDialogTest& t) {
             // 50 lands between 60 and 40, at row 1. The second 60 is already held and causes no
             // call at all, hence four insertions for five packets.
             t.receive(message(40, "ann@x", today));
             t.receive(message(60, "bob@x", today));
             t.receive(message(50, "ann@x", today));
             t.receive(message(70, "bob@x", today));
             t.receive(message(60, "bob@x", today));
         },
         "70 | 60* | 50 | 40*", "{0} {0} {1} {0}"},
        {"an older message goes below the waiting own ones",
         [&](HVChatDialogTest& t) {
             // The two waiting texts have no uid to compare with and keep rows 0 and 1, so 10 goes
             // in at row 2.
             t.dialog->sendText(s("a"));
             t.dialog->sendText(s("b"));
             t.receive(message(10, "ann@x", today));
         },
         "t2 | t1* | 10*", "{0} {0} {2}"},
        {"a second message of the same hash is dropped",
         [&](HVChatDialogTest& t) {
             // The uids differ, so it is the hash alone that tells the second message is already
             // held.
             t.receive(message(5, "ann@x", today, "H"));
             t.receive(message(6, "ann@x", today, "H"));
         },
         "5*", "{0}"},
        {"a message between two days gets a separator on each side",
         [&](HVChatDialogTest& t) {
             // Before the last step the rows are 60, separator, 40. That separator already holds
             // the time of 40 and just moves down to row 3; only 50 and a separator with its own
             // time are new, at rows 2 and 1.
             t.receive(message(40, "ann@x", twoDaysAgo));
             t.receive(message(60, "ann@x", today));
             t.receive(message(50, "ann@x", yesterday));
         },
         "60* | day:older | 50* | day:older | 40*", "{0} {0,1} {1,2}"},
        {"a message older by uid but of another day than its older neighbour",
         [&](HVChatDialogTest& t) {
             // The uid decides the place even though the time disagrees. 40 and 60 share a day and
             // have no separator between them, so 50 brings two along: rows 1, 2 and 3 are all
             // new.
             t.receive(message(40, "ann@x", today));
             t.receive(message(60, "ann@x", today));
             t.receive(message(50, "ann@x", yesterday));
         },
         "60* | day:older | 50* | day:older | 40*", "{0} {0} {1,2,3}"},
        {"several messages of one packet are merged into one batch",
         [&](HVChatDialogTest& t) {
             // Put in one at a time, as in the uid order case, these would report {0}, {0} and
             // {1}. Merging moves the earlier indexes up: {0} becomes {0,1}, then the last
             // insertion at row 1 moves 1 to 2 and gives {0,1,2}.
             t.deliver("message", {message(40, "ann@x", today), message(60, "bob@x", today), message(50, "ann@x", today)});
         },
         "60* | 50 | 40*", "{0,1,2}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty conversation. The steps reach the dialog through the fixture,
        // so they use the one just made and not that of the case before.
        SetUp();
        c.steps(*this);
        EXPECT_EQ(rowsText(), c.rows);
        EXPECT_EQ(recorder->insertions, c.insertions);
        recorder->insertions.clear();
    }
}

TEST_F(HVChatDialogTest, SendingCutsTheTextIntoOnePacketOfNumberedItemsWithTheirHashes)
{
    // Neither text uses up a tmpuid: the "a" sent next is still number 1 in the resend checked
    // below.
    dialog->sendText(s(""));
    dialog->sendText(nullptr);
    EXPECT_TRUE(transport->take().empty());
    EXPECT_EQ(dialog->rowCount(), 0u);

    dialog->sendText(s("a"));
    // One character over the limit of 4000, so the text becomes pieces of 4000 and 1 with tmpuids
    // 2 and 3. They share one packet and one insertion batch.
    std::string text(4001, 'x');
    dialog->sendText(s(text.c_str()));
    std::vector<YSmartPtr<YDictionary>> sent = transport->take();
    ASSERT_EQ(sent.size(), 2u);
    YSmartPtr<YArray> items = sent[1]->arrayForKey(s("content"));
    ASSERT_EQ(items->count(), 2u);
    EXPECT_EQ(items->dictionaryAtIndex(0)->stringForKey(s("body"))->length(), 4000u);
    EXPECT_EQ(items->dictionaryAtIndex(1)->stringForKey(s("body"))->length(), 1u);
    EXPECT_EQ(items->dictionaryAtIndex(0)->numberForKey(s("tmpuid"))->longLongValue(), 2);
    EXPECT_EQ(items->dictionaryAtIndex(1)->numberForKey(s("tmpuid"))->longLongValue(), 3);
    EXPECT_EQ(recorder->insertions, "{0} {0,1}");

    // The resend carries the stored messages; plistlib reads them and hashlib checks each hash
    // against the body and the "ts" it was made with.
    ASSERT_TRUE(dialog->hasPendingMessages());
    std::vector<YSmartPtr<YDictionary>> resend = {dialog->pendingMessagesPacket()};
    YSmartPtr<YMutableArray> all = YMutableArray::array();
    all->addObject(resend[0]);
    YSmartPtr<YData> data = YPropertyListWriter::binaryDataWithObject(all);
    const auto* bytes = static_cast<const uint8_t*>(data->bytes());
    // The hash is the upper-case MD5 of the body followed by the seconds since 2001 with six
    // decimals: "a" at 0.5 seconds hashes "a0.500000". The time must therefore survive the
    // property list to the microsecond, or the last column turns False.
    std::string checked = trimmed(runPython(
        "import plistlib, hashlib, sys, datetime\n"
        "p = plistlib.load(open(sys.argv[1], \"rb\"))[0]\n"
        "for m in p[\"content\"]:\n"
        "    t = (m[\"ts\"] - datetime.datetime(2001, 1, 1)).total_seconds()\n"
        "    h = hashlib.md5((m[\"body\"] + \"%f\" % t).encode()).hexdigest().upper()\n"
        "    print(p[\"tag\"], p[\"chatuid\"], m[\"type\"], m[\"tmpuid\"], m[\"from\"], m[\"status\"], len(m[\"body\"]), h == m[\"hash\"])\n",
        std::vector<uint8_t>(bytes, bytes + data->length())));
    EXPECT_EQ(checked, "message C1 chat 1 me@x 3 1 True\n"
                       "message C1 chat 2 me@x 3 4000 True\n"
                       "message C1 chat 3 me@x 3 1 True");
}

TEST_F(HVChatDialogTest, ConfirmationsAndStatusesChangeTheirRows)
{
    for (const char* text : {"a", "b", "c"}) dialog->sendText(s(text));
    // Uids and tmpuids are paired by position, so lists of different lengths confirm nothing; a
    // uid given as a string, as in the next packet, is refused as well.
    presence("sent", arr({num(101), num(102)}), arr({num(2)}));
    EXPECT_EQ(recorder->updates, "");
    presence("sent", arr({s("101")}), arr({num(2)}));
    EXPECT_EQ(recorder->updates, "");
    presence("sent", arr({num(101)}), arr({num(2)}));
    EXPECT_EQ(recorder->updates, "{1} 2:101");
    EXPECT_EQ(rowsText(), "t3 | 101 | t1*");
    EXPECT_EQ(statusOf(1), 0);
    // The confirmed message has left the waiting ones; 1 and 3 would still be resent.
    EXPECT_EQ(dialog->pendingMessagesPacket()->arrayForKey(s("content"))->count(), 2u);

    recorder->updates.clear();
    // The unknown 999 is passed over without spoiling the change for 101 beside it.
    presence("delivered", arr({num(101), num(999)}));
    EXPECT_EQ(statusOf(1), 1);
    presence("read", arr({num(101)}));
    EXPECT_EQ(statusOf(1), 2);
    // A status is taken as the hub sends it, even downwards: "delivered" after "read" brings 2
    // back to 1.
    presence("delivered", arr({num(101)}));
    EXPECT_EQ(statusOf(1), 1);
    presence("read", arr({num(999)}));
    // Three calls for four packets, since a packet that names only unknown uids changes no row and
    // notifies nobody.
    EXPECT_EQ(recorder->updates, "{1} {1} {1}");
    EXPECT_TRUE(transport->take().size() == 3u); // the three texts only: no acknowledgement of own messages
}

TEST_F(HVChatDialogTest, ReceivedMessagesAreReportedDeliveredAndReadOnceSeen)
{
    // Of the four only 5 and 6 are owed a delivery notice: 7 arrives with status 1 already, and 8
    // is the user's own.
    deliver("message", {message(5, "ann@x", localTime(0, 9, 0)), message(6, "ann@x", localTime(0, 9, 1)),
                        message(7, "ann@x", localTime(0, 9, 2), nullptr, 1), message(8, "me@x", localTime(0, 9, 3))});
    EXPECT_EQ(wireJSON(transport->take()),
              R"([{"chatuid":"C1","content":[{"type":"delivered","uids":[5,6]}],"tag":"presence"}])");
    // The rows are 8, 7, 6, 5, so row 3 is message 5; its stored status moves along with the
    // notice sent.
    EXPECT_EQ(statusOf(3), 1);

    chat->selectDialog(s("C1"));
    dialog->setActive(true);
    // The first call reports 7 too, since delivered is not yet read. It also stores status 2, so
    // the second call finds nothing left and sends no packet.
    dialog->markAllRead();
    dialog->markAllRead();
    EXPECT_EQ(wireJSON(transport->take()),
              R"([{"chatuid":"C1","content":[{"type":"read","uids":[5,6,7]}],"tag":"presence"}])");
    EXPECT_EQ(statusOf(3), 2);
    EXPECT_EQ(statusOf(1), 2);

    // With the dialog selected and active the message is reported read at once, with no delivery
    // notice before it.
    receive(message(9, "ann@x", localTime(0, 9, 4)));
    EXPECT_EQ(wireJSON(transport->take()),
              R"([{"chatuid":"C1","content":[{"type":"read","uids":[9]}],"tag":"presence"}])");
}

TEST_F(HVChatDialogTest, TypingLastsFiveSecondsAfterTheLastNoticeOrUntilAMessage)
{
    // The second notice, at 3 seconds, moves the end from 5 to 8: the mark is still on at 7.9 and
    // goes off by 8.01. Each notice is announced even when the mark is already on, hence "on on
    // off".
    presence("typing", nullptr);
    EXPECT_TRUE(dialog->isTyping());
    clock.advanceSeconds(3);
    pumpPending();
    presence("typing", nullptr);
    clock.advanceSeconds(4.9);
    pumpPending();
    EXPECT_TRUE(dialog->isTyping());
    clock.advanceSeconds(0.11);
    EXPECT_TRUE(pumpUntil([&] { return !dialog->isTyping(); }, 5));
    EXPECT_EQ(recorder->typings, "on on off");

    presence("typing", nullptr);
    receive(message(5, "ann@x", localTime(0, 9, 0)));
    EXPECT_FALSE(dialog->isTyping());
    EXPECT_EQ(recorder->typings, "on on off on off");

    dialog->sendTyping();
    // Only the last packet is compared, because the acknowledgement of message 5 is waiting in the
    // transport before it.
    EXPECT_EQ(wireJSON({transport->take().back()}),
              R"([{"chatuid":"C1","content":[{"type":"typing"}],"tag":"presence"}])");
}

TEST_F(HVChatDialogTest, HistoryRequestsWaitTenSecondsUnlessAPageArrives)
{
    // The wait counts from the request that was sent, not from the dropped ones: those at 4 and at
    // exactly 10 seconds send nothing, the one at 10.5 does.
    dialog->requestHistory();
    clock.advanceSeconds(4);
    dialog->requestHistory();
    clock.advanceSeconds(6);
    dialog->requestHistory();
    EXPECT_EQ(wireJSON(transport->take()),
              R"([{"content":[{"chatuid":"C1","count":30,"from":0,"query":"get-history"}],"tag":"iq"}])");
    clock.advanceSeconds(0.5);
    dialog->requestHistory();
    EXPECT_EQ(transport->take().size(), 1u);

    // The waiting text has no uid and cannot be a starting point, so the next page starts from 20,
    // the oldest uid held. The clock has not moved since the last request; the arrived messages
    // alone end the wait.
    dialog->sendText(s("waiting"));
    deliver("message", {message(30, "ann@x", localTime(0, 9, 0)), message(20, "ann@x", localTime(0, 8, 0))});
    transport->take();
    dialog->requestHistory();
    EXPECT_EQ(wireJSON(transport->take()),
              R"([{"content":[{"chatuid":"C1","count":30,"from":20,"query":"get-history"}],"tag":"iq"}])");
}

TEST_F(HVChatDialogTest, TitlesSubtitlesAndOnlineState)
{
    YSmartPtr<YDate> seen = date(800000000);
    // A participant without "lastseen" counts as online, one with a date as last seen then, and
    // one with anything else as never online. In G only bob has a date, which gives 2 online of 3.
    // A name appears in the title only beside a machineuid; elsewhere the uid stands.
    setChats(arr({
        dict({{"chatuid", s("A")}, {"participants", arr({dict({{"uid", s("ann@x")}, {"name", s("Ann")}, {"machineuid", s("M1")}})})}}),
        dict({{"chatuid", s("B")}, {"participants", arr({participant("bob@x", "Bob", seen)})}}),
        dict({{"chatuid", s("C")}, {"participants", arr({participant("cid@x", "Cid", s("yesterday"))})}}),
        dict({{"chatuid", s("G")},
              {"participants", arr({participant("ann@x", "Ann"), participant("bob@x", nullptr, seen), participant("cid@x")})}}),
        dict({{"chatuid", s("E")}}),
    }));
    // Made with the shared formatter, so the expected text follows the date format of the machine
    // the test runs on.
    YSmartPtr<YString> lastSeen = YDateFormatter::instance()->stringFromDate(seen);
    struct Case {
        const char* chatUID;
        std::string title, subtitle, offlineSubtitle;
        bool online, onlineWhileOffline;
    } cases[] = {
        {"A", "Ann (M1)", "Online", "Offline", true, false},
        {"B", "bob@x", "Last seen " + utf8(lastSeen), "Last seen " + utf8(lastSeen), false, false},
        {"C", "cid@x", "Never been online", "Never been online", false, false},
        {"G", "ann@x, bob@x, cid@x", "3 members, 2 online", "3 members", true, false},
        {"E", "", "Online", "Offline", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chatUID);
        YSmartPtr<HVChatDialog> d = chat->dialogForChatUID(s(c.chatUID));
        ASSERT_TRUE(d);
        EXPECT_EQ(utf8(d->title()), c.title);
        EXPECT_EQ(utf8(d->subtitle()), c.subtitle);
        EXPECT_EQ(d->isOnline(), c.online);
        // Without a connection nobody counts as online, but a last-seen date is still shown. The
        // flag is put back for the next case.
        transport->connected = false;
        EXPECT_EQ(utf8(d->subtitle()), c.offlineSubtitle);
        EXPECT_EQ(d->isOnline(), c.onlineWhileOffline);
        transport->connected = true;
    }
    EXPECT_EQ(utf8(chat->dialogForChatUID(s("A"))->description()),
              "<HVChatDialog: A, unread 0\nparticipants " + utf8(chat->dialogForChatUID(s("A"))->participants()->description()) + ">");
}

TEST_F(HVChatDialogTest, UnreadCountsOfAnActiveDialogNotifyOnlyWhenTheyFall)
{
    auto counts = [&](YSmartPtr<YObject> value) {
        transport->deliver(dict({{"tag", s("iq")},
                                 {"content", arr({dict({{"query", s("set-unread-counts")}, {"counts", value}})})}}));
    };
    // While inactive the dialog announces the 4. Once active, the rise to 6 is stored silently and
    // the fall to 2 is announced; the last three packets, for another chat or of the wrong type,
    // leave 2 in place.
    counts(dict({{"C1", num(4)}}));
    EXPECT_EQ(recorder->unreads, "4");
    dialog->setActive(true);
    counts(dict({{"C1", num(6)}}));
    EXPECT_EQ(dialog->unreadCount(), 6u);
    counts(dict({{"C1", num(2)}}));
    counts(dict({{"other", num(9)}}));
    counts(s("not a dictionary"));
    counts(dict({{"C1", s("7")}}));
    EXPECT_EQ(dialog->unreadCount(), 2u);
    EXPECT_EQ(recorder->unreads, "4 2");
}

TEST_F(HVChatDialogTest, BadPacketsChangeNothingStored)
{
    // The cases share this one message, whose status the delivery notice has raised to 1. A string
    // "5" taken for its uid would raise it to 2, so the status check catches that too.
    receive(message(5, "ann@x", localTime(0, 9, 0)));
    transport->take();
    std::string before = rowsText();
    struct Case {
        const char* name;
        const char* tag;
        YSmartPtr<YObject> content;
    } cases[] = {
        {"content no array", "message", s("body")},
        {"items no dictionaries", "message", arr({s("x"), num(3)})},
        {"a message without uid into held rows", "message", arr({dict({{"body", s("x")}, {"from", s("ann@x")}})})},
        {"uids holding strings", "presence", arr({dict({{"type", s("read")}, {"uids", arr({s("5")})}})})},
        {"sent without tmpuids", "presence", arr({dict({{"type", s("sent")}, {"uids", arr({num(5)})}})})},
        {"unknown presence", "presence", arr({dict({{"type", s("dance")}})})},
        {"unknown tag", "shout", arr({message(6, "ann@x", 0)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        transport->deliver(dict({{"chatuid", s("C1")}, {"tag", s(c.tag)}, {"content", c.content}}));
        EXPECT_EQ(rowsText(), before);
        EXPECT_EQ(statusOf(0), 1);
    }
    EXPECT_EQ(recorder->updates, "{0}"); // the delivered acknowledgement of message 5 only

    // A status as a string is kept as it came and taken as "no status": acknowledged.
    YSmartPtr<YMutableDictionary> odd = YMutableDictionary::dictionaryWithDictionary(message(9, "ann@x", localTime(0, 9, 1)));
    odd->setObjectForKey(s("0"), s("status"));
    receive(odd);
    EXPECT_EQ(rowsText(), "9 | 5*");
    // The transport was last emptied before the bad packets, so a single packet here also shows
    // that none of them was answered.
    EXPECT_EQ(transport->take().size(), 1u);
}

} // namespace
