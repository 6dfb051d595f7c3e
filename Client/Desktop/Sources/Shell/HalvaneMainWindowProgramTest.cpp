// The program's computer list as a user works with it, under Xvfb with openbox and xdotool: the
// search field filters the rows as the name is typed (after a click in it or Ctrl+F) and Escape
// shows them all again; the window comes back where and as large as it was left after Quit, and
// inside the screen when its saved frame no longer fits one; a setting that cannot be saved on a
// full disk is told on Preferences, where it was changed, and written at Quit once there is room.
// Windows opened after start (Preferences, About) show on the screen as they draw themselves.

#include "Client/Desktop/Sources/Shell/ProgramRunTestSupport.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LoopbackPort.h"
#include "Tests/Support/SmallDisk.h"
#include "Tests/Support/TestHome.h"
#include "Tests/Support/VNCTestDisplay.h"
#include "Tests/Support/X11WindowManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace halvane::test;

namespace {

using halvane::test::shell::ProgramRun;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;

// Three stored computers and, when given, the main window's saved frame (bottom-left points), in
// the data folder and the settings file. Input lines: the data folder, the settings file, the
// frame or an empty line.
const char* const kMainWindowProgramEntries = R"(
import os, plistlib, sys
data, settings, frame = open(sys.argv[1]).read().split("\n")[:3]
os.makedirs(os.path.join(data, "servers"), exist_ok=True)
for uid, name in (("S1", "Design Mac"), ("S2", "Lab Linux"), ("S3", "Lab (old)*")):
    entry = dict(serverUid=uid, name=name, connectionType="connectionTypeVNC", address="10.1.2.3", port=5900)
    with open(os.path.join(data, "servers", uid + ".hvserver"), "wb") as f:
        plistlib.dump(entry, f, fmt=plistlib.FMT_BINARY)
values = {}
if os.path.exists(settings):
    with open(settings, "rb") as f:
        values = plistlib.load(f)
if frame:
    values["NSWindow Frame hv.window.autosave"] = frame
with open(settings, "wb") as f:
    plistlib.dump(values, f, fmt=plistlib.FMT_BINARY)
print("ok")
)";

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

class HalvaneMainWindowProgram : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool", "python3"})
            HALVANE_REQUIRE_TOOL(tool);
        program_ = halvaneProgramPath();
        ASSERT_EQ(access(program_.c_str(), X_OK), 0) << program_;
        VNCTestDisplay::Options options;
        options.server = VNCTestDisplay::Server::None;
        options.width = kScreenWidth;
        options.height = kScreenHeight;
        ASSERT_TRUE(display_.start(options)) << display_.error();
        ASSERT_TRUE(startX11WindowManager(&display_, {"openbox", "--sm-disable"}, nullptr));
        const std::string runtime = testHome() + "/runtime";
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("DISPLAY", display_.display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        const char* config = std::getenv("XDG_CONFIG_HOME");
        ASSERT_NE(config, nullptr);
        mkdir((std::string(config) + "/Halvane").c_str(), 0700);
        settings_ = std::string(config) + "/Halvane/settings.plist";
        // No update check reaches beyond loopback.
        writeEntries("", "https://127.0.0.1:" + std::to_string(freeLoopbackPort()));
    }
    void TearDown() override
    {
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("DISPLAY");
        unsetenv("QT_QPA_PLATFORM");
    }
    void writeEntries(const std::string& frame, const std::string& downloadServer = "")
    {
        const std::string data = testHome() + "/.local/share/Halvane Zull";
        const std::string input = data + "\n" + settings_ + "\n" + frame + "\n";
        ASSERT_EQ(trimmed(runPython(kMainWindowProgramEntries, std::vector<uint8_t>(input.begin(), input.end()))), "ok");
        if (downloadServer.empty()) return;
        const std::string command = "python3 -c 'import plistlib, sys; v = plistlib.load(open(sys.argv[1], \"rb\")); "
                                    "v[\"downloadServer\"] = sys.argv[2]; "
                                    "plistlib.dump(v, open(sys.argv[1], \"wb\"), fmt=plistlib.FMT_BINARY)' '" +
                                    settings_ + "' '" + downloadServer + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    int xdotool(const std::string& arguments) { return display_.run("xdotool " + arguments, 20); }
    // The computer list's window, once the program shows it.
    std::string listWindow(ProgramRun& run)
    {
        std::string window;
        EXPECT_TRUE(run.waitForText("tableView laid out, updating columns.", 60)) << run.output();
        return findWindow("^Computer List$", &window) ? window : "";
    }
    // The first window whose title matches, searched again for at most a minute.
    bool findWindow(const std::string& name, std::string* window)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (display_.run("xdotool search --sync --limit 1 --name '" + name + "' 2>/dev/null", 20, window) != 0)
            if (std::chrono::steady_clock::now() > until) return false;
        *window = window->substr(0, window->find('\n'));
        return true;
    }
    WindowGeometry geometry(const std::string& window)
    {
        std::string out;
        WindowGeometry found;
        if (display_.run("xdotool getwindowgeometry --shell " + window, 10, &out) != 0) return found;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            const size_t equals = line.find('=');
            if (equals == std::string::npos) continue;
            const std::string key = line.substr(0, equals);
            const int value = std::atoi(line.c_str() + equals + 1);
            if (key == "X") found.x = value;
            else if (key == "Y") found.y = value;
            else if (key == "WIDTH") found.width = value;
            else if (key == "HEIGHT") found.height = value;
        }
        return found;
    }
    // Waits, a bounded time, until the window's geometry passes the test.
    bool geometryBecomes(const std::string& window, const std::function<bool(const WindowGeometry&)>& done,
                         WindowGeometry* seen)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            *seen = geometry(window);
            if (done(*seen)) return true;
            if (std::chrono::steady_clock::now() > until) return false;
        }
    }
    void quit(ProgramRun& run, const std::string& window)
    {
        ASSERT_EQ(xdotool("windowactivate --sync " + window), 0);
        ASSERT_EQ(xdotool("key ctrl+q"), 0);
        ASSERT_EQ(run.wait(120.0), 0) << run.output();
    }
    std::string output(const char* name) const { return testHome() + "/" + name + ".log"; }

    VNCTestDisplay display_;
    std::string program_;
    std::string settings_;
};

std::ostream& operator<<(std::ostream& out, const WindowGeometry& g)
{
    return out << g.width << "x" << g.height << "+" << g.x << "+" << g.y;
}

} // namespace

TEST_F(HalvaneMainWindowProgram, TheSearchFieldFiltersTheRowsAsTheNameIsTyped)
{
    writeEntries("");
    ProgramRun run({program_, "--yloglevel=debug"}, output("search"));
    ASSERT_TRUE(run.started());
    const std::string window = listWindow(run);
    ASSERT_FALSE(window.empty()) << run.output();
    ASSERT_EQ(xdotool("windowactivate --sync " + window), 0);
    const WindowGeometry shown = geometry(window);
    // The field ends the toolbar, below the menu bar, at the window's right edge.
    ASSERT_EQ(xdotool("mousemove --window " + window + " " + std::to_string(shown.width - 60) + " 36 click 1"), 0);
    ASSERT_EQ(xdotool("type --delay 40 lab"), 0);
    EXPECT_TRUE(run.waitForText("search: 2 rows shown.", 30)) << run.output();
    // Regular-expression characters are searched as they stand.
    ASSERT_EQ(xdotool("type --delay 40 ' (old)*'"), 0);
    EXPECT_TRUE(run.waitForText("search: 1 rows shown.", 30)) << run.output();
    ASSERT_EQ(xdotool("key Escape"), 0);
    EXPECT_TRUE(run.waitForText("search: 3 rows shown.", 30)) << run.output();

    // Ctrl+F from the list, and a name typed there.
    const size_t before = run.output().size();
    ASSERT_EQ(xdotool("key ctrl+f"), 0);
    ASSERT_EQ(xdotool("type --delay 40 design"), 0);
    EXPECT_TRUE(run.waitUntil([&](const std::string& text) {
        return text.find("search: 1 rows shown.", before) != std::string::npos;
    }, 30)) << run.output();
    quit(run, window);
}

TEST_F(HalvaneMainWindowProgram, TheWindowComesBackWhereAndAsLargeAsItWasLeft)
{
    writeEntries("");
    WindowGeometry left;
    {
        ProgramRun run({program_, "--yloglevel=debug"}, output("frame-first"));
        ASSERT_TRUE(run.started());
        const std::string window = listWindow(run);
        ASSERT_FALSE(window.empty()) << run.output();
        // Moved and resized as through the window manager.
        ASSERT_EQ(xdotool("windowsize " + window + " 930 540"), 0);
        ASSERT_EQ(xdotool("windowmove " + window + " 210 170"), 0);
        ASSERT_TRUE(geometryBecomes(window, [](const WindowGeometry& g) {
            return g.width == 930 && g.height == 540 && g.x != 0;
        }, &left)) << left;
        quit(run, window);
    }
    {
        ProgramRun run({program_, "--yloglevel=debug"}, output("frame-second"));
        ASSERT_TRUE(run.started());
        const std::string window = listWindow(run);
        ASSERT_FALSE(window.empty()) << run.output();
        WindowGeometry back;
        EXPECT_TRUE(geometryBecomes(window, [&](const WindowGeometry& g) {
            return g.width == left.width && g.height == left.height && std::abs(g.x - left.x) <= 2 &&
                   std::abs(g.y - left.y) <= 2;
        }, &back)) << "left " << left << ", back " << back;
        quit(run, window);
    }
    // Saved on a larger screen, off this one's area: the window comes up whole on this screen.
    writeEntries("2400 1500 2000 1400");
    ProgramRun run({program_, "--yloglevel=debug"}, output("frame-third"));
    ASSERT_TRUE(run.started());
    const std::string window = listWindow(run);
    ASSERT_FALSE(window.empty()) << run.output();
    WindowGeometry fitted;
    EXPECT_TRUE(geometryBecomes(window, [](const WindowGeometry& g) {
        return g.width > 0 && g.x >= 0 && g.y >= 0 && g.x + g.width <= kScreenWidth && g.y + g.height <= kScreenHeight;
    }, &fitted)) << fitted;
    quit(run, window);
}

// A setting changed in Preferences while the settings' disk is full: a sheet on Preferences says
// what was not saved and why, the switch stays as the user set it, and once the disk has room
// again the change is written at Quit.
TEST_F(HalvaneMainWindowProgram, ASettingThatCannotBeSavedIsToldOnPreferencesAndWrittenAtQuit)
{
    for (const char* tool : {"xwd", "xprop"})
        HALVANE_REQUIRE_TOOL(tool);
    const std::string folder = settings_.substr(0, settings_.rfind('/'));
    SmallDisk disk(folder, 256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.error();
    writeEntries("", "https://127.0.0.1:" + std::to_string(freeLoopbackPort()));
    ProgramRun run({program_, "--yloglevel=debug"}, output("settings-full"));
    ASSERT_TRUE(run.started());
    const std::string list = listWindow(run);
    ASSERT_FALSE(list.empty()) << run.output();
    ASSERT_EQ(xdotool("windowactivate --sync " + list), 0);
    ASSERT_EQ(xdotool("key ctrl+comma"), 0);
    std::string preferences;
    ASSERT_TRUE(findWindow("^Preferences$", &preferences)) << run.output();
    // Opening it writes the keyboard profiles: the disk fills once they are written.
    ASSERT_TRUE(run.waitForText("showing, keyMapper profile", 30)) << run.output();
    ASSERT_TRUE(disk.fill());
    ASSERT_EQ(xdotool("windowactivate --sync " + preferences), 0);
    // General's last switch, "Offer beta updates".
    ASSERT_EQ(xdotool("mousemove --window " + preferences + " 220 228 click 1"), 0);
    ASSERT_TRUE(run.waitForText("receive beta updates: 1.", 30)) << run.output();
    ASSERT_TRUE(run.waitForText("telling on [Preferences]: Settings not saved: The settings could not be written: "
                                "the disk is full. The changes are kept",
                                30))
        << run.output();
    std::string alert;
    ASSERT_TRUE(findWindow("^Settings not saved$", &alert)) << run.output();
    // On Preferences, not over the list: the sheet's window belongs to it.
    std::string owner;
    ASSERT_EQ(display_.run("xprop -id " + alert + " WM_TRANSIENT_FOR", 10, &owner), 0);
    std::ostringstream preferencesId;
    preferencesId << "0x" << std::hex << std::stoul(preferences);
    EXPECT_NE(owner.find(preferencesId.str()), std::string::npos) << owner << " for Preferences " << preferencesId.str();
    RGBImage shown;
    ASSERT_TRUE(shell::programWaitUntil([&] { return !(shown = shell::programWindowPicture(display_, alert)).empty(); }, 30));
    shell::programWriteScreenshot(shown, "program-settings-not-saved-sheet");
    shell::programWriteScreenshot(shell::programWindowPicture(display_, preferences), "program-settings-not-saved-preferences");
    ASSERT_EQ(xdotool("windowactivate --sync " + alert), 0);
    ASSERT_EQ(xdotool("key Return"), 0);
    ASSERT_TRUE(shell::programWaitUntil([&] {
        return display_.run("xdotool search --onlyvisible --name '^Settings not saved$' >/dev/null 2>&1", 10) != 0;
    }, 30)) << run.output();

    // Room again: Quit writes what was kept.
    ASSERT_EQ(unlink((folder + "/.filler").c_str()), 0);
    quit(run, list);
    const std::string written = readWholeFile(settings_);
    EXPECT_NE(written.find("testing"), std::string::npos) << "appcastChannel not written";
}

// What the user, or a VNC server sharing the display, sees of a window opened after start is what
// the window drew: the screen's picture of its area matches the window's own and is not black,
// and the computer list shows again where About covered it.
TEST_F(HalvaneMainWindowProgram, WindowsOpenedAfterStartShowOnTheScreenAsTheyDrawThemselves)
{
    for (const char* tool : {"xwd", "xwininfo", "import"})
        HALVANE_REQUIRE_TOOL(tool);
    ProgramRun run({program_, "--yloglevel=debug"}, output("on-screen"));
    ASSERT_TRUE(run.started());
    const std::string list = listWindow(run);
    ASSERT_FALSE(list.empty()) << run.output();
    auto onScreen = [&](const std::string& window, const char* name) {
        RGBImage screen;
        EXPECT_GE(shell::programShownOnScreen(display_, window, &screen), 0.99) << name;
        shell::programWriteScreenshot(screen, std::string("program-on-screen-") + name);
        // Not a black area: the windows' backgrounds are light.
        size_t black = 0;
        for (int64_t i = 0; i < screen.width * screen.height; ++i) black += screen.at(i % screen.width, i / screen.width) == 0;
        EXPECT_LT(double(black), 0.1 * double(screen.width * screen.height)) << name;
    };
    ASSERT_EQ(xdotool("windowactivate --sync " + list), 0);
    ASSERT_EQ(xdotool("key ctrl+comma"), 0);
    std::string preferences;
    ASSERT_TRUE(findWindow("^Preferences$", &preferences)) << run.output();
    ASSERT_TRUE(run.waitForText("showing, keyMapper profile", 30)) << run.output();
    onScreen(preferences, "preferences");
    // Help > About Halvane, the menu's last item.
    ASSERT_EQ(xdotool("windowactivate --sync " + list), 0);
    ASSERT_EQ(xdotool("mousemove --window " + list + " 322 8 click 1"), 0);
    ASSERT_EQ(xdotool("key --delay 200 Up Return"), 0);
    std::string about;
    ASSERT_TRUE(findWindow("^About Halvane$", &about)) << run.output();
    onScreen(about, "about");
    // Closed, About leaves the list as it drew itself where About lay.
    ASSERT_EQ(xdotool("windowactivate --sync " + about), 0);
    ASSERT_EQ(xdotool("key Return"), 0);
    ASSERT_TRUE(shell::programWaitUntil([&] {
        return display_.run("xdotool search --onlyvisible --name '^About Halvane$' >/dev/null 2>&1", 10) != 0;
    }, 30)) << run.output();
    ASSERT_EQ(xdotool("windowactivate --sync " + list), 0);
    onScreen(list, "computer-list");
    quit(run, list);
}
