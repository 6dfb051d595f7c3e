#pragma once
// The X display of the Qt tests that run on a real X server: one Xvfb for the whole test program,
// started on first use before Qt connects to it, of the size that first use asks (800 x 600 by
// default).

#include "Tests/Support/VNCTestDisplay.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace halvane::test {

// Null when Xvfb did not start.
inline VNCTestDisplay* qtX11Display(int32_t width = 800, int32_t height = 600)
{
    static std::unique_ptr<VNCTestDisplay> shared = [width, height] {
        auto made = std::make_unique<VNCTestDisplay>();
        VNCTestDisplay::Options options;
        options.server = VNCTestDisplay::Server::None;
        options.width = width;
        options.height = height;
        if (!made->start(options)) return std::unique_ptr<VNCTestDisplay>();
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
