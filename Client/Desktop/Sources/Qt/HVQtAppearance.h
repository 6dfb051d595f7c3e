#pragma once
// Keeps HVAppearance up to date under Qt: asks the desktop portal for
// "org.freedesktop.appearance" "color-scheme" over the session bus (a short, bounded call
// answered later on the main loop, so a portal that hangs holds no window), else goes by the
// lightness of the application palette's window colour. It decides again whenever the palette
// changes, and takes a new scheme from the portal's SettingChanged signal.

class HVQtAppearance {
public:
    // Starts watching (once; needs the QApplication) and decides at once.
    static void start();
    // Decides again now, by the palette and the portal's last answer, and asks the portal anew;
    // its answer decides once more when it comes.
    static void update();
    // Whether a question to the portal is still unanswered.
    static bool isAskingPortal();
};
