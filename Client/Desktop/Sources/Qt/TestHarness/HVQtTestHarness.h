#pragma once
// What the widget tests of the user interface share: one QApplication for the test program
// (offscreen unless QT_QPA_PLATFORM or a display says otherwise) with the main loop hosted in
// it, a bounded wait that lets Qt's event loop run until a condition holds, and the folder of
// the build where every screenshot test writes its PNG.

#include "Tests/Support/ScreenshotFolder.h"

#include <functional>
#include <string>
#include <vector>

class QImage;
class QPalette;
class QWidget;

namespace halvane::test {

// The palettes the screenshot tests show the light and the dark appearance with.
QPalette screenshotPalette(bool dark);
// The application shown in that palette, the program's appearance decided from it as it is on a
// desktop's change of palette.
void showScreenshotAppearance(bool dark);
// Makes the application on first use (on the main thread) and hosts the main run loop in it.
void ensureQtApplication();
// Runs Qt's event loop (and with it the main run loop) until the predicate holds or the real
// time-out passes; true when it held. Never sleeps: it blocks in the event loop. The default bound
// is for waits that should succeed, sized for a loaded two-core machine with sanitizers.
bool processQtUntil(const std::function<bool()>& predicate, double timeoutSeconds = 30.0);
// Serves what is ready now without waiting.
void processQtPending();
// Renders the widget into an image and writes it as <folder>/<name>.png; the image.
QImage writeScreenshot(QWidget* widget, const std::string& name);
// Every item of the window's menu bar (its menus and their submenus) that is enabled and shows a
// shortcut, validated first as before a key is matched, as "Menu > Item: Ctrl+E".
std::vector<std::string> menuBarShortcuts(QWidget* window);
// The faults among them: a shortcut shown that no enabled action of the window takes, or that
// more than one takes (Qt then takes the key for neither). Empty when every shortcut shown works.
std::vector<std::string> menuBarShortcutFaults(QWidget* window);

} // namespace halvane::test
