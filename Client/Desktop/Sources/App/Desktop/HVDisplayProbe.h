#pragma once
// Whether the displays the window program would show its windows on can be reached, asked before
// the toolkit is made: the toolkit aborts the process when it cannot connect to its display.

#include "Client/Desktop/Sources/App/Screenshot/HVProgramCommandLine.h"

#include <vector>

class HVDisplayProbe {
public:
    // An X display answers the connection's set-up (xcb); a Wayland socket takes a connection (its
    // name under $XDG_RUNTIME_DIR unless it is a path, as the Wayland library reads it).
    static bool canReach(const HVProgramCommandLine::Display& display);
    // The displays of the environment that the toolkit would try, when none of them can be
    // reached; empty when one can, or when a platform asked for needs none.
    static std::vector<HVProgramCommandLine::Display> unreachableDisplays();
};
