#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"

#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/Qt/HVQtDBusCall.h"
#include "Client/Desktop/Sources/Qt/HVQtRunLoop.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace halvane::test {

void ensureQtApplication()
{
    if (QCoreApplication::instance()) return;
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A window whose thread waits on D-Bus freezes while the peer is slow or hangs: in the tests
    // such a wait ends the program.
    HVQtDBusCall::installMainThreadGuard();
    // Qt keeps a reference to the count and the arguments for the application's life.
    static int argc = 1;
    static char name[] = "halvane-test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    HVQtRunLoop::hostMainRunLoop();
}

bool processQtUntil(const std::function<bool()>& predicate, double timeoutSeconds)
{
    ensureQtApplication();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // Bounds each blocking wait, so the time-out is noticed even when nothing else happens.
    QTimer tick;
    tick.start(10);
    while (!predicate()) {
        if (std::chrono::steady_clock::now() >= deadline) return predicate();
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void processQtPending()
{
    ensureQtApplication();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QPalette screenshotPalette(bool dark)
{
    if (!dark) return QPalette(QColor(236, 236, 236), QColor(246, 246, 246));
    QPalette palette(QColor(60, 60, 60), QColor(40, 40, 40));
    palette.setColor(QPalette::WindowText, Qt::white);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::ButtonText, Qt::white);
    palette.setColor(QPalette::Base, QColor(30, 30, 30));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(110, 110, 110));
    return palette;
}

void showScreenshotAppearance(bool dark)
{
    QApplication::setPalette(screenshotPalette(dark));
    HVQtAppearance::update();
}

QImage writeScreenshot(QWidget* widget, const std::string& name)
{
    QImage image = widget->grab().toImage();
    image.save(QString::fromStdString(screenshotFolder() + "/" + name + ".png"), "PNG");
    return image;
}

namespace {

struct ShownShortcut {
    std::string path;
    QKeySequence key;
};

// The shortcut an action shows: its own, or the one written after a tab in its text.
QKeySequence shownShortcut(const QAction* action)
{
    if (!action->shortcut().isEmpty()) return action->shortcut();
    const qsizetype tab = action->text().indexOf(QLatin1Char('\t'));
    return tab < 0 ? QKeySequence() : QKeySequence(action->text().mid(tab + 1), QKeySequence::NativeText);
}

// The bar's items shown enabled with a key, and the keys its enabled actions take.
struct BarShortcuts {
    std::vector<ShownShortcut> shown;
    std::vector<QKeySequence> taken;
};

void collect(QMenu* menu, const std::string& path, BarShortcuts* bar)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator() || !action->isVisible()) continue;
        const std::string title = action->text().section(QLatin1Char('\t'), 0, 0).toStdString();
        if (QMenu* submenu = action->menu()) {
            collect(submenu, path + " > " + title, bar);
            continue;
        }
        if (!action->isEnabled()) continue;
        if (!action->shortcut().isEmpty()) bar->taken.push_back(action->shortcut());
        if (const QKeySequence key = shownShortcut(action); !key.isEmpty()) bar->shown.push_back({path + " > " + title, key});
    }
}

BarShortcuts barShortcuts(QWidget* window)
{
    BarShortcuts shortcuts;
    QMenuBar* bar = window ? window->findChild<QMenuBar*>() : nullptr;
    if (!bar) return shortcuts;
    // A key with Ctrl validates the bar's items first, as before Qt matches a shortcut.
    QKeyEvent validate(QEvent::ShortcutOverride, Qt::Key_F35, Qt::ControlModifier);
    QApplication::sendEvent(window, &validate);
    for (QAction* top : bar->actions())
        if (QMenu* menu = top->menu(); menu && top->isVisible()) collect(menu, top->text().toStdString(), &shortcuts);
    return shortcuts;
}

} // namespace

std::vector<std::string> menuBarShortcuts(QWidget* window)
{
    std::vector<std::string> lines;
    for (const ShownShortcut& shown : barShortcuts(window).shown)
        lines.push_back(shown.path + ": " + shown.key.toString().toStdString());
    return lines;
}

std::vector<std::string> menuBarShortcutFaults(QWidget* window)
{
    std::vector<std::string> faults;
    const BarShortcuts shortcuts = barShortcuts(window);
    for (const ShownShortcut& shown : shortcuts.shown) {
        const auto takes = std::count(shortcuts.taken.begin(), shortcuts.taken.end(), shown.key);
        if (takes != 1)
            faults.push_back(shown.path + ": " + shown.key.toString().toStdString() + " taken by " +
                             std::to_string(takes) + " enabled actions");
    }
    return faults;
}

} // namespace halvane::test

// Every program that uses the harness keeps one QApplication for its whole life, and fontconfig
// under Qt's font database keeps the configuration it parsed at first use until the process ends
// (its blocks are freed only by FcFini); LeakSanitizer reports both at exit. Qt's D-Bus
// connection (the session bus it reaches for the desktop's services) keeps libdbus's buffers to
// the end as well. The libraries ship without symbols, so the suppressions name them. They sit
// here so that they come with the Qt layer into each test program and the sanitized program.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libdbus-1.so\n";
}
