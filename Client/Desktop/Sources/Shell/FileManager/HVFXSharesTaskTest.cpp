// The shares task against the agent's FILE peer (a share of its folder, "\" as its separator),
// and on a file client whose channel never opened.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXSharesTask.h"

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"
#include "Engine/HVP/Client/HVPChannelTestSupport.h"
#include "Engine/HVP/FT/HVPFileClientShare.h"
#include "RizuDuvadudova/YResult.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SharesWatcher : public YObject {
public:
    void event(HVFXTask*, YString* text) { events.push_back(text ? text->UTF8String() : "<null>"); }
    void changed(HVFXTask*) { ++changes; }
    std::vector<std::string> events;
    int changes = 0;
};

YSmartPtr<HVFXSharesTask> startShares(HVPFileClient* client, SharesWatcher* watcher)
{
    YSmartPtr<HVFXSharesTask> task = YMake<HVFXSharesTask>(client);
    task->onEvent.addSynchronous(watcher, &SharesWatcher::event);
    task->onStateChanged.addSynchronous(watcher, &SharesWatcher::changed);
    task->start();
    EXPECT_TRUE(halvane::test::pumpUntil([&] { return task->isFinished; }));
    return task;
}

} // namespace

TEST(HVFXSharesTask, ListsTheAgentsSharesWithItsSeparator)
{
    HALVANE_REQUIRE_TOOL("python3");
    hvp_channel_test::LoggedInSession session(R"({"FILE":{"result":0,"root":"served","separator":"\\"}})");
    std::filesystem::create_directories(session.agent.path("served"));
    YSmartPtr<HVPFileClient> client = YMake<HVPFileClient>();
    client->start(session.source(), session.destination());
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return client->capabilities() != 0; }));
    YSmartPtr<SharesWatcher> watcher = YMake<SharesWatcher>();
    YSmartPtr<HVFXSharesTask> task = startShares(client.get(), watcher.get());
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"Shares: loading...", "Shares: done (got 1)."}));
    EXPECT_EQ(task->state(), kHVFXTaskStateSuccess);
    EXPECT_FALSE(task->isVisible);
    EXPECT_FALSE(task->isLocal);
    EXPECT_STREQ(task->separator->UTF8String(), "\\");
    ASSERT_TRUE(task->shares);
    ASSERT_EQ(task->shares->count(), 1u);
    auto* share = YCastPtr<HVPFileClientShare>(task->shares->objectAtIndex(0));
    ASSERT_TRUE(share);
    EXPECT_STREQ(share->path->UTF8String(), "/");
    EXPECT_STREQ(share->name->UTF8String(), "Root");
    EXPECT_STREQ(share->nativePath->UTF8String(), "\\");
    EXPECT_EQ(share->flags, 3u);
    client->stop();
}

// A request that never leaves fails the task at once with the client's error.
TEST(HVFXSharesTask, AClientWithoutItsChannelFails)
{
    YSmartPtr<HVPFileClient> client = YMake<HVPFileClient>();
    YSmartPtr<SharesWatcher> watcher = YMake<SharesWatcher>();
    YSmartPtr<HVFXSharesTask> task = startShares(client.get(), watcher.get());
    EXPECT_EQ(task->state(), kHVFXTaskStateFailure);
    ASSERT_EQ(watcher->events.size(), 2u);
    EXPECT_EQ(watcher->events[1], "Shares: error: the connection to the remote computer is not ready");
    EXPECT_FALSE(task->shares);
    EXPECT_STREQ(task->separator->UTF8String(), "/");
}
