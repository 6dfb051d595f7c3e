// The HVP session's displays against the agent: one display or all side by side, a chosen one,
// the list published into the entry, the server scale, size reports and custom display modes.

#include "Engine/HVP/Session/HVRemoteConnectionHVPTestSupport.h"

#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "RizuDuvadudova/YDictionary.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

namespace {

using hvp_session_test::AgentLogin;
using hvp_session_test::Session;

AgentLogin HVRemoteConnectionHVPDisplaysAgent(const std::vector<int>& widths, bool custom = false)
{
    AgentLogin login;
    login.channels = hvp_session_test::channelsJSON(hvp_session_test::displaysMessage(widths, 48, custom));
    return login;
}

// "displayId:width:height" for each entry of the published list.
std::string HVRemoteConnectionHVPDisplaysList(HVRemoteConnectionHVP* session)
{
    YSmartPtr<HVPSettings> entry = YCast<HVPSettings>(session->settingsCopy().get());
    YSmartPtr<YArray> list = entry ? entry->displayList() : nullptr;
    std::string text;
    for (uint64_t i = 0; list && i < list->count(); ++i) {
        YDictionary* item = YCastPtr<YDictionary>(list->objectAtIndex(i));
        auto number = [&](const char* key) { return std::to_string(YCastPtr<YNumber>(item->objectForKey(YStr(key).get()).get())->longLongValue()); };
        text += (text.empty() ? "" : " ") + number("displayId") + ":" + number("width") + ":" + number("height");
        YArray* modes = YCastPtr<YArray>(item->objectForKey(YStr("modes").get()).get());
        if (modes) text += "/" + std::to_string(modes->count());
    }
    return text;
}

} // namespace

// Two displays with no active one chosen: the renderer shows the whole logical desktop, the
// second display has a video client of its own placed at its rectangle, and the entry lists the
// combined desktop and both displays with their modes.
TEST(HVRemoteConnectionHVPDisplays, TwoDisplaysAreShownSideBySide)
{
    HALVANE_REQUIRE_TOOL("python3");
    Session session(hvp_session_test::script({HVRemoteConnectionHVPDisplaysAgent({64, 32})}));
    ASSERT_TRUE(session.hvp);
    ASSERT_TRUE(session.run()) << session.recorder->all();
    EXPECT_EQ(session.renderer->desktopRect(), (YIntRect{0, 0, 96, 48}));
    YSmartPtr<YArray> others = session.hvp->otherDisplays();
    ASSERT_EQ(others->count(), 1u);
    HVRemoteDisplay* second = YCastPtr<HVRemoteDisplay>(others->objectAtIndex(0));
    EXPECT_EQ(second->displayID, 2);
    EXPECT_EQ(session.hvp->mainDisplay()->displayID, 1);
    EXPECT_TRUE(session.agentLogged(R"({"display": 2, "logical": [0, 0, 32, 48], "physical": [32, 48], "quality": 1, "type": "StartVideo"})"))
        << session.agent.readFile("agent.log");
    EXPECT_EQ(HVRemoteConnectionHVPDisplaysList(session.hvp), "4294967295:96:48 1:64:48/1 2:32:48/1");
    YSmartPtr<RFBServerSettings> entry = session.hvp->settingsCopy();
    EXPECT_EQ(entry->numberForKey(YStr("hvp.display0ModeID").get())->longLongValue(), 1);
    EXPECT_EQ(entry->numberForKey(YStr("hvp.display1ModeID").get())->longLongValue(), 2);
    EXPECT_FALSE(session.recorder->seen("size 96x48")) << "the first size is not reported";
}

// The second display chosen: shown alone at (0, 0) by the main video client; an active display
// the agent no longer has is forgotten.
TEST(HVRemoteConnectionHVPDisplays, AChosenDisplayIsShownAloneAndAStaleChoiceIsDropped)
{
    HALVANE_REQUIRE_TOOL("python3");
    {
        SCOPED_TRACE("second display");
        Session session(hvp_session_test::script({HVRemoteConnectionHVPDisplaysAgent({64, 32})}), kHVInitFlagClipboard,
                        [](HVPSettings* entry) { entry->setActiveDisplayID(2); });
        ASSERT_TRUE(session.hvp);
        ASSERT_TRUE(session.connection->start() == 0 && session.recorder->waitFor("auth 0"));
        session.connection->continueWithInit();
        EXPECT_TRUE(session.agentLogged(R"({"display": 2, "logical": [0, 0, 32, 48], "physical": [32, 48], "quality": 1, "type": "StartVideo"})"));
        EXPECT_EQ(session.renderer->desktopRect(), (YIntRect{0, 0, 32, 48}));
        EXPECT_EQ(session.hvp->otherDisplays()->count(), 0u);
        EXPECT_EQ(session.hvp->mainDisplay()->displayID, 2);
    }
    {
        SCOPED_TRACE("stale choice");
        Session session(hvp_session_test::script({HVRemoteConnectionHVPDisplaysAgent({64})}), kHVInitFlagClipboard,
                        [](HVPSettings* entry) { entry->setActiveDisplayID(7); });
        ASSERT_TRUE(session.hvp);
        ASSERT_TRUE(session.connection->start() == 0 && session.recorder->waitFor("auth 0"));
        YSmartPtr<HVPSettings> entry = YCast<HVPSettings>(session.hvp->settingsCopy().get());
        EXPECT_EQ(entry->activeDisplayID(), -1);
        EXPECT_EQ(session.renderer->desktopRect(), (YIntRect{0, 0, 64, 48}));
    }
}

// With scaling on, a smaller server scale in the running state asks for video of that part of
// the physical size, and 2.0 is taken as 1.0; a new layout while running is published, restarts
// the video and its size is the first one reported.
TEST(HVRemoteConnectionHVPDisplays, ServerScaleAndNewLayoutsRestartTheVideo)
{
    HALVANE_REQUIRE_TOOL("python3");
    Session session(hvp_session_test::script({HVRemoteConnectionHVPDisplaysAgent({64})}), kHVInitFlagClipboard,
                    [](HVPSettings* entry) { entry->setBool(true, YStr("hvp.enableScaling").get()); });
    ASSERT_TRUE(session.hvp);
    ASSERT_TRUE(session.run()) << session.recorder->all();
    EXPECT_EQ(session.hvp->setServerScale(0.5), 0);
    EXPECT_TRUE(session.agentLogged(R"({"display": 1, "logical": [0, 0, 64, 48], "physical": [32, 24], "quality": 1, "type": "StartVideo"})"))
        << session.agent.readFile("agent.log");
    session.hvp->setServerScale(2.0);
    EXPECT_EQ(session.hvp->serverScale(), 1.0);
    EXPECT_TRUE(session.waitUntil([&] { return session.agentLogCount(R"("physical": [64, 48], "quality": 1, "type": "StartVideo")") == 2; }));

    session.cue(R"({"send":"VIDEO","message":)" + hvp_session_test::displaysMessage({80}, 48) + "}");
    ASSERT_TRUE(session.recorder->waitFor("size 80x48")) << session.recorder->all();
    EXPECT_EQ(session.hvp->state(), HVRemoteConnectionHVP::kHVPStateWaitNextFrame);
    EXPECT_TRUE(session.agentLogged(R"("physical": [80, 48], "quality": 1, "type": "StartVideo")"));
    EXPECT_EQ(HVRemoteConnectionHVPDisplaysList(session.hvp), "4294967295:80:48 1:80:48/1");
}

// Custom display modes: the session asks the user interface for the desktop size before the
// authenticated event and asks the agent for video of the size it was given.
TEST(HVRemoteConnectionHVPDisplays, CustomModesWaitForTheDesktopSize)
{
    HALVANE_REQUIRE_TOOL("python3");
    Session session(hvp_session_test::script({HVRemoteConnectionHVPDisplaysAgent({64}, true)}));
    ASSERT_TRUE(session.hvp);
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("size request")) << session.recorder->all();
    EXPECT_EQ(session.hvp->state(), HVRemoteConnectionHVP::kHVPStateWaitDesktopSize);
    EXPECT_FALSE(session.recorder->seen("auth 0"));
    session.hvp->setDesktopSize(100, 50, 1.0, 2.0);
    ASSERT_TRUE(session.recorder->waitFor("auth 0"));
    session.connection->continueWithInit();
    EXPECT_TRUE(session.agentLogged(R"("logical": [0, 0, 100, 50], "physical": [100, 50], "quality": 1, "type": "StartVideo"})"))
        << session.agent.readFile("agent.log");
}

// A lock asked before the video runs waits (-1, locked, unavailable); the agent's status makes
// locking available without touching the waiting request, and the next frame sends it.
TEST(HVRemoteConnectionHVPDisplays, APendingScreenLockGoesOutWithTheNextFrame)
{
    HALVANE_REQUIRE_TOOL("python3");
    Session session(hvp_session_test::script({HVRemoteConnectionHVPDisplaysAgent({64})}));
    ASSERT_TRUE(session.hvp);
    EXPECT_EQ(session.hvp->requestScreenLock(true, YStr("back soon").get()), -1);
    EXPECT_TRUE(session.hvp->isScreenLocked());
    EXPECT_FALSE(session.hvp->isScreenLockStateKnown());
    ASSERT_TRUE(session.run()) << session.recorder->all();
    EXPECT_EQ(session.agentLogCount(R"("type": "LockScreen")"), 0u) << "locking was not available";
    EXPECT_TRUE(session.hvp->isScreenLockingSupported());
    session.cue(R"({"send":"VIDEO","message":{"type":"LockScreenStatus","state":false,"available":true}})");
    ASSERT_TRUE(session.waitUntil([&] { return session.hvp->isScreenLockStateKnown(); }));
    EXPECT_FALSE(session.recorder->seen("unlocked")) << "a waiting request hides the agent's state";
    session.cue(hvp_session_test::yvsStream(64, 48, 4));
    EXPECT_TRUE(session.agentLogged(R"("text": "back soon", "type": "LockScreen")")) << session.agent.readFile("agent.log");
}
