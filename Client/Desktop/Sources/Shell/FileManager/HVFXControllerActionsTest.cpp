// The file manager's copies between the panes: send and receive to the other pane's folder or
// row, Quick Look and Open of remote files through a private folder (plain names only), what may
// close the window, and a clean-up that cancels silently and removes the fetched copies.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXController.h"

#include "Client/Desktop/Sources/Shell/FileManager/HVFXControllerRig.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXSessionTask.h"
#include "Engine/HVP/FT/HVPFileClientShare.h"
#include "Engine/HVP/FT/HVPFileDirEntry.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/DescriptorLimit.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/HeapWatch.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/PrivateSessionBus.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>

using halvane::test::pumpUntil;
using hvfx_test::ControllerRig;
using hvfx_test::FakeSession;
using hvfx_test::rowFlag;
using hvfx_test::rowIndex;
using hvfx_test::rowText;
using hvpft_test::str;

namespace {

mode_t modeOf(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A remote listing of the test's making (a peer could send such names).
void listRemote(ControllerRig& rig, const std::vector<std::string>& names)
{
    rig.remotePane()->setListing(str("/in").get(), hvfx_test::fileEntries(names, 10).get());
}

} // namespace

// A folder and two files: the folder shows "..." until its size comes; one Quick Look transfer
// fetches both files into a private folder; their local paths go to the window, without execute
// bits, and the task leaves the list.
TEST(HVFXControllerActions, QuickLookOfAFolderAndTwoRemoteFiles)
{
    HALVANE_REQUIRE_TOOL("python3");
    ControllerRig rig;
    ASSERT_TRUE(rig.started);
    ASSERT_TRUE(rig.enterRemote());
    HVFXController* fx = rig.controller.get();
    const std::set<uint64_t> rows = {rig.remoteRow("sub"), rig.remoteRow("a.txt"), rig.remoteRow("b.txt")};
    fx->remoteQuickLook(rows);
    EXPECT_EQ(rowText(fx->remoteRows(), rowIndex(fx->remoteRows(), "sub"), "sizeString"), "...");
    EXPECT_EQ(rig.window->count("remoteItem " + std::to_string(rig.remoteRow("sub"))), 1u);
    ASSERT_EQ(rig.transfers.sessions.size(), 1u);
    FakeSession* session = rig.transfers.sessions[0].get();
    EXPECT_FALSE(session->sending);
    EXPECT_EQ(session->sources, "/a.txt,/b.txt");
    ASSERT_TRUE(fx->quickLookTask());
    EXPECT_EQ(static_cast<HVFXSessionTask*>(fx->quickLookTask())->kind, kHVFXSessionQuickLook);
    const std::string folder = session->destination;
    EXPECT_EQ(folder.rfind(fx->connectionFolder() + "/", 0), 0u) << folder;
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(fx->connectionFolder()), 0700u);

    // The session writes the copies as the remote computer had them.
    for (const char* name : {"a.txt", "b.txt"}) {
        hvpft_test::writeFile(folder + "/" + name, "copy");
        chmod((folder + "/" + name).c_str(), 0755);
    }
    session->finish(0);
    ASSERT_TRUE(pumpUntil([&] { return !rig.window->callsStarting("quickLookReady").empty(); }));
    EXPECT_EQ(rig.window->callsStarting("quickLookReady"),
              (std::vector<std::string>{"quickLookReady " + folder + "/a.txt," + folder + "/b.txt"}));
    EXPECT_EQ(modeOf(folder + "/a.txt"), 0644u);
    EXPECT_EQ(rig.count<HVFXSessionTask>(), 0);
    EXPECT_FALSE(fx->quickLookTask());
    ASSERT_TRUE(pumpUntil(
        [&] { return !rowFlag(fx->remoteRows(), rowIndex(fx->remoteRows(), "sub"), "isSizeNotReady"); }));
    EXPECT_EQ(rowText(fx->remoteRows(), rowIndex(fx->remoteRows(), "sub"), "sizeString"), "4.9 KB");

    // Local files are previewed where they are.
    ASSERT_TRUE(rig.enterLocal());
    fx->localQuickLook({rig.localRow("a.txt")});
    EXPECT_EQ(rig.window->callsStarting("quickLookLocal"),
              (std::vector<std::string>{"quickLookLocal " + rig.local + "/a.txt"}));
}

// Names that are not one plain component never become local paths: their rows are left out.
TEST(HVFXControllerActions, RemoteNamesThatAreNoPlainNameAreLeftOut)
{
    halvane::test::LogCapture log;
    ControllerRig rig(false);
    listRemote(rig, {"..", "a/b", "", "ok.txt"});
    rig.controller->remoteQuickLook({0, 1, 2, 3});
    ASSERT_EQ(rig.transfers.sessions.size(), 1u);
    EXPECT_EQ(rig.transfers.sessions[0]->sources, "/in/ok.txt");
    EXPECT_TRUE(log.contains("FXController", kYLogLevelWarn, "skipping [..]: not a plain name."));
    EXPECT_TRUE(log.contains("FXController", kYLogLevelWarn, "skipping [a/b]: not a plain name."));

    listRemote(rig, {".."});
    rig.controller->remoteOpen({0});
    EXPECT_EQ(rig.transfers.sessions.size(), 1u);
}

// Open enters the first selected folder and opens the files: local ones where they are, remote
// ones once fetched.
TEST(HVFXControllerActions, OpenEntersTheFirstFolderAndOpensTheFiles)
{
    HALVANE_REQUIRE_TOOL("python3");
    ControllerRig rig;
    ASSERT_TRUE(rig.started);
    ASSERT_TRUE(rig.enterRemote());
    HVFXController* fx = rig.controller.get();
    fx->remoteOpen({rig.remoteRow("sub"), rig.remoteRow("a.txt")});
    ASSERT_EQ(rig.transfers.sessions.size(), 1u);
    FakeSession* session = rig.transfers.sessions[0].get();
    EXPECT_EQ(session->sources, "/a.txt");
    ASSERT_TRUE(fx->openTask());
    EXPECT_EQ(static_cast<HVFXSessionTask*>(fx->openTask())->kind, kHVFXSessionOpen);
    ASSERT_TRUE(rig.remoteIdle());
    EXPECT_EQ(std::string(rig.remotePane()->currentFolder->UTF8String()), "/sub");
    hvpft_test::writeFile(session->destination + "/a.txt", "copy");
    session->finish(0);
    ASSERT_TRUE(pumpUntil([&] { return !rig.window->callsStarting("open ").empty(); }));
    EXPECT_EQ(rig.window->callsStarting("open "),
              (std::vector<std::string>{"open " + session->destination + "/a.txt"}));
    EXPECT_FALSE(fx->openTask());
    EXPECT_EQ(rig.count<HVFXSessionTask>(), 0);

    ASSERT_TRUE(rig.enterLocal());
    fx->localOpen({rig.localRow("docs"), rig.localRow("a.txt"), rig.localRow("b.bin")});
    EXPECT_EQ(rig.window->callsStarting("open " + rig.local),
              (std::vector<std::string>{"open " + rig.local + "/a.txt", "open " + rig.local + "/b.bin"}));
    ASSERT_TRUE(rig.localIdle());
    EXPECT_EQ(std::string(rig.localPane()->currentFolder->UTF8String()), rig.local + "/docs");
}

// Sends go to the remote folder or the folder row dropped on; receives to the local folder. Only
// an ordinary transfer that copies keeps the window open; a failed fetch for Quick Look stays
// in the list with its error.
TEST(HVFXControllerActions, SendAndReceiveGoToTheOtherPane)
{
    HALVANE_REQUIRE_TOOL("python3");
    ControllerRig rig;
    ASSERT_TRUE(rig.inBothFolders());
    HVFXController* fx = rig.controller.get();
    fx->localSend({rig.localRow("a.txt")}, -1);
    fx->localSend({rig.localRow("a.txt"), rig.localRow("b.bin")}, static_cast<int64_t>(rig.remoteRow("sub")));
    fx->remoteSend({rig.remoteRow("b.txt")}, -1);
    fx->localSendPaths(YArray::arrayWithObject(str("/etc/hostname").get()).get(), -1);
    ASSERT_EQ(rig.transfers.sessions.size(), 4u);
    auto& s = rig.transfers.sessions;
    EXPECT_TRUE(s[0]->sending);
    EXPECT_EQ(s[0]->sources, rig.local + "/a.txt");
    EXPECT_EQ(s[0]->destination, "/");
    EXPECT_EQ(s[1]->destination, "/sub");
    EXPECT_FALSE(s[2]->sending);
    EXPECT_EQ(s[2]->sources, "/b.txt");
    EXPECT_EQ(s[2]->destination, rig.local);
    EXPECT_EQ(s[3]->sources, "/etc/hostname");
    EXPECT_EQ(fx->tasks()->count(), 4u);
    EXPECT_EQ(fx->tasks()->objectAtIndex(0), static_cast<YObject*>(fx->allTasks()->lastObject().get()));
    EXPECT_TRUE(rig.hasEvent("Transfer: sending..."));
    EXPECT_TRUE(rig.hasEvent("Transfer: receiving..."));

    EXPECT_TRUE(fx->canClose());
    s[0]->statistics.totalsKnown = 1;
    ASSERT_TRUE(pumpUntil([&] { return !fx->canClose(); }));
    s[0]->finish(0);
    ASSERT_TRUE(pumpUntil([&] { return fx->canClose(); }));
    // Done before the session timed a rate: no "(0 B/s)".
    EXPECT_TRUE(rig.hasEvent("Transfer: done"));
    // The remote folder is listed again after the send.
    EXPECT_TRUE(rig.remotePane()->busy);
    ASSERT_TRUE(rig.remoteIdle());

    fx->remoteQuickLook({rig.remoteRow("a.txt")});
    FakeSession* preview = s.back().get();
    preview->statistics.totalsKnown = 1;
    ASSERT_TRUE(pumpUntil([&] { return fx->quickLookTask()->state() == kHVFXTaskStateCopying; }));
    EXPECT_TRUE(fx->canClose());
    preview->finish(-1);
    ASSERT_TRUE(pumpUntil([&] { return !fx->quickLookTask(); }));
    EXPECT_TRUE(rig.window->callsStarting("quickLookReady").empty());
    EXPECT_EQ(fx->tasks()->objectAtIndex(0)->cast(HVFXSessionTask::kClassName) != nullptr, true);
    EXPECT_EQ(static_cast<HVFXTask*>(fx->tasks()->objectAtIndex(0))->state(), kHVFXTaskStateFailure);
    fx->clearFinishedTasks();
    EXPECT_EQ(fx->tasks()->count(), 3u);
}

// Clean-up cancels the transfers without their cancel event, detaches the window first and
// removes the fetched copies with the connection's folder; later results change nothing.
TEST(HVFXControllerActions, CleanupCancelsSilentlyAndRemovesTheCopies)
{
    ControllerRig rig(false);
    ASSERT_TRUE(rig.remoteIdle());
    HVFXController* fx = rig.controller.get();
    listRemote(rig, {"x.txt"});
    fx->remoteQuickLook({0});
    ASSERT_EQ(rig.transfers.sessions.size(), 1u);
    FakeSession* session = rig.transfers.sessions[0].get();
    hvpft_test::writeFile(session->destination + "/x.txt", "copy");
    const std::string folder = fx->connectionFolder();
    ASSERT_TRUE(std::filesystem::exists(folder));
    const size_t events = rig.events().size();
    fx->cleanup();
    EXPECT_TRUE(session->cancelled);
    EXPECT_FALSE(rig.hasEvent("Transfer: canceled."));
    EXPECT_EQ(rig.events().size(), events);
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(fx->allTasks()->count(), 0u);
    EXPECT_FALSE(fx->isEventTimerRunning());
    const std::vector<std::string> tail(rig.window->calls.end() - 2, rig.window->calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"cleanup", "close"}));
    const size_t calls = rig.window->calls.size();
    session->finish(0);
    halvane::test::pumpPending();
    fx->localHome();
    fx->remoteQuickLook({0});
    EXPECT_EQ(rig.window->calls.size(), calls);
    EXPECT_EQ(rig.transfers.sessions.size(), 1u);
}

// The same copies through the file client's own sessions: a file and a folder sent into the
// agent's folder arrive whole, a remote file fetched for Quick Look arrives in the private folder.
TEST(HVFXControllerActions, TransfersThroughTheAgentArriveWhole)
{
    HALVANE_REQUIRE_TOOL("python3");
    ControllerRig rig(true, true);
    ASSERT_TRUE(rig.inBothFolders());
    HVFXController* fx = rig.controller.get();
    fx->localSend({rig.localRow("b.bin"), rig.localRow("docs")}, -1);
    YSmartPtr<HVFXSessionTask> send = rig.last<HVFXSessionTask>();
    ASSERT_TRUE(send);
    EXPECT_EQ(std::string(send->name()->UTF8String()).rfind("Send (2 items)", 0), 0u);
    ASSERT_TRUE(pumpUntil([&] { return send->isFinished; }));
    EXPECT_EQ(send->result, 0) << send->progressString()->UTF8String();
    EXPECT_EQ(hvpft_test::readFile(rig.served + "/b.bin"), "hello world");
    EXPECT_EQ(hvpft_test::readFile(rig.served + "/docs/x.txt"), std::string(3000, 'x'));
    EXPECT_TRUE(rig.hasEvent("Transfer: creating directory: docs"));
    EXPECT_TRUE(rig.hasEvent("Transfer: copying file: docs/x.txt"));
    // The folder's listing afterwards adds its own lines.
    bool done = false;
    for (const std::string& event : rig.events())
        done = done || event.rfind("Transfer: done", 0) == 0;
    EXPECT_TRUE(done);
    ASSERT_TRUE(rig.remoteIdle());
    ASSERT_TRUE(pumpUntil([&] { return rowIndex(fx->remoteRows(), "docs") >= 0; }));
    EXPECT_EQ(send->statistics.bytesDone, 3011u);

    fx->remoteQuickLook({rig.remoteRow("a.txt")});
    ASSERT_TRUE(pumpUntil([&] { return !rig.window->callsStarting("quickLookReady").empty(); }));
    const std::string ready = rig.window->callsStarting("quickLookReady")[0];
    const std::string path = ready.substr(std::string("quickLookReady ").size());
    EXPECT_EQ(path.rfind(fx->connectionFolder() + "/", 0), 0u) << path;
    EXPECT_EQ(hvpft_test::readFile(path), "remote a");
    EXPECT_EQ(modeOf(path) & 0111, 0u);
}

// A fetch the agent ends badly ends its task with the cause, through the file client's own
// session: its cancel at 40 %, a finish while a file is short, the connection cut at 40 % (after
// which the session stops its file client). The complete file stays, the partial one is gone,
// and the window may close without asking.
TEST(HVFXControllerActions, AFetchTheAgentEndsBadlyFailsWithTheCause)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::string start = R"({"type":65,"bytes":10,"files":2,"forks":0,"folders":0,"links":0},
        {"type":66,"kind":0,"name":"whole","size":1},{"type":67,"fill":1},
        {"type":66,"kind":0,"name":"half","size":9},{"type":67,"fill":3},)";
    struct Case {
        const char* end;
        const char* progress;
    };
    for (const Case& c : {Case{R"({"type":64})", "error: cancelled by the remote computer"},
                          Case{R"({"type":62})", "error: 'half' ended at 3 bytes of 9 bytes"},
                          Case{R"({"type":"cut"})", "error: the connection was interrupted"}}) {
        SCOPED_TRACE(c.end);
        ControllerRig rig(true, true, nullptr, R"(,"session_script":[)" + start + c.end + "]");
        ASSERT_TRUE(rig.inBothFolders());
        HVFXController* fx = rig.controller.get();
        fx->remoteSend({rig.remoteRow("a.txt")}, -1);
        YSmartPtr<HVFXSessionTask> fetch = rig.last<HVFXSessionTask>();
        ASSERT_TRUE(fetch);
        if (std::string(c.end).find("cut") != std::string::npos) {
            ASSERT_TRUE(rig.session->agentLogged(R"("event": "cut")"));
            ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(rig.local + "/whole"); }));
            rig.client->stop();
        }
        ASSERT_TRUE(pumpUntil([&] { return fetch->isFinished; }));
        EXPECT_EQ(fetch->state(), kHVFXTaskStateFailure);
        EXPECT_EQ(std::string(fetch->progressString()->UTF8String()), c.progress);
        EXPECT_TRUE(rig.hasEvent(std::string("Transfer: ") + c.progress));
        EXPECT_EQ(hvpft_test::readFile(rig.local + "/whole"), "Z");
        EXPECT_FALSE(std::filesystem::exists(rig.local + "/half"));
        EXPECT_TRUE(fx->canClose());
        std::filesystem::remove(rig.local + "/whole");
    }
}

struct DeepFetch {
    HVFXTaskState state = kHVFXTaskStateRunning;
    HVPFileSessionStatistics statistics;
    std::string bottom;
    int64_t peak = 0;
    int64_t after = 0;
};

// A tree `depth` folders deep with a file at its bottom, which the agent makes up as it sends it,
// fetched into the local pane's folder under a desktop session's usual limit of 1024 open
// descriptors: how it ended, the heap it took at its most, and what of that stayed once the file
// manager was gone.
DeepFetch fetchDeepTree(int depth)
{
    DeepFetch out;
    std::string local;
    halvane::test::HeapWatch heap;
    {
        ControllerRig rig(true, true, nullptr, hvfx_test::deepTreeScript(depth));
        local = rig.local;
        EXPECT_TRUE(rig.inBothFolders());
        halvane::test::DescriptorLimit limit(1024);
        EXPECT_TRUE(limit.set);
        rig.controller->remoteSend({rig.remoteRow("a.txt")}, -1);
        YSmartPtr<HVFXSessionTask> fetch = rig.last<HVFXSessionTask>();
        if (!fetch) return out;
        EXPECT_TRUE(pumpUntil([&] { heap.sample(); return fetch->isFinished; }, 120.0));
        out.state = fetch->state();
        out.statistics = fetch->statistics;
    }
    halvane::test::pumpPending();
    out.peak = heap.peakGrowth();
    out.after = heap.growth();
    // Far past the longest path the system takes: find and rm walk it by descriptors.
    out.bottom = halvane::test::commandOutput("find '" + local + "/folder1' -name bottom -size 6c | wc -l");
    halvane::test::commandOutput("rm -rf '" + local + "/folder1'");
    return out;
}

// A fetched tree 10,000 folders deep arrives whole in bounded time, and the memory it takes
// grows with its folders, not with the square of its depth (as whole paths in every item's event
// and log line did), and goes once the window is gone.
TEST(HVFXControllerActions, ATreeTenThousandDeepArrivesInMemoryInLineWithItsFolders)
{
    HALVANE_REQUIRE_TOOL("python3");
    const DeepFetch quarter = fetchDeepTree(2500);
    const DeepFetch whole = fetchDeepTree(10000);
    for (const DeepFetch* f : {&quarter, &whole}) {
        EXPECT_EQ(f->state, kHVFXTaskStateSuccess);
        EXPECT_EQ(f->statistics.filesDone, 1u);
        EXPECT_EQ(f->bottom, "1\n");
        EXPECT_LT(f->after, 2 << 20);
    }
    EXPECT_EQ(quarter.statistics.foldersDone, 2500u);
    EXPECT_EQ(whole.statistics.foldersDone, 10000u);
    // About 22 MB under the sanitizers for the whole tree; four times the folders take about
    // four times the memory (sixteen times with paths that grow with the depth).
    EXPECT_LT(whole.peak, 64 << 20);
    EXPECT_LT(whole.peak, 6 * quarter.peak) << quarter.peak << " for a quarter of the depth";
}

// A controller let go of without a clean-up still cancels its work and removes its folder.
TEST(HVFXControllerActions, AControllerLetGoOfCleansUpAfterItself)
{
    const std::string base = hvpft_test::folder("fx-dropped");
    YSmartPtr<HVPFileClient> client = YMake<HVPFileClient>();
    hvfx_test::FakeTransfers transfers;
    YSmartPtr<hvfx_test::RecordingWindow> window = YMake<hvfx_test::RecordingWindow>();
    std::string folder;
    {
        YSmartPtr<HVFXController> fx = YMake<HVFXController>();
        HVFXController::Options options;
        options.window = window.get();
        options.temporaryBase = base;
        options.mountTable = base + "/none";
        options.transfers = &transfers;
        fx->start(nullptr, client.get(), nullptr, options);
        folder = fx->connectionFolder();
        EXPECT_TRUE(std::filesystem::exists(folder));
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(window->calls.back(), "close");
    halvane::test::pumpPending();
}

// With no file manager on the session bus, reveal opens the folder that holds the item; a share
// row reveals the share's folder.
TEST(HVFXControllerActions, RevealWithoutADesktopFileManagerOpensTheParentFolder)
{
    HALVANE_REQUIRE(access("/usr/bin/dbus-daemon", X_OK) == 0 && access("/usr/bin/dbus-send", X_OK) == 0,
                    "dbus-daemon and dbus-send");
    halvane::test::PrivateSessionBus bus;
    ASSERT_EQ(bus.start(), "");
    ControllerRig rig(false);
    // The file manager's refusal comes back from dbus-send after the call returned.
    const auto opened = [&](size_t count) {
        return halvane::test::pumpUntil([&] { return rig.window->callsStarting("open ").size() >= count; }, 30);
    };
    rig.controller->localReveal(0);
    ASSERT_TRUE(opened(1));
    EXPECT_EQ(rig.window->callsStarting("open "), (std::vector<std::string>{"open " + rig.base}));
    ASSERT_TRUE(rig.enterLocal());
    rig.controller->localReveal(rig.localRow("a.txt"));
    ASSERT_TRUE(opened(2));
    EXPECT_EQ(rig.window->callsStarting("open ").back(), "open " + rig.local);
}

// Share records without a name or a path from the peer are listed and lead nowhere.
TEST(HVFXControllerActions, SharesWithoutNamesOrPathsLeadNowhere)
{
    ControllerRig rig(false);
    ASSERT_TRUE(rig.remoteIdle());
    YSmartPtr<HVPFileClientShare> bare = YMake<HVPFileClientShare>();
    YSmartPtr<HVPFileClientShare> named = YMake<HVPFileClientShare>();
    named->name = str("Data");
    rig.remotePane()->setShares(YArray::arrayWithObjects({bare.get(), named.get()}).get());
    HVFXController* fx = rig.controller.get();
    ASSERT_EQ(fx->remoteRows()->count(), 2u);
    const uint64_t tasks = fx->allTasks()->count();
    fx->remoteDown(0);
    fx->remoteDown(1);
    fx->requestIcon(0, false);
    fx->remoteOpen({0});
    fx->remoteSend({0, 1}, -1);
    EXPECT_FALSE(fx->isRemoteInFolder());
    EXPECT_EQ(fx->allTasks()->count(), tasks);
    EXPECT_TRUE(rig.transfers.sessions.empty());
}
