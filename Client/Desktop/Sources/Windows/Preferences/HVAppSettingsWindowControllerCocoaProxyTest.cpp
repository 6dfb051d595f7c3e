// The proxy section of the network pane on the recording toolkit: loading the stored choice,
// switching between the choices, the enabling rules, Apply with the keychain item (and the old
// settings value it replaces), and checks against a real microsocks with a user name and
// password inside namespaces of the test's own, whose peer listens on port 443 at the address
// "gsURL" names: valid, a wrong password, an unreachable proxy (nftables drops its packets), an
// address no name can have, and checks a newer check or a type choice cancels; and the section
// alone on a bare view, with no window: its enabling rules and the typed values it keeps.

#include "Client/Desktop/Sources/Windows/Preferences/HVAppSettingsWindowControllerCocoaProxy.h"
#include "Client/Desktop/Sources/Windows/Preferences/HostPanesTestSupport.h"
#include "Client/Desktop/Sources/Windows/Preferences/PreferencesTestSupport.h"

#include "Client/Desktop/Sources/Models/Settings/HVKeyStrings.h"
#include "Client/Desktop/Sources/Models/Settings/HVProxyPassword.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/NetworkNamespace.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestDaemon.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YUserDefaultsFile.h"
#include "ZoduDideruz/AppServices/YAppSettingsLocalApple.h"
#include "ZoduDideruz/Keychain/RecordingKeychain.h"
#include "ZoduDideruz/ProxyClients/YProxySettings.h"
#include "ZoduDideruz/ProxyClients/YSocketConnector.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <string>

using namespace halvane::test::preferences;

namespace {

// Refuses every write, as a locked keychain does.
class RefusingProxyKeychain : public halvane::test::RecordingKeychain {
public:
    // Only writing fails; reading is inherited. storeCustomProxy therefore gets its failure from
    // setPassword, before it writes the first settings key.
    YResult addOrUpdate(const YDictionary*, const YDictionary*) override { return kYResultFail; }
};

// Drives the section through a whole preferences window. The pane reads the store only when it
// loads, so a test first puts keys and password in place and then calls reload.
class ProxyPaneTest : public PreferencesTest {
protected:
    void SetUp() override
    {
        PreferencesTest::SetUp();
        for (const char* key : {"proxyType", "proxyHost", "proxyPort", "proxyUsername", "proxyPassword", "gsURL"})
            store()->removeObjectForKey(YStr(key).get());
        keychain = YMake<halvane::test::RecordingKeychain>();
        // Apply replaces the proxy settings of the whole process, so the ones found here are put
        // back in TearDown.
        previous = YProxySettings::currentSettings();
    }
    void TearDown() override
    {
        // What the next tests' windows load stays free of the custom choice.
        for (const char* key : {"proxyType", "proxyHost", "proxyPort", "proxyUsername", "proxyPassword", "gsURL"})
            store()->removeObjectForKey(YStr(key).get());
        YProxySettings::setCurrentSettings(previous.get());
        PreferencesTest::TearDown();
    }
    // A new window loaded from what is stored now, over the test's keychain.
    void reload(YKeychain* store = nullptr)
    {
        prefs->cleanup();
        prefs->window()->close();
        prefs = YMake<HVAppSettingsWindowControllerCocoa>();
        // The parameter hides the fixture's store() and is a keychain, not the settings. It is
        // handed over before the window is shown, so that the password is looked up there and not
        // in the shared keychain.
        prefs->setKeychain(store ? store : keychain.get());
        prefs->showWithKeyMapperProfile(nullptr);
        prefs->toolbarAction(HVAppSettingsWindowControllerCocoa::kNetwork);
    }
    // Writes the settings keys only; a test that needs a password puts it into the keychain
    // itself.
    void storeCustom(const char* host, int32_t port, const char* user)
    {
        YAppSettings::setIntForKey(store(), 2, YStr("proxyType").get());
        store()->setObjectForKey(YStr(host).get(), YStr("proxyHost").get());
        YAppSettings::setIntForKey(store(), port, YStr("proxyPort").get());
        store()->setObjectForKey(YStr(user).get(), YStr("proxyUsername").get());
    }
    // Goes in as a user's edit, so that the change reaches routeProxyTextChange; setting the
    // string directly would not count as typing.
    void type(HVTextField* field, const char* text) { field->userDidEdit(YStr(text).get()); }
    void choose(HVButton* radio) { radio->userClicked(true); }
    std::string field(const YSmartPtr<HVTextField>& which) const { return utf8(which->stringValue()); }
    std::string status() const { return utf8(prefs->proxyPane().m_proxyCheckStatusLabel->stringValue()); }
    std::string storedText(const char* key) const { return utf8(YAppSettings::stringForKey(store(), YStr(key).get()).get()); }
    std::string keychainPassword() const
    {
        YSmartPtr<YData> secret = keychain->passwordForService(YStr(HVProxyPassword::kKeychainName).get());
        return secret ? std::string(static_cast<const char*>(secret->bytes()), size_t(secret->length())) : "<none>";
    }

    YSmartPtr<halvane::test::RecordingKeychain> keychain;
    YSmartPtr<YProxySettings> previous;
};

TEST_F(ProxyPaneTest, TheStoredCustomProxyFillsTheFieldsAndOtherTypesShowTheSystemChoice)
{
    storeCustom("socks.example", 1080, "tester");
    ASSERT_EQ(keychain->setPassword(YData::dataWithBytes("pw", 2).get(), YStr(HVProxyPassword::kKeychainName).get()), 0);
    reload();
    EXPECT_TRUE(prefs->proxyPane().m_customProxyButton->state());
    EXPECT_FALSE(prefs->proxyPane().m_systemProxyButton->state());
    EXPECT_EQ(field(prefs->proxyPane().m_proxyAddressField), "socks.example");
    EXPECT_EQ(field(prefs->proxyPane().m_proxyPortField), "1080");
    EXPECT_EQ(field(prefs->proxyPane().m_proxyUsernameField), "tester");
    EXPECT_EQ(field(prefs->proxyPane().m_proxyPasswordField), "pw");
    EXPECT_EQ(utf8(prefs->proxyPane().m_proxyAddressField->placeholderString()), "required");
    EXPECT_TRUE(prefs->proxyPane().m_proxyAddressField->isEnabled());
    EXPECT_TRUE(prefs->proxyPane().m_proxyCheckButton->isEnabled());
    // The values are complete, yet Apply is off because loading is not a change.
    EXPECT_FALSE(prefs->proxyPane().m_proxyApplyButton->isEnabled());
    // A custom type without a stored port shows "0", as the stored number reads.
    store()->removeObjectForKey(YStr("proxyPort").get());
    reload();
    EXPECT_EQ(field(prefs->proxyPane().m_proxyPortField), "0");

    // The numbers on both sides of 2 show that nothing but 2 selects the custom proxy; 0 is also
    // how an absent key reads.
    for (int32_t type : {0, 1, 3}) {
        SCOPED_TRACE(type);
        YAppSettings::setIntForKey(store(), type, YStr("proxyType").get());
        reload();
        EXPECT_TRUE(prefs->proxyPane().m_systemProxyButton->state());
        EXPECT_EQ(field(prefs->proxyPane().m_proxyAddressField), "");
        EXPECT_EQ(utf8(prefs->proxyPane().m_proxyAddressField->placeholderString()), "");
        EXPECT_FALSE(prefs->proxyPane().m_proxyAddressField->isEnabled());
        EXPECT_FALSE(prefs->proxyPane().m_proxyAddressLabel->isEnabled());
        EXPECT_FALSE(prefs->proxyPane().m_proxyCheckButton->isEnabled());
        EXPECT_FALSE(prefs->proxyPane().m_proxyApplyButton->isEnabled());
    }
    // Apply of the system choice stores 1 and keeps the custom keys; loaded again, the custom
    // fields come up empty.
    choose(prefs->proxyPane().m_systemProxyButton.get());
    // The system button was already on, and the click still counts as a change.
    EXPECT_TRUE(prefs->proxyPane().m_proxyApplyButton->isEnabled());
    prefs->proxyPane().m_proxyApplyButton->performClick();
    EXPECT_FALSE(prefs->proxyPane().m_proxyApplyButton->isEnabled());
    EXPECT_EQ(YAppSettings::intForKey(store(), YStr("proxyType").get()), 1);
    EXPECT_EQ(storedText("proxyHost"), "socks.example");
    EXPECT_EQ(keychainPassword(), "pw");
    // The host is still in the store, but loading under type 1 clears the remembered values, so
    // the custom choice starts empty.
    reload();
    choose(prefs->proxyPane().m_customProxyButton.get());
    EXPECT_EQ(field(prefs->proxyPane().m_proxyAddressField), "");
}

TEST_F(ProxyPaneTest, SwitchingToTheSystemChoiceAndBackShowsTheTypedValuesWithoutStoringThem)
{
    reload();
    choose(prefs->proxyPane().m_customProxyButton.get());
    // Choosing custom sets the change flag, but with empty fields the choice is incomplete, so
    // both buttons stay off.
    EXPECT_FALSE(prefs->proxyPane().m_proxyCheckButton->isEnabled());
    EXPECT_FALSE(prefs->proxyPane().m_proxyApplyButton->isEnabled());
    type(prefs->proxyPane().m_proxyAddressField.get(), "10.0.0.9");
    // An address alone is not enough; the port has to follow.
    EXPECT_FALSE(prefs->proxyPane().m_proxyCheckButton->isEnabled());
    type(prefs->proxyPane().m_proxyPortField.get(), "1081");
    type(prefs->proxyPane().m_proxyUsernameField.get(), "me");
    type(prefs->proxyPane().m_proxyPasswordField.get(), "secret");
    EXPECT_TRUE(prefs->proxyPane().m_proxyCheckButton->isEnabled());
    EXPECT_TRUE(prefs->proxyPane().m_proxyApplyButton->isEnabled());
    // The fields go blank while the remembered values stay, which the way back to custom then
    // shows.
    choose(prefs->proxyPane().m_systemProxyButton.get());
    EXPECT_EQ(field(prefs->proxyPane().m_proxyAddressField), "");
    EXPECT_FALSE(prefs->proxyPane().m_proxyCheckButton->isEnabled());
    choose(prefs->proxyPane().m_customProxyButton.get());
    EXPECT_EQ(field(prefs->proxyPane().m_proxyAddressField), "10.0.0.9");
    EXPECT_EQ(field(prefs->proxyPane().m_proxyPortField), "1081");
    EXPECT_EQ(field(prefs->proxyPane().m_proxyPasswordField), "secret");
    // Either no type is stored or it is something other than 2: typing and switching must not save
    // the custom choice.
    EXPECT_FALSE(store()->hasKey(YStr("proxyType").get()) &&
                 YAppSettings::intForKey(store(), YStr("proxyType").get()) == 2);
    EXPECT_EQ(keychainPassword(), "<none>");
    // The port formatter refuses what no port is.
    for (const char* refused : {"0", "65536", "1e3", "080"})
        EXPECT_FALSE(prefs->proxyPane().m_proxyPortField->filterProposedText(YStr(refused).get())) << refused;
    // The upper end of the port range: 65535 passes where 65536 was refused.
    EXPECT_TRUE(prefs->proxyPane().m_proxyPortField->filterProposedText(YStr("65535").get()));
}

TEST_F(ProxyPaneTest, ApplyStoresTheKeysAndTheKeychainItemAndInstallsTheProxy)
{
    // Puts a password under the old settings key while the keychain is empty, so that Apply has
    // something to move.
    store()->setObjectForKey(YStr("legacy").get(), YStr("proxyPassword").get());
    storeCustom("127.0.0.1", 1080, "tester");
    reload();
    // The old settings value is read while the keychain has none.
    EXPECT_EQ(field(prefs->proxyPane().m_proxyPasswordField), "legacy");
    // Only the port is edited; host, user name and password have to reach Apply from what was
    // loaded.
    type(prefs->proxyPane().m_proxyPortField.get(), "1090");
    prefs->proxyPane().m_proxyApplyButton->performClick();
    EXPECT_EQ(YAppSettings::intForKey(store(), YStr("proxyType").get()), 2);
    EXPECT_EQ(YAppSettings::intForKey(store(), YStr("proxyPort").get()), 1090);
    EXPECT_EQ(storedText("proxyUsername"), "tester");
    // The password has moved: it is in the keychain now, and the old settings key is gone.
    EXPECT_EQ(keychainPassword(), "legacy");
    EXPECT_FALSE(store()->hasKey(YStr("proxyPassword").get()));
    // Looks at what the process uses from now on, apart from what was stored.
    YSmartPtr<YProxySettings> current = YProxySettings::currentSettings();
    ASSERT_TRUE(current);
    EXPECT_FALSE(current->isSystemSettings());
    YSmartPtr<YProxyInfo> proxy = current->proxyForScheme(YStr("tcp").get());
    ASSERT_TRUE(proxy);
    EXPECT_EQ(utf8(proxy->host().get()), "127.0.0.1");
    EXPECT_EQ(proxy->port(), 1090);
    EXPECT_EQ(utf8(proxy->password().get()), "legacy");
    // Apply stays off until the pane next validates.
    EXPECT_FALSE(prefs->proxyPane().m_proxyApplyButton->isEnabled());
    // One edit runs the validation again, which brings Apply back.
    type(prefs->proxyPane().m_proxyUsernameField.get(), "other");
    EXPECT_TRUE(prefs->proxyPane().m_proxyApplyButton->isEnabled());

    // A keychain that refuses the password leaves every stored key as it was.
    YSmartPtr<RefusingProxyKeychain> refusing = YMake<RefusingProxyKeychain>();
    reload(refusing.get());
    type(prefs->proxyPane().m_proxyAddressField.get(), "10.9.9.9");
    prefs->proxyPane().m_proxyApplyButton->performClick();
    EXPECT_EQ(storedText("proxyHost"), "127.0.0.1");
    EXPECT_EQ(storedText("proxyUsername"), "tester");
}

// Takes the fixture that has a server list, which Apply needs in order to restart a cloud session.
class ProxyApplyRestartTest : public HostPanesTest {};

TEST_F(ProxyApplyRestartTest, ApplyRestartsTheServerListsCloudSession)
{
    // Names under .invalid are reserved and never resolve, so no real service can be reached.
    list->setCloudServerURL(YStr("https://cloud.halvane.invalid").get());
    halvane::test::LogCapture log;
    prefs->toolbarAction(HVAppSettingsWindowControllerCocoa::kNetwork);
    // Going to custom and back leaves the system choice on with the change flag set, which is what
    // turns Apply on.
    prefs->proxyPane().m_customProxyButton->userClicked(true);
    prefs->proxyPane().m_systemProxyButton->userClicked(true);
    prefs->proxyPane().m_proxyApplyButton->performClick();
    int restarts = 0;
    // Restarts are counted by the line the list logs for one. rfind with position 0 matches at the
    // start of the message only.
    for (const auto& record : log.records())
        restarts += record.tag == "HVServerList" && record.message.rfind("no cloud service at", 0) == 0;
    EXPECT_EQ(restarts, 1);
    EXPECT_TRUE(YProxySettings::currentSettings() && YProxySettings::currentSettings()->isSystemSettings());
}

// The checks against a real proxy, inside namespaces of the test's own.

bool listenInPeer(halvane::test::PeerNamespace* peer, int* listener)
{
    // A socket belongs to the network namespace it is created in, so it has to be opened inside
    // the peer. The descriptor is handed back for the test to close at its end.
    peer->run([listener] {
        *listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(443);
        inet_pton(AF_INET, "10.77.0.2", &address.sin_addr);
        int on = 1;
        setsockopt(*listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // Nothing ever accepts a connection. The kernel completes the handshake for those waiting
        // in the backlog, and that is enough for a check that only opens one.
        if (bind(*listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(*listener, 16) != 0) {
            close(*listener);
            *listener = -1;
        }
    });
    // A failed socket, bind or listen leaves -1 here.
    return *listener >= 0;
}

TEST_F(ProxyPaneTest, ChecksThroughARealSocksProxy)
{
    // Comes first, so that the listener, the proxy and the packet rules below stay within the
    // test's own network.
    HALVANE_RUN_IN_NAMESPACES();
    for (const char* tool : {"microsocks", "nft"}) HALVANE_REQUIRE_TOOL(tool);
    halvane::test::PeerNamespace peer;
    ASSERT_TRUE(peer.entered());
    ASSERT_TRUE(peer.link());
    int listener = -1;
    ASSERT_TRUE(listenInPeer(&peer, &listener));
    halvane::test::TestDaemon microsocks("microsocks");
    const int port = halvane::test::freeLoopbackPort();
    ASSERT_EQ(microsocks.start({"microsocks", "-i", "127.0.0.1", "-p", std::to_string(port), "-u", "tester", "-P",
                                "pass word"},
                               port),
              "");
    // The check takes the host from this URL and adds port 443, which is where the peer listens. A
    // numeric address needs no name lookup.
    store()->setObjectForKey(YStr("https://10.77.0.2").get(), YStr("gsURL").get());
    storeCustom("127.0.0.1", port, "tester");
    // The password has a space in it and is 9 bytes long; it has to equal the one microsocks was
    // started with.
    ASSERT_EQ(keychain->setPassword(YData::dataWithBytes("pass word", 9).get(), YStr(HVProxyPassword::kKeychainName).get()), 0);
    reload();
    // Set after reload, which makes a new controller. One second is enough for the local proxy and
    // keeps the unreachable case short.
    prefs->setProxyCheckTimeout(1);
    // Usable right after a check is started, because proxyCheckAction sets "Checking..." before it
    // returns.
    auto finished = [&] { return status() != "Checking..."; };

    prefs->proxyPane().m_proxyCheckButton->performClick();
    // What the click does at once, before the outcome can arrive: the status changes, and the
    // fields and the button are locked.
    EXPECT_EQ(status(), "Checking...");
    EXPECT_FALSE(prefs->proxyPane().m_proxyAddressField->isEnabled());
    EXPECT_FALSE(prefs->proxyPane().m_proxyCheckButton->isEnabled());
    ASSERT_TRUE(halvane::test::pumpUntil(finished, 30));
    EXPECT_EQ(status(), "Proxy settings valid");
    EXPECT_TRUE(prefs->proxyPane().m_proxyCheckButton->isEnabled());
    EXPECT_FALSE(prefs->proxyChecker());

    // An empty expected text means that any failure message will do. A name of 300 letters is
    // longer than DNS allows, both for one label (63) and for a whole name (253).
    struct Case {
        const char* what;
        std::string address, password, expected;
    } cases[] = {
        {"wrong password", "127.0.0.1", "wrong", "Proxy: invalid username or password"},
        {"address no name can have", std::string(300, 'a'), "pass word", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both values are typed each time, so a case does not inherit the wrong value of the one
        // before.
        type(prefs->proxyPane().m_proxyAddressField.get(), c.address.c_str());
        type(prefs->proxyPane().m_proxyPasswordField.get(), c.password.c_str());
        // Return in a field starts the check.
        prefs->proxyPane().m_proxyPasswordField->doCommandBySelector("insertNewline:");
        ASSERT_TRUE(halvane::test::pumpUntil(finished, 30));
        EXPECT_NE(status(), "Proxy settings valid");
        EXPECT_NE(status(), "");
        if (!c.expected.empty()) EXPECT_EQ(status(), c.expected);
    }
    // Back to the working values, so that the next check can fail only because of the dropped
    // packets.
    type(prefs->proxyPane().m_proxyAddressField.get(), "127.0.0.1");
    type(prefs->proxyPane().m_proxyPasswordField.get(), "pass word");

    // An unreachable proxy: its packets are dropped, the check ends with the connector's time-out.
    ASSERT_TRUE(halvane::test::sh("nft add table ip hv && nft add chain ip hv out '{ type filter hook output priority 0; }' && "
                                  "nft add rule ip hv out tcp dport " + std::to_string(port) + " drop"));
    prefs->proxyCheckAction();
    ASSERT_TRUE(halvane::test::pumpUntil(finished, 30));
    EXPECT_NE(status(), "Proxy settings valid");
    // Which error a dropped connection ends with is left open; the status just has to be the
    // description of the recorded result.
    EXPECT_EQ(status(), utf8(HVKeyStrings::errorDescription(prefs->proxyCheckResult(), nullptr).get()));

    // A type choice cancels a running check, which then shows nothing.
    halvane::test::LogCapture log;
    // The drop rule is still in force, so this check is surely waiting when the type choice
    // cancels it.
    prefs->proxyCheckAction();
    ASSERT_TRUE(prefs->proxyChecker());
    choose(prefs->proxyPane().m_systemProxyButton.get());
    EXPECT_FALSE(prefs->proxyChecker());
    // The thread logs this line after the point where it would post a result. Once the line is
    // there, pumping the pending calls would deliver a stray outcome and the check below would
    // notice it.
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return log.contains("AppSettingsWnd", kYLogLevelDebug, "checker thread done."); }, 30));
    halvane::test::pumpPending();
    EXPECT_EQ(status(), "");

    // A newer check replaces one still running: only the newer one's outcome shows.
    choose(prefs->proxyPane().m_customProxyButton.get());
    // Started while packets are still dropped, so it hangs. The rules are then lifted and a second
    // check takes its place.
    prefs->proxyCheckAction();
    ASSERT_TRUE(halvane::test::sh("nft flush ruleset"));
    prefs->proxyCheckAction();
    ASSERT_TRUE(halvane::test::pumpUntil(finished, 30));
    EXPECT_EQ(status(), "Proxy settings valid");
    // Three threads have run since the log capture began: the one cancelled by the type choice,
    // the replaced one and the last one. Waiting for them all lets a late result of the replaced
    // check come in before the status is read again.
    ASSERT_TRUE(halvane::test::pumpUntil([&] {
        int done = 0;
        for (const auto& record : log.records()) done += record.message == "checker thread done.";
        return done >= 3;
    }, 30));
    halvane::test::pumpPending();
    EXPECT_EQ(status(), "Proxy settings valid");

    // Applied, the proxy carries the process's later connections.
    prefs->proxyPane().m_proxyApplyButton->performClick();
    YSmartPtr<YProxyInfo> proxy = YProxySettings::currentSettings()->proxyForScheme(YStr("tcp").get());
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->port(), port);
    // A fresh connector with the installed proxy reaches the peer, which shows that the applied
    // values work outside the pane too.
    YSmartPtr<YSocketConnector> later = YSocketConnector::connector();
    later->setProxySettings(proxy.get());
    EXPECT_EQ(later->connect(YHostEndpoint::endpointWithHost(YStr("10.77.0.2").get(), 443).get(), nullptr, 20), 0);
    later->cancel();
    close(listener);
}

} // namespace

namespace {

// What keeps the section's checks alive: any object of the library.
class ProxySectionOwner : public YObject {};

// The proxy section alone, built on a bare view with no window or controller, loaded from a
// store of its own without a custom proxy.
class ProxySectionTest : public testing::Test {
protected:
    void SetUp() override
    {
        fake = HVFakeBackend::install();
        // Each test gets a file named after itself, and a leftover of an earlier run is removed,
        // so no stored choice leaks in.
        const std::string file = halvane::test::testHome() + "/proxy-section-" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name() + ".plist";
        std::remove(file.c_str());
        store = YMake<YAppSettingsLocalApple>(YMake<YUserDefaultsFile>(YStr(file.c_str()).get()).get());
        // Has to come before loadProxySettings, which would otherwise read the shared store.
        section.setSettings(store);
        // With no delegate for the fields, text changes do not reach the section by themselves;
        // type() hands them over.
        section.build(pane.get(), nullptr, labels, controls);
        section.localize();
        section.loadProxySettings();
    }
    void TearDown() override { HVUIBackend::setShared(nullptr); }
    // What the fields' delegate hands the section for a typed text.
    bool type(HVTextField* field, const char* text)
    {
        // The text is set first, because routeProxyTextChange reads it from the field.
        field->setStringValue(YStr(text).get());
        return section.routeProxyTextChange(field);
    }
    std::string text(const YSmartPtr<HVTextField>& field) const { return utf8(field->stringValue()); }

    YSmartPtr<HVFakeBackend> fake;
    YSmartPtr<YAppSettings> store;
    YSmartPtr<ProxySectionOwner> owner = YMake<ProxySectionOwner>();
    YSmartPtr<HVView> pane = YMake<HVView>(YRect{0, 0, 500, 200});
    std::vector<HVView*> labels, controls;
    // Declared after the owner and so destroyed before it, as the section holds only a plain
    // pointer to it. The list function answers null, so there is no cloud session to restart.
    HVAppSettingsWindowControllerCocoaProxy section{owner.get(), [] { return nullptr; }};
};

} // namespace

TEST_F(ProxySectionTest, TheCustomChoiceEnablesItsFieldsAndKeepsWhatWasTypedWithoutStoringIt)
{
    // The pane was made 200 points high; build raises it to the 310 its rows need.
    EXPECT_EQ(pane->frame().height, 310);
    EXPECT_EQ(labels.size(), 5u);
    // Two radio buttons, Check, the status and Apply. The four text fields are missing on purpose,
    // as placeFields positions them.
    EXPECT_EQ(controls.size(), 5u);
    EXPECT_TRUE(section.m_systemProxyButton->state());
    EXPECT_FALSE(section.m_proxyAddressField->isEnabled());
    EXPECT_FALSE(section.m_proxyCheckButton->isEnabled());
    EXPECT_FALSE(section.m_proxyApplyButton->isEnabled());

    // Calls the action directly, so the section has to switch both radio buttons itself, without
    // help from a click.
    section.proxyTypeAction(section.m_customProxyButton.get());
    EXPECT_TRUE(section.m_proxyAddressField->isEnabled());
    EXPECT_EQ(utf8(section.m_proxyPortField->placeholderString()), "required");
    // An address without a port is not complete.
    EXPECT_TRUE(type(section.m_proxyAddressField.get(), "192.0.2.7"));
    EXPECT_FALSE(section.m_proxyCheckButton->isEnabled());
    EXPECT_FALSE(section.m_proxyApplyButton->isEnabled());
    // The port completes the address, which turns both buttons on; the password is not needed for
    // that.
    EXPECT_TRUE(type(section.m_proxyPortField.get(), "1080"));
    EXPECT_TRUE(type(section.m_proxyPasswordField.get(), "s3cret"));
    EXPECT_TRUE(section.m_proxyCheckButton->isEnabled());
    EXPECT_TRUE(section.m_proxyApplyButton->isEnabled());
    // A field of another section is left to it.
    YSmartPtr<HVTextField> foreign = YMake<HVTextField>(YRect{0, 0, 100, 22});
    EXPECT_FALSE(type(foreign.get(), "x"));

    section.proxyTypeAction(section.m_systemProxyButton.get());
    EXPECT_EQ(text(section.m_proxyAddressField), "");
    // The system choice yields no proxy even though custom values are still remembered.
    EXPECT_EQ(section.currentProxyInfo(), nullptr);
    section.proxyTypeAction(section.m_customProxyButton.get());
    EXPECT_EQ(text(section.m_proxyAddressField), "192.0.2.7");
    EXPECT_EQ(text(section.m_proxyPortField), "1080");
    // The password survives the switch as well, in the remembered copy alone.
    EXPECT_EQ(utf8(section.proxyLastCustom(HVAppSettingsWindowControllerCocoaProxy::kProxyPassword).get()), "s3cret");
    YSmartPtr<YProxyInfo> proxy = section.currentProxyInfo();
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->port(), 1080);
    // No type was written by choosing and typing; that takes an Apply.
    EXPECT_EQ(store->objectForKey(YStr("proxyType").get()), nullptr);
    EXPECT_EQ(section.proxyChecker(), nullptr);
}
