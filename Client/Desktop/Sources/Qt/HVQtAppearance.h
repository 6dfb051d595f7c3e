#pragma once
// Keeps HVAppearance up to date under Qt: asks the desktop portal for
// "org.freedesktop.appearance" "color-scheme" over the session bus (a short, bounded call), else
// goes by the lightness of the application palette's window colour. It decides again whenever
// the palette changes, and takes a new scheme from the portal's SettingChanged signal.

class HVQtAppearance {
public:
    // Starts watching (once; needs the QApplication) and decides at once.
    static void start();
    // Decides again now.
    static void update();
};
