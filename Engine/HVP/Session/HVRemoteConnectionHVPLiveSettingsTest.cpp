// Settings changed while an HVP session runs, each checked on the agent's side: sound starts,
// the video restarts with the quality of the level, the clipboard's user actions follow the
// auto-sync mode, a new display mode is asked of the agent, and the user interface hears once.

#include "Engine/HVP/Client/SoundClient/HVPSoundClient.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVPTestSupport.h"

#include "Engine/ServerList/RFBSettings.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

namespace {

using hvp_session_test::AgentLogin;
using hvp_session_test::Session;

// A copy of the session's settings with the values set, handed back to it.
void HVRemoteConnectionHVPLiveApply(Session& session, const std::vector<std::pair<const char*, YSmartPtr<YObject>>>& values)
{
    YSmartPtr<RFBServerSettings> copy = session.hvp->settingsCopy();
    for (const auto& [key, value] : values) copy->setValueForKey(value.get(), YStr(key).get());
    session.connection->applyLiveSettings(copy.get());
    halvane::test::pumpPending();
}

YSmartPtr<YObject> HVRemoteConnectionHVPLiveFlag(bool on)
{
    return YNumber::numberWithBool(on);
}

std::string HVRemoteConnectionHVPLiveFlags(HVRemoteConnectionHVP* session)
{
    YSmartPtr<RFBServerSettings> entry = session->settingsCopy();
    std::string flags;
    for (const char* key : {"clipboard.canUserSend", "clipboard.canUserRequest"}) flags += entry->boolForKey(YStr(key).get()) ? "1" : "0";
    return flags;
}

} // namespace

TEST(HVRemoteConnectionHVPLiveSettings, EachChangeActsOnTheRunningChannels)
{
    HALVANE_REQUIRE_TOOL("python3");
    Session session(hvp_session_test::script({AgentLogin()}), kHVInitFlagClipboard,
                    [](HVPSettings* entry) { entry->setValueForKey(YNumber::numberWithBool(false).get(), YStr("hvp.enableSound").get()); });
    ASSERT_TRUE(session.hvp);
    ASSERT_TRUE(session.run()) << session.recorder->all();
    const char* const startVideo = R"("type": "StartVideo")";
    ASSERT_EQ(session.agentLogCount(startVideo), 1u);
    // What the start-up itself fired is not counted.
    const size_t startup = session.recorder->count("settings changed");
    auto changes = [&] { return session.recorder->count("settings changed") - startup; };
    EXPECT_FALSE(session.hvp->soundClient());

    // Sound on: the channel opens, nothing shown changed.
    HVRemoteConnectionHVPLiveApply(session, {{"hvp.enableSound", HVRemoteConnectionHVPLiveFlag(true)}});
    EXPECT_TRUE(session.agentLogged(R"("open": {"name": "SOUND")")) << session.agent.readFile("agent.log");
    EXPECT_TRUE(session.hvp->soundClient());

    // Application settings: stored, nothing fired, nothing restarted.
    YSmartPtr<YMutableDictionary> app = YMutableDictionary::dictionary();
    app->setObjectForKey(YStr("value").get(), YStr("key").get());
    HVRemoteConnectionHVPLiveApply(session, {{"generic.appSpecificSettings", app}});
    EXPECT_TRUE(session.hvp->settingsCopy()->valueForKey(YStr("generic.appSpecificSettings").get())->isEqual(app.get()));
    EXPECT_EQ(changes(), 0u) << session.recorder->all();

    // Scaling alone: one restart, one event.
    const bool scaling = session.hvp->settingsCopy()->boolForKey(YStr("hvp.enableScaling").get());
    HVRemoteConnectionHVPLiveApply(session, {{"hvp.enableScaling", HVRemoteConnectionHVPLiveFlag(!scaling)}});
    EXPECT_TRUE(session.waitUntil([&] { return session.agentLogCount(startVideo) == 2; }));
    EXPECT_EQ(changes(), 1u) << session.recorder->all();

    // Quality and scaling together: two restarts, the sharp level as quality 2, then an unknown
    // level as 0.
    HVRemoteConnectionHVPLiveApply(session, {{"hvp.qualityLevel", YStr("apple.qualityLevel.sharp")},
                                             {"hvp.enableScaling", HVRemoteConnectionHVPLiveFlag(scaling)}});
    EXPECT_TRUE(session.waitUntil([&] { return session.agentLogCount(startVideo) == 4; }));
    EXPECT_EQ(session.agentLogCount(R"("quality": 2, "type": "StartVideo")"), 2u);
    EXPECT_EQ(changes(), 2u);
    HVRemoteConnectionHVPLiveApply(session, {{"hvp.qualityLevel", YStr("hvp.qualityLevel.unknown")}});
    EXPECT_TRUE(session.waitUntil([&] { return session.agentLogCount(startVideo) == 5; }));
    EXPECT_EQ(session.agentLogCount(R"("quality": 0, "type": "StartVideo")"), 1u) << session.agent.readFile("agent.log");

    // Auto-sync on: the user's own actions off; off again: on, as the agent offered get and set,
    // and the agent hears of the mode.
    HVRemoteConnectionHVPLiveApply(session, {{"clipboard.isAutoSyncEnabled", HVRemoteConnectionHVPLiveFlag(true)}});
    EXPECT_EQ(HVRemoteConnectionHVPLiveFlags(session.hvp), "00");
    const char* const autoSyncOff = R"("autoSyncAvailable": {"int": 0})";
    EXPECT_EQ(session.agentLogCount(autoSyncOff), 0u);
    HVRemoteConnectionHVPLiveApply(session, {{"clipboard.isAutoSyncEnabled", HVRemoteConnectionHVPLiveFlag(false)}});
    EXPECT_EQ(HVRemoteConnectionHVPLiveFlags(session.hvp), "11");
    EXPECT_TRUE(session.agentLogged(autoSyncOff)) << session.agent.readFile("agent.log");

    // Settings of another kind of entry change nothing.
    const size_t events = session.recorder->count("settings changed");
    YSmartPtr<RFBSettings> other = YMake<RFBSettings>();
    other->setValueForKey(HVRemoteConnectionHVPLiveFlag(true).get(), YStr("clipboard.isAutoSyncEnabled").get());
    session.connection->applyLiveSettings(other.get());
    EXPECT_EQ(HVRemoteConnectionHVPLiveFlags(session.hvp), "11");
    EXPECT_EQ(session.recorder->count("settings changed"), events);
}

// A new mode for the second display is asked of the agent for that display's id; the session's
// copy keeps the old mode until the agent's layout reports the new one.
TEST(HVRemoteConnectionHVPLiveSettings, ANewDisplayModeIsAskedOfTheAgent)
{
    HALVANE_REQUIRE_TOOL("python3");
    AgentLogin login;
    login.channels = hvp_session_test::channelsJSON(hvp_session_test::displaysMessage({64, 32}, 48));
    Session session(hvp_session_test::script({login}));
    ASSERT_TRUE(session.hvp);
    ASSERT_TRUE(session.run()) << session.recorder->all();
    HVRemoteConnectionHVPLiveApply(session, {{"hvp.display1ModeID", YNumber::numberWithLong(7)}});
    EXPECT_TRUE(session.agentLogged(R"("type": "SetDisplayMode")")) << session.agent.readFile("agent.log");
    EXPECT_EQ(session.agentLogCount(R"("type": "SetDisplayMode")"), 1u);
    EXPECT_EQ(session.agentLogCount(R"("display": 2, "mode": 7)"), 1u) << session.agent.readFile("agent.log");
    EXPECT_EQ(session.hvp->settingsCopy()->numberForKey(YStr("hvp.display1ModeID").get())->longLongValue(), 2);
}
