// The server connection's clipboard synchronisation through a real VNC session, with the Qt
// pasteboard on the tests' X display and xclip on both displays as the users: text copied on the
// server's display reaches our clipboard and is not sent back; a local copy after it reaches the
// server's clipboard. A live change of the preferred depth to 8 bits switches the session's
// pixel format, as the server reports it, and the session reads the server's pixels in it.
//
// The server is Xvnc: x11vnc, as Debian has it, neither takes the clipboard of its display when
// a viewer sends one nor notices a copy made there, whatever the viewer speaks.

#include "Client/Desktop/Sources/Shell/HVServerConnection.h"

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Client/Desktop/Sources/Shell/ShellTestSupport.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11Display.h"
#include "Engine/ServerList/Sidebar/NetScannerSidebarTestSupport.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/HVSettingsFromURL.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YError.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YURL.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHome.h"
#include "Tests/Support/VNCTestDisplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace halvane::test;

namespace {

constexpr double kBound = 30.0;

// xclip owns the display's clipboard with the text until someone else takes it.
bool copyWithXclip(VNCTestDisplay* display, const std::string& text, const std::string& name)
{
    const std::string path = display->folder() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return display->spawn({"xclip", "-quiet", "-selection", "clipboard", "-i", path});
}

// What xclip reads of a display's clipboard, read in the background while Qt serves ours.
std::string readClipboard(VNCTestDisplay* display, const std::string& name)
{
    const std::string out = display->folder() + "/" + name, done = out + ".done";
    std::filesystem::remove(done);
    display->spawn({"sh", "-c", "xclip -o -selection clipboard > '" + out + "' 2>/dev/null; touch '" + done + "'"});
    if (!processQtUntil([&] { return std::filesystem::exists(done); }, kBound)) return "<no answer>";
    std::ifstream in(out, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool logged(const LogCapture& log, const char* message)
{
    return log.contains("ServerConnection", kYLogLevelDebug, message);
}

std::string clipboardLog(const LogCapture& log)
{
    std::string out;
    for (const LogRecord& r : log.records()) out += r.tag + ": " + r.message + "\n";
    return out;
}

YSmartPtr<RFBServerSettings> entryFor(const VNCTestDisplay& server)
{
    YSmartPtr<YError> error;
    const std::string url = "vnc://127.0.0.1:" + std::to_string(server.port());
    YSmartPtr<RFBServerSettings> settings = HVSettingsFromURL::settingsFromURL(
        YURL::URLWithString(YString::stringWithUTF8String(url.c_str()).get()).get(), &error, nullptr, nullptr);
    if (settings) YCastPtr<RFBSettings>(settings.get())->setSecurityType(RFBSettings::kSecurityTypeNone);
    return settings;
}

} // namespace

// A session with Xvnc on its own display, established as the dispatcher would, up to the
// framebuffer.
struct XvncSession {
    VNCTestDisplay server;
    YSmartPtr<HVServerList> list;
    YSmartPtr<shell::RecordingConnectionDelegate> delegate;
    YSmartPtr<HVServerConnection> connection;

    void establish()
    {
        for (const std::string& tool : VNCTestDisplay::missingTools(VNCTestDisplay::Server::Xvnc))
            HALVANE_REQUIRE_TOOL(tool);
        ASSERT_TRUE(qtX11Display()) << "Xvfb did not start";
        testHome();
        ensureQtApplication();
        shell::SwitchablePolicy::install();
        VNCTestDisplay::Options options;
        options.server = VNCTestDisplay::Server::Xvnc;
        ASSERT_TRUE(server.start(options)) << server.error();
        YSmartPtr<RFBServerSettings> settings = entryFor(server);
        ASSERT_TRUE(settings);
        list = sidebar_test::makeServerList();
        list->start();
        ASSERT_TRUE(HVPlatformHelper::instance());
        delegate = YMake<shell::RecordingConnectionDelegate>();
        delegate->then = [](HVServerConnection* c, const std::string& name) {
            // As the dispatcher does: the session goes on once the viewer has the framebuffer.
            if (name == "fetched") {
                c->framebufferFetched();
                c->remoteConnection()->continueWithInit();
            }
        };
        connection = YMake<HVServerConnection>(delegate.get(), delegate.get(), settings.get(), list.get());
        connection->establish(false, false);
        ASSERT_TRUE(processQtUntil([&] { return delegate->has("fetched 13"); }, kBound))
            << delegate->all() << server.serverOutput();
    }
};

TEST(ServerConnectionClipboardX11, ACopyOnTheServerArrivesAndIsNotSentBackAndALocalCopyGoesOut)
{
    HALVANE_REQUIRE_TOOL("xclip");
    XvncSession session;
    ASSERT_NO_FATAL_FAILURE(session.establish());
    if (testing::Test::IsSkipped()) return;
    VNCTestDisplay& server = session.server;
    HVServerConnection* connection = session.connection.get();
    LogCapture log;
    ASSERT_TRUE(copyWithXclip(&server, "copied on the server", "server.txt"));
    ASSERT_TRUE(processQtUntil([&] { return logged(log, "CALLBACK: S->C: clipboard data received."); }, kBound))
        << server.serverOutput() << clipboardLog(log);
    EXPECT_EQ(readClipboard(qtX11Display(), "ours.txt"), "copied on the server");
    // The change the write made is noticed and skipped, not sent back.
    ASSERT_TRUE(processQtUntil([&] { return logged(log, "skipping."); }, kBound)) << clipboardLog(log);
    EXPECT_FALSE(logged(log, "retrieving entire clipboard.")) << clipboardLog(log);

    ASSERT_TRUE(copyWithXclip(qtX11Display(), "copied here", "local.txt"));
    ASSERT_TRUE(processQtUntil([&] { return logged(log, "retrieving entire clipboard."); }, kBound))
        << clipboardLog(log);
    std::string seen;
    for (int attempt = 0; attempt < 10 && seen != "copied here"; ++attempt)
        seen = readClipboard(&server, "theirs" + std::to_string(attempt) + ".txt");
    EXPECT_EQ(seen, "copied here") << clipboardLog(log);
    connection->drop();
}

// A live change of the preferred depth to 8 bits asks the running session for the new pixel
// format, which Xvnc takes. The session sends it only once no update request is unanswered, and
// Xvnc answers the incremental request on its way when its screen changes; the full update that
// follows the switch is read in 8 bits, and the session goes on.
TEST(ServerConnectionLiveSettingsX11, EightBitsPerPixelSwitchesTheSessionsPixelFormat)
{
    XvncSession session;
    ASSERT_NO_FATAL_FAILURE(session.establish());
    if (testing::Test::IsSkipped()) return;
    LogCapture log;
    session.connection->setBPP(8);
    EXPECT_TRUE(log.contains("ServerConnection", kYLogLevelDebug, "setting BPP to 8."));
    EXPECT_EQ(YCastPtr<RFBSettings>(session.connection->remoteConnection()->settingsCopy().get())->preferredBppValue(), 8);
    ASSERT_TRUE(session.server.drawPattern(1));
    EXPECT_TRUE(processQtUntil([&] { return session.server.serverOutput().find("Client pixel format depth 8 (8bpp)") != std::string::npos; }, kBound))
        << session.server.serverOutput() << clipboardLog(log);
    EXPECT_TRUE(processQtUntil([&] { return log.contains("RFBClient", kYLogLevelDebug, "initial fbUpdates: FB FULL."); }, kBound))
        << clipboardLog(log);
    EXPECT_EQ(session.delegate->all().find("[error "), std::string::npos) << session.delegate->all() << clipboardLog(log);
    session.connection->drop();
}
