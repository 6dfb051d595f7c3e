// The credential queue against fake sessions: one sheet at a time with Skip only while more wait,
// answers for the shown item or, with "useTheseCredentials", for every waiting item that can use
// them, Cancel and Cancel All, and answers that lack their keys.

#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MultiViewerFixture.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "Tests/Support/LogCapture.h"

using namespace halvane::test;
using namespace halvane::test::multiviewer;

namespace {

class PromptsTest : public MultiViewerFixture {
protected:
    HVMVCocoaViewer* viewer() const { return controller_->viewer(); }
    static YSmartPtr<YMutableDictionary> answer(std::initializer_list<std::pair<const char*, YSmartPtr<YObject>>> values)
    {
        YSmartPtr<YMutableDictionary> dictionary = YMutableDictionary::dictionary();
        for (const auto& [key, value] : values) dictionary->setObjectForKey(value, text(key));
        return dictionary;
    }
    static YSmartPtr<YObject> number(int32_t value) { return YNumber::numberWithInt(value); }
    static YSmartPtr<YObject> flag(bool value) { return YNumber::numberWithBool(value); }
    static YSmartPtr<YObject> string(const char* value) { return text(value); }
    std::vector<std::string> sheets() const { return recording().starting("sheet "); }
    bool lastUseFlag() const
    {
        auto* value = YCastPtr<YNumber>(recording().requests.back()->objectForKey(text("useTheseCredentials")));
        return value && value->boolValue();
    }
    int count(int32_t index, const std::string& call) const
    {
        return int(std::count(session(index)->calls.begin(), session(index)->calls.end(), call));
    }
};

} // namespace

// Two VNC items offering 2 and 30, and 2 only: type 30 with "useTheseCredentials" continues only
// the first; the second's sheet follows, and its answer without the flag leaves the flag cleared
// for the next prompt.
TEST_F(PromptsTest, SharedCredentialsGoOnlyWhereTheTypeIsOffered)
{
    open({vnc("Desk"), vnc("Lab"), vnc("Lib")});
    session(0)->raiseSecurityTypes({2, 30});
    settle();
    EXPECT_EQ(sheets(), std::vector<std::string>{"sheet security 0"});
    EXPECT_EQ(recording().last("skip"), "skip 0");
    EXPECT_TRUE(lastUseFlag());
    session(1)->raiseSecurityTypes({2});
    settle();
    EXPECT_EQ(sheets().size(), 1u);
    EXPECT_EQ(recording().last("skip"), "skip 1");

    viewer()->sheetSecurityDataReady(answer({{"selectedSecurityType", number(30)},
                                             {"username", string("alice")},
                                             {"password", string("pw")},
                                             {"storeAuth", flag(true)},
                                             {"useTheseCredentials", flag(true)}}));
    EXPECT_EQ(count(0, "security 30 alice pw 1"), 1);
    EXPECT_EQ(status(0), "Authenticating... 1 0");
    EXPECT_EQ(count(1, "security 30 alice pw 1"), 0);
    EXPECT_EQ(status(1), "Waiting for authentication 1 0");
    EXPECT_EQ(sheets(), (std::vector<std::string>{"sheet security 0", "sheet security 1"}));
    EXPECT_EQ(recording().last("skip"), "skip 0");
    EXPECT_EQ(controller_->currentRequest(), 1);
    // The request carries the session's settings and what the server offered.
    YDictionary* request = recording().requests.back();
    EXPECT_TRUE(YCastPtr<RFBServerSettings>(request->objectForKey(text("settings"))));
    EXPECT_EQ(utf8(YCastPtr<YString>(request->objectForKey(text("name")))), "Lab");

    viewer()->sheetSecurityDataReady(answer({{"selectedSecurityType", number(2)}, {"password", string("pw2")}}));
    EXPECT_EQ(count(1, "security 2 <null> pw2 0"), 1);
    EXPECT_EQ(controller_->currentRequest(), -1);
    EXPECT_EQ(controller_->pendingRequests()->count(), 0u);
    session(2)->raiseSecurityTypes({2});
    settle();
    EXPECT_FALSE(lastUseFlag());
}

// The types that ask the remote user wait for them; the others authenticate.
TEST_F(PromptsTest, StatusOfTheChosenType)
{
    struct Case {
        bool hvp;
        int32_t type;
        const char* status;
    };
    const Case cases[] = {
        {false, 31, "Waiting for remote user..."}, {false, 32, "Waiting for remote user..."},
        {false, 30, "Authenticating..."},          {true, 2, "Waiting for remote user..."},
        {true, 3, "Waiting for remote user..."},   {true, 1, "Authenticating..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hvp) + " " + std::to_string(c.type));
        controller_ = nullptr;
        recording() = Recording{};
        open({c.hvp ? hvp("Desk") : vnc("Desk")});
        if (c.hvp) {
            session(0)->raiseHVPAuthTypes({1, 2, 3});
            settle();
            viewer()->sheetHVPAuthDataReady(answer({{"hvpSelectedAuthType", number(c.type)},
                                                    {"hvpUsername", string("bob")},
                                                    {"hvpPassword", string("pw")}}));
            EXPECT_EQ(count(0, "hvp auth " + std::to_string(c.type) + " bob pw 0"), 1);
        } else {
            session(0)->raiseSecurityTypes({30, 31, 32});
            settle();
            viewer()->sheetSecurityDataReady(answer({{"selectedSecurityType", number(c.type)}}));
            EXPECT_EQ(count(0, "security " + std::to_string(c.type) + " <null> <null> 0"), 1);
        }
        EXPECT_EQ(status(0), std::string(c.status) + " 1 0");
        EXPECT_EQ(action(0), HVMultiViewerController::kActionBusy);
    }
}

// SSH prompts: with the flag one answer serves every waiting SSH password prompt (and only
// those); without it one at a time.
TEST_F(PromptsTest, SSHPasswordsTogetherOrOneByOne)
{
    for (bool together : {true, false}) {
        SCOPED_TRACE(together);
        controller_ = nullptr;
        recording() = Recording{};
        open({vnc("A"), vnc("B"), vnc("C"), vnc("D")});
        for (int32_t i = 0; i < 3; ++i) controller_->connectionSSHRequestPassword(connection(i));
        controller_->connectionSSHRequestKeyPassphrase(connection(3));
        EXPECT_EQ(status(1), "Waiting for SSH password 1 0");
        auto* request = recording().requests.back().get();
        EXPECT_TRUE(YCastPtr<YNumber>(request->objectForKey(text("storeAuth"))));
        viewer()->sheetSSHPasswordReady(answer({{"sshPassword", string("pw")}, {"useTheseCredentials", flag(together)}}));
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(status(i), together || i == 0 ? "Proceeding with SSH password... 1 0" : "Waiting for SSH password 1 0");
        EXPECT_EQ(status(3), "Waiting for SSH key passphrase 1 0");
        EXPECT_EQ(controller_->pendingRequests()->count(), together ? 1u : 3u);
        EXPECT_EQ(recording().last("sheet"), together ? "sheet ssh passphrase 3" : "sheet ssh password 1");
    }
}

// Skip moves the shown request behind the others and is offered only while more than one waits.
TEST_F(PromptsTest, SkipDefersTheShownRequest)
{
    open({vnc("Desk"), hvp("Lab")});
    session(0)->raiseSecurityTypes({2});
    session(1)->raiseHVPAuthTypes({1});
    settle();
    EXPECT_EQ(recording().last("skip"), "skip 1");
    viewer()->sheetSkipped();
    EXPECT_EQ(sheets(), (std::vector<std::string>{"sheet security 0", "sheet hvp auth 1"}));
    viewer()->sheetSkipped();
    EXPECT_EQ(recording().last("sheet"), "sheet security 0");
    viewer()->sheetSecurityDataReady(answer({{"selectedSecurityType", number(2)}}));
    EXPECT_EQ(recording().last("sheet"), "sheet hvp auth 1");
    EXPECT_EQ(recording().last("skip"), "skip 0");
}

// Cancel marks the shown item, Cancel All every waiting item, "Canceled" with state 2; their
// sessions are dropped and a later double-click reconnects them.
TEST_F(PromptsTest, CancelAndCancelAll)
{
    open({vnc("A"), vnc("B"), vnc("C")});
    for (int32_t i = 0; i < 3; ++i) session(i)->raiseSecurityTypes({2});
    settle();
    viewer()->sheetCancelled();
    EXPECT_EQ(status(0), "Canceled 0 0");
    EXPECT_EQ(action(0), HVMultiViewerController::kActionFailed);
    EXPECT_TRUE(session(0)->cancelled);
    EXPECT_EQ(recording().last("sheet"), "sheet security 1");

    viewer()->sheetCancelledAll();
    for (int32_t i = 1; i < 3; ++i) {
        EXPECT_EQ(status(i), "Canceled 0 0");
        EXPECT_EQ(action(i), HVMultiViewerController::kActionFailed);
        EXPECT_TRUE(session(i)->cancelled);
    }
    EXPECT_EQ(controller_->pendingRequests()->count(), 0u);
    EXPECT_EQ(controller_->currentRequest(), -1);
    EXPECT_EQ(recording().last("skip"), "skip 0");

    HVMultiViewerConnection* cancelled = connection(2);
    viewer()->rendererItemDoubleClicked(2);
    EXPECT_NE(connection(2), cancelled);
    EXPECT_EQ(status(2), "Reconnecting... 1 0");
    // A cancelled item's late events change nothing.
    recording().clear();
    session(1)->cancelled = false;
    session(1)->raiseAuthResult(0);
    settle();
    EXPECT_TRUE(recording().calls.empty());
}

// The Apple session choice and the HVP session list: the request's keys, and the answers; a
// session without "sessionID" and an answer without its keys go on as none.
TEST_F(PromptsTest, SessionChoices)
{
    YSmartPtr<RFBServerSettings> desk = vnc("Desk");
    YCastPtr<RFBSettings>(desk.get())->setAppleUsername(text("carol"), nullptr);
    open({desk, hvp("Lab")});
    session(0)->raiseSessionSelect(nullptr, true, false);
    settle();
    YDictionary* apple = recording().requests.back();
    EXPECT_FALSE(apple->objectForKey(text("userOnConsole")));
    EXPECT_EQ(utf8(YCastPtr<YString>(apple->objectForKey(text("userLoggingIn")))), "carol");
    EXPECT_TRUE(YCastPtr<YNumber>(apple->objectForKey(text("wouldAsk")))->boolValue());
    EXPECT_FALSE(YCastPtr<YNumber>(apple->objectForKey(text("wouldLogin")))->boolValue());
    viewer()->sheetSessionSelected(true);
    EXPECT_EQ(count(0, "apple session 1"), 1);
    EXPECT_EQ(status(0), "Proceeding with session select... 1 0");

    YSmartPtr<YMutableArray> sessions = YMutableArray::array();
    YSmartPtr<YMutableDictionary> console = YMutableDictionary::dictionary();
    console->setObjectForKey(text("dave"), text("username"));
    console->setObjectForKey(YNumber::numberWithBool(true), text("isConsole"));
    sessions->addObject(console);
    session(1)->raiseHVPSessions(sessions);
    settle();
    EXPECT_EQ(status(1), "Waiting for session select 1 0");
    auto* shown = YCastPtr<YArray>(recording().requests.back()->objectForKey(text("sessions")));
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->count(), 1u);
    auto* first = YCastPtr<YDictionary>(shown->objectAtIndex(0));
    EXPECT_FALSE(first->objectForKey(text("sessionID")));
    EXPECT_TRUE(YCastPtr<YNumber>(first->objectForKey(text("isConsole")))->boolValue());
    LogCapture log;
    viewer()->sheetHVPSessionSelected(YMutableDictionary::dictionary());
    EXPECT_TRUE(log.contains("MVController", kYLogLevelDebug, "selected sessionID: [NULL]."));
    EXPECT_EQ(count(1, "hvp session <null>"), 1);
    EXPECT_EQ(status(1), "Proceeding with session select... 1 0");
}

// Answers that lack their keys go on with false, 0 or none; answers with nothing shown do nothing.
TEST_F(PromptsTest, AnswersWithoutTheirKeys)
{
    open({vnc("Desk")});
    viewer()->sheetSecurityDataReady(YMutableDictionary::dictionary());
    viewer()->sheetCancelled();
    EXPECT_EQ(session(0)->calls, (std::vector<std::string>{"renderer", "start"}));
    session(0)->raiseSecurityTypes({2});
    settle();
    viewer()->sheetSecurityDataReady(answer({{"username", YNumber::numberWithInt(5)}}));
    EXPECT_EQ(count(0, "security 0 <null> <null> 0"), 1);
    EXPECT_EQ(controller_->currentRequest(), -1);
}
