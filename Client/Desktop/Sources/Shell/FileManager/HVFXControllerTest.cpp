// The file manager's controller over a local tree and the agent's FILE peer: both panes, the
// remote separator in the path items, the queries, show-hidden across the panes, a failed shares
// list, size computations per side, icons, renaming to the same name and the event log's timer.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXController.h"

#include "Client/Desktop/Sources/Shell/FileManager/HVFXControllerRig.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXCreateDirTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXGetIconTask.h"
#include "Engine/HVP/FT/HVPFileClientShare.h"
#include "Engine/HVP/FT/HVPFileDirEntry.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/HeapWatch.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

using halvane::test::pumpUntil;
using hvfx_test::ControllerRig;
using hvfx_test::rowFlag;
using hvfx_test::rowIndex;
using hvfx_test::rowName;
using hvfx_test::rowText;
using hvpft_test::str;

namespace {

std::vector<std::string> texts(const YArray* items)
{
    std::vector<std::string> out;
    for (uint64_t i = 0; items && i < items->count(); ++i)
        out.push_back(YCastPtr<YString>(items->objectAtIndex(i))->UTF8String());
    return out;
}

} // namespace

// The remote pane lists the agent's share, enters it and writes its paths with "\"; Up and Back
// walk back with the folder or share they came from selected; the queries follow the panes.
TEST(HVFXController, TheRemotePaneWalksTheAgentsFoldersWithItsSeparator)
{
    HALVANE_REQUIRE_TOOL("python3");
    ControllerRig rig;
    ASSERT_TRUE(rig.started);
    ASSERT_TRUE(rig.remoteIdle());
    HVFXController* fx = rig.controller.get();
    ASSERT_EQ(fx->remoteRows()->count(), 1u);
    EXPECT_EQ(rowName(fx->remoteRows(), 0), "Root (\\)");
    EXPECT_TRUE(rig.hasEvent("Shares: loading..."));
    EXPECT_TRUE(rig.hasEvent("Shares: done (got 1)."));
    EXPECT_EQ(std::string(fx->remoteTitle()->UTF8String()), "Office PC");
    EXPECT_TRUE(fx->localTitle());
    EXPECT_FALSE(fx->isRemoteInFolder());
    EXPECT_FALSE(fx->canDropOnRemote(-1));

    ASSERT_TRUE(rig.enterRemote());
    EXPECT_EQ(rowIndex(fx->remoteRows(), ".hidden"), -1);
    ASSERT_GE(rowIndex(fx->remoteRows(), "a.txt"), 0);
    EXPECT_EQ(rowText(fx->remoteRows(), rowIndex(fx->remoteRows(), "a.txt"), "sizeString"), "0.0 KB");
    EXPECT_TRUE(fx->canDropOnRemote(-1));
    EXPECT_TRUE(fx->canDropOnRemote(static_cast<int64_t>(rig.remoteRow("sub"))));
    EXPECT_FALSE(fx->canDropOnRemote(static_cast<int64_t>(rig.remoteRow("a.txt"))));
    EXPECT_TRUE(fx->canRemoteGoBack());

    fx->remoteDown(rig.remoteRow("sub"));
    ASSERT_TRUE(rig.remoteIdle());
    EXPECT_EQ(std::string(rig.remotePane()->currentFolder->UTF8String()), "/sub");
    EXPECT_EQ(texts(fx->remotePathItems().get()), (std::vector<std::string>{"All Shares", "\\", "\\sub"}));

    fx->remoteUp();
    ASSERT_TRUE(rig.remoteIdle());
    EXPECT_EQ(std::string(rig.remotePane()->currentFolder->UTF8String()), "/");
    EXPECT_EQ(rig.remotePane()->selection, (std::set<uint64_t>{rig.remoteRow("sub")}));
    fx->remoteUp();
    EXPECT_FALSE(fx->isRemoteInFolder());
    EXPECT_EQ(rig.remotePane()->selection, (std::set<uint64_t>{0}));
    fx->remoteBack();
    ASSERT_TRUE(rig.remoteIdle());
    EXPECT_EQ(std::string(rig.remotePane()->currentFolder->UTF8String()), "/");

    // Sending needs a local folder and a selection; receiving does not ask whether the local pane
    // is busy.
    fx->setRemoteSelection({rig.remoteRow("a.txt")});
    EXPECT_FALSE(fx->canReceiveFromRemote());
    ASSERT_TRUE(rig.enterLocal());
    EXPECT_TRUE(fx->canReceiveFromRemote());
    EXPECT_FALSE(fx->canSendToRemote());
    fx->setLocalSelection({rig.localRow("a.txt")});
    EXPECT_TRUE(fx->canSendToRemote());
    EXPECT_TRUE(fx->canActOnLocalSelection());
    EXPECT_FALSE(fx->isLocalSelectionOneFolder());
    EXPECT_EQ(fx->localRowPath(rig.localRow("a.txt"))->UTF8String(), rig.local + "/a.txt");
}

// Folders the agent makes up as they are listed: "ten" of 10,000 files and "big" of 100,000
// (named file1 .. fileN, 7 bytes each), beside the agent's real items.
std::string madeUpFolders(const std::string& more = "")
{
    return R"(,"listings":{"ten":[{"count":10000,"name":"file","item_type":2,"size":7}],)"
           R"("big":[{"count":100000,"name":"file","item_type":2,"size":7}])" + more + "}";
}

struct HeldListing {
    uint64_t rows = 0;
    int64_t peak = 0;
    int64_t held = 0;
};

// Opens the remote root's folder `name` and says what the pane then holds and what the listing
// took at its most, counted from before it started.
HeldListing listRemoteFolder(ControllerRig& rig, const std::string& name)
{
    HeldListing out;
    const uint64_t row = rig.remoteRow(name);
    EXPECT_LT(row, rig.controller->remoteRows()->count()) << name;
    halvane::test::HeapWatch heap;
    rig.controller->remoteDown(row);
    EXPECT_TRUE(pumpUntil([&] { heap.sample(); return !rig.remotePane()->busy; }, 120.0));
    out.rows = rig.controller->remoteRows()->count();
    out.peak = heap.peakGrowth();
    out.held = heap.growth();
    return out;
}

// A folder of 100,000 entries is listed whole and sorted, in memory in line with its entries
// (ten times the entries of "ten" take about ten times its memory), and the pane stays usable:
// up to its parent with the folder selected, into another folder and back.
TEST(HVFXController, AHundredThousandEntryFolderIsListedWholeAndThePaneStaysUsable)
{
    HALVANE_REQUIRE_TOOL("python3");
    ControllerRig rig(true, false, nullptr, madeUpFolders());
    ASSERT_TRUE(rig.started);
    std::filesystem::create_directories(rig.served + "/ten");
    std::filesystem::create_directories(rig.served + "/big");
    ASSERT_TRUE(rig.enterRemote());
    HVFXController* fx = rig.controller.get();

    const HeldListing ten = listRemoteFolder(rig, "ten");
    EXPECT_EQ(ten.rows, 10000u);
    fx->remoteUp();
    ASSERT_TRUE(rig.remoteIdle());
    const HeldListing big = listRemoteFolder(rig, "big");
    ASSERT_EQ(big.rows, 100000u);
    EXPECT_TRUE(rig.hasEvent("Browse: done, got 100000 item(s)."));
    EXPECT_EQ(rowName(fx->remoteRows(), 0), "file1");
    EXPECT_EQ(rowName(fx->remoteRows(), 1), "file10");
    EXPECT_EQ(rowName(fx->remoteRows(), 99999), "file99999");
    EXPECT_EQ(rowText(fx->remoteRows(), 99999, "sizeString"), "0.0 KB");
    std::printf("10,000 entries: %.1f MB at most, %.1f MB held; 100,000: %.1f MB at most, %.1f MB held\n",
                ten.peak / 1e6, ten.held / 1e6, big.peak / 1e6, big.held / 1e6);
    EXPECT_LT(big.peak, 15 * ten.peak);
    EXPECT_LT(big.peak, 400 << 20);

    fx->remoteUp();
    ASSERT_TRUE(rig.remoteIdle());
    EXPECT_EQ(rig.remotePane()->selection, (std::set<uint64_t>{rig.remoteRow("big")}));
    fx->remoteDown(rig.remoteRow("sub"));
    ASSERT_TRUE(rig.remoteIdle());
    EXPECT_EQ(rowName(fx->remoteRows(), 0), "f1");
    fx->remoteBack();
    ASSERT_TRUE(rig.remoteIdle());
    EXPECT_EQ(fx->remoteRows()->count(), 5u);
}

// A name of 4,096 bytes from the agent is listed as it came, and the folder it names is entered
// by its whole path and listed, with the path items and the event naming it.
TEST(HVFXController, AFourKilobyteNameIsListedAndItsFolderEntered)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::string name(4096, 'n');
    ControllerRig rig(true, false, nullptr,
                      madeUpFolders(R"(,"long":[{"item_type":1,"name":")" + name + R"("},{"item_type":2,"name":"short","size":1}],)"
                                    R"("long/)" + name + R"(":[{"item_type":2,"name":"inner","size":3}])"));
    ASSERT_TRUE(rig.started);
    std::filesystem::create_directories(rig.served + "/long");
    ASSERT_TRUE(rig.enterRemote());
    HVFXController* fx = rig.controller.get();
    ASSERT_EQ(listRemoteFolder(rig, "long").rows, 2u);
    ASSERT_EQ(rowName(fx->remoteRows(), 0), name);
    EXPECT_TRUE(rowFlag(fx->remoteRows(), 0, "isDir"));
    EXPECT_EQ(rowName(fx->remoteRows(), 1), "short");

    fx->remoteDown(0);
    ASSERT_TRUE(rig.remoteIdle());
    EXPECT_EQ(std::string(rig.remotePane()->currentFolder->UTF8String()), "/long/" + name);
    ASSERT_EQ(fx->remoteRows()->count(), 1u);
    EXPECT_EQ(rowName(fx->remoteRows(), 0), "inner");
    EXPECT_EQ(texts(fx->remotePathItems().get()).back(), "\\long\\" + name);
    EXPECT_TRUE(rig.hasEvent("Browse: done, got 1 item(s)."));
}

// The local pane starts on its shares: the volume of the mount table first (named by its last
// component, readable and writable), then the well-known folders.
TEST(HVFXController, LocalSharesAreTheVolumesThenTheWellKnownFolders)
{
    ControllerRig rig(false);
    HVFXPane* pane = rig.localPane();
    ASSERT_TRUE(pane->shares);
    ASSERT_GE(pane->shares->count(), 2u);
    auto* volume = YCastPtr<HVPFileClientShare>(pane->shares->objectAtIndex(0));
    EXPECT_STREQ(volume->name->UTF8String(), "local");
    EXPECT_EQ(volume->flags, kHVFXShareVolume | kHVFXShareReadable | kHVFXShareWritable);
    auto* home = YCastPtr<HVPFileClientShare>(pane->shares->objectAtIndex(1));
    EXPECT_EQ(home->flags, static_cast<uint32_t>(kHVFXShareHome));
    EXPECT_EQ(rowName(pane->rows.get(), 0), "local");
    EXPECT_FALSE(rig.controller->isLocalInFolder());
    EXPECT_FALSE(rig.controller->isLocalEditable());
}

// Show-hidden lists both panes again when they show folders and leaves a shares list as it is.
TEST(HVFXController, ShowHiddenRelistsBothFoldersButNoSharesList)
{
    HALVANE_REQUIRE_TOOL("python3");
    ControllerRig rig;
    ASSERT_TRUE(rig.started);
    ASSERT_TRUE(rig.enterLocal());
    ASSERT_TRUE(rig.remoteIdle());
    HVFXController* fx = rig.controller.get();
    EXPECT_EQ(rowIndex(fx->localRows(), ".secret"), -1);
    fx->toggleShowHidden();
    EXPECT_TRUE(fx->showsHidden());
    EXPECT_TRUE(rig.localPane()->listingTask);
    EXPECT_FALSE(rig.remotePane()->listingTask);
    ASSERT_TRUE(rig.localIdle());
    EXPECT_GE(rowIndex(fx->localRows(), ".secret"), 0);
    EXPECT_EQ(fx->remoteRows()->count(), 1u);

    ASSERT_TRUE(rig.enterRemote());
    EXPECT_GE(rowIndex(fx->remoteRows(), ".hidden"), 0);
    fx->toggleShowHidden();
    EXPECT_TRUE(rig.localPane()->listingTask);
    EXPECT_TRUE(rig.remotePane()->listingTask);
    ASSERT_TRUE(rig.localIdle());
    ASSERT_TRUE(rig.remoteIdle());
    EXPECT_EQ(rowIndex(fx->localRows(), ".secret"), -1);
    EXPECT_EQ(rowIndex(fx->remoteRows(), ".hidden"), -1);
}

TEST(HVFXController, AFailedSharesListEndsTheFileManager)
{
    halvane::test::LogCapture log;
    ControllerRig rig(false);
    ASSERT_TRUE(rig.remoteIdle());
    EXPECT_EQ(rig.window->count("fail Failed to get shares list: the connection to the remote computer is not ready."), 1u);
    EXPECT_TRUE(log.contains("FXController", kYLogLevelWarn, "failed to get shares, terminating."));
    EXPECT_FALSE(rig.remotePane()->shares);
    EXPECT_TRUE(rig.controller->tasks()->count() == 0);
}

// The window hears of new entries at once, then at most every half second; the timer stops at
// the first tick without news and starts again with the next entry.
TEST(HVFXController, TheEventLogTimerStopsHalfASecondAfterTheLastEntry)
{
    halvane::test::FakeClock clock;
    ControllerRig rig(false);
    ASSERT_TRUE(rig.remoteIdle());
    HVFXController* fx = rig.controller.get();
    ASSERT_EQ(rig.events().size(), 2u); // loading, then the error
    EXPECT_EQ(rig.window->count("events"), 1u);
    EXPECT_TRUE(fx->isEventTimerRunning());
    auto tick = [&] {
        halvane::test::pumpPending();
        clock.advanceMicroseconds(501000);
        halvane::test::pumpPending();
    };
    tick();
    EXPECT_EQ(rig.window->count("events"), 2u);
    EXPECT_TRUE(fx->isEventTimerRunning());
    tick();
    EXPECT_EQ(rig.window->count("events"), 2u);
    EXPECT_FALSE(fx->isEventTimerRunning());

    // A remote folder of the test's making, so that a remote task can start.
    YSmartPtr<YMutableArray> none = YMutableArray::array();
    rig.remotePane()->setListing(str("/").get(), none.get());
    fx->remoteCreateFolder(str("new").get());
    ASSERT_TRUE(pumpUntil([&] { return rig.events().size() >= 4; }));
    EXPECT_EQ(rig.window->count("events"), 3u);
    EXPECT_TRUE(fx->isEventTimerRunning());
    const std::string text = fx->eventsText()->UTF8String();
    EXPECT_EQ(text.rfind("[", 0), 0u);
    EXPECT_NE(text.find("] Shares: loading...\r\n["), std::string::npos) << text;
}

// A second size computation on a side cancels the first (it ends cancelled) and leaves the other
// side's alone; a folder's size then shows in its row. Cancelling a pending size computation
// clears the rows still waiting.
TEST(HVFXController, ASizeComputationCancelsTheLastOfItsSideOnly)
{
    HALVANE_REQUIRE_TOOL("python3");
    ControllerRig rig;
    ASSERT_TRUE(rig.inBothFolders());
    HVFXController* fx = rig.controller.get();
    YSmartPtr<YArray> remoteSub = YArray::arrayWithObject(str("/sub").get());
    YSmartPtr<YArray> docs = YArray::arrayWithObject(str(rig.local + "/docs").get());
    fx->computeSizes(false, remoteSub.get());
    YSmartPtr<HVFXStatsTask> remote = rig.last<HVFXStatsTask>();
    fx->computeSizes(true, docs.get());
    YSmartPtr<HVFXStatsTask> first = rig.last<HVFXStatsTask>();
    fx->computeSizes(true, docs.get());
    YSmartPtr<HVFXStatsTask> second = rig.last<HVFXStatsTask>();
    ASSERT_NE(first.get(), second.get());
    EXPECT_TRUE(first->isFinished);
    EXPECT_EQ(first->result, kYResultCancelled);
    EXPECT_FALSE(remote->isFinished);
    ASSERT_TRUE(pumpUntil([&] { return second->isFinished && remote->isFinished; }));
    EXPECT_EQ(remote->result, 0);
    EXPECT_EQ(second->result, 0);
    const int64_t docsRow = rowIndex(fx->localRows(), "docs");
    EXPECT_EQ(rowText(fx->localRows(), docsRow, "sizeString"), "2.9 KB");
    EXPECT_FALSE(rowFlag(fx->localRows(), docsRow, "isSizeNotReady"));
    EXPECT_EQ(rowText(fx->remoteRows(), rowIndex(fx->remoteRows(), "sub"), "sizeString"), "4.9 KB");

    // Quick Look of the folder starts a count; the user cancels it before any answer.
    fx->localQuickLook({static_cast<uint64_t>(rowIndex(fx->localRows(), "docs"))});
    EXPECT_EQ(rowText(fx->localRows(), rowIndex(fx->localRows(), "docs"), "sizeString"), "...");
    YSmartPtr<HVFXStatsTask> pending = rig.last<HVFXStatsTask>();
    fx->cancelTask(pending.get());
    EXPECT_EQ(pending->result, kYResultCancelled);
    const int64_t row = rowIndex(fx->localRows(), "docs");
    EXPECT_EQ(rowText(fx->localRows(), row, "sizeString"), "");
    EXPECT_TRUE(rowFlag(fx->localRows(), row, "isSizeNotReady"));
}

// Renaming to the same name starts nothing; two icon requests for one row start one task.
TEST(HVFXController, SameNameRenameAndARepeatedIconRequestStartNothingNew)
{
    halvane::test::LogCapture log;
    ControllerRig rig(false);
    ASSERT_TRUE(rig.enterLocal());
    HVFXController* fx = rig.controller.get();
    const uint64_t tasks = fx->allTasks()->count();
    fx->localRename(rig.localRow("a.txt"), str("a.txt").get());
    EXPECT_EQ(fx->allTasks()->count(), tasks);
    EXPECT_TRUE(log.contains("FXController", kYLogLevelInfo, "name was not changed."));

    fx->requestIcon(rig.localRow("b.bin"), true);
    fx->requestIcon(rig.localRow("b.bin"), true);
    EXPECT_EQ(rig.count<HVFXGetIconTask>(), 1);
    fx->requestIcon(rig.localRow("a.txt"), true);
    EXPECT_EQ(rig.count<HVFXGetIconTask>(), 2);
    // Icon tasks never show: they leave the list when they end, their row told.
    ASSERT_TRUE(pumpUntil([&] { return rig.count<HVFXGetIconTask>() == 0; }));
    EXPECT_EQ(rig.window->count("localItem " + std::to_string(rig.localRow("b.bin"))), 1u);
    EXPECT_EQ(rig.window->count("localItem " + std::to_string(rig.localRow("a.txt"))), 1u);
}

// Making, renaming and deleting on the remote pane reach the agent's folder; a made or renamed
// folder is selected in the listing that follows, and the remote tasks' events fill the log.
TEST(HVFXController, FolderWorkOnTheRemotePaneReachesTheAgent)
{
    HALVANE_REQUIRE_TOOL("python3");
    ControllerRig rig;
    ASSERT_TRUE(rig.started);
    ASSERT_TRUE(rig.enterRemote());
    HVFXController* fx = rig.controller.get();
    auto selected = [&](const std::string& name) {
        const int64_t row = rowIndex(fx->remoteRows(), name);
        return row >= 0 && rig.remotePane()->selection == std::set<uint64_t>{static_cast<uint64_t>(row)};
    };
    fx->remoteCreateFolder(str("made").get());
    ASSERT_TRUE(pumpUntil([&] { return selected("made"); }));
    EXPECT_TRUE(std::filesystem::is_directory(rig.served + "/made"));
    EXPECT_TRUE(rig.hasEvent("Create: done."));

    fx->remoteRename(rig.remoteRow("made"), str("renamed").get());
    ASSERT_TRUE(pumpUntil([&] { return selected("renamed"); }));
    EXPECT_TRUE(std::filesystem::is_directory(rig.served + "/renamed"));
    EXPECT_TRUE(rig.hasEvent("Rename: done."));

    fx->remoteDelete({rig.remoteRow("renamed"), rig.remoteRow("a.txt"), rig.remoteRow("b.txt")});
    ASSERT_TRUE(pumpUntil([&] { return rig.hasEvent("Delete: done.") && rowIndex(fx->remoteRows(), "a.txt") < 0; }));
    EXPECT_TRUE(rig.hasEvent("Deleting 3 items:"));
    EXPECT_FALSE(std::filesystem::exists(rig.served + "/renamed"));
    EXPECT_FALSE(std::filesystem::exists(rig.served + "/a.txt"));
    EXPECT_TRUE(std::filesystem::exists(rig.served + "/sub"));
    EXPECT_EQ(rowIndex(fx->remoteRows(), "renamed"), -1);
}

// The session's server connection finds the controller through the class factory.
TEST(HVFXController, IsTheRegisteredFileManagerOfASession)
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    ASSERT_GT(factory->implementationCount(true, MHVFXController::kClassName), 0);
    YSmartPtr<YObject> made = factory->createInstance(true, MHVFXController::kClassName);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->cast(HVFXController::kClassName));
    MHVFXController* fx = YCastPtr<MHVFXController>(made.get());
    ASSERT_TRUE(fx);
    // Without a file client it builds nothing and has no window.
    fx->setUp(nullptr, nullptr, nullptr);
    EXPECT_EQ(fx->window(), nullptr);
    fx->cleanup();
}
