// The cloud account's machine list against the fake cloud service: the list at sign-in, the
// long poll and its pushes, the state code, the requests and the web addresses.

#include "Engine/NetScanner/HVNetScannerInet.h"

#include "ZoduDideruz/NetScanner/HVCloudDomain.h"
#include "ZoduDideruz/HTTPProto/GS/GSTestSupport.h"
#include "ZoduDideruz/JSON/YJSON.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YURL.h"

#include <map>

namespace {

using namespace halvane::test;
using namespace halvane::test::gs;

YSmartPtr<YObject> fromJSON(const std::string& json)
{
    // A parse failure is recorded with the offending JSON but does not end the test; the caller
    // then receives whatever value holds, so callers that depend on it assert the result
    // themselves.
    YSmartPtr<YObject> value;
    EXPECT_EQ(YJSON::parse(str(json.c_str()), &value), 0) << json;
    return value;
}

YSmartPtr<YDictionary> dictionaryFromJSON(const std::string& json)
{
    // The cast gives null when the JSON's root is something other than an object.
    return YCast<YDictionary>(fromJSON(json).get());
}

// "name|host|online|groups|os|os_name|os_version|os_edition|offers|marks".
std::string describe(const HVServerInfo* machine)
{
    std::string line = (machine->name() ? utf8(machine->name()) : "<none>") + "|" + utf8(machine->host()) + "|" +
                       (machine->online() ? "online" : "offline") + "|";
    // Unset groups and an empty group array both print 0, so the line does not tell them apart.
    line += std::to_string(machine->groups() ? machine->groups()->count() : 0) + "|";
    line += (machine->os() ? utf8(machine->os()) : "<none>") + "|" + utf8(machine->osName()) + "|" +
            utf8(machine->osVersion()) + "|" + utf8(machine->osEdition()) + "|";
    YSmartPtr<YMutableArray> offers = machine->connections();
    for (uint64_t i = 0; i < offers->count(); ++i) {
        auto* offer = static_cast<HVServerInfoConnection*>(offers->objectAtIndex(i));
        // The first 14 characters are the common prefix "connectionType", so "connectionTypeVNC"
        // with port 5900 is written "VNC:5900".
        line += (i ? " " : "") + utf8(offer->connectionType()).substr(14) + ":" + std::to_string(offer->port());
    }
    return line + "|" + (machine->hvpAvailable() ? "hvp" : "") + (machine->hvpFileTransfer() ? "+ft" : "");
}

// A machine's address is its uid followed by the cloud domain suffix; taking the suffix from the
// constant keeps the expected lines right if it changes.
std::string host(const char* uid)
{
    return std::string(uid) + HVCloudDomain::kCloudDomainSuffix;
}

// The records mix usable ones with elements that must vanish: a text, a number, and dictionaries
// whose uid is absent, a number or empty. Six of the eleven elements name a machine and must come
// out in their original order.
TEST(HVNetScannerInetRecords, MachineRecordsBecomeFoundComputers)
{
    YSmartPtr<YArray> records = YCast<YArray>(fromJSON(R"([
        {"name": "Office", "machineuid": "M1", "is_online": 1, "groups": ["g1"], "os": "Microsoft Windows 10",
         "os_name": "Windows", "os_version": "10.0", "os_edition": "Pro",
         "services": [{"name": "rdp", "port": 3389}, {"name": "vnc", "port": 5900}, {"name": "hvp"},
                      {"name": "hvp_ft"}, {"name": "hvp"}]},
        {"name": "Mac", "machineuid": "M2", "os": "Mac OS X 10.15", "groups": [],
         "services": [{"name": "ssh", "port": 22}, {"name": "telnet", "port": 23}, {"name": "hvp_ft"}]},
        {"name": "Box", "machineuid": "M3", "os": "Ubuntu Linux"},
        {"name": "WSL", "machineuid": "M4", "os": "Windows Subsystem for Linux"},
        {"name": "New Mac", "machineuid": "M5", "os": "macOS 14"},
        "not a record", 7,
        {"name": "no machine"}, {"name": "number uid", "machineuid": 42}, {"name": "empty uid", "machineuid": ""},
        {"name": 5, "machineuid": "M6", "is_online": "yes", "groups": "g1", "os": 3,
         "services": ["vnc", 5, {"name": "vnc", "port": "5900"}, {"name": "rdp", "port": 3389.5},
                     {"name": "vnc", "port": 70000}, {"name": "ssh"}, {"name": 9, "port": 1}, {"name": "vnc", "port": 5901}]}
    ])").get());
    ASSERT_TRUE(records);
    YSmartPtr<YMutableArray> machines = HVNetScannerInet::machinesFromRecords(records);
    std::vector<std::string> lines;
    for (uint64_t i = 0; i < machines->count(); ++i)
        lines.push_back(describe(static_cast<HVServerInfo*>(machines->objectAtIndex(i))));
    // The offers follow the order in which connections() returns them, not the record's: Office
    // lists rdp, vnc, hvp and reads HVP, VNC, RDP. Its repeated "hvp" leaves one HVP offer. The
    // "telnet" service of Mac is unknown and disappears, though its port is valid.
    const std::vector<std::string> expected = {
        "Office|" + host("M1") + "|online|1|windows|Windows|10.0|Pro|HVP:0 VNC:5900 RDP:3389|hvp+ft",
        "Mac|" + host("M2") + "|offline|0|macOS||||HVP:0 SSH:22|+ft",
        "Box|" + host("M3") + "|offline|0|linux|||||",
        "WSL|" + host("M4") + "|offline|0|windows|||||",
        "New Mac|" + host("M5") + "|offline|0|<none>|||||",
        // Fields of the wrong kind count as absent; only the usable service stays.
        "<none>|" + host("M6") + "|offline|0|<none>||||VNC:5901|",
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(HVNetScannerInet::machinesFromRecords(nullptr)->count(), 0u);
    EXPECT_FALSE(HVNetScannerInet::machineFromRecord(nullptr));
}

TEST(HVNetScannerInetRecords, StateCodeOfEveryPairOfSessionStates)
{
    // Rows: connection states 0 to 6 and one unknown; columns: login states 0 to 4.
    const int32_t table[8][5] = {
        {12, 12, 12, 12, 12}, {6, 6, 5, 6, 6}, {0, 1, 11, 2, 4}, {7, 7, 7, 7, 7},
        {8, 8, 8, 8, 8},      {9, 9, 9, 9, 9}, {10, 10, 10, 10, 10}, {12, 12, 12, 12, 12},
    };
    // The login state matters in two rows only. While connecting (1), login state 2 gives 5
    // instead of 6; when connected (2), each login state has its own code. The unknown connection
    // state 7 is treated like state 0 and gives 12.
    for (int32_t connection = 0; connection < 8; ++connection)
        for (int32_t login = 0; login < 5; ++login) {
            const int32_t code = table[connection][login];
            // Having received a list changes a single code, 2 into 3. Every other pair must give
            // the same code with and without a list, so a leftover list cannot hide an error or a
            // sign-out.
            const int32_t listed = code == 2 ? 3 : code;
            EXPECT_EQ(HVNetScannerInet::cloudStateFor(connection, login, false), code) << connection << "/" << login;
            EXPECT_EQ(HVNetScannerInet::cloudStateFor(connection, login, true), listed) << connection << "/" << login;
        }
    const char* const texts[13] = {"",          "Wrong login",     "Connecting...",  "",
                                   "Logging out...", "Connecting...", "Connecting...",  "Update required",
                                   "Server error",   "SSL error",     "Proxy error",    "",
                                   "Waiting for network..."};
    for (int32_t code = 0; code <= 12; ++code) {
        EXPECT_EQ(utf8(HVNetScannerInet::cloudStateText(code)), texts[code]) << code;
        // Codes 0, 3 and 11 have no text, and for them the result must be null rather than an
        // empty string. The comparison above cannot show this, since utf8 turns null into empty
        // text.
        EXPECT_EQ(!HVNetScannerInet::cloudStateText(code), texts[code][0] == 0) << code;
        // Codes 6 and 11 are not busy although they too belong to connecting and signing in; the
        // busy codes are 2, 3, 5 and 12.
        EXPECT_EQ(HVNetScannerInet::isCloudBusyCode(code), code == 2 || code == 3 || code == 5 || code == 12) << code;
    }
}

TEST(HVNetScannerInetRecords, CastsAsItselfAndAsTheChatTransport)
{
    // With neither owner nor session the scanner must still answer every query below: it is not
    // connected, its state code is 12 and it has no page addresses.
    YSmartPtr<HVNetScannerInet> scanner = YMake<HVNetScannerInet>(nullptr, nullptr);
    // The raw pointer outlives the temporary smart pointer that the cast returns; it stays usable
    // because scanner holds the object for the whole test.
    MHVChatDelegate* chat = YCast<MHVChatDelegate>(scanner.get()).get();
    ASSERT_TRUE(chat);
    // The interface is a second base class, so its pointer need not equal the object's address.
    // object() must lead back to the very same object.
    EXPECT_EQ(chat->object(), static_cast<YObject*>(scanner.get()));
    EXPECT_EQ(YCast<HVNetScannerInet>(scanner.get()).get(), scanner.get());
    EXPECT_FALSE(chat->isConnected());
    EXPECT_FALSE(chat->isLoggedIn());
    EXPECT_EQ(chat->sendChat(nullptr), -1);
    EXPECT_EQ(scanner->cloudState(), 12);
    EXPECT_FALSE(scanner->startPageURL(nullptr));
    EXPECT_FALSE(scanner->signInURL(nullptr));
}

// What the scanner announced, in order: "no list", "list N", "groups N stamp", "chat".
class CloudEvents : public YObject {
public:
    void bind(HVNetScannerInet* scanner)
    {
        // Binding happens in SetUp, before any test starts the scanner, so the log also holds the
        // announcements made while it starts.
        scanner->onMachines.add(this, &CloudEvents::machines);
        scanner->onGroups.add(this, &CloudEvents::groups);
        scanner->onChatMessage.add(this, &CloudEvents::chat);
        scanner->onStateChanged.add(this, &CloudEvents::stateChanged);
    }
    void machines(HVNetScannerInet*, bool isList, YArray* list)
    {
        // When there is no list the array must be empty. One that is not is logged as "no list?",
        // which matches no expected event and so fails the comparison of the logs.
        log.push_back(isList ? "list " + std::to_string(list->count()) : "no list" + std::string(list->count() ? "?" : ""));
        latest = list;
    }
    void groups(YArray* list, int64_t stamp)
    {
        log.push_back("groups " + std::to_string(list->count()) + " " + std::to_string(stamp));
        latestGroups = list;
    }
    void chat(YDictionary* packet)
    {
        log.push_back("chat");
        chats.push_back(packet);
    }
    void stateChanged() { ++stateChanges; }
    // The search covers everything logged since the last clear. A test that waits for the same
    // event twice has to clear the log in between, or the old entry satisfies the wait at once.
    bool saw(const std::string& event) const { return std::find(log.begin(), log.end(), event) != log.end(); }

    std::vector<std::string> log;
    YSmartPtr<YArray> latest;
    YSmartPtr<YArray> latestGroups;
    std::vector<YSmartPtr<YDictionary>> chats;
    int stateChanges = 0;
};

// The scripted answer to a list request. Its three machines, two groups and stamp 5 are what the
// tests expect as "list 3" and "groups 2 5".
constexpr const char* kHVNetScannerInetTestList = R"({"reply": {"machinelist": {
    "machines": [{"name": "Office", "machineuid": "M1", "is_online": 1, "os": "Windows 11",
                  "services": [{"name": "vnc", "port": 5900}, {"name": "hvp"}]},
                 {"name": "Mac", "machineuid": "M2"}, {"name": "Box", "machineuid": "M3"}],
    "groups": [{"uid": "g1", "name": "Work"}, {"uid": "g2", "name": "Home"}], "lastGroupsUpdate": 5}}})";

class HVNetScannerInetLive : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        // A fatal failure in the base SetUp returns to here rather than ending the test, so it has
        // to be checked before the service and the session are used. The scanner then stays null,
        // which is why TearDown tests it.
        if (HasFatalFailure() || IsSkipped()) return;
        // The reply is scripted before any connection exists, so the first list request already
        // finds it.
        service_->script(kHVNetScannerInetTestList);
        scanner_ = YMake<HVNetScannerInet>(nullptr, session_.get());
        events_ = YMake<CloudEvents>();
        events_->bind(scanner_);
    }
    void TearDown() override
    {
        // The scanner is stopped and released while its session is still there; stopping cancels
        // the requests it has open on that session.
        if (scanner_) scanner_->stop();
        scanner_ = nullptr;
        SessionTest::TearDown();
    }
    // Started, signed in with a good token, the list received and the first poll held.
    void signIn()
    {
        // Some tests sign in more than once, so the polls already recorded are counted first and
        // exactly one more is expected.
        const size_t before = service_->requests("machinelistupdate").size();
        scanner_->start();
        // With the tokens set before the connection starts, the session goes on to LoggedIn;
        // without them it stays at Connected/NoLogin, as the request test shows. A fatal assertion
        // in this helper leaves the helper, not the test that called it.
        session_->setAccessTokens(str("access-1"), str("refresh-1"));
        ASSERT_TRUE(startAndConnect("Connected/LoggedIn"));
        ASSERT_TRUE(pumpUntil([&] { return events_->saw("list 3"); }, kBound));
        ASSERT_EQ(polls(before + 1).size(), before + 1);
    }
    size_t scannerLines(const LogCapture& log) const
    {
        size_t count = 0;
        for (const LogRecord& record : log.records()) count += record.tag == "HVNetScannerInet";
        return count;
    }
    std::vector<Recorded> polls(size_t count) const { return service_->requests("machinelistupdate", count); }
    double stampOf(const Recorded& poll) const
    {
        // A poll without a body or without a numeric "ts" gives -1, which no real stamp equals, so
        // the comparisons with it fail instead of passing by accident.
        YSmartPtr<YDictionary> body = poll.body();
        YSmartPtr<YNumber> stamp = body ? body->numberForKey(str("ts")) : nullptr;
        return stamp ? stamp->doubleValue() : -1;
    }
    // Releases the held poll with the push; waits for the poll after it when one should come.
    void push(const std::string& json, size_t pollsBefore, bool renewed = true)
    {
        // The log's length is taken before the push so that pushEvents ends up with this push's
        // announcements alone.
        const size_t before = events_->log.size();
        // Holding a reference keeps the old message alive, so a new message cannot take over its
        // address and the pointer comparison below surely tells the two apart.
        YSmartPtr<HVGSMessage> held = scanner_->updateRequest();
        service_->push(json);
        // The wait also ends when the poll is dropped without a successor, as after a failed
        // status. The two branches below tell a renewed poll from a dropped one.
        ASSERT_TRUE(pumpUntil([&] { return scanner_->updateRequest() != held; }, kBound)) << json;
        if (renewed) {
            ASSERT_TRUE(scanner_->updateRequest()) << json;
            // pollsBefore counts the polls sent so far, the held one included. With 1 before the
            // push there must be exactly 2 after it.
            ASSERT_EQ(polls(pollsBefore + 1).size(), pollsBefore + 1) << json;
        } else {
            ASSERT_FALSE(scanner_->updateRequest()) << json;
        }
        pumpPending();
        pushEvents.assign(events_->log.begin() + static_cast<int64_t>(before), events_->log.end());
    }

    YSmartPtr<HVNetScannerInet> scanner_;
    YSmartPtr<CloudEvents> events_;
    std::vector<std::string> pushEvents;
};

TEST_F(HVNetScannerInetLive, SignInFetchesTheListThenHoldsOnePoll)
{
    LogCapture log;
    signIn();
    // The groups are announced before the machine list, so a listener already knows the groups
    // when the machines that refer to them arrive.
    EXPECT_EQ(events_->log, (std::vector<std::string>{"no list", "no list", "groups 2 5", "list 3"}));
    EXPECT_EQ(describe(static_cast<HVServerInfo*>(events_->latest->objectAtIndex(0))),
              "Office|" + host("M1") + "|online|0|windows||||HVP:0 VNC:5900|hvp");
    EXPECT_EQ(utf8(events_->latestGroups->objectAtIndexAs<YDictionary>(1)->stringForKey(str("name"))), "Home");
    EXPECT_EQ(scanner_->lastGroupsUpdate(), 5);
    EXPECT_EQ(scanner_->cloudState(), 3);
    EXPECT_TRUE(scanner_->isCloudBusy());
    EXPECT_TRUE(scanner_->isLoggedIn());
    EXPECT_GE(events_->stateChanges, 2);
    std::vector<Recorded> lists = service_->requests("machinelist", 1);
    ASSERT_EQ(lists.size(), 1u);
    // The list request has no body; the poll, in contrast, carries its time stamp.
    EXPECT_EQ(lists[0].bodyLength(), 0);
    std::vector<Recorded> held = polls(1);
    // The tolerance allows for the stamp's trip through the request's JSON text.
    EXPECT_NEAR(stampOf(held[0]), scanner_->updateTimestamp(), 1e-6);
    // A stamp in seconds since 1970 is above 1.7e9, whereas one counted from the start of the
    // process or from 2001 would fall below it.
    EXPECT_GT(stampOf(held[0]), 1.7e9);
    EXPECT_TRUE(log.contains("HVNetScannerInet", kYLogLevelDebug, "requesting machine list"));
    EXPECT_TRUE(log.contains("HVNetScannerInet", kYLogLevelDebug, "didReceiveMachineList"));
    EXPECT_TRUE(log.contains("HVNetScannerInet", kYLogLevelDebug, "GS conn state: Connected, login state: LoggedIn."));
    // One poll at a time: nothing more goes out while it is held.
    pumpPending();
    // Requests without a second argument are taken as recorded so far. After the pump there must
    // still be one poll and one list request.
    EXPECT_EQ(service_->requests("machinelistupdate").size(), 1u);
    EXPECT_EQ(service_->requests("machinelist").size(), 1u);

    // Stopping forgets the list; the code is 2 again while the session stays signed in.
    scanner_->stop();
    // The session is still signed in, so only the loss of the received list turns code 3 back into
    // 2.
    EXPECT_EQ(scanner_->cloudState(), 2);
    EXPECT_FALSE(scanner_->updateRequest());
}

TEST_F(HVNetScannerInetLive, PushesAreHandledByTypeAndThePollRenewed)
{
    LogCapture log;
    signIn();
    const std::string machines = R"("machines": [{"name": "Nine", "machineuid": "M9"}])";
    push(R"({"msgtype": "machinelistupdate", "lastGroupsUpdate": 6, "groups": [{"uid": "g3", "name": "New"}], )" +
             machines + "}",
         1);
    // Stamp 6 is newer than the 5 from the sign-in, so the push's groups are announced, again
    // ahead of its list.
    EXPECT_EQ(pushEvents, (std::vector<std::string>{"groups 1 6", "list 1"}));
    push(R"({"msgtype": "machinelistupdate", "lastGroupsUpdate": 6, "groups": [], )" + machines + "}", 2);
    // The same stamp 6 comes a second time, now with an empty group array. The groups are passed
    // over, so a repeated stamp cannot wipe those already announced, while the machines are
    // announced regardless.
    EXPECT_EQ(pushEvents, (std::vector<std::string>{"list 1"}));
    push(R"({"msgtype": "machinelistupdate", "lastGroupsUpdate": 7})", 3);
    // A newer stamp alone is not enough: without groups and machines the push is logged as wrong
    // and announces nothing, and the poll is still renewed.
    EXPECT_TRUE(pushEvents.empty());
    EXPECT_TRUE(log.contains("HVNetScannerInet", kYLogLevelDebug, "wrong machinelistupdate"));

    push(R"({"msgtype": "chat", "tag": "message", "content": "hello"})", 4);
    ASSERT_EQ(pushEvents, (std::vector<std::string>{"chat"}));
    // A chat push is handed on whole, with its "msgtype" still in it.
    EXPECT_EQ(utf8(events_->chats.back()->stringForKey(str("content"))), "hello");
    EXPECT_EQ(utf8(events_->chats.back()->stringForKey(str("msgtype"))), "chat");

    push(R"({"msgtype": "badges_update", "counters": {"M1": 3}})", 5);
    ASSERT_EQ(pushEvents, (std::vector<std::string>{"chat"}));
    // Unread counters reach the chat model as a chat packet built for the purpose. {"M1": 3}
    // becomes an "iq" packet whose content is one query, "set-unread-counts", with the counters
    // under "counts".
    YSmartPtr<YDictionary> iq = events_->chats.back();
    EXPECT_EQ(utf8(iq->stringForKey(str("tag"))), "iq");
    YSmartPtr<YArray> content = iq->arrayForKey(str("content"));
    ASSERT_TRUE(content && content->count() == 1);
    YSmartPtr<YDictionary> query = content->objectAtIndexAs<YDictionary>(0);
    EXPECT_EQ(utf8(query->stringForKey(str("query"))), "set-unread-counts");
    EXPECT_EQ(query->dictionaryForKey(str("counts"))->longLongForKey(str("M1")), 3);

    // Malformed or unknown pushes fire nothing; the poll goes on.
    push(R"({"msgtype": "badges_update", "counters": [3]})", 6);
    // The counters have to be a dictionary; an array in their place is dropped without building a
    // packet.
    EXPECT_TRUE(pushEvents.empty());
    push(R"({"msgtype": "presence"})", 7);
    EXPECT_TRUE(pushEvents.empty());
    EXPECT_TRUE(log.contains("HVNetScannerInet", kYLogLevelDebug, "unknown message presence in ml update"));
    push(R"({"msgtype": 4})", 8);
    push(R"({})", 9);
    EXPECT_TRUE(pushEvents.empty());

    // Each answered poll was followed by one with a new time stamp, the "timeout" push too.
    push(R"({"msgtype": "timeout"})", 10);
    // Ten pushes were answered, so with the first poll there are eleven. Each stamp must be
    // strictly greater than the one before, because an answered poll is followed by one with the
    // current time.
    std::vector<Recorded> all = polls(11);
    for (size_t i = 1; i < all.size(); ++i) EXPECT_GT(stampOf(all[i]), stampOf(all[i - 1])) << i;
    // None of the malformed pushes fails the session; that is left to a bad status, as the next
    // test shows.
    EXPECT_EQ(session_->connectionState(), kHVGSConnectionStateConnected);
}

TEST_F(HVNetScannerInetLive, AFailedPollOrListFailsTheSessionAndPollsNoMore)
{
    // Every nonzero status counts as a failure, positive ones too. A status that is not a number,
    // here a text or null, is reported as -601 and not read as 0, which would let the push pass as
    // a good one.
    const std::pair<std::string, std::string> pushes[] = {
        {R"({"status": -5, "msgtype": "timeout"})", "status -5"},
        {R"({"status": 3, "msgtype": "timeout"})", "status 3"},
        {R"({"status": "zero", "msgtype": "timeout"})", "status -601"},
        {R"({"status": null, "msgtype": "timeout"})", "status -601"},
    };
    // All four rounds run in one fixture, so each must leave the session stopped, the scanner
    // stopped and the event log empty for the next signIn. Each has its own log capture, so that a
    // line from an earlier round cannot satisfy a later check.
    for (const auto& [json, status] : pushes) {
        SCOPED_TRACE(json);
        LogCapture log;
        signIn();
        push(json, service_->requests("machinelistupdate").size(), false);
        // The bad poll takes the whole session down, not just the scanner's request. The scanner
        // then sees the state change, cancels its poll and announces that there is no list.
        EXPECT_TRUE(waitForState("ServerError/NoLogin"));
        pumpPending();
        EXPECT_TRUE(log.contains("HVNetScannerInet", kYLogLevelDebug, "bad machine list update, " + status));
        EXPECT_TRUE(log.contains("HVGSConnection", kYLogLevelDebug, "scheduling reconnect in"));
        EXPECT_FALSE(scanner_->updateRequest());
        EXPECT_EQ(events_->log.back(), "no list");
        // The session has scheduled a reconnect by now; stopping it keeps that from running into
        // the next round.
        session_->stop();
        scanner_->stop();
        // signIn waits for "list 3", so an entry left from this round would end the next wait
        // before its list has come.
        events_->log.clear();
    }

    LogCapture log;
    // The fault replaces the list's reply by status -7. The tokens given in the loop above are
    // still set, so the session signs in without being given new ones.
    service_->script(R"({"faults": {"machinelist": ["status:-7"]}})");
    scanner_->start();
    ASSERT_TRUE(startAndConnect("Connected/LoggedIn"));
    EXPECT_TRUE(waitForState("ServerError/NoLogin"));
    EXPECT_TRUE(log.contains("HVNetScannerInet", kYLogLevelDebug, "bad machine list, status -7"));
    EXPECT_FALSE(scanner_->updateRequest());
    // A refused list must not be announced as an empty one, which would look like an account
    // without computers.
    EXPECT_FALSE(events_->saw("list 0"));
}

// The 300-second wait runs in the HTTP exchange on real time; its outcome is the message's
// time-out event, given here.
TEST_F(HVNetScannerInetLive, APollTimeOutPollsAgainWithTheSameStamp)
{
    LogCapture log;
    signIn();
    // The reference is needed for the comparison below: it keeps the old message apart from the
    // new one after the scanner has let go of it.
    YSmartPtr<HVGSMessage> held = scanner_->updateRequest();
    EXPECT_EQ(held->timeout(), 300.0);
    held->timeoutHandlers.call(held);
    // The handlers are posted, so calling them changes nothing yet; the loop has to run before the
    // new poll appears.
    ASSERT_TRUE(pumpUntil([&] { return scanner_->updateRequest() != held; }, kBound));
    std::vector<Recorded> all = polls(2);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_TRUE(log.contains("HVNetScannerInet", kYLogLevelDebug, "didTimeoutMachineListUpdate"));
    // A time-out delivered no news, so the next poll repeats the old stamp. An answered poll is
    // the case that takes a new one.
    EXPECT_EQ(stampOf(all[1]), stampOf(all[0]));
    EXPECT_EQ(states_->last(), "Connected/LoggedIn");
    // The list stays valid through a time-out: nothing is announced, and the session keeps its
    // state.
    EXPECT_EQ(events_->log.back(), "list 3");
}

TEST_F(HVNetScannerInetLive, ALostConnectionCancelsAndAnnouncesNoList)
{
    signIn();
    // The count is taken just before the loss, so that the check after two pumps shows exactly one
    // notification and no late second one.
    const int changes = events_->stateChanges;
    session_->notifyDisconnect(kHVGSFailurePlain);
    pumpPending();
    EXPECT_EQ(events_->log.back(), "no list");
    EXPECT_FALSE(scanner_->updateRequest());
    // A plain failure leaves the session waiting for the network, which is code 12 and not one of
    // the error codes.
    EXPECT_EQ(scanner_->cloudState(), 12);
    pumpPending();
    EXPECT_EQ(events_->stateChanges, changes + 1);

    // Connecting again after no connection announces nothing; signed in, the list comes again
    // and its groups with it, though their stamp is the one already known.
    session_->stop();
    // The log is cleared so that what follows belongs to the second connection, and so that the
    // wait for "list 3" does not find the entry from the first sign-in.
    events_->log.clear();
    session_->start();
    ASSERT_TRUE(waitForState("Connecting/LoggingIn"));
    pumpPending();
    EXPECT_TRUE(events_->log.empty());
    ASSERT_TRUE(waitForState("Connected/LoggedIn"));
    // The session is signed in but its list has not arrived yet, so the code is 2. Code 3 here
    // would mean that the list from before the loss was still counted as received.
    EXPECT_EQ(scanner_->cloudState(), 2);
    ASSERT_TRUE(pumpUntil([&] { return events_->saw("list 3"); }, kBound));
    // A full list brings its groups even when their stamp, 5, is already known, unlike a push,
    // which needs a new one. Listeners were told there is no list in between, so they need the
    // groups again.
    EXPECT_EQ(events_->log, (std::vector<std::string>{"no list", "groups 2 5", "list 3"}));
    EXPECT_EQ(polls(2).size(), 2u);
}

// The reply handlers are posted, so a reply read just before a cancel still reaches them.
TEST_F(HVNetScannerInetLive, RepliesDeliveredAfterACancelFireNothing)
{
    signIn();
    // Stopping makes the scanner drop its requests, so the test keeps its own references to call
    // their handlers afterwards.
    YSmartPtr<HVGSMessage> poll = scanner_->updateRequest();
    YSmartPtr<YMutableDictionary> message = YMutableDictionary::dictionary();
    message->setObjectForKey(str("message"), str("tag"));
    ASSERT_EQ(scanner_->sendChat(message), 0);
    // The chat packet is the only pending request at this point, since the poll is held apart from
    // them; it is therefore at index 0.
    YSmartPtr<HVGSMessage> chat = YCast<HVGSMessage>(scanner_->pendingRequests()->objectAtIndex(0));
    scanner_->stop();
    events_->log.clear();
    // The reply is a valid one that would be noticed if it were handled: it would announce "groups
    // 0 9" and "list 0" and move the group stamp to 9.
    YSmartPtr<YDictionary> push = dictionaryFromJSON(R"({"status": 0, "msgtype": "machinelistupdate",
        "lastGroupsUpdate": 9, "groups": [], "machines": []})");
    // All the ways a request can end are tried on cancelled messages: answered, timed out and
    // refused. Each handler must find that the message is no longer one of the scanner's and do
    // nothing.
    poll->finishedHandlers.call(poll, push);
    chat->finishedHandlers.call(chat, push);
    poll->timeoutHandlers.call(poll);
    poll->refusedHandlers.call(poll, push);
    pumpPending();
    EXPECT_TRUE(events_->log.empty());
    EXPECT_FALSE(scanner_->updateRequest());
    // Stopping forgets the machine list but keeps the groups' stamp, and the late reply has not
    // raised it to 9.
    EXPECT_EQ(scanner_->lastGroupsUpdate(), 5);
    // A refused poll that is still current fails the session, so a connected session shows that
    // the late refusal was ignored.
    EXPECT_EQ(session_->connectionState(), kHVGSConnectionStateConnected);
}

TEST_F(HVNetScannerInetLive, RequestsCarryTheirBodiesAndNeedASignIn)
{
    YSmartPtr<YMutableArray> uids = YMutableArray::arrayWithObjects({str("M1").get(), str("M2").get()});
    YSmartPtr<YArray> groups = YCast<YArray>(fromJSON(R"([{"uid": "g1", "name": "Work"}])").get());
    {
        LogCapture log;
        scanner_->start();
        // No tokens have been set, so the session connects but has no account.
        ASSERT_TRUE(startAndConnect("Connected/NoLogin"));
        EXPECT_EQ(scanner_->removeMachines(uids), HVNetScannerInet::kNotLoggedIn);
        // Removals are logged with one line for each uid, so the second uid has its own line even
        // though nothing is sent.
        EXPECT_TRUE(log.contains("HVNetScannerInet", kYLogLevelDebug, "scheduling removal of M2: : not logged in"));
        const size_t lines = scannerLines(log);
        // Without an account the answer is the same for a null array, but there is no uid to log,
        // so the scanner's line count must not move.
        EXPECT_EQ(scanner_->removeMachines(nullptr), HVNetScannerInet::kNotLoggedIn);
        EXPECT_EQ(scannerLines(log), lines);
        EXPECT_EQ(scanner_->updateUserGroups(groups), HVNetScannerInet::kNotLoggedIn);
        EXPECT_TRUE(log.contains("HVNetScannerInet", kYLogLevelDebug, "scheduling user groups update: not logged in"));
        EXPECT_EQ(scanner_->updateMachine(str("M1"), str("New"), nullptr), HVNetScannerInet::kNotLoggedIn);
        // Refusing an operation must leave nothing behind that could be sent after a later
        // sign-in.
        EXPECT_EQ(scanner_->pendingRequests()->count(), 0u);
        EXPECT_EQ(scanner_->cloudState(), 0);
        session_->stop();
        scanner_->stop();
    }

    LogCapture log;
    signIn();
    EXPECT_EQ(scanner_->removeMachines(uids), 0);
    EXPECT_EQ(scanner_->updateUserGroups(groups), 0);
    EXPECT_EQ(scanner_->updateMachine(str("M1"), str("Renamed"), YMutableArray::arrayWithObject(str("g1")).get()), 0);
    // A null name and null groups mean "leave unchanged": the request then carries the uid alone,
    // as the count of 1 further down confirms.
    EXPECT_EQ(scanner_->updateMachine(str("M2"), nullptr, nullptr), 0);
    YSmartPtr<YDictionary> chat = dictionaryFromJSON(R"({"tag": "message", "to": "M1"})");
    EXPECT_EQ(scanner_->sendChat(chat), 0);
    // A packet with an action of its own keeps it; "send" is filled in only where the packet has
    // none.
    EXPECT_EQ(scanner_->sendChat(dictionaryFromJSON(R"({"action": "history", "with": "M1"})")), 0);
    EXPECT_EQ(scanner_->sendChat(nullptr), -1);
    // Six requests are open: one removal, one group list, two machine updates and two chat
    // packets. The null chat message before this added none.
    EXPECT_EQ(scanner_->pendingRequests()->count(), 6u);
    ASSERT_TRUE(pumpUntil([&] { return scanner_->pendingRequests()->count() == 0; }, kBound));
    pumpPending();
    EXPECT_TRUE(log.contains("HVNetScannerInet", kYLogLevelDebug, "scheduling removal of M1"));
    for (const char* line : {"remove machine OK", "update user groups OK", "update machine OK"})
        EXPECT_TRUE(log.contains("HVNetScannerInet", kYLogLevelDebug, line)) << line;

    std::vector<Recorded> removals = service_->requests("removemachine", 1);
    ASSERT_EQ(removals.size(), 1u);
    YSmartPtr<YArray> sentUIDs = removals[0].body()->arrayForKey(str("machineuids"));
    ASSERT_TRUE(sentUIDs);
    EXPECT_TRUE(sentUIDs->isEqual(uids));
    std::vector<Recorded> groupUpdates = service_->requests("/updateusergroup", 1);
    ASSERT_EQ(groupUpdates.size(), 1u);
    EXPECT_TRUE(groupUpdates[0].body()->arrayForKey(str("groups"))->isEqual(groups));
    std::vector<Recorded> machines = service_->requests("/updatemachine", 2);
    ASSERT_EQ(machines.size(), 2u);
    // The two updates were sent side by side and may arrive in either order, so they are sorted by
    // uid before their bodies are checked.
    if (machines[0].bodyText("uid") != "M1") std::swap(machines[0], machines[1]);
    EXPECT_EQ(machines[0].bodyText("uid"), "M1");
    EXPECT_EQ(machines[0].bodyText("name"), "Renamed");
    EXPECT_EQ(machines[0].body()->arrayForKey(str("groups"))->count(), 1u);
    EXPECT_EQ(machines[1].body()->count(), 1);
    std::vector<Recorded> chats = service_->requests("chat", 2);
    ASSERT_EQ(chats.size(), 2u);
    // Sent side by side, they may arrive in either order.
    if (chats[0].bodyText("action") != "send") std::swap(chats[0], chats[1]);
    // The three keys are the message's own "tag" and "to" plus the added "action".
    EXPECT_EQ(chats[0].body()->count(), 3);
    EXPECT_EQ(chats[0].bodyText("action"), "send");
    EXPECT_EQ(chats[0].bodyText("to"), "M1");
    EXPECT_EQ(chats[1].bodyText("action"), "history");
    // Each chat reply reaches the chat model whole.
    ASSERT_EQ(events_->chats.size(), 2u);
    EXPECT_TRUE(events_->chats[0]->dictionaryForKey(str("echo")));

    // Refused requests leave their outcome in the log; the session stays.
    service_->script(R"({"faults": {"removemachine": ["status:-3"], "/updateusergroup": ["status:-3"],
                                   "/updatemachine": ["status:-3"]}})");
    // Each path has one fault scripted, so each of these requests is refused once. Their return
    // values only tell that they were sent; the refusal shows up later, in the log.
    scanner_->removeMachines(uids);
    scanner_->updateUserGroups(groups);
    scanner_->updateMachine(str("M1"), str("X"), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return scanner_->pendingRequests()->count() == 0; }, kBound));
    // The doubled blank in "update user  groups failed" is part of the logged text and has to
    // match it.
    for (const char* line : {"remove machine failed", "update user  groups failed", "update machine failed"})
        EXPECT_TRUE(log.contains("HVNetScannerInet", kYLogLevelDebug, line)) << line;
    // Unlike a refused list or poll, a refused edit leaves the session signed in.
    EXPECT_EQ(states_->last(), "Connected/LoggedIn");

    // Signing out logs out of the session and announces that there is no list.
    scanner_->performLogout();
    EXPECT_TRUE(log.contains("HVNetScannerInet", kYLogLevelDebug, "performLogout"));
    pumpPending();
    EXPECT_EQ(events_->log.back(), "no list");
    EXPECT_EQ(service_->requests("logout", 1).size(), 1u);
}

// The query's pairs of an address, and the address before its "?".
std::map<std::string, std::string> queryOf(const std::string& address, std::string* base = nullptr)
{
    // Without a "?" the position is npos, and substr then gives the whole address as the base.
    const size_t mark = address.find('?');
    if (base) *base = address.substr(0, mark);
    std::map<std::string, std::string> pairs;
    YSmartPtr<YURL> url = YURL::URLWithString(str(address.c_str()));
    YSmartPtr<YMutableDictionary> parameters = url ? url->parameters() : nullptr;
    YSmartPtr<YArray> keys = parameters ? parameters->allKeys() : nullptr;
    // An address that cannot be parsed, or has no parameters, gives an empty map. The map sorts
    // its keys, so the comparisons do not depend on the order of the query.
    for (uint64_t i = 0; keys && i < keys->count(); ++i) {
        YObject* key = keys->objectAtIndex(i);
        pairs[utf8(YCastPtr<YString>(key))] = utf8(parameters->stringForKey(key));
    }
    return pairs;
}

TEST_F(HVNetScannerInetLive, WebAddressesComeFromTheSessionsHubAndTokenInformation)
{
    // Before the sign-in the session has no hub information, and without a base address there is
    // no page address.
    EXPECT_FALSE(scanner_->hubURL(nullptr));
    LogCapture log;
    signIn();
    const std::string own = "https://127.0.0.1:" + std::to_string(service_->port());
    const std::string session = utf8(session_->sessionID());
    // The later check that the log never shows the session id means something only if there is an
    // id to look for.
    ASSERT_FALSE(session.empty());
    std::string base;
    EXPECT_EQ(queryOf(utf8(scanner_->startPageURL(nullptr)), &base),
              (std::map<std::string, std::string>{{"sessionid", session}}));
    EXPECT_EQ(base, own + "/start");
    YSmartPtr<YDictionary> extra = dictionaryFromJSON(R"({"sessionid": "other", "lang": "de"})");
    // The extra parameters are added last and replace those of the same name, so "other" takes the
    // place of the session's own id while "lang" is simply added.
    EXPECT_EQ(queryOf(utf8(scanner_->hubURL(extra)), &base),
              (std::map<std::string, std::string>{{"sessionid", "other"}, {"lang", "de"}}));
    EXPECT_EQ(base, own + "/hub");
    EXPECT_EQ(queryOf(utf8(scanner_->actionURL(str("M1"), str("connect"), nullptr)), &base),
              (std::map<std::string, std::string>{{"sessionid", session}, {"machineuid", "M1"}}));
    // The action is joined to the hub's "controls_url" without a separator, and one slash follows
    // it: "/controls" and "connect" give "/controlsconnect/". Any slash between them has to come
    // from the hub's address itself.
    EXPECT_EQ(base, own + "/controlsconnect/");

    YSmartPtr<YDictionary> flow = dictionaryFromJSON(R"({"redirect_uri": "http://127.0.0.1:4711/gsauth",
        "state": "nonce-7f3a", "code_challenge": "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM",
        "code_challenge_method": "S256"})");
    // The caller supplies the four values of the flow; the client id, the machine uid and the
    // response type come from the scanner. From here on the name signIn hides the fixture's
    // method.
    const std::string signIn = utf8(scanner_->signInURL(flow));
    EXPECT_EQ(queryOf(signIn, &base), (std::map<std::string, std::string>{
                                          {"client_id", "com.halvane.test"},
                                          {"machineuid", "machine-0001"},
                                          {"response_type", "code"},
                                          {"redirect_uri", "http://127.0.0.1:4711/gsauth"},
                                          {"state", "nonce-7f3a"},
                                          {"code_challenge", "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"},
                                          {"code_challenge_method", "S256"},
                                      }));
    EXPECT_EQ(base, own + "/oauth/authorize");
    EXPECT_TRUE(log.contains("HVNetScannerInet", kYLogLevelDebug, "final auth url: " + own + "/oauth/authorize?"));
    EXPECT_TRUE(log.contains("HVNetScannerInet", kYLogLevelDebug, "final action url: " + own + "/controlsconnect/?"));
    // The logged address keeps its harmless parameters, so this one must be there; only the
    // session id and the state are taken out.
    EXPECT_TRUE(log.contains("HVNetScannerInet", kYLogLevelDebug, "code_challenge_method=S256"));
    EXPECT_FALSE(log.contains("HVNetScannerInet", kYLogLevelDebug, session));
    EXPECT_FALSE(log.contains("HVNetScannerInet", kYLogLevelDebug, "nonce-7f3a"));
    // The parameter is removed together with its name, not just blanked. The start and hub pages
    // are built without a log format, so they write no address at all.
    EXPECT_FALSE(log.contains("HVNetScannerInet", kYLogLevelDebug, "sessionid"));
}

} // namespace
