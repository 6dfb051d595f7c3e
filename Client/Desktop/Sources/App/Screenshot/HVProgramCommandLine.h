#pragma once
// What both programs, `halvane` and the window program `halvane-desktop`, answer before they set
// anything up: "--help" (or "-h") prints the usage, "--version" the version, each on standard
// output with exit status 0, without a window. And whether the window program can show one: a
// start without a graphical session, or with displays named that cannot be reached, gets one
// line saying so (and how to take a screenshot without one) and exit status 1, instead of the
// toolkit's abort.

#include <string>
#include <vector>

class HVProgramCommandLine {
public:
    enum class Request { Run, Help, Version };

    // The first of "--help", "-h" or "--version" among the arguments decides; Run without one.
    static Request requestOf(int argc, char** argv);
    static std::string usage();
    static std::string version();
    // Prints the usage or the version for such a request and gives 0; -1 for Run.
    static int answer(int argc, char** argv);

    // A display the toolkit would show its windows on: an X display (DISPLAY) or a Wayland socket
    // (WAYLAND_DISPLAY), by the name the environment gives it.
    struct Display {
        enum class Kind { X11, Wayland } kind;
        std::string name;
    };
    // The displays the toolkit would try with this environment, in its order; `needsNone` is set
    // when a platform asked for needs no display (as "offscreen").
    static std::vector<Display> displaysTried(const char* display, const char* waylandDisplay, const char* platform,
                                              bool* needsNone);
    // Whether the toolkit can open a window with this environment: a display or a Wayland socket
    // named, or a platform asked for that needs neither.
    static bool hasGraphicalSession(const char* display, const char* waylandDisplay, const char* platform);
    static bool hasGraphicalSession();
    // The one line the window program ends with when there is none.
    static std::string noGraphicalSessionMessage();
    // The one line it ends with when none of the displays named can be reached.
    static std::string unreachableDisplaysMessage(const std::vector<Display>& displays);
};
