#pragma once
// What the X server itself says of a Qt window, for the tests on a real X display: its id as the
// X tools write it, and xwininfo's numbers.

#include "Client/Desktop/Sources/Qt/X11/HVQtX11Display.h"

#include <QWidget>

#include <map>
#include <sstream>
#include <string>

namespace halvane::test {

// "0x..." as xprop, xwininfo and xdotool take and print it.
inline std::string qtX11WindowId(QWidget* widget)
{
    std::ostringstream out;
    out << "0x" << std::hex << widget->winId();
    return out.str();
}

// xwininfo's "Absolute upper-left X:", "Width:" and the like, by their names.
inline std::map<std::string, int> qtX11WindowInfo(QWidget* widget)
{
    std::string out;
    qtX11Display()->run("xwininfo -id " + qtX11WindowId(widget), 5, &out);
    std::map<std::string, int> values;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        size_t colon = line.find(':');
        size_t start = line.find_first_not_of(' ');
        if (colon == std::string::npos || start >= colon) continue;
        try {
            values[line.substr(start, colon - start)] = std::stoi(line.substr(colon + 1));
        } catch (...) {
        }
    }
    return values;
}

} // namespace halvane::test
