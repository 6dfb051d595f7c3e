#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"

#include "Client/Desktop/Sources/Qt/HVQtAppearance.h"
#include "Client/Desktop/Sources/Qt/HVQtDBusCall.h"
#include "Client/Desktop/Sources/Qt/HVQtRunLoop.h"

#include <QApplication>
#include <QEventLoop>
#include <QColor>
#include <QImage>
#include <QPalette>
#include <QTimer>
#include <QWidget>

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
