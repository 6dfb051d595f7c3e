#include "Tests/Support/X11WindowManager.h"

#include <cctype>
#include <chrono>
#include <cstdio>

namespace halvane::test {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point begin)
{
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

// Whether the root window's _NET_CLIENT_LIST holds the window ("0x..." as xprop writes it).
bool clientListHolds(VNCTestDisplay* display, const std::string& window)
{
    std::string out;
    display->run("xprop -root _NET_CLIENT_LIST", 5, &out);
    while (!out.empty() && std::isspace(static_cast<unsigned char>(out.back()))) out.pop_back();
    out += ",";
    return out.find(" " + window + ",") != std::string::npos;
}

bool managerChecked(VNCTestDisplay* display)
{
    const Clock::time_point begin = Clock::now();
    while (secondsSince(begin) < 60) {
        std::string out;
        display->run("xprop -root _NET_SUPPORTING_WM_CHECK", 5, &out);
        if (out.find("window id") != std::string::npos) return true;
    }
    return false;
}

// openbox sets its check property before its start is over, and a window mapped in the moment
// after can wait unmanaged (not even drawn) until some other event reaches openbox: the map
// request lies in its queue while it sleeps on its connection (every time on a quiet machine when
// mapped at once; a loaded one left a test's windows so for 90 s). So a probe window is mapped, a
// root property is set while it is not framed (after a quarter second, then once a second), and
// once it is framed the probe is closed and the client list waited for to be without it again: a
// test then starts on an empty screen under a window manager that runs.
bool framesAProbe(VNCTestDisplay* display, double seconds)
{
    pid_t probe = 0;
    const uint64_t id = display->openWindow(0, 0, 16, 16, &probe);
    if (id == 0) return false;
    char window[32];
    std::snprintf(window, sizeof window, "0x%llx", static_cast<unsigned long long>(id));
    const Clock::time_point begin = Clock::now();
    bool framed = false;
    for (int woken = 0; !framed && secondsSince(begin) < seconds;) {
        framed = clientListHolds(display, window);
        if (!framed && secondsSince(begin) > 0.25 + woken)
            display->run("xprop -root -f _HALVANE_WAKE 32c -set _HALVANE_WAKE " + std::to_string(++woken), 5);
    }
    display->end(probe);
    while (framed && clientListHolds(display, window))
        if (secondsSince(begin) > seconds) return false;
    return framed;
}

} // namespace

bool startX11WindowManager(VNCTestDisplay* display, const std::vector<std::string>& command, pid_t* process)
{
    for (int attempt = 0; display && attempt < 2; ++attempt) {
        pid_t started = 0;
        if (!display->spawn(command, &started) || !managerChecked(display)) return false;
        if (framesAProbe(display, 45)) {
            if (process) *process = started;
            return true;
        }
        std::fprintf(stderr, "%s framed no window within 45 s:%s\n", command.front().c_str(),
                     x11WindowManagerProcessReport(display, started).c_str());
        display->end(started);
    }
    return false;
}

std::string x11WindowManagerProcessReport(VNCTestDisplay* display, pid_t process)
{
    const std::string id = std::to_string(process);
    std::string out;
    // The stack only where gdb is installed; the state and wait channel always.
    display->run("grep State /proc/" + id + "/status; echo wchan $(cat /proc/" + id + "/wchan); gdb -p " + id +
                     " -batch -ex 'thread apply all bt' 2>&1 | grep -E '^#|^Thread'",
                 30, &out);
    return "\nprocess " + id + ": " + out;
}

} // namespace halvane::test
