// HVP items against the HVP agent: two agents asking for credentials get them from one answer
// where the chosen type is offered, and the agent's session list becomes a session choice whose
// answer reaches the agent.

#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MultiViewerFixture.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVPTestSupport.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestDaemon.h"

#include <chrono>
#include <memory>

using namespace halvane::test;
using namespace halvane::test::multiviewer;

namespace {

// Runs HVP items against real agent processes, one per stored entry, instead of fake sessions. A
// test builds its entries inside the braces of open(), which are evaluated left to right, so
// agents_[i] serves item i.
class HVPAgentTest : public MultiViewerFixture {
protected:
    void SetUp() override
    {
        MultiViewerFixture::SetUp();
        recording().factoryRenderers = true;
        HALVANE_REQUIRE_TOOL("python3");
    }
    // An agent serving one client with the login, and a stored entry for it.
    YSmartPtr<RFBServerSettings> agentEntry(const char* name, const hvp_session_test::AgentLogin& login)
    {
        agents_.push_back(std::make_unique<TestDaemon>("hvp-agent"));
        TestDaemon& agent = *agents_.back();
        agent.writeFile("scenario.json", hvp_session_test::script({login}));
        // The scenario has to be on disk by now because the agent gets its name as an argument. An
        // empty string means the start succeeded. EXPECT is used because ASSERT cannot return from
        // a function that has a result.
        EXPECT_EQ(agent.start({"/usr/bin/python3", hvp_client_test::agentFolder() + "/hvp_agent.py", "scenario.json"}, 0),
                  "");
        YSmartPtr<RFBServerSettings> settings = entry("connectionTypeHVP", name, false, "127.0.0.1");
        settings->setPort(agent.port());
        settings->setInt(6, text("hvp.authType"));
        list_->saveServer(settings);
        return settings;
    }
    // Waits for the line in slices of 0.02 seconds and pumps the main loop between them, since one
    // long wait would hold up the client work that makes the agent write it. The log is read at
    // least once, and false means kBound seconds went by without the line.
    static bool agentWrote(TestDaemon& agent, const std::string& line)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(hvp_session_test::kBound);
        do {
            pumpPending();
            if (agent.waitForText("agent.log", line, 0.02)) return true;
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    // Held by pointer so that a reference to one agent stays valid when the vector grows.
    std::vector<std::unique_ptr<TestDaemon>> agents_;
};

} // namespace

TEST_F(HVPAgentTest, OneAnswerAuthenticatesWhereItsTypeIsOffered)
{
    if (IsSkipped()) return;
    hvp_session_test::AgentLogin both;
    // Type 6, which the answer picks, is offered by the first two agents and not by the third.
    both.types = "0609";
    both.challenge = true;
    hvp_session_test::AgentLogin other;
    other.types = "09";
    other.challenge = true;
    open({agentEntry("Agent A", both), agentEntry("Agent B", both), agentEntry("Agent C", other)});
    // All three requests must be waiting before the answer is given, because it reaches only items
    // already in the queue.
    ASSERT_TRUE(pumpUntil([&] { return controller_->pendingRequests()->count() == 3; }, hvp_session_test::kBound))
        << agents_[0]->readFile("agent.log");
    EXPECT_EQ(recording().starting("sheet"), std::vector<std::string>{"sheet hvp auth 0"});
    auto* offered = YCastPtr<YArray>(recording().requests.back()->objectForKey(text("authTypes")));
    ASSERT_TRUE(offered);
    EXPECT_TRUE(offered->containsObject(YNumber::numberWithInt(6)));

    YSmartPtr<YMutableDictionary> answer = YMutableDictionary::dictionary();
    answer->setObjectForKey(YNumber::numberWithInt(6), text("hvpSelectedAuthType"));
    answer->setObjectForKey(text("ann"), text("hvpUsername"));
    answer->setObjectForKey(text("pw-of-ann"), text("hvpPassword"));
    answer->setObjectForKey(YNumber::numberWithBool(true), text("useTheseCredentials"));
    controller_->viewer()->sheetHVPAuthDataReady(answer);
    // These checks run without pumping: the answer updates both matching items and brings up the
    // third item's sheet within the same call.
    EXPECT_EQ(status(0), "Authenticating... 1 0");
    EXPECT_EQ(status(1), "Authenticating... 1 0");
    EXPECT_EQ(status(2), "Waiting for authentication 1 0");
    EXPECT_EQ(recording().last("sheet"), "sheet hvp auth 2");
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_TRUE(agentWrote(*agents_[i], R"("login": "ann", "secret": "pw-of-ann")")) << agents_[i]->readFile("agent.log");
        ASSERT_TRUE(agentWrote(*agents_[i], R"("type": "StartVideo")")) << agents_[i]->readFile("agent.log");
        // The picture is cued only once the agent has logged StartVideo. The items need a complete
        // screen to leave the busy state for action 1.
        agents_[i]->writeFile("cues", hvp_session_test::yvsStream(64, 48) + "\n");
    }
    ASSERT_TRUE(pumpUntil([&] { return action(0) == 1 && action(1) == 1; }, hvp_session_test::kBound))
        << status(0) << " / " << status(1);
    // The third item still waits after the other two have connected, so the shared answer never
    // reached it.
    EXPECT_EQ(status(2), "Waiting for authentication 1 0");
}

TEST_F(HVPAgentTest, TheAgentsSessionsBecomeAChoice)
{
    if (IsSkipped()) return;
    hvp_session_test::AgentLogin login;
    login.sessions = R"([{"sessionID":"s1","username":"a"},{"sessionID":"s2","username":"b","isConsole":true}])";
    // 44 is the type of the frame that carries the choice back to the agent.
    login.messageTypes = "[42,44]";
    open({agentEntry("Agent", login)});
    ASSERT_TRUE(pumpUntil([&] { return controller_->currentRequest() == 0; }, hvp_session_test::kBound))
        << agents_[0]->readFile("agent.log");
    EXPECT_EQ(recording().last("sheet"), "sheet hvp session select 0");
    EXPECT_EQ(status(0), "Waiting for session select 1 0");
    auto* sessions = YCastPtr<YArray>(recording().requests.back()->objectForKey(text("sessions")));
    ASSERT_TRUE(sessions);
    ASSERT_EQ(sessions->count(), 2u);
    // The second session is the one flagged as console, so this checks that both the order and the
    // flag survive the way from the agent to the sheet.
    auto* second = YCastPtr<YDictionary>(sessions->objectAtIndex(1));
    EXPECT_EQ(utf8(YCastPtr<YString>(second->objectForKey(text("sessionID")))), "s2");
    EXPECT_TRUE(YCastPtr<YNumber>(second->objectForKey(text("isConsole")))->boolValue());

    YSmartPtr<YMutableDictionary> answer = YMutableDictionary::dictionary();
    answer->setObjectForKey(text("s2"), text("selectedSessionID"));
    controller_->viewer()->sheetHVPSessionSelected(answer);
    EXPECT_EQ(status(0), "Proceeding with session select... 1 0");
    // The status above changes as soon as the sheet is answered, so only the agent's log shows
    // that the choice arrived.
    EXPECT_TRUE(agentWrote(*agents_[0], R"({"frame": {"body": "047332", "type": 44}})")) << agents_[0]->readFile("agent.log");
    // Searches everything recorded rather than the current status, which may already have moved
    // on.
    EXPECT_TRUE(pumpUntil([&] { return recording().has("subtitle 0 Receiving screen"); }, hvp_session_test::kBound));
}
