// The transfers window over real Apple file copies: a VNC session to the fake Apple screen-sharing
// server, its file-copy manager made by the session, the desktop supervisor listening. An upload
// and a download appear as rows; Stop aborts the running upload; Reveal of the finished download
// reaches the desktop file manager's ShowItems with the downloaded file.

#include "Client/Desktop/Sources/FileManager/Window/HVCocoaFileTransferSupervisor.h"
#include "Client/Desktop/Sources/FileManager/Window/HVFTWindowController.h"

#include "Client/Desktop/Sources/UI/Fake/HVFakeBackend.h"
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

} // namespace
