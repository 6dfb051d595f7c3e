#pragma once
// For the tests that need a window manager: openbox on the program's X display, started once.

#include "Client/Desktop/Sources/UI/Qt/X11/HVQtX11Display.h"

#include <chrono>
#include <string>

namespace halvane::test {

// True when openbox manages the screen (it has set the root window's _NET_SUPPORTING_WM_CHECK),
// asked again by xprop for at most ten seconds.
inline bool qtX11WindowManagerRunning()
{
    static bool running = [] {
        VNCTestDisplay* display = qtX11Display();
        if (!display || !display->spawn({"openbox", "--sm-disable"})) return false;
        auto begin = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - begin < std::chrono::seconds(10)) {
            std::string out;
            display->run("xprop -root _NET_SUPPORTING_WM_CHECK", 5, &out);
            if (out.find("window id") != std::string::npos) return true;
        }
        return false;
    }();
    return running;
}

} // namespace halvane::test
