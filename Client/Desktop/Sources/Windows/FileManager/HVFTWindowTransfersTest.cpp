// The transfers window over real Apple file copies: a VNC session to the fake Apple screen-sharing
// server, its file-copy manager made by the session, the desktop supervisor listening. An upload
// and a download appear as rows; Stop aborts the running upload; Reveal of the finished download
// reaches the desktop file manager's ShowItems with the downloaded file.

#include "Client/Desktop/Sources/Windows/FileManager/HVCocoaFileTransferSupervisor.h"
#include "Client/Desktop/Sources/Windows/FileManager/HVFTWindowController.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Engine/RFB/FileCopy/RFBAppleFileTransferTestSupport.h"
#include "Engine/RFB/Session/RFBConnectionAppleTestSupport.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/FileManagerPeer.h"
#include "Tests/Support/PrivateSessionBus.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <unistd.h>

using namespace halvane::test;
using namespace halvane::test::applepeer;
using halvane::test::applesession::AppleSession;
namespace fs = std::filesystem;

namespace {

// The row's "state", or -1 without such a row.
long long stateOfRow(HVFTWindowController* window, uint64_t row)
{
    if (!window || row >= window->transfers()->count()) return -1;
    auto* entry = YCastPtr<YDictionary>(window->transfers()->objectAtIndex(row));
    YNumber* state = entry ? entry->numberForKey(YStr("state").get()).get() : nullptr;
    return state ? state->longLongValue() : -1;
}

std::string textOf(const YSmartPtr<YString>& text) { return text ? text->UTF8String() : "<null>"; }

std::string contentsOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeContents(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The path a StartFileSend line names (it may hold spaces).
std::string askedPath(const std::string& line)
{
    const size_t from = line.find(" path=");
    const size_t to = line.rfind(" zero=");
    return from == std::string::npos || to == std::string::npos || to < from + 6 ? "" : line.substr(from + 6, to - from - 6);
}

// The row of the transfer of that name, or -1.
int64_t rowNamed(HVFTWindowController* window, const std::string& name)
{
    for (uint64_t row = 0; window && row < window->transfers()->count(); ++row) {
        auto* entry = YCastPtr<YDictionary>(window->transfers()->objectAtIndex(row));
        YSmartPtr<YString> text = entry ? entry->stringForKey(YStr("name").get()) : nullptr;
        if (text && name == text->UTF8String()) return int64_t(row);
    }
    return -1;
}

// Lets the server read again as a stop request goes out, before the session's manager hears it:
// the manager writes its abort on the calling thread, which would wait on the held connection.
class ReleaseOnStop : public YObject {
public:
    explicit ReleaseOnStop(ApplePeer& peer) : peer_(peer) {}
    void heard(YNotification*) { released = peer_.send("release"); }
    bool released = false;

private:
    ApplePeer& peer_;
};

TEST(FTWindowTransfers, UploadDownloadStopAndRevealAgainstTheFakeAppleServer)
{
    HALVANE_REQUIRE(fileManagerPeerAvailable(), "dbus-daemon and Debian's python3-dbus and python3-gi");
    YSmartPtr<HVFakeBackend> backend = HVFakeBackend::install();
    backend->setScreens({HVScreen{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1}});
    PrivateSessionBus bus;
    ASSERT_EQ(bus.start(), "");
    FileManagerPeer fileManager;
    ASSERT_TRUE(fileManager.start());
    const fs::path local = fs::path(testHome()) / "local";
    fs::create_directories(local);
    fs::create_directories(fs::path(testHome()) / "uploads");
    {
        YSmartPtr<HVCocoaFileTransferSupervisor> supervisor = YMake<HVCocoaFileTransferSupervisor>();
        supervisor->initialize();
        ApplePeer peer("--upload-root " + (fs::path(testHome()) / "uploads").string() + " --in-session");
        REQUIRE_APPLE_PEER(peer);
        // Heard before the manager, which the session makes and which observes from then on.
        YSmartPtr<ReleaseOnStop> release = YMake<ReleaseOnStop>(peer);
        YNotificationCenter::defaultCenter()->addObserver(YMakeSelectorMethod(release.get(), &ReleaseOnStop::heard).get(),
                                                          YStr(HVFileTransferSupervisor::kStopNotification).get(), nullptr);
        struct Unobserve {
            YObject* observer;
            ~Unobserve() { YNotificationCenter::defaultCenter()->removeObserver(observer, nullptr, nullptr); }
        } unobserve{release.get()};
        AppleSession session(peer.port, kHVInitFlagAppleFileTransfer, [](RFBSettings* entry) {
            entry->setValueForKey(YStr("Office Mac").get(), YStr("name").get());
        });
        ASSERT_TRUE(session.startAndShow()) << peer.lines.joined() << session.recorder->lines.joined();
        YSmartPtr<RFBAppleFileTransferManager> manager = session.rfb->fileTransferManager();
        ASSERT_TRUE(manager);

        // An upload the server stops reading: the session's writes back up and it keeps running.
        ASSERT_TRUE(peer.send("hold"));
        ASSERT_TRUE(peer.lines.waitFor("HOLD")) << peer.lines.joined();
        {
            // Sparse: the bytes read are zeros, and the disk holds none of them.
            std::ofstream(local / "big.bin").close();
            fs::resize_file(local / "big.bin", 64 << 20);
        }
        manager->sendItems(YArray::arrayWithObject(YStr((local / "big.bin").c_str()).get()).get(),
                           YStr("/Users/ann").get());
        ASSERT_TRUE(pumpUntil([&] { return stateOfRow(supervisor->windowController(), 0) == 2; }));
        HVFTWindowController* window = supervisor->windowController();
        EXPECT_TRUE(window->window()->isVisible());
        YDictionary* upload = YCastPtr<YDictionary>(window->transfers()->objectAtIndex(0));
        EXPECT_EQ(textOf(HVFTWindowController::transferTextForSession(upload)), "big.bin to Office Mac");
        HVTableView* table = window->tableView();
        auto button = [&](const char* column, int64_t row) {
            YSmartPtr<HVView> view =
                window->tableViewViewForTableColumnRow(table, table->tableColumnWithIdentifier(YStr(column).get()), row);
            return YSmartPtr<HVButton>(YCastPtr<HVButton>(view.get()));
        };
        ASSERT_TRUE(button("Stop", 0));
        ASSERT_TRUE(button("Stop", 0)->isEnabled());
        button("Stop", 0)->performClick();
        EXPECT_TRUE(release->released);
        ASSERT_TRUE(pumpUntil([&] { return stateOfRow(window, 0) == 3; }));
        upload = YCastPtr<YDictionary>(window->transfers()->objectAtIndex(0));
        EXPECT_EQ(textOf(HVFTWindowController::statusTextForSession(upload)), "Canceled");
        EXPECT_FALSE(button("Stop", 0)->isEnabled());

        // A download the server sends whole.
        manager->retrieveItems(YArray::arrayWithObject(YStr("/Users/ann/summary.pdf").get()).get(),
                                    YStr(local.c_str()).get());
        std::string line;
        ASSERT_TRUE(peer.lines.waitFor("FILECOPY field=1 command=1 session=", &line)) << peer.lines.joined();
        const std::string copy = fieldOf(line, "session");
        ASSERT_TRUE(pumpUntil([&] { return window->transfers()->count() == 2; }));
        EXPECT_FALSE(button("Reveal", 1)->isEnabled());
        const std::string items = R"([["info", 8], ["item", 1, "summary.pdf", 0, 420, ""], ["data", "halffull"], ["end"]])";
        ASSERT_TRUE(peer.send("items " + copy + " " + hexOf(items)));
        ASSERT_TRUE(pumpUntil([&] { return stateOfRow(window, 1) == 4; })) << peer.lines.joined();
        YDictionary* download = YCastPtr<YDictionary>(window->transfers()->objectAtIndex(1));
        EXPECT_EQ(textOf(HVFTWindowController::transferTextForSession(download)), "summary.pdf from Office Mac");
        EXPECT_EQ(textOf(HVFTWindowController::statusTextForSession(download)), "Received");
        std::ifstream received(local / "summary.pdf");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(received), {}), "halffull");

        ASSERT_TRUE(button("Reveal", 1)->isEnabled());
        button("Reveal", 1)->performClick();
        const std::string call = fileManager.nextCall();
        EXPECT_EQ(call.rfind("ShowItems file://", 0), 0u) << call;
        EXPECT_NE(call.find((local / "summary.pdf").string() + " startup="), std::string::npos) << call;
        supervisor->shutDown();
    }
    HVUIBackend::setShared(nullptr);
}

// Remote files dragged out of the screen: a file and a tree whose names have spaces and letters
// beyond ASCII arrive byte for byte in the folder the drop named, each a row of the transfers
// window; an item the server no longer has (it answers Cancel) fails in its row; names that would
// land elsewhere are never asked for; a folder that cannot take them refuses the whole drag.
TEST(FTWindowTransfers, DraggedRemoteFilesArriveWithTheirProgressInTheTransfersWindow)
{
    YSmartPtr<HVFakeBackend> backend = HVFakeBackend::install();
    backend->setScreens({HVScreen{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1}});
    const fs::path server = fs::path(testHome()) / "dragged" / "server";
    const fs::path local = fs::path(testHome()) / "dragged" / "Zielordner mit Leerzeichen";
    fs::create_directories(server / "Fotos \u00e9t\u00e9" / "sub dir");
    fs::create_directories(local);
    const std::string report(70000, 'r');
    writeContents(server / "My Report.pdf", report);
    writeContents(server / "Fotos \u00e9t\u00e9" / "\u00d1and\u00fa 1.txt", "\u00f1");
    writeContents(server / "Fotos \u00e9t\u00e9" / "sub dir" / "x", "");
    {
        YSmartPtr<HVCocoaFileTransferSupervisor> supervisor = YMake<HVCocoaFileTransferSupervisor>();
        supervisor->initialize();
        ApplePeer peer("--upload-root " + (fs::path(testHome()) / "dragged").string() + " --in-session");
        REQUIRE_APPLE_PEER(peer);
        AppleSession session(peer.port, kHVInitFlagAppleFileTransfer | kHVInitFlagDragAndDrop, [](RFBSettings* entry) {
            entry->setValueForKey(YStr("Office Mac").get(), YStr("name").get());
        });
        ASSERT_TRUE(session.startAndShow()) << peer.lines.joined() << session.recorder->lines.joined();
        // What the viewer reads to offer the files as a promise: the session's own settings.
        YSmartPtr<RFBServerSettings> own = session.rfb->settingsCopy();
        ASSERT_TRUE(own);
        EXPECT_TRUE(own->boolForKey(YStr("fileTransfer.isFileTransferAvailable").get()));

        // Folders that cannot take the files: nothing is asked of the server.
        const fs::path file = fs::path(testHome()) / "dragged" / "a file";
        writeContents(file, "");
        std::vector<std::string> refusedFolders = {(local / "missing").string(), file.string(), ""};
        if (geteuid() != 0) {
            fs::create_directories(local.parent_path() / "read only");
            fs::permissions(local.parent_path() / "read only", fs::perms::owner_read | fs::perms::owner_exec);
            refusedFolders.push_back((local.parent_path() / "read only").string());
        }
        YSmartPtr<YArray> one = YArray::arrayWithObject(YStr((server / "My Report.pdf").c_str()).get());
        for (const std::string& folder : refusedFolders)
            EXPECT_EQ(session.rfb->downloadDraggedFiles(one.get(), YStr(folder.c_str()).get()), -501) << folder;
        // Only names that are no file: nothing to fetch.
        YSmartPtr<YMutableArray> hostile = YMutableArray::array();
        for (const char* path : {"/Users/ann/..", "/Users/ann/.", "/", ""})
            hostile->addObject(YStr(path).get());
        const YUniChar withNul[] = {'/', 'a', 0, '/', '.', '.'};
        hostile->addObject(YString::stringWithCharacters(withNul, 6).get());
        EXPECT_EQ(session.rfb->downloadDraggedFiles(hostile.get(), YStr(local.c_str()).get()), -5);
        EXPECT_FALSE(peer.lines.waitFor("FILECOPY field=1 command=1", nullptr, 0, nullptr, 0)) << peer.lines.joined();

        YSmartPtr<YMutableArray> dragged = YMutableArray::arrayWithArray(hostile.get());
        for (const char* name : {"My Report.pdf", "Fotos \u00e9t\u00e9", "gone.txt"})
            dragged->addObject(YStr((server / name).c_str()).get());
        ASSERT_EQ(session.rfb->downloadDraggedFiles(dragged.get(), YStr(local.c_str()).get()), 0);
        // The server sends each item it is asked for, as it has it.
        std::set<std::string> asked;
        size_t from = 0;
        for (int n = 0; n < 3; ++n) {
            std::string line;
            size_t at = 0;
            ASSERT_TRUE(peer.lines.waitFor("FILECOPY field=1 command=1 session=", &line, from, &at)) << peer.lines.joined();
            from = at + 1;
            asked.insert(askedPath(line));
            ASSERT_TRUE(peer.send("download-hex " + fieldOf(line, "session") + " " + hexOf(askedPath(line))));
        }
        EXPECT_EQ(asked, (std::set<std::string>{(server / "My Report.pdf").string(), (server / "Fotos \u00e9t\u00e9").string(),
                                                (server / "gone.txt").string()}));
        HVFTWindowController* window = nullptr;
        ASSERT_TRUE(pumpUntil([&] {
            window = supervisor->windowController();
            return window && stateOfRow(window, rowNamed(window, "My Report.pdf")) == 4 &&
                   stateOfRow(window, rowNamed(window, "Fotos \u00e9t\u00e9")) == 4 &&
                   stateOfRow(window, rowNamed(window, "gone.txt")) == 3;
        })) << peer.lines.joined();
        EXPECT_TRUE(window->window()->isVisible());
        EXPECT_EQ(window->transfers()->count(), 3u);
        auto status = [&](const char* name) {
            return textOf(HVFTWindowController::statusTextForSession(
                YCastPtr<YDictionary>(window->transfers()->objectAtIndex(uint64_t(rowNamed(window, name))))));
        };
        EXPECT_EQ(status("My Report.pdf"), "Received");
        EXPECT_EQ(status("gone.txt"), "File transfer failed");
        EXPECT_EQ(contentsOf(local / "My Report.pdf"), report);
        EXPECT_EQ(contentsOf(local / "Fotos \u00e9t\u00e9" / "\u00d1and\u00fa 1.txt"), "\u00f1");
        EXPECT_TRUE(fs::is_regular_file(local / "Fotos \u00e9t\u00e9" / "sub dir" / "x"));
        // Nothing else in the folder (no container left behind), nothing beside it.
        std::set<std::string> inFolder, besideFolder;
        for (const auto& entry : fs::directory_iterator(local))
            inFolder.insert(entry.path().filename().string());
        EXPECT_EQ(inFolder, (std::set<std::string>{"My Report.pdf", "Fotos \u00e9t\u00e9"}));
        for (const auto& entry : fs::directory_iterator(local.parent_path()))
            besideFolder.insert(entry.path().filename().string());
        besideFolder.erase("read only");
        EXPECT_EQ(besideFolder, (std::set<std::string>{"server", "Zielordner mit Leerzeichen", "a file"}));
        supervisor->shutDown();
    }
    HVUIBackend::setShared(nullptr);
}

} // namespace
