// The connection dialog's controller: each answer dictionary reaches exactly one delegate
// operation with its values (wrong types read as absent), cancel and close close the window
// first, the session names of an agent's list, and the messages that reach the window.

#include "Client/Desktop/Sources/Models/Viewer/HVInitDialogController.h"

#include "Client/Desktop/Sources/Models/Viewer/HVCocoaInitDialogController.h"
#include "Client/Desktop/Sources/Models/Viewer/StandIns/HVRecordingInitDialogWindow.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace halvane::test;

namespace {

YSmartPtr<YString> str(const char* text)
{
    return YString::stringWithUTF8String(text);
}
// A null string becomes the word "null", so an argument that never arrived is visible in the
// recorded call and can be compared like any other text.
std::string utf8(const YString* text)
{
    return text ? std::string(text->UTF8String()) : std::string("null");
}

// Records each answer as "operation values", and whether the window was closed by then.
class RecordingDialogDelegate : public YObject, public MHVInitDialogDelegate {
    Y_IMPLEMENTS_INTERFACES()
public:
    static inline const char kClassNameText[] = "RecordingDialogDelegate";
    static inline const YClassName kClassName = kClassNameText;
    YClassName className() const override { return kClassName; }

    void dialogClose(HVInitDialogController* d) override { note(d, "close"); }
    void dialogCancel(HVInitDialogController* d) override { note(d, "cancel"); }
    void dialogReconnect(HVInitDialogController* d) override { note(d, "reconnect"); }
    // The type is written as a number and the store flag as 0 or 1, so type 2, "u", "p" and true
    // give "security 2 u p 1". The expected strings in the tests depend on this exact order and
    // spacing.
    void dialogSecurityDataReady(HVInitDialogController* d, int32_t type, YString* user, YString* password,
                                 bool store) override
    {
        note(d, "security " + std::to_string(type) + " " + utf8(user) + " " + utf8(password) + " " +
                    std::to_string(int(store)));
    }
    void dialogSSHKeyPassphraseReady(HVInitDialogController* d, YString* passphrase, bool store) override
    {
        note(d, "sshPassphrase " + utf8(passphrase) + " " + std::to_string(int(store)));
    }
    void dialogSSHPasswordReady(HVInitDialogController* d, YString* password, bool store) override
    {
        note(d, "sshPassword " + utf8(password) + " " + std::to_string(int(store)));
    }
    void dialogSessionSelectGuest(HVInitDialogController* d) override { note(d, "guest"); }
    void dialogSessionSelectVirtual(HVInitDialogController* d) override { note(d, "virtual"); }
    void dialogSessionSelectRetry(HVInitDialogController* d) override { note(d, "retry"); }
    void dialogRDPAuthDataReady(HVInitDialogController* d, YString* user, YString* password, YString* domain,
                                bool store) override
    {
        note(d, "rdp " + utf8(user) + " " + utf8(password) + " " + utf8(domain) + " " + std::to_string(int(store)));
    }
    void dialogRDPCertificateAccepted(HVInitDialogController* d) override { note(d, "certificate"); }
    void dialogRDPGatewayAuthDataReady(HVInitDialogController* d, YString* user, YString* password, YString* domain,
                                       bool store) override
    {
        note(d, "gateway " + utf8(user) + " " + utf8(password) + " " + utf8(domain) + " " +
                    std::to_string(int(store)));
    }
    void dialogHVPAuthDataReady(HVInitDialogController* d, int32_t type, YString* user, YString* password,
                                bool store) override
    {
        note(d, "hvp " + std::to_string(type) + " " + utf8(user) + " " + utf8(password) + " " +
                    std::to_string(int(store)));
    }
    void dialogHVPSessionSelected(HVInitDialogController* d, YString* sessionID) override
    {
        note(d, "hvpSession " + utf8(sessionID));
    }

    // One entry per delegate operation, in order of arrival. Nothing here empties it, so a test
    // that counts the calls of a single answer has to clear it first.
    std::vector<std::string> calls;
    // What the window had last been told when the latest delegate call came in; later window
    // messages do not change it.
    std::string lastWindowMessage;

private:
    // Reads the window during the delegate call, not after it, which is what makes the order of
    // the two visible to a test. When the cast yields no recording window, the message is set to
    // an empty string.
    void note(HVInitDialogController* dialog, const std::string& call)
    {
        calls.push_back(call);
        auto* window = YCastPtr<HVRecordingInitDialogWindow>(dialog->window());
        lastWindowMessage = window ? window->lastMessage() : "";
    }
};

// An empty list gives an empty dictionary, which the tests use as an answer without any action. A
// value may be of any class, so a test can deliberately store text where a number is expected.
YSmartPtr<YDictionary> answer(std::initializer_list<std::pair<const char*, YSmartPtr<YObject>>> values)
{
    YSmartPtr<YMutableDictionary> dictionary = YMutableDictionary::dictionary();
    for (const auto& [key, value] : values)
        dictionary->setObjectForKey(value.get(), str(key).get());
    return dictionary;
}
YSmartPtr<YObject> number(int32_t value)
{
    return YNumber::numberWithInt(value);
}
YSmartPtr<YObject> flag(bool value)
{
    return YNumber::numberWithBool(value);
}
// The same as str() but typed as YObject, so that texts, numbers and flags can stand side by side
// in one answer() list.
YSmartPtr<YObject> text(const char* value)
{
    return str(value);
}

// Members are built in the order they are declared, and dialog_ takes the raw pointers of the two
// above it, so it must stay last. gtest builds a new fixture for each test, so recorded calls do
// not carry over.
class InitDialogControllerTest : public testing::Test {
protected:
    YSmartPtr<RFBServerSettings> settings_ =
        RFBServerSettings::settingsWithType(str("connectionTypeVNC"), str("Desk"), str("127.0.0.1"));
    YSmartPtr<RecordingDialogDelegate> delegate_ = YMake<RecordingDialogDelegate>();
    YSmartPtr<HVInitDialogController> dialog_ = YMake<HVInitDialogController>(settings_.get(), delegate_.get());

    // Null when the dialog's window is not of the recording kind.
    HVRecordingInitDialogWindow* window() const { return YCastPtr<HVRecordingInitDialogWindow>(dialog_->window()); }
};

} // namespace

TEST_F(InitDialogControllerTest, EachAnswerReachesItsOneOperation)
{
    struct Case {
        YSmartPtr<YDictionary> answer;
        const char* call;
    };
    // Each expected string follows the format of the matching delegate method above. A key left
    // out prints as "null" for a text and as 0 for the store flag, as with action 3, which has no
    // "storeAuth" and expects "sshPassword pw 0". Action 1 carries its type under
    // "selectedSecurityType", action 11 under "selectedAuthType".
    const Case cases[] = {
        {answer({}), "reconnect"},
        {answer({{"action", number(0)}}), "reconnect"},
        {answer({{"action", number(1)}, {"selectedSecurityType", number(2)}, {"username", text("u")},
                 {"password", text("p")}, {"storeAuth", flag(true)}}),
         "security 2 u p 1"},
        {answer({{"action", number(2)}, {"password", text("phrase")}, {"storeAuth", flag(true)}}),
         "sshPassphrase phrase 1"},
        {answer({{"action", number(3)}, {"password", text("pw")}}), "sshPassword pw 0"},
        {answer({{"action", number(5)}}), "guest"},
        {answer({{"action", number(6)}}), "virtual"},
        {answer({{"action", number(7)}}), "retry"},
        {answer({{"action", number(8)}, {"username", text("bob")}, {"password", text("pw")},
                 {"domain", text("CORP")}, {"storeAuth", flag(false)}}),
         "rdp bob pw CORP 0"},
        {answer({{"action", number(9)}}), "certificate"},
        {answer({{"action", number(10)}, {"username", text("g")}, {"storeAuth", flag(true)}}),
         "gateway g null null 1"},
        {answer({{"action", number(11)}, {"selectedAuthType", number(3)}, {"username", text("u")},
                 {"password", text("p")}}),
         "hvp 3 u p 0"},
        {answer({{"action", number(12)}, {"sessionID", text("s-7")}}), "hvpSession s-7"},
        // Values of the wrong class read as absent.
        {answer({{"action", number(1)}, {"selectedSecurityType", text("2")}, {"username", number(5)},
                 {"storeAuth", text("yes")}}),
         "security 0 null null 0"},
    };
    for (const Case& c : cases) {
        // All cases share one delegate, so without this the size check below would also count the
        // answers before it.
        delegate_->calls.clear();
        dialog_->dialogAction(const_cast<YDictionary*>(c.answer.get()));
        // Fails for a second call as well as for none, and stops the test before calls[0] is read
        // from an empty list.
        ASSERT_EQ(delegate_->calls.size(), 1u) << c.call;
        EXPECT_EQ(delegate_->calls[0], c.call);
    }
}

TEST_F(InitDialogControllerTest, UnassignedActionsOnlyLog)
{
    // 4 is a gap between numbers that have an operation, 13 follows the last one used in the case
    // table above, and -1 lies below them all.
    for (int32_t action : {4, 13, -1}) {
        LogCapture log;
        dialog_->dialogAction(const_cast<YDictionary*>(answer({{"action", number(action)}}).get()));
        EXPECT_TRUE(log.contains("InitDlgCtrl", kYLogLevelInfo, "dialog action: " + std::to_string(action) + "."));
    }
    // An action that is not a number acts as no action at all: reconnect.
    dialog_->dialogAction(const_cast<YDictionary*>(answer({{"action", text("4")}}).get()));
    // The list is never cleared in this test, so finding just this one entry also proves that 4,
    // 13 and -1 reached no delegate operation.
    EXPECT_EQ(delegate_->calls, std::vector<std::string>{"reconnect"});
}

TEST_F(InitDialogControllerTest, CancelAndCloseCloseTheWindowBeforeTheDelegateHears)
{
    // Stops here on a null window, since the lines below dereference it.
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->bridge(), dialog_->bridge());
    // Gives the window some other message first, so that the "close" seen below must come from
    // cancel().
    dialog_->showConnectingMessage();
    dialog_->cancel();
    EXPECT_EQ(delegate_->calls, std::vector<std::string>{"cancel"});
    EXPECT_EQ(delegate_->lastWindowMessage, "close");
    // Replaces the "close" left over from cancel(); without a message in between, the last check
    // would pass even if the second close never reached the window.
    dialog_->showError(str("Lost").get(), true);
    // This time the request enters through the bridge, the object the window hands its answers to,
    // while cancel() was called on the dialog itself.
    dialog_->bridge()->close();
    EXPECT_EQ(delegate_->calls.back(), "close");
    EXPECT_EQ(delegate_->lastWindowMessage, "close");
}

TEST_F(InitDialogControllerTest, MessagesReachTheWindowAsTheyAre)
{
    dialog_->requestSessionSelect(nullptr, str("alice").get(), true, false);
    // The null console user is expected as "N/A", and the two flags as 1 and 0 in the order they
    // were passed.
    EXPECT_EQ(window()->lastMessage(), "requestSessionSelect N/A alice 1 0");
    dialog_->requestRDPGatewayAuth(str("bob").get(), str("secret").get(), nullptr, true);
    // A gateway request is expected as an ordinary RDP request whose last flag, isGateway, is 1;
    // the 1 before it is needStore. The recorded message has "***" in place of the password and
    // "(null)" for the missing domain.
    EXPECT_EQ(window()->lastMessage(), "requestRDPAuth bob *** (null) 1 1");
    // Requesting an AMT password is expected to send the window nothing, so the count taken before
    // the call must still hold after it.
    size_t count = window()->messages().size();
    dialog_->requestAMTPassword();
    EXPECT_EQ(window()->messages().size(), count);
}

TEST_F(InitDialogControllerTest, SessionDescriptionsNameEachSession)
{
    // Converts each dictionary to a YObject pointer, the element type the loop below goes over.
    auto session = [](std::initializer_list<std::pair<const char*, YSmartPtr<YObject>>> values) {
        return YSmartPtr<YObject>(answer(values));
    };
    YSmartPtr<YMutableArray> sessions = YMutableArray::array();
    for (const YSmartPtr<YObject>& s : {
             session({{"sessionID", text("__newSession__")}}),
             session({{"sessionID", text("1")}, {"username", text("alice")}, {"isConsole", flag(true)}}),
             session({{"sessionID", text("2")}, {"username", text("bob")}, {"domain", text("CORP")},
                      {"longUsername", text("Bob Smith")}}),
             session({{"sessionID", text("3")}, {"username", text("bob")}, {"domain", text("CORP")},
                      {"longUsername", text("bob")}}),
             session({{"sessionID", text("4")}, {"username", text("bob")}, {"longUsername", text("Bob Smith")}}),
             session({{"sessionID", text("5")}, {"longUsername", text("Bob")}}),
             session({{"sessionID", text("6")}, {"username", text("")}, {"domain", text("")}}),
             session({{"sessionID", number(7)}, {"username", number(1)}, {"isConsole", text("yes")}}),
         })
        sessions->addObject(s.get());
    // An element that is no dictionary must be skipped without leaving a gap: eight sessions and
    // this text go in, eight names come out.
    sessions->addObject(str("not a dictionary").get());

    YSmartPtr<YMutableArray> names = HVInitDialogController::sessionDescriptions(sessions.get());
    struct Want {
        const char* name;
        const char* sessionID;
        bool isConsole;
        bool isNew;
    };
    // A long name comes first with the account in parentheses, and a domain goes before the user
    // name with one backslash. Session 3's long name equals its user name, so only the account
    // remains. Session 5 has no user name, hence the empty parentheses. Session 6 has a domain
    // that is empty but present, so the backslash stays. The last session holds only values of the
    // wrong class and ends up with no name and no ID.
    const Want want[] = {
        {"Create new session", "__newSession__", false, true},
        {"alice", "1", true, false},
        {"Bob Smith (CORP\\bob)", "2", false, false},
        {"CORP\\bob", "3", false, false},
        {"Bob Smith (bob)", "4", false, false},
        {"Bob ()", "5", false, false},
        {"\\", "6", false, false},
        {"", nullptr, false, false},
    };
    // Must stop the test on a mismatch, because the loop reads both lists by the same index.
    ASSERT_EQ(names->count(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        const YDictionary* d = YCastPtr<YDictionary>(names->objectAtIndex(i));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(utf8(d->stringForKey(str("name").get()).get()), want[i].name);
        // utf8() turns a missing ID into "null", so a null in the table is compared as that word.
        EXPECT_EQ(utf8(d->stringForKey(str("sessionID").get()).get()), want[i].sessionID ? want[i].sessionID : "null");
        EXPECT_EQ(d->boolForKey(str("isConsole").get()), want[i].isConsole);
        EXPECT_EQ(d->boolForKey(str("isNew").get()), want[i].isNew);
    }
}
