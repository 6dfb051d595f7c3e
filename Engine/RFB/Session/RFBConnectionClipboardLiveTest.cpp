// The session's clipboard against a real server, with xclip on the server's display as the other
// end: the extended clipboard with Xvnc both ways. Its caps switch the mode on; a small clipboard
// comes unasked, a larger one is announced and fetched by our request; ours, which Xvnc's limits
// do not let in unasked, is announced and provided when Xvnc asks for it.

#include "Engine/RFB/Session/RFBClipboard.h"
#include "Engine/RFB/Session/RFBConnectionClipboardTestSupport.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/VNCTestDisplay.h"

#include <fstream>

using namespace halvane::test;
using namespace halvane::test::vncclipboard;

namespace {

constexpr uint32_t kClipboard = 0x1;

void requireServer(VNCTestDisplay::Server server)
{
    for (const std::string& tool : VNCTestDisplay::missingTools(server))
        HALVANE_REQUIRE_TOOL(tool);
}

// Owns the X clipboard with the text: an xclip that serves it until the display stops.
bool setServerClipboard(VNCTestDisplay& display, const std::string& text)
{
    static int serial = 0;
    const std::string path = display.folder() + "/clip" + std::to_string(++serial) + ".txt";
    std::ofstream(path, std::ios::binary) << text;
    return display.spawn({"xclip", "-selection", "clipboard", "-i", "-quiet", path});
}

// Waits (bounded) until the X clipboard holds the text.
bool waitForServerClipboard(VNCTestDisplay& display, const std::string& text, std::string* last)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kBound);
    while (std::chrono::steady_clock::now() < end) {
        if (display.run("xclip -selection clipboard -o", 5, last) == 0 && *last == text) return true;
    }
    return false;
}

TEST(RFBConnectionClipboardLiveTest, ExtendedClipboardWithXvncBothWays)
{
    requireServer(VNCTestDisplay::Server::Xvnc);
    HALVANE_REQUIRE_TOOL("xclip");
    VNCTestDisplay display;
    VNCTestDisplay::Options options;
    options.server = VNCTestDisplay::Server::Xvnc;
    ASSERT_TRUE(display.start(options)) << display.error();
    ClipboardSession session(display.port(), kClipboard);
    ASSERT_TRUE(session.start()) << session.recorder->lines.joined();
    Lines& events = session.recorder->lines;

    // Xvnc's caps turn the extended clipboard on.
    ASSERT_TRUE(events.waitFor("settings")) << events.joined();
    YSmartPtr<RFBClipboard> made(YCastPtr<RFBClipboard>(session.ops->newClipboard().get()));
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->serverCapsFlags() & RFBClipboard::kActionCaps);
    EXPECT_TRUE(made->serverCapsFlags() & RFBClipboard::kFormatText);

    // Our caps take up to 4 KiB of text unasked: a small clipboard is provided at once, its
    // lines as LF.
    ASSERT_TRUE(setServerClipboard(display, "from\r\nXvnc"));
    size_t at = 0;
    ASSERT_TRUE(events.waitFor("received from\nXvnc", nullptr, 0, &at)) << events.joined();
    EXPECT_TRUE(events.waitFor("waiting"));

    // A larger one is only announced; our request (text, 0x2000001) fetches it.
    const std::string large = std::string(6000, 'x') + "end";
    ASSERT_TRUE(setServerClipboard(display, large));
    ASSERT_TRUE(events.waitFor("promises public.utf8-plain-text", nullptr, at + 1)) << events.joined();
    ASSERT_EQ(session.ops->requestClipboardData(nullptr), 0);
    ASSERT_TRUE(events.waitFor("received " + large, nullptr, at + 1));

    // Ours is announced; reading the X clipboard makes Xvnc ask, and the provide answers.
    ASSERT_EQ(session.ops->sendClipboardData(session.textClipboard("to\nXvnc").get()), 0);
    std::string last;
    EXPECT_TRUE(waitForServerClipboard(display, "to\nXvnc", &last)) << last;
    EXPECT_TRUE(events.waitFor("sent 0"));
}

} // namespace
