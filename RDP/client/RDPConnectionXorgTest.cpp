// The session against xrdp with a real X session (xorgxrdp, xrdp-chansrv): keys, clicks, wheel
// turns and typed text reach the session's X display as the matching events (a python3-xlib
// recorder on it), and the clipboard goes both ways with xclip on that display.

#include "RDP/client/RDPClipboard.h"
#include "RDP/client/RDPConnectionTestSupport.h"
#include "RDP/core/RdpTestPki.h"

#include "Engine/RemoteConnection/MHVClipboardOperations.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/XrdpSessionServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using halvane::test::rdp::rdpPki;
using halvane::test::rdp::RDPTestSession;

// What the clipboard lists delivered, kept for the test.
class RDPConnectionXorgClipboards : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }
    void promises(MHVClipboardOperations*, HVClipboard* clipboard) { keep("promises", clipboard); }
    void data(MHVClipboardOperations*, HVClipboard* clipboard) { keep("data", clipboard); }
    void requested(MHVClipboardOperations*, HVClipboard* clipboard) { keep("requested", clipboard); }
    void sent(MHVClipboardOperations*, int32_t result) { keep("sent " + std::to_string(result), nullptr); }
    void validated(HVRemoteConnection* session) { session->continueWithInit(); }

    // The newest clipboard of that kind that came after the call's count of them, or null.
    YSmartPtr<RDPClipboard> waitFor(const std::string& kind, size_t count, double seconds = 30.0)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return countLocked(kind) > count; });
        for (size_t i = kinds_.size(); i-- > 0;)
            if (kinds_[i] == kind) return countLocked(kind) > count ? clipboards_[i] : nullptr;
        return nullptr;
    }
    size_t count(const std::string& kind)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return countLocked(kind);
    }

private:
    void keep(const std::string& kind, HVClipboard* clipboard)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        kinds_.push_back(kind);
        clipboards_.push_back(YSmartPtr<RDPClipboard>(YCastPtr<RDPClipboard>(clipboard)));
        changed_.notify_all();
    }
    size_t countLocked(const std::string& kind) const
    {
        size_t n = 0;
        for (const std::string& k : kinds_) n += k == kind;
        return n;
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> kinds_;
    std::vector<YSmartPtr<RDPClipboard>> clipboards_;
};
inline const YClassName RDPConnectionXorgClipboards::kClassName = "RDPConnectionXorgClipboards";

// The recorded lines of one kind ("press", "bpress", ...) after the first `skip` lines of the log.
std::vector<std::string> rdpConnectionXorgLines(const std::string& log, const std::string& kind)
{
    std::vector<std::string> out;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("ev " + kind + " ", 0) == 0) out.push_back(line.substr(4 + kind.size()));
    return out;
}

// The text the key presses of printable Latin-1 keysyms make.
std::string rdpConnectionXorgTyped(const std::string& log)
{
    std::string text;
    for (const std::string& keysym : rdpConnectionXorgLines(log, "press")) {
        const unsigned long value = std::stoul(keysym, nullptr, 16);
        if (value >= 0x20 && value < 0x7F) text.push_back(char(value));
    }
    return text;
}

class RDPConnectionXorgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::vector<std::string> missing = halvane::test::XrdpSessionServer::missing();
        if (!missing.empty() || halvane::test::findTool("xclip").empty() || halvane::test::rdp::rdpPkiFolder().empty())
            return;
        server = new halvane::test::XrdpSessionServer();
        // The session's account reads the recorder from the server's folder: the source tree may
        // lie in a folder closed to it.
        std::ifstream source(halvane::test::sourcePath("RDP/client/TestData/x_input_recorder.py"), std::ios::binary);
        std::stringstream recorderText;
        recorderText << source.rdbuf();
        server->daemon().writeFile("x_input_recorder.py", recorderText.str());
        const std::string recorder = server->daemon().path("x_input_recorder.py");
        const std::string script = "exec 2>> '" + server->sessionLog() + "'\n/usr/bin/python3 '" + recorder + "' '" +
                                   server->sessionLog() + "' &\nexec sleep 3600\n";
        startError = server->start("security_layer=tls\ncertificate=" + rdpPki("server.pem") + "\nkey_file=" +
                                       rdpPki("server.key") + "\nmax_bpp=32\nuse_fastpath=both\nallow_channels=true\n"
                                       "\n[Channels]\ncliprdr=true\nrdpdr=false\nrdpsnd=false\ndrdynvc=false\nrail=false\n",
                                   script);
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        const std::vector<std::string> missing = halvane::test::XrdpSessionServer::missing();
        HALVANE_REQUIRE(missing.empty(), missing.front());
        HALVANE_REQUIRE_TOOL("xclip");
        ASSERT_TRUE(server);
        ASSERT_EQ(startError, "");
    }
    void connect()
    {
        session = std::make_unique<RDPTestSession>("rdp://127.0.0.1:" + std::to_string(server->port()), [](RDPSettings* entry) {
            entry->setValueForKey(YStr(halvane::test::XrdpSessionServer::kUser).get(), YStr("rdp.username").get());
            entry->setValueForKey(YStr(halvane::test::XrdpSessionServer::kPassword).get(), YStr("rdp.password").get());
        });
        ASSERT_TRUE(session->rdp);
        clipboardOps = YCastPtr<MHVClipboardOperations>(session->connection.get());
        ASSERT_TRUE(clipboardOps);
        {
            std::lock_guard<YMutexInline> lock(session->connection->sessionMutex());
            RDPConnectionXorgClipboards* c = clipboards.get();
            clipboardOps->onPromisesReceived.addSynchronous(c, &RDPConnectionXorgClipboards::promises);
            clipboardOps->onDataReceived.addSynchronous(c, &RDPConnectionXorgClipboards::data);
            clipboardOps->onDataRequested.addSynchronous(c, &RDPConnectionXorgClipboards::requested);
            clipboardOps->onDataSent.addSynchronous(c, &RDPConnectionXorgClipboards::sent);
            // The first frame is answered on the spot, whenever it comes: input needs only the screen.
            session->connection->onFramebufferValidated.addSynchronous(c, &RDPConnectionXorgClipboards::validated);
        }
        ASSERT_EQ(session->connection->start(), 0);
        ASSERT_TRUE(session->recorder->waitFor("auth 0", 60)) << session->recorder->all();
        session->connection->continueWithInit();
        ASSERT_TRUE(server->daemon().waitForText("session.log", "ev ready", 60)) << server->report();
    }
    // chansrv answers the session's first format list once its clipboard is up, and only from
    // then on does it see the X clipboard change: on a busy machine that can come well after the
    // X display is ready.
    void waitForTheClipboard(const halvane::test::LogCapture& logs)
    {
        ASSERT_TRUE(logs.waitForCount("RDPClipboardChannel", "CB_FORMAT_LIST_RESPONSE", 1, 60))
            << logs.messagesOf("RDPClipboardChannel");
    }
    std::string log() const { return server->daemon().readFile("session.log"); }
    // Waits until the log holds at least `count` lines of the kind.
    bool waitForLines(const std::string& kind, size_t count)
    {
        return server->daemon().waitForContent(
            "session.log", [&](const std::string& content) { return rdpConnectionXorgLines(content, kind).size() >= count; },
            30);
    }

    static halvane::test::XrdpSessionServer* server;
    static std::string startError;
    halvane::test::rdp::TrustTestCa trust;
    // Before the session, so that it outlives it: the session's thread calls it until the session
    // is gone, also when a test ends early.
    YSmartPtr<RDPConnectionXorgClipboards> clipboards = YMake<RDPConnectionXorgClipboards>();
    std::unique_ptr<RDPTestSession> session;
    MHVClipboardOperations* clipboardOps = nullptr;
};

halvane::test::XrdpSessionServer* RDPConnectionXorgTest::server = nullptr;
std::string RDPConnectionXorgTest::startError;

TEST_F(RDPConnectionXorgTest, KeysClicksWheelAndTextReachTheXDisplay)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    HVRemoteConnection* c = session->connection.get();
    const size_t presses = rdpConnectionXorgLines(log(), "press").size();
    const size_t buttons = rdpConnectionXorgLines(log(), "bpress").size();

    ASSERT_EQ(c->sendKeyEvent(0x61, true, 0, 0), 0);
    ASSERT_EQ(c->sendKeyEvent(0x61, false, 0, 0), 0);
    ASSERT_EQ(c->sendKeyEvent(0xFF0D, true, 0, 0), 0);
    ASSERT_EQ(c->sendKeyEvent(0xFF0D, false, 0, 0), 0);
    ASSERT_TRUE(waitForLines("release", presses + 2)) << log();
    std::vector<std::string> pressed = rdpConnectionXorgLines(log(), "press");
    EXPECT_EQ(std::vector<std::string>(pressed.begin() + presses, pressed.end()),
              (std::vector<std::string>{"0061", "ff0d"}));

    ASSERT_EQ(c->sendPointerEvent(0, 100, 120, false), 0);
    ASSERT_EQ(c->sendPointerEvent(1, 100, 120, false), 0);
    ASSERT_EQ(c->sendPointerEvent(0, 100, 120, false), 0);
    ASSERT_EQ(c->sendPointerEvent(4, 200, 50, false), 0);
    ASSERT_EQ(c->sendPointerEvent(0, 200, 50, false), 0);
    ASSERT_EQ(c->sendScroll(200, 50, 0, 1.0f), 0);
    ASSERT_EQ(c->sendScroll(200, 50, 0, -1.0f), 0);
    ASSERT_TRUE(waitForLines("bpress", buttons + 4)) << log();
    std::vector<std::string> clicked = rdpConnectionXorgLines(log(), "bpress");
    clicked.erase(clicked.begin(), clicked.begin() + long(buttons));
    ASSERT_EQ(clicked.size(), 4u) << log();
    EXPECT_EQ(clicked[0], "1 100 120");
    EXPECT_EQ(clicked[1], "3 200 50");
    EXPECT_EQ(clicked[2].substr(0, 2), "4 ");
    EXPECT_EQ(clicked[3].substr(0, 2), "5 ");

    const std::string before = log();
    ASSERT_EQ(c->sendString(YStr("Hello, World").get()), 0);
    ASSERT_TRUE(server->daemon().waitForContent(
        "session.log",
        [&](const std::string& content) {
            return rdpConnectionXorgTyped(content.substr(before.size())).size() >= std::string("Hello, World").size();
        },
        30))
        << log().substr(before.size());
    EXPECT_EQ(rdpConnectionXorgTyped(log().substr(before.size())), "Hello, World");
}

TEST_F(RDPConnectionXorgTest, ClipboardTextGoesBothWaysThroughChansrv)
{
    halvane::test::LogCapture logs;
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_NO_FATAL_FAILURE(waitForTheClipboard(logs));
    const size_t promised = clipboards->count("promises");
    server->onDisplay("sh -c \"printf 'one\\ntwo' | xclip -selection clipboard -i >/dev/null 2>&1\"");
    YSmartPtr<RDPClipboard> promises = clipboards->waitFor("promises", promised);
    ASSERT_TRUE(promises) << "no format list from chansrv";
    EXPECT_TRUE(promises->hasText());
    EXPECT_TRUE(promises->isPromiseOnly());
    ASSERT_EQ(clipboardOps->requestClipboardData(promises.get()), 0);
    YSmartPtr<RDPClipboard> data = clipboards->waitFor("data", 0);
    ASSERT_TRUE(data);
    ASSERT_TRUE(data->text());
    EXPECT_STREQ(data->text()->UTF8String(), "one\ntwo");

    YSmartPtr<HVClipboard> local = clipboardOps->newClipboard();
    local->setText(YStr("from the client\nline 2").get());
    ASSERT_EQ(clipboardOps->sendClipboardData(local.get()), 0);
    // chansrv owns the X clipboard once our list arrived; reading it asks us for the data, and the
    // held contents answer without asking the user interface.
    std::string pasted;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pasted != "from the client\r\nline 2" && std::chrono::steady_clock::now() < deadline)
        pasted = server->onDisplay("xclip -selection clipboard -o");
    // chansrv hands the Windows text on as it is, line ends included.
    EXPECT_EQ(pasted, "from the client\r\nline 2");
    // Every paste asks again (chansrv also asks ahead); the held contents answer each time.
    EXPECT_EQ(server->onDisplay("xclip -selection clipboard -o"), "from the client\r\nline 2");
    EXPECT_EQ(clipboards->count("requested"), 0u);
    EXPECT_GE(clipboards->count("sent 0"), 1u);
}

// A 24-bit BMP of 5 x 3 distinct colours made by Pillow, and the pixels Pillow reads from a BMP.
std::string rdpConnectionXorgBMP()
{
    return halvane::test::runPython(
        "import io, sys\nfrom PIL import Image\nim = Image.new(\"RGB\", (5, 3))\n"
        "im.putdata([(i * 40 % 256, i * 90 % 256, 255 - i * 15) for i in range(15)])\n"
        "b = io.BytesIO()\nim.save(b, \"BMP\")\nsys.stdout.buffer.write(b.getvalue())\n",
        {});
}

std::string rdpConnectionXorgPixels(const std::string& bmp)
{
    return halvane::test::trimmed(halvane::test::runPython(
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nprint(im.size, list(im.convert(\"RGB\").getdata()))\n",
        std::vector<uint8_t>(bmp.begin(), bmp.end())));
}

TEST_F(RDPConnectionXorgTest, A24BitImageGoesBothWaysAsADIB)
{
    halvane::test::LogCapture logs;
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_NO_FATAL_FAILURE(waitForTheClipboard(logs));
    const std::string bmp = rdpConnectionXorgBMP();
    ASSERT_GT(bmp.size(), 54u);
    const std::string pixels = rdpConnectionXorgPixels(bmp);
    ASSERT_NE(pixels.find("(5, 3)"), std::string::npos) << pixels;

    const std::string file = server->home() + "/image.bmp";
    {
        std::ofstream out(file, std::ios::binary);
        out << bmp;
    }
    const size_t promised = clipboards->count("promises");
    server->onDisplay("sh -c \"xclip -selection clipboard -t image/bmp -i '" + file + "' >/dev/null 2>&1\"");
    YSmartPtr<RDPClipboard> promises = clipboards->waitFor("promises", promised);
    ASSERT_TRUE(promises);
    EXPECT_TRUE(promises->hasDIB());
    EXPECT_EQ(promises->preferredFormat(), RDPClipboard::kFormatDIB);
    const size_t received = clipboards->count("data");
    ASSERT_EQ(clipboardOps->requestClipboardData(promises.get()), 0);
    YSmartPtr<RDPClipboard> data = clipboards->waitFor("data", received);
    ASSERT_TRUE(data && data->bmp());
    const std::string arrived(static_cast<const char*>(data->bmp()->bytes()), data->bmp()->length());
    EXPECT_EQ(rdpConnectionXorgPixels(arrived), pixels);

    YSmartPtr<HVClipboard> local = clipboardOps->newClipboard();
    local->setDataForType(HVClipboard::kDIBType, YData::dataWithBytes(bmp.data() + 14, bmp.size() - 14).get());
    local->setBMP(YData::dataWithBytes(bmp.data(), bmp.size()).get());
    ASSERT_EQ(clipboardOps->sendClipboardData(local.get()), 0);
    // chansrv (xrdp 0.9.21) puts a file header in front of our DIB but keeps only as many bytes
    // in all as the DIB had, so the image X gets lacks its last 14 bytes and opens nowhere; what it
    // does pass must be our header and pixels as we sent them.
    std::string pasted;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pasted.size() < 54 && std::chrono::steady_clock::now() < deadline)
        pasted = server->onDisplay("xclip -selection clipboard -t image/bmp -o");
    ASSERT_GE(pasted.size(), 54u);
    EXPECT_EQ(pasted.substr(0, 2), "BM");
    EXPECT_EQ(pasted.substr(14), bmp.substr(14, pasted.size() - 14));
    EXPECT_EQ(clipboards->count("requested"), 0u);
}

TEST_F(RDPConnectionXorgTest, TheServersClipboardSwitchesSyncOnAndOffSendsNothing)
{
    halvane::test::LogCapture logs;
    ASSERT_NO_FATAL_FAILURE(connect());
    ASSERT_TRUE(session->recorder->waitFor("settings changed", 30)) << session->recorder->all();
    YSmartPtr<RFBServerSettings> copy = session->connection->settingsCopy();
    EXPECT_TRUE(copy->isClipboardAutoSyncAvailable());
    EXPECT_TRUE(copy->isClipboardAutoSyncEnabled());
    EXPECT_TRUE(copy->clipboardCanSendPromises());
    EXPECT_FALSE(copy->clipboardCanUserRequest());
    EXPECT_FALSE(copy->clipboardCanUserSend());

    copy->setClipboardAutoSyncEnabled(false);
    session->connection->applyLiveSettings(copy.get());
    YSmartPtr<HVClipboard> local = clipboardOps->newClipboard();
    local->setText(YStr("not announced").get());
    ASSERT_EQ(clipboardOps->sendClipboardPromises(local.get()), 0);
    // A pointer move queued after it has gone once the X display sees the click after it.
    const size_t buttons = rdpConnectionXorgLines(log(), "bpress").size();
    ASSERT_EQ(session->connection->sendPointerEvent(1, 10, 10, false), 0);
    ASSERT_EQ(session->connection->sendPointerEvent(0, 10, 10, false), 0);
    ASSERT_TRUE(waitForLines("bpress", buttons + 1)) << log();
    EXPECT_FALSE(logs.contains("RDPConnection", kYLogLevelDebug, "processing cbSendEvent."));
    EXPECT_NE(server->onDisplay("xclip -selection clipboard -o"), "not announced");
}

} // namespace
