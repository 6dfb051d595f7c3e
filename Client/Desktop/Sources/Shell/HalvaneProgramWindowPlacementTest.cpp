// The program's viewer windows on screens of 1920 x 1080 and 1024 x 768 under openbox, with
// "Open new viewers as tabs" on: two computers whose screens are as large as the program's
// (Xvnc's 1920 x 1080) open as the tabs of one window, and the tab's "Move Tab to New Window"
// takes one out into a window of its own. Every window the program shows lies wholly on the
// screen, title bar and borders included, as the X server has them (xwininfo and openbox's
// _NET_FRAME_EXTENTS); each state's screen is written for review.

#include "Client/Desktop/Sources/Shell/ProgramRunTestSupport.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/ScreenshotFolder.h"
#include "Tests/Support/TestHome.h"
#include "Tests/Support/VNCTestDisplay.h"
#include "Tests/Support/X11WindowManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace halvane::test;
using halvane::test::shell::ProgramRun;

namespace {

struct PlacementScreen {
    int width, height;
};

// A window's frame on the X server: where openbox drew it, borders and title bar included.
struct PlacedFrame {
    int x = 0, y = 0, width = 0, height = 0;
    bool framed = false;
};

std::ostream& operator<<(std::ostream& out, const PlacedFrame& f)
{
    return out << f.x << "," << f.y << " " << f.width << "x" << f.height << (f.framed ? "" : " (not framed)");
}

size_t placementCount(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

class HalvaneProgramWindowPlacement : public testing::TestWithParam<PlacementScreen> {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import"})
            HALVANE_REQUIRE_TOOL(tool);
        for (const std::string& tool : VNCTestDisplay::missingTools(VNCTestDisplay::Server::Xvnc))
            HALVANE_REQUIRE_TOOL(tool.c_str());
        program_ = halvaneProgramPath();
        ASSERT_EQ(access(program_.c_str(), X_OK), 0) << program_;
        VNCTestDisplay::Options options;
        options.server = VNCTestDisplay::Server::None;
        options.width = GetParam().width;
        options.height = GetParam().height;
        ASSERT_TRUE(display_.start(options)) << display_.error();
        ASSERT_TRUE(startX11WindowManager(&display_, {"openbox", "--sm-disable"}, nullptr));
        const std::string runtime = testHome() + "/runtime";
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("DISPLAY", display_.display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        writeSettings();
    }
    void TearDown() override
    {
        // The program's logs, for a reader of a failure.
        if (const char* keep = std::getenv("HALVANE_KEEP_PICTURES"); keep && HasFailure())
            (void)std::system(("cp '" + testHome() + "'/*.log '" + keep + "'").c_str());
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
    }
    // New viewers as tabs; the update check's server a closed loopback port.
    static void writeSettings()
    {
        HALVANE_REQUIRE_TOOL("python3");
        const char* config = std::getenv("XDG_CONFIG_HOME");
        ASSERT_NE(config, nullptr);
        const std::string folder = std::string(config) + "/Halvane";
        mkdir(folder.c_str(), 0700);
        const std::string command =
            "python3 -c 'import plistlib, sys; plistlib.dump({\"downloadServer\": sys.argv[2], "
            "\"isAutoMergingViewerWindows\": True}, open(sys.argv[1], \"wb\"), fmt=plistlib.FMT_BINARY)' '" +
            folder + "/settings.plist' 'https://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void startServer(VNCTestDisplay& server)
    {
        VNCTestDisplay::Options options;
        options.server = VNCTestDisplay::Server::Xvnc;
        options.width = 1920;
        options.height = 1080;
        ASSERT_TRUE(server.start(options)) << server.error();
    }
    static std::string url(const VNCTestDisplay& server) { return "vnc://127.0.0.1:" + std::to_string(server.port()); }

    // The mapped viewer windows' ids, as many as asked for and none the one named, within a minute.
    bool viewerWindows(size_t count, std::vector<std::string>* windows, const std::string& gone = std::string())
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            std::string out;
            windows->clear();
            display_.run("xdotool search --onlyvisible --name '\\(VNC\\)' 2>/dev/null", 20, &out);
            std::istringstream lines(out);
            for (std::string line; std::getline(lines, line);)
                if (!trimmed(line).empty()) windows->push_back(trimmed(line));
            if (windows->size() == count && std::find(windows->begin(), windows->end(), gone) == windows->end())
                return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
        }
    }
    // The window's frame as the X server holds it.
    PlacedFrame frameOf(const std::string& window)
    {
        PlacedFrame frame;
        std::string info, extents;
        display_.run("xwininfo -id " + window, 10, &info);
        display_.run("xprop -id " + window + " _NET_FRAME_EXTENTS", 10, &extents);
        auto field = [&](const char* name) {
            const size_t at = info.find(name);
            return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + std::string(name).size());
        };
        int left = 0, right = 0, top = 0, bottom = 0;
        const size_t equals = extents.find('=');
        frame.framed = equals != std::string::npos &&
                       std::sscanf(extents.c_str() + equals + 1, " %d, %d, %d, %d", &left, &right, &top, &bottom) == 4 &&
                       top > 0;
        frame.x = field("Absolute upper-left X:") - left;
        frame.y = field("Absolute upper-left Y:") - top;
        frame.width = field("Width:") + left + right;
        frame.height = field("Height:") + top + bottom;
        return frame;
    }
    bool onScreen(const PlacedFrame& f) const
    {
        return f.framed && f.x >= 0 && f.y >= 0 && f.x + f.width <= GetParam().width &&
               f.y + f.height <= GetParam().height;
    }
    // A viewer of a computer whose screen is as large as this one (or larger) is placed as large
    // as the screen lets it in one direction; until then it stands where it first opened, a size
    // of its own that may well lie on the screen.
    bool placedForItsComputer(const PlacedFrame& f) const
    {
        return f.width == GetParam().width || f.height == GetParam().height;
    }
    // Every window on the screen once openbox has framed them and the program has placed them
    // (a window fitted after a tab bar came moves a moment later, and one framed only after the
    // program placed it, as a busy machine frames the first viewer of a start, comes down then),
    // a new viewer once it is placed for its computer.
    void expectOnScreen(const std::vector<std::string>& windows, const std::string& state, bool newViewer = false)
    {
        auto placed = [&](const PlacedFrame& f) { return onScreen(f) && (!newViewer || placedForItsComputer(f)); };
        for (const std::string& window : windows) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!placed(frameOf(window)) && std::chrono::steady_clock::now() < deadline) {
            }
            EXPECT_TRUE(placed(frameOf(window))) << state << ": window " << window << " at " << frameOf(window)
                                                 << " on a " << GetParam().width << "x" << GetParam().height
                                                 << " screen";
        }
        display_.run("import -window root png:'" + screenshotFolder() + "/window-placement-" +
                         std::to_string(GetParam().width) + "x" + std::to_string(GetParam().height) + "-" + state +
                         ".png'",
                     20);
    }
    // The program's visible windows (its menus' popups too).
    size_t programWindows(const ProgramRun& run)
    {
        std::string out;
        display_.run("xdotool search --onlyvisible --pid " + std::to_string(run.pid()) + " 2>/dev/null", 20, &out);
        return placementCount(out, "\n");
    }
    // A popup over the program's windows, more than it had before, within 20 seconds.
    bool popupShown(const ProgramRun& run, size_t before)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (programWindows(run) <= before)
            if (std::chrono::steady_clock::now() > deadline) return false;
        return true;
    }
    std::string output(const char* name) const { return testHome() + "/" + name + ".log"; }

    VNCTestDisplay display_;
    std::string program_;
};

} // namespace

TEST_P(HalvaneProgramWindowPlacement, TwoViewersAsTabsAndOneMovedOutStayOnTheScreen)
{
    VNCTestDisplay first, second;
    ASSERT_NO_FATAL_FAILURE(startServer(first));
    ASSERT_NO_FATAL_FAILURE(startServer(second));
    ProgramRun run({program_, "--yloglevel=debug", url(first)}, output("placement"));
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForText("activating viewer, fb 1920x1080.", 60)) << run.output();
    std::vector<std::string> windows;
    ASSERT_TRUE(viewerWindows(1, &windows)) << run.output();
    expectOnScreen(windows, "one-viewer", true);

    // The second computer, handed to the running program, opens as a tab of the first's window.
    {
        ProgramRun later({program_, url(second)}, output("placement-later"));
        ASSERT_TRUE(later.started());
        EXPECT_EQ(later.wait(120.0), 0) << later.output();
    }
    // A link handed over comes from outside: the question before connecting is on the screen too.
    ASSERT_TRUE(run.waitForText("asking before connecting to 127.0.0.1 (from outside).")) << run.output();
    std::string question;
    ASSERT_EQ(display_.run("xdotool search --sync --limit 1 --name 'Connect to 127.0.0.1' 2>/dev/null", 60, &question),
              0);
    question = trimmed(question.substr(0, question.find('\n')));
    expectOnScreen({question}, "connect-question");
    // Return would press Cancel, the question's default: Connect is the button before it.
    ASSERT_EQ(display_.run("xdotool windowactivate --sync " + question + " key shift+Tab space", 20), 0);
    ASSERT_TRUE(run.waitUntil([](const std::string& text) {
        return placementCount(text, "activating viewer, fb 1920x1080.") >= 2;
    })) << run.output();
    // The group shows the tab added last, the second viewer's window: the first's leaves the screen.
    ASSERT_TRUE(run.waitForText("isTabbed changed to: 1.", 30)) << run.output();
    const std::string alone = windows.front();
    ASSERT_TRUE(viewerWindows(1, &windows, alone)) << "the second viewer did not open as a tab\n" << run.output();
    expectOnScreen(windows, "two-tabs");

    // The tab's context menu: its first item, "Move Tab to New Window".
    const std::string group = windows.front();
    const size_t before = programWindows(run);
    ASSERT_EQ(display_.run("xdotool windowactivate --sync " + group + " mousemove --window " + group +
                               " 40 10 click 3",
                           20),
              0);
    ASSERT_TRUE(popupShown(run, before)) << "no context menu on the tab";
    ASSERT_EQ(display_.run("xdotool key Down key Return", 20), 0);
    ASSERT_TRUE(viewerWindows(2, &windows)) << "no tab moved out\n" << run.output();
    expectOnScreen(windows, "tab-moved-out");
}

INSTANTIATE_TEST_SUITE_P(Screens, HalvaneProgramWindowPlacement,
                         testing::Values(PlacementScreen{1920, 1080}, PlacementScreen{1024, 768}),
                         [](const testing::TestParamInfo<PlacementScreen>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });
