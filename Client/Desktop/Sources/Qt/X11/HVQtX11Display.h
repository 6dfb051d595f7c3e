#pragma once
// The X display of the Qt tests that run on a real X server: one Xvfb for the whole test program,
// started on first use before Qt connects to it, of the size that first use asks (800 x 600 by
// default), or an Xvnc with the several screens the program asks for.

#include "Tests/Support/VNCTestDisplay.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace halvane::test {

// A screen of the display in X pixels.
struct QtX11Screen {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The screens of a display with several side by side (the first the primary one), which a test
// program that needs them sets before the display's first use. Such a display is an Xvnc (on a
// loopback port nobody uses) whose RandR monitors are these screens, as Qt and the window
// manager read them: Xvfb keeps one monitor whatever xrandr asks.
inline std::vector<QtX11Screen>& qtX11Screens()
{
    static std::vector<QtX11Screen> screens;
    return screens;
}

// Makes the display's RandR monitors the screens asked; false when the X server keeps others.
inline bool qtX11SetMonitors(VNCTestDisplay* display, const std::vector<QtX11Screen>& screens)
{
    std::string output;
    display->run("xrandr | awk '/ connected/ {print $1; exit}'", 10, &output);
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
    if (output.empty()) return false;
    for (size_t i = 0; i < screens.size(); ++i) {
        const QtX11Screen& screen = screens[i];
        // Millimetres for 96 dots an inch; the first screen takes the output's own monitor.
        const std::string size = std::to_string(screen.width) + "/" + std::to_string(screen.width * 254 / 960) + "x" +
                                 std::to_string(screen.height) + "/" + std::to_string(screen.height * 254 / 960);
        const std::string command = "xrandr --setmonitor halvane-" + std::to_string(i) + " " + size + "+" +
                                    std::to_string(screen.x) + "+" + std::to_string(screen.y) + " " +
                                    (i == 0 ? output : std::string("none"));
        if (display->run(command + " >/dev/null", 10) != 0) return false;
    }
    std::string monitors;
    display->run("xrandr --listmonitors", 10, &monitors);
    return monitors.rfind("Monitors: " + std::to_string(screens.size()) + "\n", 0) == 0;
}

// Null when the X server did not start.
inline VNCTestDisplay* qtX11Display(int32_t width = 800, int32_t height = 600)
{
    static std::unique_ptr<VNCTestDisplay> shared = [width, height] {
        auto made = std::make_unique<VNCTestDisplay>();
        VNCTestDisplay::Options options;
        options.server = VNCTestDisplay::Server::None;
        options.width = width;
        options.height = height;
        const std::vector<QtX11Screen>& screens = qtX11Screens();
        if (!screens.empty()) {
            options.server = VNCTestDisplay::Server::Xvnc;
            options.width = options.height = 0;
            for (const QtX11Screen& screen : screens) {
                options.width = std::max(options.width, screen.x + screen.width);
                options.height = std::max(options.height, screen.y + screen.height);
            }
        }
        if (!made->start(options)) return std::unique_ptr<VNCTestDisplay>();
        if (!screens.empty() && !qtX11SetMonitors(made.get(), screens)) return std::unique_ptr<VNCTestDisplay>();
        setenv("DISPLAY", made->display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // No session bus unless a test brings its own: without an address, libdbus (which Qt's
        // file dialog reaches on xcb) tries to autolaunch one through the X server and keeps the
        // buffer of that failed attempt until exit.
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + made->folder() + "/no-session-bus").c_str(), 0);
        return made;
    }();
    return shared.get();
}

} // namespace halvane::test
