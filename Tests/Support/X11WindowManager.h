#pragma once
// A window manager (openbox) on a test's X display, started so that it has taken the screen before
// a test maps its windows.

#include "Tests/Support/VNCTestDisplay.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace halvane::test {

// Starts the window manager's command on the display and waits until it has set the root window's
// _NET_SUPPORTING_WM_CHECK (at most a minute) and framed a probe window (xlogo, found by xdotool),
// which is then closed (at most 45 s). One that frames nothing is reported on standard error and started again, once. The
// process id of the one that runs goes to `process`.
bool startX11WindowManager(VNCTestDisplay* display, const std::vector<std::string>& command, pid_t* process);

// What the window manager's process is doing: its state, where it sleeps in the kernel, its stack.
std::string x11WindowManagerProcessReport(VNCTestDisplay* display, pid_t process);

} // namespace halvane::test
