// The entry's settings as the stack's record: desktop size rules and their questions, scales,
// performance profiles, the RD gateway and its credentials questions, the fixed values, and live
// settings changes, on a session that is never started.

#include "RDP/client/RDPConnectionTestSupport.h"
#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"

#include "Engine/ServerList/RDGServerSettings.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

using halvane::test::rdp::RDPTestSession;

// An RD gateway at gw.test with the given keys (strings, or "true"/"false" for flags).
YSmartPtr<RDGServerSettings> rdpConnectionSettingsGateway(std::initializer_list<std::pair<const char*, const char*>> keys)
{
    YSmartPtr<RDGServerSettings> gateway = YMake<RDGServerSettings>(nullptr);
    gateway->setValueForKey(YStr("gw.test").get(), YStr("rdp.tsgHost").get());
    for (const auto& [key, value] : keys) {
        const std::string text = value;
        if (text == "true" || text == "false")
            gateway->setBool(text == "true", YStr(key).get());
        else if (std::isdigit(static_cast<unsigned char>(text[0])))
            gateway->setInt(std::stoi(text), YStr(key).get());
        else
            gateway->setValueForKey(YStr(value).get(), YStr(key).get());
    }
    return gateway;
}

class RDPConnectionSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner = YMake<rdpInstance>();
        record = rdp_settings_new(owner.get());
        ASSERT_TRUE(record);
    }
    void TearDown() override { rdp_settings_free(record); }
    static void set(RDPSettings* entry, const char* key, const char* value)
    {
        entry->setValueForKey(YStr(value).get(), YStr(key).get());
    }

    YSmartPtr<rdpInstance> owner;
    rdpClientSettings* record = nullptr;
};

TEST_F(RDPConnectionSettingsTest, AutofitSizes)
{
    {
        RDPTestSession session("rdp://127.0.0.1:3390");
        ASSERT_TRUE(session.rdp);
        {
            std::lock_guard<YMutexInline> lock(session.connection->sessionMutex());
            session.rdp->onCurrentSizeRequest.clear();
        }
        int64_t w = 0, h = 0;
        session.rdp->desktopSize(&w, &h);
        EXPECT_EQ(w, 1024);
        EXPECT_EQ(h, 768);
    }
    RDPTestSession retina("rdp://127.0.0.1:3390",
                          [](RDPSettings* e) { set(e, "rdp.desktopSizeProfile", "rdp.desktopSizeProfileAutofitRetina"); });
    retina.recorder->answerWidth = 1440;
    retina.recorder->answerHeight = 900;
    retina.recorder->retinaScale = 2.0;
    int64_t w = 0, h = 0;
    retina.rdp->desktopSize(&w, &h);
    EXPECT_TRUE(retina.recorder->seen("current size"));
    EXPECT_EQ(w, 2880);
    EXPECT_EQ(h, 1800);
    // The answer is kept: no second question.
    retina.rdp->desktopSize(&w, &h);
    EXPECT_EQ(retina.recorder->countOf("current size"), 1u);
}

TEST_F(RDPConnectionSettingsTest, AnEntryAskingForRemoteAppIsConnectedAsAWholeDesktop)
{
    // What an imported .rdp file with RemoteApp on leaves: a program name as long as the form takes.
    const std::string program(16000, 'p');
    RDPTestSession session("rdp://127.0.0.1:3390", [&](RDPSettings* e) {
        e->setBool(true, YStr("rdp.remoteAppMode").get());
        set(e, "rdp.remoteAppProgram", program.c_str());
        set(e, "rdp.desktopSizeProfile", "rdp.desktopSizeProfileCustom");
        e->setInt(1280, YStr("rdp.desktopWidth").get());
        e->setInt(800, YStr("rdp.desktopHeight").get());
    });
    session.rdp->applyEntrySettings(record);
    EXPECT_FALSE(record->remoteAppMode) << "the server is never asked to start a program nothing here can show";
    // The desktop keeps the entry's own size: no full-screen question as a RemoteApp session asks.
    EXPECT_EQ(record->desktopWidth, 1280u);
    EXPECT_EQ(record->desktopHeight, 800u);
    EXPECT_FALSE(session.recorder->seen("fullscreen landscape")) << session.recorder->all();
}

TEST_F(RDPConnectionSettingsTest, ScalesPerformanceProfilesAndFixedValues)
{
    struct ScaleCase {
        const char* profile;
        uint32_t desktop, device;
    } scales[] = {{"rdp.desktopScaleProfile125", 125, 100}, {"rdp.desktopScaleProfileAuto", 0, 0}};
    for (const ScaleCase& c : scales) {
        RDPTestSession session("rdp://127.0.0.1:3390", [&](RDPSettings* e) { set(e, "rdp.desktopScaleProfile", c.profile); });
        uint32_t desktop = 1, device = 1;
        session.rdp->desktopScale(&desktop, &device);
        EXPECT_EQ(desktop, c.desktop) << c.profile;
        EXPECT_EQ(device, c.device) << c.profile;
    }

    struct ProfileCase {
        const char* profile;
        uint32_t flags, kind;
    } profiles[] = {{"rdp.performanceProfile3G", 15, 1},
                    {"rdp.performanceProfileLAN", 0x180, 6},
                    {"rdp.performanceProfileBroadband", 1, 4},
                    {"rdp.performanceProfileAuto", 7, 7},
                    // Wallpaper and themes off, font smoothing on, the rest as the defaults.
                    {"rdp.performanceProfileCustom", 0x80 | 0x1 | 0x8, 0}};
    for (const ProfileCase& c : profiles) {
        SCOPED_TRACE(c.profile);
        RDPTestSession session("rdp://127.0.0.1:3390", [&](RDPSettings* e) {
            set(e, "rdp.performanceProfile", c.profile);
            set(e, "rdp.desktopSizeProfile", "rdp.desktopSizeProfileCustom");
            e->setBool(false, YStr("rdp.enableWallpaper").get());
            e->setBool(false, YStr("rdp.enableTheming").get());
        });
        record->connectionKind = 0;
        record->autoDetectNetwork = false;
        session.rdp->applyEntrySettings(record);
        EXPECT_EQ(record->experienceFlags, c.flags);
        EXPECT_EQ(record->connectionKind, c.kind);
        EXPECT_EQ(record->autoDetectNetwork, std::string(c.profile) == "rdp.performanceProfileAuto");
    }

    RDPTestSession custom("rdp://127.0.0.1:3390", [](RDPSettings* e) {
        set(e, "rdp.username", "someone");
        set(e, "rdp.desktopSizeProfile", "rdp.desktopSizeProfileCustom");
        e->setInt(1280, YStr("rdp.desktopWidth").get());
        e->setInt(800, YStr("rdp.desktopHeight").get());
        e->setBool(true, YStr("rdp.compression").get());
        e->setBool(true, YStr("rdp.enableRemoteFX").get());
        e->setInt(16, YStr("rdp.colorDepth").get());
    });
    custom.rdp->applyEntrySettings(record);
    EXPECT_EQ(record->desktopWidth, 1280u);
    EXPECT_EQ(record->desktopHeight, 800u);
    EXPECT_TRUE(record->compression);
    EXPECT_STREQ(record->serverHost, "127.0.0.1");
    EXPECT_EQ(record->port, 3390u);
    EXPECT_STREQ(record->username, "someone");
    EXPECT_FALSE(record->autoLogon) << "no password";
    // RemoteFX asks for 32 bits, one frame in flight and surface commands.
    EXPECT_EQ(record->colorDepth, 32u);
    EXPECT_TRUE(record->remoteFxCodecOn);
    EXPECT_EQ(record->unackedFrameLimit, 1u);
    EXPECT_EQ(record->osMajorKind, 4u);
    EXPECT_EQ(record->osMinorKind, 7u);
}

TEST_F(RDPConnectionSettingsTest, SoundRulesSetThePlaybackAndTheAudioOutputsQualityMode)
{
    struct SoundCase {
        const char* value;
        int32_t qualityMode;
        bool onServer, playback;
    } cases[] = {{"rdp.redirectSoundNone", -1, false, false},
                 {"rdp.redirectSoundQualityHigh", 2, false, true},
                 {"rdp.redirectSoundQualityMedium", 1, false, true},
                 {"rdp.redirectSoundQualityDynamic", 0, false, true},
                 {"rdp.redirectSoundPlayOnComputer", 2, true, false},
                 {"rdp.redirectSoundSomethingElse", 2, false, false}};
    for (const SoundCase& c : cases) {
        record->soundOnServer = record->soundPlayback = record->soundRecording = true;
        EXPECT_EQ(RDPConnection::applySoundRule(YStr(c.value).get(), record), c.qualityMode) << c.value;
        EXPECT_EQ(record->soundOnServer, c.onServer) << c.value;
        EXPECT_EQ(record->soundPlayback, c.playback) << c.value;
        EXPECT_FALSE(record->soundRecording) << c.value << ": capture starts off";
    }
    EXPECT_EQ(RDPConnection::audioSessionMode(true, true), 4);
    EXPECT_EQ(RDPConnection::audioSessionMode(true, false), 2);
    EXPECT_EQ(RDPConnection::audioSessionMode(false, true), 3);
    EXPECT_EQ(RDPConnection::audioSessionMode(false, false), 0);
}

TEST_F(RDPConnectionSettingsTest, TheGatewayTakesItsHostPortBypassAndCredentials)
{
    struct Case {
        const char* what;
        YSmartPtr<RDGServerSettings> gateway;
        uint32_t port;
        bool bypass;
        const char *user, *password, *domain;
    } cases[] = {
        {"the entry's credentials, the default port",
         rdpConnectionSettingsGateway({{"rdp.tsgUseSameCredentials", "true"}, {"rdp.tsgBypassLocal", "false"}}), 443,
         false, "alice", "Alice-pw", "CORP"},
        {"a port no connection can use", rdpConnectionSettingsGateway({{"rdp.tsgUseSameCredentials", "true"},
                                                                        {"rdp.tsgPort", "70000"}}),
         443, true, "alice", "Alice-pw", "CORP"},
        {"credentials of its own, a port of its own",
         rdpConnectionSettingsGateway({{"rdp.tsgUseSameCredentials", "false"},
                                       {"rdp.tsgBypassLocal", "true"},
                                       {"rdp.tsgPort", "8443"},
                                       {"rdp.tsgUsername", "gwuser"},
                                       {"rdp.tsgPassword", "Gw-pw"},
                                       {"rdp.tsgDomain", "GW"}}),
         8443, true, "gwuser", "Gw-pw", "GW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RDPTestSession session("rdp://127.0.0.1:3390", [](RDPSettings* e) {
            set(e, "rdp.username", "alice");
            set(e, "rdp.password", "Alice-pw");
            set(e, "rdp.domain", "CORP");
            set(e, "rdp.desktopSizeProfile", "rdp.desktopSizeProfileCustom");
        }, 0, c.gateway.get());
        rdpClientSettings* s = rdp_settings_new(owner.get());
        session.rdp->applyEntrySettings(s);
        EXPECT_TRUE(s->tsgEnabled);
        EXPECT_STREQ(s->tsgHost, "gw.test");
        EXPECT_EQ(s->tsgPort, c.port);
        EXPECT_EQ(s->tsgBypassLocal, c.bypass);
        EXPECT_STREQ(s->tsgUsername, c.user);
        EXPECT_STREQ(s->tsgPassword, c.password);
        EXPECT_STREQ(s->tsgDomain, c.domain);
        EXPECT_STREQ(s->username, "alice") << "the server's credentials stay the entry's";
        EXPECT_EQ(session.recorder->all(), "") << "nothing asked";
        rdp_settings_free(s);
    }
    // Without a gateway nothing of it is set.
    RDPTestSession direct("rdp://127.0.0.1:3390");
    direct.rdp->applyEntrySettings(record);
    EXPECT_FALSE(record->tsgEnabled);
    EXPECT_EQ(record->tsgUsername, nullptr);
}

TEST_F(RDPConnectionSettingsTest, MissingGatewayCredentialsAreAskedBeforeConnecting)
{
    halvane::test::LogCapture logs;
    {
        SCOPED_TRACE("the entry's credentials, its password missing");
        YSmartPtr<RDGServerSettings> gateway = rdpConnectionSettingsGateway({{"rdp.tsgUseSameCredentials", "true"}});
        RDPTestSession session("rdp://127.0.0.1:3390", [](RDPSettings* e) {
            set(e, "rdp.username", "alice");
            set(e, "rdp.desktopSizeProfile", "rdp.desktopSizeProfileCustom");
        }, 0, gateway.get());
        std::thread asking([&] { session.rdp->applyEntrySettings(record); });
        ASSERT_TRUE(session.recorder->waitFor("credentials"));
        EXPECT_TRUE(logs.contains("RDPConnection", kYLogLevelDebug, "useSameCreds, but RDP creds are empty"));
        // Another question's answer does not end this one.
        session.rdp->setGatewayCredentials(YStr("wrong").get(), YStr("wrong").get(), nullptr);
        session.connection->continueWithInit();
        session.rdp->setCredentials(YStr("bob").get(), YStr("Bob-pw").get(), YStr("D").get(), false);
        asking.join();
        EXPECT_STREQ(record->tsgUsername, "bob");
        EXPECT_STREQ(record->tsgPassword, "Bob-pw");
        EXPECT_STREQ(record->tsgDomain, "D");
        EXPECT_STREQ(record->username, "bob") << "the answer serves the server too";
        EXPECT_TRUE(record->autoLogon);
    }
    {
        SCOPED_TRACE("credentials of its own, none stored");
        YSmartPtr<RDGServerSettings> gateway = rdpConnectionSettingsGateway({{"rdp.tsgUseSameCredentials", "false"}});
        RDPTestSession session("rdp://127.0.0.1:3390", {}, 0, gateway.get());
        std::thread asking([&] { session.rdp->applyEntrySettings(record); });
        ASSERT_TRUE(session.recorder->waitFor("gateway credentials"));
        session.rdp->setGatewayCredentials(YStr("gwuser").get(), YStr("Gw-pw").get(), YStr("GW").get());
        asking.join();
        EXPECT_STREQ(record->tsgUsername, "gwuser");
        EXPECT_STREQ(record->tsgPassword, "Gw-pw");
        EXPECT_EQ(gateway->stringForKey(YStr("rdp.tsgPassword").get()), nullptr) << "the shared gateway keeps none";
        // The next attempt of the session takes the answer without asking again.
        rdpClientSettings* again = rdp_settings_new(owner.get());
        session.rdp->applyEntrySettings(again);
        EXPECT_STREQ(again->tsgUsername, "gwuser");
        EXPECT_EQ(session.recorder->countOf("gateway credentials"), 1u);
        rdp_settings_free(again);
    }
    {
        SCOPED_TRACE("cancelled while asked");
        YSmartPtr<RDGServerSettings> gateway = rdpConnectionSettingsGateway({{"rdp.tsgUseSameCredentials", "false"}});
        RDPTestSession session("rdp://127.0.0.1:3390", {}, 0, gateway.get());
        rdpClientSettings* s = rdp_settings_new(owner.get());
        std::thread asking([&] { session.rdp->applyEntrySettings(s); });
        ASSERT_TRUE(session.recorder->waitFor("gateway credentials"));
        session.connection->cancel();
        asking.join();
        EXPECT_EQ(s->tsgUsername, nullptr);
        rdp_settings_free(s);
    }
}

TEST_F(RDPConnectionSettingsTest, LiveSettingsResizeOnlyForANewSizeOrScale)
{
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> changes;
        bool resize;
    } cases[] = {
        {"the keyboard mode alone", {{"rdp.keyboardMode", "vnc.keyboardModeScanCodes"}}, false},
        {"the same custom size", {{"rdp.desktopSizeProfile", "rdp.desktopSizeProfileCustom"}}, false},
        {"another size profile", {{"rdp.desktopSizeProfile", "rdp.desktopSizeProfileAutofit"}}, true},
        {"another scale profile", {{"rdp.desktopScaleProfile", "rdp.desktopScaleProfile150"}}, true},
        {"another custom width", {{"rdp.desktopWidth", "1600"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RDPTestSession session("rdp://127.0.0.1:3390", [](RDPSettings* e) {
            set(e, "rdp.desktopSizeProfile", "rdp.desktopSizeProfileCustom");
            e->setInt(1280, YStr("rdp.desktopWidth").get());
            e->setInt(800, YStr("rdp.desktopHeight").get());
        });
        YSmartPtr<RFBServerSettings> live = session.connection->settingsCopy();
        for (const auto& [key, value] : c.changes) {
            const std::string text = value;
            if (std::isdigit(static_cast<unsigned char>(text[0])))
                live->setInt(std::stoi(text), YStr(key).get());
            else
                live->setValueForKey(YStr(value).get(), YStr(key).get());
        }
        live->setClipboardAutoSyncEnabled(!live->isClipboardAutoSyncEnabled());
        session.connection->applyLiveSettings(live.get());
        EXPECT_EQ(session.rdp->isResizeRequested(), c.resize);
        YSmartPtr<RFBServerSettings> now = session.connection->settingsCopy();
        for (const auto& [key, value] : c.changes)
            EXPECT_TRUE(YObject::equalObjects(now->valueForKey(YStr(key).get()).get(),
                                              live->valueForKey(YStr(key).get()).get()))
                << key;
        EXPECT_EQ(now->isClipboardAutoSyncEnabled(), live->isClipboardAutoSyncEnabled());
    }
}

} // namespace
