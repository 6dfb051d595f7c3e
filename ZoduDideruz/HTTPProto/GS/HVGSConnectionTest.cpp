// The cloud session against the fake cloud service over TLS: what a register carries and the
// states it goes through, the login and token paths, logout, the service address check and the
// session's use of the reachability watch.

#include "ZoduDideruz/HTTPProto/GS/GSTestSupport.h"

#include "ZoduDideruz/AppServices/YDeviceInfo.h"
#include "ZoduDideruz/Digest/YMD5.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LoopbackPort.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YPropertyListWriter.h"

namespace {

using namespace halvane::test;
using namespace halvane::test::gs;

using States = std::vector<std::string>;

// Counts the token-change listener's calls.
class TokenListener : public YObject {
public:
    void changed() { ++calls; }
    int calls = 0;
};

TEST(HVGSConnection, IsRegisteredAsOneSharedInstance)
{
    // The first pointer is held while the second is fetched, so equal addresses cannot come from
    // memory that was freed and used again.
    YSmartPtr<HVGSConnection> shared = HVGSConnection::sharedConnection();
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared.get(), HVGSConnection::sharedConnection().get());
}

TEST(HVGSConnection, RefusesServiceAddressesOtherThanHTTPSAndKeepsTheEarlierOne)
{
    YSmartPtr<HVGSConnection> session = YMake<HVGSConnection>(YMake<RecordingWatcher>().get(), nullptr);
    YSmartPtr<YURL> good = YURL::URLWithString(str("https://gs.example.test/api"));
    // A good address goes in first. The loop can then tell a call that was refused as a whole from
    // one that was partly applied: address, product and user agent must all still be those of this
    // call.
    ASSERT_EQ(session->setServiceURL(good, str("p"), str("hv-m"), str("1"), 0, nullptr), 0);
    // The cast gives the null the same type as the literals. With a bare nullptr the element type
    // of the list could not be deduced.
    for (const char* bad : {"ftp://gs.example.test/api", "http://gs.example.test/api", static_cast<const char*>(nullptr)}) {
        // Made anew in each round, so every bad address has to write its own log line.
        LogCapture log;
        YSmartPtr<YURL> url = bad ? YURL::URLWithString(str(bad)) : nullptr;
        EXPECT_EQ(session->setServiceURL(url, str("q"), str("x"), str("2"), 0, nullptr), -1) << (bad ? bad : "null");
        EXPECT_TRUE(log.contains("HVGSConnection", kYLogLevelDebug, "bad GS url"));
        // Compares the object, not its text: the session must still hold the very URL that was
        // accepted.
        EXPECT_EQ(session->serviceURL().get(), good.get());
        EXPECT_EQ(utf8(session->productID()), "p");
        EXPECT_EQ(utf8(session->userAgent()), "hv-m 1");
    }
}

TEST(HVGSConnection, AnEmptyPasswordKeepsTheStoredHash)
{
    YSmartPtr<HVGSConnection> session = YMake<HVGSConnection>(nullptr, nullptr);
    session->setLoginAndPassword(str("ann@example.test"), str("secret"));
    EXPECT_EQ(utf8(session->passwordHash()), "5eb65d433a752f20d1da4eb86c784c8a");
    // An empty and a null password are both tried. Each leaves the hash as it was, while the login
    // beside it is still replaced.
    session->setLoginAndPassword(str("bob@example.test"), str(""));
    session->setLoginAndPassword(str("bob@example.test"), nullptr);
    EXPECT_EQ(utf8(session->passwordHash()), "5eb65d433a752f20d1da4eb86c784c8a");
    EXPECT_EQ(utf8(session->userEmail()), "bob@example.test");
}

using HVGSConnectionLive = SessionTest;

TEST_F(HVGSConnectionLive, AnonymousRegisterCarriesTheDeviceAndProductAndConnects)
{
    LogCapture log;
    ASSERT_TRUE(startAndConnect());
    // Each entry is the connection state, a slash and the login state, in the order they were
    // posted. The whole list is compared, so an unexpected state in between fails the test as
    // well.
    EXPECT_EQ(states_->states, (States{"Connecting/NoLogin", "Connected/NoLogin"}));
    std::vector<Recorded> registers = service_->requests("register", 1);
    // An ASSERT and not an EXPECT, because the next line indexes the vector, which is undefined
    // when it is empty.
    ASSERT_EQ(registers.size(), 1u);
    const Recorded& request = registers[0];
    EXPECT_EQ(request.text("method"), "POST");
    EXPECT_EQ(request.text("path"), "/gs/api/register");
    EXPECT_EQ(request.text("listener"), "tls");
    EXPECT_EQ(request.header("Content-Type"), "application/x-plist");
    // The register goes out before the computer's id is part of the agent. After the reply the
    // same string has machine-0001 appended, which is checked further down.
    EXPECT_EQ(request.header("User-Agent"), "hv-m 1.2 (345)");
    EXPECT_EQ(request.text("body_error"), "");

    YSmartPtr<YDeviceInfo> info = YDeviceInfo::sharedInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(request.bodyText("deviceuid"), utf8(info->deviceUID()));
    EXPECT_EQ(request.bodyText("deviceuidsw"), utf8(info->softwareDeviceUID()));
    // The two ids must differ, or the two checks above would also pass with the keys swapped.
    EXPECT_NE(request.bodyText("deviceuidsw"), request.bodyText("deviceuid"));
    EXPECT_FALSE(request.bodyText("machinename").empty());
    EXPECT_EQ(request.bodyText("product_id"), "com.halvane.test");
    EXPECT_EQ(request.bodyText("product_version"), "1.2 (345)");
    // An anonymous register leaves these keys out altogether. An entry that is present but empty
    // would fail here.
    for (const char* credential : {"access_token", "login", "password", "acl", "permissions"})
        EXPECT_FALSE(request.bodyHas(credential)) << credential;
    YSmartPtr<YDictionary> sent = request.body()->dictionaryForKey(str("deviceinfodict"));
    YSmartPtr<YDictionary> expected = info->infoDictionary();
    ASSERT_TRUE(sent);
    // The count and four chosen entries take the place of a comparison of the whole dictionary.
    EXPECT_EQ(sent->count(), expected->count());
    for (const char* key : {"os", "os_version", "deviceuidsw", "cpu_arch"})
        EXPECT_EQ(utf8(sent->stringForKey(str(key))), utf8(expected->stringForKey(str(key)))) << key;

    EXPECT_EQ(utf8(session_->machineUID()), "machine-0001");
    EXPECT_EQ(utf8(session_->machineName()), "test computer");
    EXPECT_EQ(utf8(session_->userAgent()), "hv-m 1.2 (345) machine-0001");
    ASSERT_TRUE(session_->hubInfo());
    EXPECT_NE(utf8(session_->hubInfo()->stringForKey(str("hub_url"))), "");
    EXPECT_EQ(utf8(session_->authURL()), "https://127.0.0.1:" + std::to_string(service_->port()) + "/oauth/authorize");
    const std::string id = utf8(session_->sessionID());
    // Checked first, because an empty id would be "found" in every log message below and hide the
    // real cause of the failure.
    ASSERT_EQ(id.size(), 32u);
    EXPECT_TRUE(log.contains("HVGSConnection", kYLogLevelInfo, "Computer ID: machine-0001"));
    // The id is what the session cookie carries, as the echo request below shows, so no log line
    // may contain it.
    for (const LogRecord& record : log.records()) EXPECT_EQ(record.message.find(id), std::string::npos) << record.message;

    // Later messages carry the computer's id in their User-Agent, and the session cookie.
    YSmartPtr<HVGSMessage> message = session_->newMessage(str("echo"), nullptr, false);
    YSmartPtr<MessageRecorder> heard = YMake<MessageRecorder>();
    // Bound before send(), since a message can fail inside that call: without a URL, send()
    // reaches the failure handlers before it returns.
    heard->bind(message);
    message->send();
    ASSERT_TRUE(pumpUntil([&] { return !heard->events.empty(); }, kBound));
    std::vector<Recorded> echoes = service_->requests("echo", 1);
    ASSERT_EQ(echoes.size(), 1u);
    EXPECT_EQ(echoes[0].header("User-Agent"), "hv-m 1.2 (345) machine-0001");
    EXPECT_EQ(echoes[0].header("Cookie"), "sessionid=" + id);
}

TEST_F(HVGSConnectionLive, CredentialsACLPermissionsAndExtraEntriesGoIntoTheBody)
{
    YSmartPtr<YMutableDictionary> extra = YMutableDictionary::dictionary();
    extra->setObjectForKey(str("extra value"), str("extra_key"));
    // Names a key that the session also writes itself. The check below expects "from extra" and
    // not "1.2 (345)", so an extra entry wins over the session's own.
    extra->setObjectForKey(str("from extra"), str("product_version"));
    ASSERT_EQ(configure(service_->url(), extra), 0);
    YSmartPtr<YMutableArray> acl = YMutableArray::array();
    acl->addObject(str("read"));
    YSmartPtr<YMutableDictionary> permissions = YMutableDictionary::dictionary();
    permissions->setObjectForKey(str("yes"), str("chat"));
    session_->setACLAndPermissions(acl, permissions);
    // ACL, permissions and login are all set before the start, so they travel together in one
    // register. Once the session runs, a setter can cause a register of its own.
    session_->setLoginAndPassword(str("ann@example.test"), str("secret"));
    ASSERT_TRUE(startAndConnect("Connected/LoggedIn"));
    // With credentials set, the login part reads LoggingIn while the register is under way and
    // becomes LoggedIn only with the reply.
    EXPECT_EQ(states_->states, (States{"Connecting/LoggingIn", "Connected/LoggedIn"}));
    std::vector<Recorded> registers = service_->requests("register", 1);
    ASSERT_EQ(registers.size(), 1u);
    const Recorded& request = registers[0];
    EXPECT_EQ(request.bodyText("login"), "ann@example.test");
    EXPECT_EQ(request.bodyText("password"), "5eb65d433a752f20d1da4eb86c784c8a");
    EXPECT_FALSE(request.bodyHas("access_token"));
    EXPECT_EQ(request.bodyText("extra_key"), "extra value");
    EXPECT_EQ(request.bodyText("product_version"), "from extra");
    ASSERT_TRUE(request.body()->arrayForKey(str("acl")));
    EXPECT_EQ(utf8(request.body()->arrayForKey(str("acl"))->objectAtIndexAs<YString>(0)), "read");
    EXPECT_EQ(utf8(request.body()->dictionaryForKey(str("permissions"))->stringForKey(str("chat"))), "yes");
    EXPECT_EQ(utf8(session_->userEmail()), "ann@example.test");

    // A wrong password is no login; the register comes again because the setter ran while
    // the session runs, now without the ACL, which the successful reply cleared.
    session_->setLoginAndPassword(str("ann@example.test"), str("wrong"));
    ASSERT_TRUE(waitForState("Connected/NoLogin"));
    registers = service_->requests("register", 2);
    ASSERT_EQ(registers.size(), 2u);
    // The password goes out as its MD5 hex digest and not as typed. The expected value is worked
    // out here with the same digest function.
    EXPECT_EQ(registers[1].bodyText("password"), utf8(YMD5::hexDigestOfString(str("wrong"), false)));
    EXPECT_FALSE(registers[1].bodyHas("acl"));
    // Unlike the ACL, the permissions outlive a good reply and are sent again.
    EXPECT_TRUE(registers[1].bodyHas("permissions"));
}

TEST_F(HVGSConnectionLive, AccessTokenLogsIn)
{
    session_->setAccessTokens(str("access-1"), str("refresh-1"));
    ASSERT_TRUE(startAndConnect("Connected/LoggedIn"));
    std::vector<Recorded> registers = service_->requests("register", 1);
    ASSERT_EQ(registers.size(), 1u);
    EXPECT_EQ(registers[0].bodyText("access_token"), "access-1");
    EXPECT_FALSE(registers[0].bodyHas("login"));
    // A token the service accepts leads to no request at the token address; the refresh belongs to
    // an expired one.
    EXPECT_TRUE(service_->requests("token").empty());
}

TEST_F(HVGSConnectionLive, AnExpiredTokenIsRefreshedOnceAndTheSessionRegistersAgain)
{
    YSmartPtr<TokenListener> listener = YMake<TokenListener>();
    session_->tokenChangeListeners.addSynchronous(listener.get(), &TokenListener::changed);
    session_->setAccessTokens(str("stale"), str("refresh-1"));
    LogCapture log;
    ASSERT_TRUE(startAndConnect("Connected/LoggedIn"));
    // The refused register, the refresh and the second register all happen within LoggingIn, so
    // listeners see no failure in between.
    EXPECT_EQ(states_->states, (States{"Connecting/LoggingIn", "Connected/LoggedIn"}));
    std::vector<Recorded> refreshes = service_->requests("token", 1);
    ASSERT_EQ(refreshes.size(), 1u);
    EXPECT_EQ(refreshes[0].text("method"), "GET");
    EXPECT_EQ(refreshes[0].query("client_id"), "com.halvane.test");
    EXPECT_EQ(refreshes[0].query("access_token"), "stale");
    EXPECT_EQ(refreshes[0].query("refresh_token"), "refresh-1");
    EXPECT_EQ(refreshes[0].query("grant_type"), "refresh_token");
    // Both tokens are replaced, yet the listener hears of it once: the pair counts as one change.
    EXPECT_EQ(listener->calls, 1);
    EXPECT_EQ(utf8(session_->accessToken()), "access-2");
    EXPECT_EQ(utf8(session_->refreshToken()), "refresh-2");
    std::vector<Recorded> registers = service_->requests("register", 2);
    ASSERT_EQ(registers.size(), 2u);
    // The order of events: the first register carries the stale token, the refresh brings
    // access-2, and the second register carries that.
    EXPECT_EQ(registers[0].bodyText("access_token"), "stale");
    EXPECT_EQ(registers[1].bodyText("access_token"), "access-2");
    // The tokens travel in the refresh address's query: neither it nor a token is logged.
    for (const LogRecord& record : log.records())
        for (const char* secret : {"stale", "refresh-1", "access-2", "refresh-2"})
            EXPECT_EQ(record.message.find(secret), std::string::npos) << record.message;
}

TEST_F(HVGSConnectionLive, ARefusedRefreshIsWrongLoginAndStaysSoWithoutNewTokens)
{
    // The list under a request's name holds what the service does wrong with the next requests of
    // that name, one entry for each. Once it is used up the service answers normally.
    service_->script(R"({"faults": {"token": ["refuse"]}})");
    YSmartPtr<TokenListener> listener = YMake<TokenListener>();
    session_->tokenChangeListeners.addSynchronous(listener.get(), &TokenListener::changed);
    session_->setAccessTokens(str("stale"), str("refresh-1"));
    ASSERT_TRUE(startAndConnect("Connected/WrongLogin"));
    EXPECT_EQ(states_->states, (States{"Connecting/LoggingIn", "Connected/WrongLogin"}));
    // The refresh brought no new tokens, so there is no change to announce, and the old refresh
    // token stays where it was.
    EXPECT_EQ(listener->calls, 0);
    EXPECT_EQ(utf8(session_->refreshToken()), "refresh-1");

    session_->stop();
    session_->start();
    // Four states are two for each start. stop() posts none, or the count would be higher and the
    // two indexes below would be off.
    ASSERT_TRUE(pumpUntil([&] { return states_->states.size() == 4; }, kBound));
    // The token is already known to be refused, so this start makes no login attempt and says
    // NoLogin while connecting. The outcome is still WrongLogin, so the user's problem stays
    // visible.
    EXPECT_EQ(states_->states[2], "Connecting/NoLogin");
    EXPECT_EQ(states_->states[3], "Connected/WrongLogin");
    // Still the one refresh of the first start: the refused refresh token is not tried again until
    // new tokens are set.
    EXPECT_EQ(service_->requests("token").size(), 1u);
    std::vector<Recorded> registers = service_->requests("register", 2);
    ASSERT_EQ(registers.size(), 2u);
    EXPECT_FALSE(registers[1].bodyHas("access_token"));
}

// Token replies that cannot be read, a token info without an address, and one whose address is
// not https (the tokens would travel in the clear: nothing is sent there) are plain failures: the
// tokens stay and a reconnect is scheduled.
TEST_F(HVGSConnectionLive, UnusableTokenRepliesArePlainFailures)
{
    // This is the service's own plain listener, so a request sent there by mistake would be
    // recorded and show up in the count at the end of the loop.
    const std::string plainAddress = "http://127.0.0.1:" + std::to_string(service_->plainPort()) + "/oauth/token";
    // The first three spoil the reply to the refresh itself. The last two change the token info in
    // the register's reply, so that no refresh can be sent at all.
    const std::string scripts[] = {
        R"({"faults": {"token": ["not_json"]}})",
        R"({"faults": {"token": ["not_dict"]}})",
        R"({"faults": {"token": ["http500"]}})",
        R"({"reply": {"register": {"token_info": {"auth": "https://127.0.0.1/oauth/authorize"}}}})",
        R"({"reply": {"register": {"token_info": {"token": ")" + plainAddress + R"("}}}})",
    };
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        // The service keeps its records through all rounds, so the check at the end compares with
        // the count from before this round and not with zero.
        const size_t refreshes = service_->requests("token").size();
        service_->script(script);
        // Stopped before the tokens are set, because setting them on a running session makes it
        // register at once. The states are cleared after that, so the list below holds this round
        // alone.
        session_->stop();
        states_->states.clear();
        session_->setAccessTokens(str("stale"), str("refresh-1"));
        LogCapture log;
        session_->start();
        ASSERT_TRUE(waitForState("NoConnection/NoLogin"));
        EXPECT_EQ(states_->states, (States{"Connecting/LoggingIn", "NoConnection/NoLogin"}));
        EXPECT_EQ(utf8(session_->refreshToken()), "refresh-1");
        // The wait is 5.0 in every round: a plain failure does not lengthen it, however many came
        // before.
        EXPECT_TRUE(log.contains("HVGSConnection", kYLogLevelDebug, "scheduling reconnect in 5.0 sec"));
        if (script.find("http://") != std::string::npos) {
            EXPECT_TRUE(log.contains("HVGSConnection", kYLogLevelWarn, "the token address is not https, not refreshing"));
            EXPECT_EQ(service_->requests("token").size(), refreshes);
        }
    }
}

TEST_F(HVGSConnectionLive, LogoutWhileConnectedSendsLogoutThenRegistersAnonymously)
{
    session_->setLoginAndPassword(str("ann@example.test"), str("secret"));
    ASSERT_TRUE(startAndConnect("Connected/LoggedIn"));
    // Cleared so that the four states awaited below are those of the logout alone.
    states_->states.clear();
    session_->logout();
    ASSERT_TRUE(pumpUntil([&] { return states_->states.size() == 4; }, kBound));
    // The first two states belong to the logout, the last two to the anonymous register that the
    // session starts by itself afterwards.
    EXPECT_EQ(states_->states, (States{"Connected/LoggingOut", "NoConnection/NoLogin", "Connecting/NoLogin",
                                       "Connected/NoLogin"}));
    std::vector<Recorded> logouts = service_->requests("logout", 1);
    ASSERT_EQ(logouts.size(), 1u);
    EXPECT_EQ(logouts[0].bodyLength(), 0);
    // A message without a body dictionary gets no Content-Type from makeRequest(). Comparing with
    // nullopt tells an absent header from an empty one.
    EXPECT_EQ(logouts[0].header("Content-Type"), std::nullopt);
    std::vector<Recorded> registers = service_->requests("register", 2);
    ASSERT_EQ(registers.size(), 2u);
    EXPECT_FALSE(registers[1].bodyHas("login"));
    EXPECT_FALSE(registers[1].bodyHas("password"));
    // The hash must be gone from the session as well, or the next register would log the same user
    // in again.
    EXPECT_EQ(utf8(session_->passwordHash()), "");
}

TEST_F(HVGSConnectionLive, LogoutWhileNotConnectedOnlyClearsTheCredentials)
{
    session_->setLoginAndPassword(str("ann@example.test"), str("secret"));
    session_->setAccessTokens(str("access-1"), str("refresh-1"));
    // The session was never started, so there is nobody to send a logout to; all that is left to
    // do is to forget the four values checked below.
    session_->logout();
    EXPECT_EQ(utf8(session_->passwordHash()), "");
    EXPECT_EQ(utf8(session_->accessToken()), "");
    EXPECT_EQ(utf8(session_->refreshToken()), "");
    EXPECT_EQ(utf8(session_->userEmail()), "");
    // Gives a state change or a request that was only queued the chance to appear before both
    // lists are expected to be empty.
    pumpPending();
    EXPECT_TRUE(states_->states.empty());
    EXPECT_TRUE(service_->requests().empty());
}

TEST_F(HVGSConnectionLive, APushTokenIsSentOnceASessionAfterTheRegister)
{
    const uint8_t token[] = {0xde, 0xad, 0xbe, 0xef};
    // Set before the start, when there is no session to send it in, so it has to be kept until the
    // register has gone through.
    session_->setPushToken(YData::dataWithBytes(token, sizeof token), 7);
    ASSERT_TRUE(startAndConnect());
    std::vector<Recorded> updates = service_->requests("pushtokenupdate", 1);
    ASSERT_EQ(updates.size(), 1u);
    // The bytes travel as lower-case hex text, two digits each: 0xde, 0xad, 0xbe, 0xef become
    // "deadbeef".
    EXPECT_EQ(updates[0].bodyText("push_token"), "deadbeef");
    EXPECT_EQ(updates[0].body()->intForKey(str("notification_types")), 7);
    EXPECT_FALSE(updates[0].bodyText("locale").empty());

    // Not again within the session, even after another register.
    session_->setAccessTokens(nullptr, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return states_->states.size() == 4; }, kBound));
    EXPECT_EQ(states_->last(), "Connected/NoLogin");
    EXPECT_EQ(service_->requests("register").size(), 2u);
    EXPECT_EQ(service_->requests("pushtokenupdate").size(), 1u);
}

TEST_F(HVGSConnectionLive, WatchesTheServiceHostAndReconnectsWhenTheNetworkReturnsAfterAFailure)
{
    // Only the host is watched, without port or path, and the watch is already on before start()
    // because it belongs to the service address.
    EXPECT_EQ(watcher_->hosts, (std::vector<std::string>{"127.0.0.1"}));
    // Reachable without a failure: nothing to do.
    watcher_->report(true);
    EXPECT_TRUE(states_->states.empty());

    ASSERT_TRUE(startAndConnect());
    // The same call by which HVGSMessage reports a failure nobody handled, so no real connection
    // has to be broken.
    session_->notifyDisconnect(kHVGSFailurePlain);
    EXPECT_EQ(states_->last(), "NoConnection/NoLogin");
    // Losing the network changes nothing after a failure; only its return sets off a new attempt.
    watcher_->report(false);
    EXPECT_EQ(states_->last(), "NoConnection/NoLogin");
    watcher_->report(true);
    // Checked without pumping events first: the reconnect begins inside report(true) and does not
    // wait for the five-second timer.
    EXPECT_EQ(states_->last(), "Connecting/NoLogin");
    ASSERT_TRUE(waitForState("Connected/NoLogin"));
    EXPECT_EQ(service_->requests("register", 2).size(), 2u);
}

// Failures and the reconnect on the test clock.
class HVGSConnectionReconnect : public SessionTest {
protected:
    void SetUp() override
    {
        // The clock is in place before the base fixture sets up, and in TearDown() it goes only
        // after the base has finished. Whatever the session times therefore runs on one clock for
        // the whole test.
        clock_ = std::make_unique<FakeClock>();
        SessionTest::SetUp();
    }
    void TearDown() override
    {
        SessionTest::TearDown();
        clock_ = nullptr;
    }
    // The waits of the "scheduling reconnect" lines so far.
    std::vector<double> waits() const
    {
        std::vector<double> found;
        // rfind() with position 0 accepts only messages that begin with the text. That text is 24
        // characters long, so "scheduling reconnect in 5.0 sec" is read from the "5" on, and atof
        // stops at the blank and gives 5.0.
        for (const LogRecord& record : log_.records())
            if (record.message.rfind("scheduling reconnect in ", 0) == 0)
                found.push_back(std::atof(record.message.c_str() + 24));
        return found;
    }
    bool waitForWaits(size_t count) const
    {
        // Asks for at least the count, so a line that comes early does not leave the loop waiting
        // until its time limit.
        return pumpUntil([&] { return waits().size() >= count; }, kBound);
    }
    // Moves the clock to just before the reconnect, checks that nothing happened, then past it.
    void passWait(double wait)
    {
        const size_t before = states_->states.size();
        // For a wait of 5 s the clock goes to 4.5 s here and to 5.01 s at the end, just past the
        // moment the timer is due.
        clock_->advanceSeconds(wait - 0.5);
        pumpPending();
        EXPECT_EQ(states_->states.size(), before) << "reconnected before " << wait << " s";
        // No pumping after this step: the caller does it while waiting for the state or log line
        // it expects next.
        clock_->advanceSeconds(0.51);
    }
    // The series of waits of `count` failures in a row.
    std::vector<double> failures(size_t count)
    {
        session_->start();
        for (size_t i = 1; i <= count; ++i) {
            EXPECT_TRUE(waitForWaits(i)) << "failure " << i;
            // The last wait is not passed, so no further attempt follows and the list ends at the
            // count. The test for exactly i lines also keeps back() off an empty vector when a
            // failure never came.
            if (i < count && waits().size() == i) passWait(waits().back());
        }
        return waits();
    }

    std::unique_ptr<FakeClock> clock_;
    LogCapture log_;
};

TEST_F(HVGSConnectionReconnect, TLSFailuresWaitLongerEachTimeUpTo120Seconds)
{
    // Plain HTTP where TLS is expected.
    ASSERT_EQ(configure("https://127.0.0.1:" + std::to_string(service_->plainPort()) + "/gs/api"), 0);
    // Seven failures with six waits passed between them. The series is the same as for the bare
    // wait object, so each TLS failure grows the wait by one step.
    EXPECT_EQ(failures(7), (std::vector<double>{5, 10, 20, 40, 80, 120, 120}));
    EXPECT_EQ(states_->last(), "SSLError/NoLogin");
    EXPECT_TRUE(log_.contains("HVGSMessage", kYLogLevelInfo, "notifying disconnect -12000"));
}

TEST_F(HVGSConnectionReconnect, PlainFailuresRetryEveryFiveSeconds)
{
    // A free port, so that the connection itself fails before any TLS exchange. That is a plain
    // failure, whose wait stays at the first value.
    ASSERT_EQ(configure("https://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/gs/api"), 0);
    EXPECT_EQ(failures(3), (std::vector<double>{5, 5, 5}));
    EXPECT_EQ(states_->last(), "NoConnection/NoLogin");
}

TEST_F(HVGSConnectionReconnect, NoSessionCookieIsAServerErrorThatWaitsHalfAMinuteOrMore)
{
    // One entry, so only the first register comes back without a cookie; the second, after the
    // reconnect, gets a good reply.
    service_->script(R"({"faults": {"register": ["no_cookie"]}})");
    session_->start();
    ASSERT_TRUE(waitForWaits(1));
    EXPECT_EQ(states_->last(), "ServerError/NoLogin");
    EXPECT_TRUE(log_.contains("HVGSConnection", kYLogLevelDebug, "no session id"));
    // A reply without a session cookie must leave nothing half set up: neither a session id nor,
    // as checked below, the hub information of that reply.
    EXPECT_EQ(session_->sessionID(), nullptr);
    const double wait = waits()[0];
    EXPECT_GE(wait, 30);
    EXPECT_LE(wait, 89);
    // The spread is drawn in whole seconds, so cutting off the decimals must not change the value.
    EXPECT_EQ(wait, static_cast<int>(wait));
    EXPECT_EQ(session_->hubInfo(), nullptr);

    // A second failure before the next attempt is ignored.
    session_->notifyDisconnect(kHVGSFailureTLS);
    EXPECT_EQ(states_->last(), "ServerError/NoLogin");
    EXPECT_EQ(waits().size(), 1u);

    // The reconnect succeeds, and a good reply sets the wait back to five seconds.
    passWait(wait);
    ASSERT_TRUE(waitForState("Connected/NoLogin"));
    EXPECT_EQ(session_->reconnectWait(), 5.0);
    EXPECT_EQ(service_->requests("register", 2).size(), 2u);
}

TEST_F(HVGSConnectionReconnect, HTTP500IsABadMessageAndAServerFailure)
{
    service_->script(R"({"faults": {"register": ["http500"]}})");
    session_->start();
    ASSERT_TRUE(waitForWaits(1));
    EXPECT_EQ(states_->last(), "ServerError/NoLogin");
    // The length logged is the reply's Content-Length header, as logBadReply() reads it, and not a
    // count of the bytes received.
    EXPECT_TRUE(log_.contains("HVGSMessage", kYLogLevelDebug, "bad message, status 500, length 14"));
    // A status other than 200 makes readReply() return kHVGSStatusBadReply, which
    // failureKindOfCode() turns into a server failure. Hence a wait from the 30 to 89 range
    // instead of 5.
    EXPECT_GE(waits()[0], 30);
}

TEST_F(HVGSConnectionReconnect, UpgradeRequiredSchedulesNothingAndIsNotLeftByStart)
{
    service_->script(R"({"faults": {"register": ["upgrade"]}})");
    session_->start();
    ASSERT_TRUE(waitForState("UpgradeRequired/NoLogin"));
    // A second start must not leave the state: the same client would only be told again to
    // upgrade.
    session_->start();
    // 200 s is more than the longest wait of 120, so a reconnect scheduled by mistake would come
    // due within this step.
    clock_->advanceSeconds(200);
    pumpPending();
    EXPECT_EQ(states_->last(), "UpgradeRequired/NoLogin");
    EXPECT_TRUE(waits().empty());
    EXPECT_EQ(service_->requests("register").size(), 1u);
}

TEST_F(HVGSConnectionReconnect, StopCancelsTheReconnectAndARequestUnderWayAndPostsNothing)
{
    // Two entries for two registers. The first ends with a reconnect timer pending, the second
    // gets no reply, so stop() is tried in both situations.
    service_->script(R"({"faults": {"register": ["no_cookie", "stall"]}})");
    session_->start();
    ASSERT_TRUE(waitForWaits(1));
    session_->stop();
    // Counted after stop(), so that any later growth must come from a timer or request that
    // outlived it.
    const size_t seen = states_->states.size();
    clock_->advanceSeconds(200);
    pumpPending();
    EXPECT_EQ(states_->states.size(), seen);
    // Asked of the session and not read from the list, because stop() changes the state without
    // posting it.
    EXPECT_EQ(session_->connectionState(), kHVGSConnectionStateNoConnection);
    EXPECT_FALSE(session_->isRunning());

    // Stopped while its register waits for a reply.
    session_->start();
    // Waits until the service has seen the second register, so that stop() really meets a request
    // under way and not one still to be sent.
    ASSERT_EQ(service_->requests("register", 2).size(), 2u);
    session_->stop();
    const size_t during = states_->states.size();
    clock_->advanceSeconds(200);
    pumpPending();
    EXPECT_EQ(states_->states.size(), during);
    EXPECT_EQ(session_->connectionState(), kHVGSConnectionStateNoConnection);
}

} // namespace

namespace {

// What a code exchange's completion heard.
struct ExchangeOutcome {
    int calls = 0;
    // Starts at 1, a value that is neither the success 0 nor the failure -1, so an outcome that
    // was never filled in cannot pass for either.
    YResult result = 1;
    YSmartPtr<YDictionary> reply;
};

class HVGSConnectionCodeExchange : public SessionTest {
protected:
    // 46 characters, within the 43 to 128 that PKCE allows, also with the extra "x" that one test
    // appends.
    static constexpr const char* kVerifier = "verifier-0123456789-abcdefghijklmnopqrstuvwxyz";
    static constexpr const char* kRedirect = "http://127.0.0.1:9/gsauth";

    // A code the service issued for the S256 challenge of the verifier, fetched as a browser
    // would (the redirect is read, not followed); empty when the service gave none.
    std::string authorize(const std::string& verifier) const
    {
        // The S256 challenge is the SHA-256 of the verifier in URL-safe base64 without padding: 32
        // bytes give 44 characters, and dropping the final "=" leaves 43. The verifier is pasted
        // into a Python literal as it is, so it must contain no quote or backslash.
        const std::string script =
            "import base64,hashlib,http.client,ssl,urllib.parse\n"
            "c=base64.urlsafe_b64encode(hashlib.sha256(b\"" + verifier + "\").digest()).rstrip(b\"=\").decode()\n"
            "q=urllib.parse.urlencode({\"client_id\":\"com.halvane.test\",\"response_type\":\"code\","
            "\"redirect_uri\":\"" + std::string(kRedirect) + "\",\"state\":\"s\",\"code_challenge\":c,"
            "\"code_challenge_method\":\"S256\"})\n"
            "h=http.client.HTTPSConnection(\"127.0.0.1\"," + std::to_string(service_->port()) +
            ",context=ssl._create_unverified_context(),timeout=30)\n"
            "h.request(\"GET\",\"/oauth/authorize?\"+q)\n"
            "l=h.getresponse().getheader(\"Location\") or \"\"\n"
            "print(dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(l).query)).get(\"code\",\"\"))\n";
        // print() ends its output with a newline, which would otherwise become part of the code.
        return trimmed(runPython(script, {}));
    }
    YResult exchange(const std::string& code, const std::string& verifier, ExchangeOutcome* outcome)
    {
        // The completion writes through the pointer, so the caller's outcome has to stay alive
        // until it has run.
        YResult started = session_->exchangeAuthorizationCode(
            str(code.c_str()), str(verifier.c_str()), str(kRedirect), [outcome](YResult result, YDictionary* reply) {
                ++outcome->calls;
                outcome->result = result;
                outcome->reply = reply;
            });
        // After a refused start the completion is not called, and pumping would only run until the
        // time limit.
        if (started == 0) pumpUntil([&] { return outcome->calls > 0; }, kBound);
        return started;
    }
};

TEST_F(HVGSConnectionCodeExchange, ACodeIsRedeemedOnceWithItsVerifierAsAFormPost)
{
    ASSERT_TRUE(startAndConnect());
    const std::string code = authorize(kVerifier);
    ASSERT_FALSE(code.empty());
    LogCapture log;
    ExchangeOutcome first;
    ASSERT_EQ(exchange(code, kVerifier, &first), 0);
    ASSERT_EQ(first.calls, 1);
    ASSERT_EQ(first.result, 0);
    EXPECT_EQ(first.reply->longLongForKey(str("status")), 0);
    EXPECT_EQ(utf8(first.reply->stringForKey(str("access_token"))), "access-2");
    EXPECT_EQ(utf8(first.reply->stringForKey(str("refresh_token"))), "refresh-2");
    // Handing the tokens over is the caller's: the exchange changes no state of the session.
    EXPECT_EQ(session_->accessToken(), nullptr);

    std::vector<Recorded> posts;
    // A refresh goes to the same token address as a GET, so the code exchanges are told apart by
    // their method.
    for (const Recorded& r : service_->requests("token", 1))
        if (r.text("method") == "POST") posts.push_back(r);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].header("Content-Type").value_or(""), "application/x-www-form-urlencoded");
    EXPECT_EQ(posts[0].bodyText("grant_type"), "authorization_code");
    EXPECT_EQ(posts[0].bodyText("code"), code);
    EXPECT_EQ(posts[0].bodyText("code_verifier"), kVerifier);
    EXPECT_EQ(posts[0].bodyText("redirect_uri"), kRedirect);
    EXPECT_EQ(posts[0].bodyText("client_id"), "com.halvane.test");
    for (const LogRecord& record : log.records())
        for (const std::string& secret : {code, std::string(kVerifier), std::string("access-2")})
            EXPECT_EQ(record.message.find(secret), std::string::npos) << record.message;

    // The same code again, and a good code with another verifier: the service's refusal.
    ExchangeOutcome again, wrongVerifier;
    ASSERT_EQ(exchange(code, kVerifier, &again), 0);
    // There are two levels of result. A readable reply came, so the call itself gives 0, while the
    // service's refusal is the status 1 inside the reply.
    EXPECT_EQ(again.result, 0);
    EXPECT_EQ(again.reply->longLongForKey(str("status")), 1);
    // A fresh code, because the first one is spent. The refusal can then only come from the
    // verifier, which differs by one character.
    const std::string other = authorize(kVerifier);
    ASSERT_EQ(exchange(other, std::string(kVerifier) + "x", &wrongVerifier), 0);
    EXPECT_EQ(wrongVerifier.reply->longLongForKey(str("status")), 1);
    EXPECT_FALSE(wrongVerifier.reply->objectForKey(str("access_token")));
}

TEST_F(HVGSConnectionCodeExchange, RepliesThatAreNoPropertyListDictionaryFailAndNoAddressRefusesAtOnce)
{
    ExchangeOutcome none;
    // Before any register the session knows no token address.
    EXPECT_EQ(exchange("code", kVerifier, &none), -1);
    EXPECT_EQ(none.calls, 0);
    ASSERT_TRUE(startAndConnect());
    // Now the token address is known, so this -1 is due to the empty code alone.
    EXPECT_EQ(exchange("", kVerifier, &none), -1);
    for (const char* fault : {"not_plist", "http500"}) {
        SCOPED_TRACE(fault);
        // Faults listed under "code" strike the exchange, while those under "token" strike the
        // refresh, although both use one address.
        service_->script(std::string(R"({"faults": {"code": [")") + fault + R"("]}})");
        ExchangeOutcome outcome;
        // The start still succeeds here. The failure arrives through the completion, once, with -1
        // and no reply.
        ASSERT_EQ(exchange(authorize(kVerifier), kVerifier, &outcome), 0);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.result, -1);
        EXPECT_FALSE(outcome.reply);
    }
    // The reader's own checks: a dictionary root only.
    YSmartPtr<YHTTPResponse> ok = YMake<YHTTPResponse>(200, str("OK"), str("HTTP/1.1"), nullptr);
    YSmartPtr<YDictionary> reply;
    // A well-formed property list whose root is an array: it can be read, so only the check of the
    // root's type can turn it down.
    YSmartPtr<YData> array = YPropertyListWriter::binaryDataWithObject(YArray::arrayWithObject(str("x").get()));
    EXPECT_EQ(HVGSConnection::readCodeExchangeReply(0, ok, array, &reply), -1);
    EXPECT_EQ(HVGSConnection::readCodeExchangeReply(0, ok, YData::dataWithBytes("", 0), &reply), -1);
    // A failed transfer has neither response nor data. The code -2 passed in comes out as -1, like
    // the other failures.
    EXPECT_EQ(HVGSConnection::readCodeExchangeReply(-2, nullptr, nullptr, &reply), -1);
    // One variable served all three calls, so none of them may have written to it.
    EXPECT_FALSE(reply);
}

} // namespace
