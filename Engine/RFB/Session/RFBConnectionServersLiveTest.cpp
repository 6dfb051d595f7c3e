// The VNC session's main path and authentication outcomes against both Debian servers, x11vnc
// and Xvnc; and where the credentials the user typed go: with the save choice into the entry's
// item in the Secret Service only, never into its shared or device file, and without it nowhere.

#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/RFB/Session/RFBConnectionTestSupport.h"
#include "Engine/ServerList/ServerListSecretService.h"
#include "RizuDuvadudova/YDictionary.h"
#include "Tests/Support/ExternalCommand.h"
#include "ZoduDideruz/Keychain/Platform/Linux/YKeychainLinux.h"

#include <gtest/gtest.h>

#include <string>

using namespace halvane::test;
using namespace halvane::test::vncsession;

namespace {

using Server = VNCTestDisplay::Server;

// The result ends the parameterized test's name, where GoogleTest accepts only letters, digits and
// underscores.
const char* nameOf(Server server)
{
    return server == Server::X11vnc ? "x11vnc" : "Xvnc";
}

// Makes the recorder answer the session's credential question with security type 2 (VNC
// authentication), no user name and the password. Call it before start(), because the question can
// come as soon as the handshake runs.
void answerWith(Session& session, const char* password, bool save)
{
    // The lambda runs later, so it captures its own string instead of the caller's pointer.
    std::string typed = password;
    session.recorder->answer = [typed, save](HVRemoteConnection* connection) {
        YCastPtr<RFBConnection>(connection)->setSecurityChoice(2, nullptr, str(typed.c_str()).get(), save);
    };
}

class RFBConnectionServersLive : public ::testing::TestWithParam<Server> {};

TEST_P(RFBConnectionServersLive, PasswordFirstFrameAndTheScreen)
{
    REQUIRE_VNC_SERVER(GetParam());
    VNCTestDisplay display;
    // A fatal assertion in a helper only leaves the helper; this wrapper also ends the test when
    // the display did not start.
    ASSERT_NO_FATAL_FAILURE(startDisplay(display, "secret", GetParam()));
    Session session(display.port());
    ASSERT_TRUE(session.rfb);
    // The entry stores neither type nor password, so the session has to ask.
    answerWith(session, "secret", false);
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
    // The question comes before the result, so it is already recorded here and needs no wait.
    EXPECT_TRUE(session.recorder->seen("needs 2")) << session.recorder->all();
    session.connection->continueWithInit();
    ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();
    EXPECT_EQ(session.renderer->layerCount(), 1);
    // The reference picture comes from the display itself, not through the session, so a decoding
    // error cannot appear in both pictures.
    RGBImage screen = display.screenshot();
    ASSERT_FALSE(screen.empty());
    EXPECT_EQ(differences(session.rfb->frameBufferLayer().get(), screen), 0);
    YSmartPtr<YDictionary> info = session.connection->connectionInfo();
    ASSERT_TRUE(info);
    YString* encryption = YCastPtr<YString>(info->objectForKey(str("kRemoteConnectionEncryption").get()));
    ASSERT_TRUE(encryption);
    // Type 2 protects only the password exchange; the traffic after it is plain, so the session
    // must report no encryption.
    EXPECT_STREQ(encryption->UTF8String(), "None");
    session.connection->cancel();
    // Checked without a wait: the layer has to be gone by the time cancel() returns.
    EXPECT_EQ(session.renderer->layerCount(), 0);
    EXPECT_EQ(session.recorder->all().find("error"), std::string::npos) << session.recorder->all();
}

TEST_P(RFBConnectionServersLive, AuthenticationOutcomes)
{
    REQUIRE_VNC_SERVER(GetParam());
    VNCTestDisplay display;
    ASSERT_NO_FATAL_FAILURE(startDisplay(display, "secret", GetParam()));
    struct Case {
        const char* name;
        const char* stored; // a stored VNC password, or null
        const char* typed;  // the answer to the question, or null
        const char* expected;
    };
    // Each row has either a stored or a typed password, never both, and this decides whether a
    // question is expected.
    const Case cases[] = {
        {"wrong password", nullptr, "nope", "auth -2050"},
        {"stored password", "secret", nullptr, "auth 0"},
        {"wrong stored password", "stale", nullptr, "auth -2050"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Returning early leaves the entry without a security type, which makes the session ask.
        Session session(display.port(), [&c](RFBSettings* s) {
            if (!c.stored) return;
            s->setSecurityType(2);
            s->setVncPassword(str(c.stored).get());
        });
        ASSERT_TRUE(session.rfb);
        if (c.typed) answerWith(session, c.typed, false);
        ASSERT_EQ(session.connection->start(), 0);
        ASSERT_TRUE(session.recorder->waitFor(c.expected)) << session.recorder->all();
        // The question must come exactly when a typed answer is given. For "wrong stored password"
        // typed is null, so the refusal with -2050 must not lead to a question either.
        EXPECT_EQ(session.recorder->seen("needs 2"), c.typed != nullptr) << session.recorder->all();
        if (std::string(c.expected) != "auth 0") {
            // Refused: no retry and no error event.
            ASSERT_TRUE(session.waitForState(RFBConnection::kStateCancelled));
            // Searched only after the cancelled state, so an error noted on the way there is found
            // too.
            EXPECT_EQ(session.recorder->all().find("error"), std::string::npos) << session.recorder->all();
        }
    }
}

// The typed password, saved, is read back from the real Secret Service (a private gnome-keyring)
// by secret-tool and Python's plistlib; unsaved, no item exists.
class RFBConnectionSavedCredentialsLive : public server_list_test::SecretServiceTest,
                                          public ::testing::WithParamInterface<Server> {};

// Looks the item up by its "service" attribute, which is the entry's uid, and prints its property
// list as sorted key and value pairs. Empty output from secret-tool becomes "no item". The uid is
// pasted into a quoted Python string, so it must contain no quote or backslash.
std::string itemReadBySecretTool(const YString* uid)
{
    const std::string script = std::string("import plistlib, subprocess\n"
                                           "out = subprocess.run([\"secret-tool\", \"lookup\", \"service\", \"") +
                               uid->UTF8String() +
                               "\"], capture_output=True, timeout=20).stdout\n"
                               "d = plistlib.loads(out) if out else {}\n"
                               "print(sorted(d.items()) if d else \"no item\")\n";
    // Trimming drops the newline that print adds, so callers can compare the whole text.
    return trimmed(runPython(script, {}));
}

TEST_P(RFBConnectionSavedCredentialsLive, TypedPasswordGoesToTheKeychainItemOnly)
{
    REQUIRE_VNC_SERVER(GetParam());
    HALVANE_REQUIRE_TOOL("python3");
    VNCTestDisplay display;
    ASSERT_NO_FATAL_FAILURE(startDisplay(display, "s3cret-typed", GetParam()));
    YSmartPtr<YKeychainLinux> keychain = YMake<YKeychainLinux>();
    for (bool save : {true, false}) {
        SCOPED_TRACE(save ? "saved" : "not saved");
        Session session(display.port(), [&](RFBSettings* entry) { entry->setCredentialStore(keychain.get()); });
        answerWith(session, "s3cret-typed", save);
        ASSERT_EQ(session.connection->start(), 0);
        ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
        YSmartPtr<RFBServerSettings> copy = session.connection->settingsCopy();
        ASSERT_TRUE(copy);
        // The chosen type reaches the settings in both rounds; the save choice concerns the
        // password only.
        EXPECT_EQ(YCastPtr<RFBSettings>(copy.get())->securityType(), 2);
        // Saving must also succeed in the unsaved round, where no item may result.
        ASSERT_EQ(copy->saveCredentials(), kYResultOK);
        YSmartPtr<YString> uid = copy->serverUid();
        ASSERT_TRUE(uid);
        // A write on the main thread is queued: it reaches the store after the call returned.
        ASSERT_TRUE(halvane::test::pumpUntil([&] { return keychain->isIdle(); }, 30));
        // Comparing the whole item also shows that nothing besides the password was written to it.
        EXPECT_EQ(itemReadBySecretTool(uid.get()), save ? "[('vncPassword', 's3cret-typed')]" : "no item");
        // Neither file holds the secret, under its key or any other.
        for (YSmartPtr<YDictionary> file : {copy->sharedKeysDictionary(), copy->deviceKeysDictionary()}) {
            ASSERT_TRUE(file);
            EXPECT_FALSE(file->objectForKey(str("vncPassword").get()));
            YSmartPtr<YArray> keys = file->allKeys();
            // The password could turn up under another key, so the string values are searched as
            // well. "s3cret" is the start of "s3cret-typed", so a value holding more than the bare
            // password, or just its beginning, is caught too.
            for (uint64_t i = 0; keys && i < keys->count(); ++i) {
                YString* value = YCastPtr<YString>(file->objectForKey(keys->objectAtIndex(i)));
                EXPECT_FALSE(value && std::string(value->UTF8String()).find("s3cret") != std::string::npos);
            }
        }
        // The removal is queued like the write, so the wait below lets it finish before the next
        // round or the end of the test.
        copy->removeStoredCredentials();
        ASSERT_TRUE(halvane::test::pumpUntil([&] { return keychain->isIdle(); }, 30));
    }
}

// Runs each test once per server, with names ending in /x11vnc or /Xvnc.
INSTANTIATE_TEST_SUITE_P(Servers, RFBConnectionServersLive, ::testing::Values(Server::X11vnc, Server::Xvnc),
                         [](const ::testing::TestParamInfo<Server>& info) { return nameOf(info.param); });
// An instantiation belongs to one fixture, so this one needs its own; the prefix can be the same.
INSTANTIATE_TEST_SUITE_P(Servers, RFBConnectionSavedCredentialsLive,
                         ::testing::Values(Server::X11vnc, Server::Xvnc),
                         [](const ::testing::TestParamInfo<Server>& info) { return nameOf(info.param); });

} // namespace
