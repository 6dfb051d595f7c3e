#pragma once
// Keeps HVAppearance up to date under Qt: asks the desktop portal for
// "org.freedesktop.appearance" "color-scheme" over the session bus (a short, bounded call), else
// goes by the lightness of the application palette's window colour, and decides again whenever
// the palette changes.

#include <memory>

class HVQtAppearance {
public:
    // Starts watching (once; needs the QApplication) and decides at once.
    static void start();
    // Decides again now.
    static void update();
};
