#pragma once
// For the tests that need a window manager: openbox on the program's X display, started once.

#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11Display.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/X11WindowManager.h"

#include <QGuiApplication>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/types.h>
#include <vector>

namespace halvane::test {

// openbox's process, for the report of a failed wait.
inline pid_t& qtX11WindowManagerProcess()
{
    static pid_t process = 0;
    return process;
}

// True when openbox manages the screen (see startX11WindowManager). It is started on the first
// call, with the configuration file that call names (openbox's own defaults without one).
inline bool qtX11WindowManagerRunning(const std::string& configFile = std::string())
{
    static bool running = [&configFile] {
        std::vector<std::string> command{"openbox", "--sm-disable"};
        if (!configFile.empty()) command.insert(command.end(), {"--config-file", configFile});
        return startX11WindowManager(qtX11Display(), command, &qtX11WindowManagerProcess());
    }();
    return running;
}

// What a failed wait on the window manager needs to be understood: what openbox wrote and what
// it is doing, which window claims to be the manager, what it manages, and the top-level windows
// (a managed window sits in a frame of openbox's), from the X server itself.
inline std::string qtX11WindowManagerReport()
{
    VNCTestDisplay* display = qtX11Display();
    if (!display) return "no X display";
    std::ifstream log(display->folder() + "/openbox.log");
    std::string report = "\nopenbox.log: " + std::string(std::istreambuf_iterator<char>(log), {});
    std::string out;
    display->run("xprop -root _NET_SUPPORTING_WM_CHECK _NET_ACTIVE_WINDOW _NET_CLIENT_LIST; xwininfo -root -children",
                 10, &out);
    return report + x11WindowManagerProcessReport(display, qtX11WindowManagerProcess()) + "\nthe screen: " + out;
}

} // namespace halvane::test

// The start of a test that needs Qt on the X display under openbox: skips without Xvfb, openbox or
// the test's own tools (named as arguments), fails when a peer does not come up, and leaves the
// Qt back end installed afresh. The window manager comes first, as in a desktop session: Qt reads
// what the window manager supports when it connects.
#define HALVANE_REQUIRE_QT_X11_WINDOW_MANAGER(...)                                                        \
    do {                                                                                                 \
        for (const char* tool : {"Xvfb", "openbox", "xlogo", "xdotool", __VA_ARGS__})                    \
            HALVANE_REQUIRE_TOOL(tool);                                                                  \
        ASSERT_TRUE(::halvane::test::qtX11Display()) << "Xvfb did not start";                            \
        ASSERT_TRUE(::halvane::test::qtX11WindowManagerRunning()) << "openbox did not take the screen";  \
        ::halvane::test::ensureQtApplication();                                                          \
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));                               \
        HVUIBackend::setShared(nullptr);                                                                 \
    } while (0)
