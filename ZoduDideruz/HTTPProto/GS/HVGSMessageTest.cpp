// Cloud service messages against the fake cloud service: replies and their handlers, the
// session-expired path with its wait for the session, time-outs, bad replies and cancel.

#include "ZoduDideruz/HTTPProto/GS/GSTestSupport.h"

#include "Tests/Support/FakeClock.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YTime.h"

namespace {

using namespace halvane::test;
using namespace halvane::test::gs;

TEST(HVGSMessage, PathIsTheBasePathASlashAndTheNameUnchanged)
{
    struct Case {
        const char* base;
        const char* name;
        const char* url;
    } cases[] = {
        {"https://gs.example.test/gs/api", "register", "https://gs.example.test:443/gs/api/register"},
        {"https://gs.example.test/gs/api/", "register", "https://gs.example.test:443/gs/api/register"},
        {"https://gs.example.test", "machinelist", "https://gs.example.test:443/machinelist"},
        {"https://gs.example.test:8443/gs/api", "/updatemachine", "https://gs.example.test:8443/gs/api//updatemachine"},
    };
    for (const Case& c : cases) {
        YSmartPtr<HVGSConnection> session = YMake<HVGSConnection>(nullptr, nullptr);
        ASSERT_EQ(session->setServiceURL(YURL::URLWithString(str(c.base)), str("p"), nullptr, nullptr, 0, nullptr), 0);
        YSmartPtr<HVGSMessage> message = session->newMessage(str(c.name), nullptr, false);
        EXPECT_EQ(utf8(message->URL()->absoluteString()), c.url) << c.base << " " << c.name;
    }
}

class HVGSMessageLive : public SessionTest {
protected:
    // Sends a message named "echo" (with a body when given) and waits until a handler ran.
    YSmartPtr<MessageRecorder> sendEcho(YSmartPtr<HVGSMessage>* made, bool failedHandler = true,
                                        const YDictionary* body = nullptr, bool reportTimeout = false)
    {
        *made = session_->newMessage(str("echo"), body, reportTimeout);
        YSmartPtr<MessageRecorder> heard = YMake<MessageRecorder>();
        heard->bind(*made, failedHandler);
        (*made)->send();
        return heard;
    }
    bool heardSomething(MessageRecorder* heard) const
    {
        return pumpUntil([&] { return !heard->events.empty(); }, kBound);
    }
};

TEST_F(HVGSMessageLive, SuccessGivesTheReplyAndConfirmsTheSession)
{
    FakeClock clock;
    ASSERT_TRUE(startAndConnect());
    clock.advanceSeconds(10);
    const double sendTime = static_cast<double>(clock.nowMicroseconds()) / 1e6;
    YSmartPtr<YMutableDictionary> body = YMutableDictionary::dictionary();
    body->setObjectForKey(str("v"), str("k"));
    YSmartPtr<HVGSMessage> message;
    YSmartPtr<MessageRecorder> heard = sendEcho(&message, true, body);
    ASSERT_TRUE(heardSomething(heard));
    EXPECT_EQ(heard->events, (std::vector<std::string>{"finished"}));
    ASSERT_TRUE(heard->reply);
    EXPECT_EQ(utf8(heard->reply->dictionaryForKey(str("echo"))->stringForKey(str("k"))), "v");
    EXPECT_EQ(message->status(), 0);
    EXPECT_DOUBLE_EQ(session_->sessionTime(), sendTime);
    std::vector<Recorded> echoes = service_->requests("echo", 1);
    ASSERT_EQ(echoes.size(), 1u);
    EXPECT_EQ(echoes[0].header("Content-Type"), "application/x-plist");
    EXPECT_EQ(echoes[0].bodyText("k"), "v");
}

TEST_F(HVGSMessageLive, SessionExpiredWithin30SecondsIsSentAgainAtOnce)
{
    FakeClock clock;
    ASSERT_TRUE(startAndConnect());
    service_->script(R"({"faults": {"echo": ["expired"]}})");
    clock.advanceSeconds(29);
    YSmartPtr<HVGSMessage> message;
    YSmartPtr<MessageRecorder> heard = sendEcho(&message);
    ASSERT_TRUE(heardSomething(heard));
    EXPECT_EQ(heard->events, (std::vector<std::string>{"finished"}));
    EXPECT_EQ(service_->requests("echo", 2).size(), 2u);
    EXPECT_EQ(service_->requests("register").size(), 1u);
}

TEST_F(HVGSMessageLive, SessionExpiredLaterWaitsForTheNextConnectedAndIsSentAgain)
{
    FakeClock clock;
    ASSERT_TRUE(startAndConnect());
    service_->script(R"({"faults": {"echo": ["expired"]}})");
    clock.advanceSeconds(31);
    YSmartPtr<HVGSMessage> message;
    YSmartPtr<MessageRecorder> heard = sendEcho(&message);
    ASSERT_TRUE(heardSomething(heard));
    EXPECT_EQ(heard->events, (std::vector<std::string>{"finished"}));
    std::vector<std::string> order;
    for (const Recorded& request : service_->requests("", 4)) order.push_back(request.text("name"));
    EXPECT_EQ(order, (std::vector<std::string>{"register", "echo", "register", "echo"}));
}

TEST_F(HVGSMessageLive, AServerErrorWhileWaitingFailsTheMessage)
{
    FakeClock clock;
    ASSERT_TRUE(startAndConnect());
    service_->script(R"({"faults": {"echo": ["expired"], "register": ["http500"]}})");
    clock.advanceSeconds(31);
    YSmartPtr<HVGSMessage> message;
    YSmartPtr<MessageRecorder> heard = sendEcho(&message);
    ASSERT_TRUE(heardSomething(heard));
    EXPECT_EQ(heard->events, (std::vector<std::string>{"failed -10051"}));
    EXPECT_EQ(session_->connectionState(), kHVGSConnectionStateServerError);
    EXPECT_EQ(service_->requests("echo").size(), 1u);
}

TEST_F(HVGSMessageLive, CancelWhileWaitingForTheSessionRemovesTheObserver)
{
    FakeClock clock;
    ASSERT_TRUE(startAndConnect());
    service_->script(R"({"faults": {"echo": ["expired"], "register": ["stall"]}})");
    clock.advanceSeconds(31);
    const uint64_t observers = YNotificationCenter::defaultCenter()->observerCount();
    YSmartPtr<HVGSMessage> message;
    YSmartPtr<MessageRecorder> heard = sendEcho(&message);
    ASSERT_TRUE(pumpUntil([&] { return states_->last() == "Connecting/NoLogin"; }, kBound));
    EXPECT_EQ(YNotificationCenter::defaultCenter()->observerCount(), observers + 1);
    message->cancel();
    EXPECT_EQ(YNotificationCenter::defaultCenter()->observerCount(), observers);

    // The session connects again; the cancelled message stays quiet.
    service_->script(R"({})");
    session_->stop();
    ASSERT_TRUE(startAndConnect());
    pumpPending();
    EXPECT_TRUE(heard->events.empty());
    EXPECT_EQ(service_->requests("echo").size(), 1u);
}

TEST_F(HVGSMessageLive, ATimeOutGoesToTheTimeOutHandlersOnlyWhenReported)
{
    ASSERT_TRUE(startAndConnect());
    service_->script(R"({"faults": {"echo": ["stall", "stall"]}})");
    YSmartPtr<HVGSMessage> reported = session_->newMessage(str("echo"), nullptr, true);
    YSmartPtr<MessageRecorder> heard = YMake<MessageRecorder>();
    heard->bind(reported, false);
    reported->setTimeout(1.0);
    reported->send();
    ASSERT_TRUE(heardSomething(heard));
    EXPECT_EQ(heard->events, (std::vector<std::string>{"timeout"}));
    EXPECT_EQ(states_->last(), "Connected/NoLogin");

    // Without Report time-out the session takes it as a plain failure and reconnects.
    LogCapture log;
    YSmartPtr<HVGSMessage> unreported = session_->newMessage(str("echo"), nullptr, false);
    YSmartPtr<MessageRecorder> quiet = YMake<MessageRecorder>();
    quiet->bind(unreported, false);
    unreported->setTimeout(1.0);
    unreported->send();
    ASSERT_TRUE(waitForState("NoConnection/NoLogin"));
    EXPECT_TRUE(quiet->events.empty());
    EXPECT_TRUE(log.contains("HVGSMessage", kYLogLevelInfo, "notifying disconnect -2"));
    EXPECT_TRUE(log.contains("HVGSConnection", kYLogLevelDebug, "scheduling reconnect in 5.0 sec"));
}

// Replies that are no 200 with a binary property list dictionary holding "status" fail with -601;
// the service's own negative statuses are passed on; a positive one reaches nobody.
TEST_F(HVGSMessageLive, BadRepliesAndFailureStatusesGoToTheFailedHandlers)
{
    ASSERT_TRUE(startAndConnect());
    const std::pair<const char*, const char*> cases[] = {
        {"empty", "failed -601"},     {"not_plist", "failed -601"}, {"array_root", "failed -601"},
        {"no_status", "failed -601"}, {"http500", "failed -601"},   {"http401", "failed -601"},
        {"status:-10002", "failed -10002"},
    };
    for (const auto& [fault, outcome] : cases) {
        SCOPED_TRACE(fault);
        service_->script(std::string(R"({"faults": {"echo": [")") + fault + "\"]}}");
        YSmartPtr<HVGSMessage> message;
        YSmartPtr<MessageRecorder> heard = sendEcho(&message);
        ASSERT_TRUE(heardSomething(heard));
        EXPECT_EQ(heard->events, (std::vector<std::string>{outcome}));
    }
    EXPECT_EQ(states_->last(), "Connected/NoLogin");

    service_->script(R"({"faults": {"echo": ["status:1"]}})");
    YSmartPtr<HVGSMessage> message;
    YSmartPtr<MessageRecorder> heard = sendEcho(&message);
    ASSERT_TRUE(pumpUntil([&] { return message->status() == 1; }, kBound));
    pumpPending();
    EXPECT_TRUE(heard->events.empty());
    EXPECT_EQ(states_->last(), "Connected/NoLogin");
}

TEST_F(HVGSMessageLive, UpgradeRequiredGoesToTheSessionOnly)
{
    ASSERT_TRUE(startAndConnect());
    service_->script(R"({"faults": {"echo": ["upgrade"]}})");
    YSmartPtr<HVGSMessage> message;
    YSmartPtr<MessageRecorder> heard = sendEcho(&message);
    ASSERT_TRUE(waitForState("UpgradeRequired/NoLogin"));
    pumpPending();
    EXPECT_TRUE(heard->events.empty());
}

} // namespace
