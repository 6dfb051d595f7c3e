/*
 * Runs the Qt event loop and leads termination signals, the end of the desktop session and the
 * last window's close to requestTermination(), which leaves the loop only if the application
 * agrees. run() creates the QApplication, hosts the main run loop on it, connects these sources
 * and queues the launch callback. A signal travels as a byte through a pipe to a socket notifier,
 * so the real work happens in the event loop and not in the handler. The handler gets no object
 * and finds the pipe through a file-level variable, so one instance at a time can watch signals.
 */
#include "Client/Desktop/Sources/Qt/Instance/HVQtApplicationMain.h"

#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVStatusItem.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtRunLoop.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

const YClassName HVQtApplicationMain::kClassName = "HVQtApplicationMain";

namespace {

const char* const kHVQtApplicationMainTag = "Main";
// -1 while no pipe is open. It is set before the handlers are installed and cleared after they are
// removed.
int gSignalWriteEnd = -1;

// May interrupt any code, so it keeps to write(), which is async-signal-safe, and puts errno back
// for the code it interrupted. The pipe doesn't block: when it is full the byte is dropped, but
// the bytes already waiting wake the notifier anyway.
void signalArrived(int number)
{
    const int saved = errno;
    const char byte = char(number);
    if (gSignalWriteEnd >= 0) (void)!write(gSignalWriteEnd, &byte, 1);
    errno = saved;
}

bool statusItemShows()
{
    for (const YSmartPtr<HVStatusItem>& item : HVStatusBar::systemStatusBar()->items())
        if (item->isInStatusBar()) return true;
    return false;
}

} // namespace

HVQtApplicationMain::HVQtApplicationMain() = default;

HVQtApplicationMain::~HVQtApplicationMain()
{
    // Still -1 when run() was not called or the pipe could not be made; then no handler was
    // installed either.
    if (signalPipe_[0] < 0) return;
    // The default actions return before the pipe is closed, or a late signal could write to a
    // closed or reused descriptor.
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    gSignalWriteEnd = -1;
    close(signalPipe_[0]);
    close(signalPipe_[1]);
}

void* HVQtApplicationMain::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVApplicationMain::cast(name);
}

YObject* HVQtApplicationMain::create()
{
    return new HVQtApplicationMain;
}

void HVQtApplicationMain::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVApplicationMain::kClassName, &create,
                                                           1);
}

void HVQtApplicationMain::watchSignals()
{
    // O_CLOEXEC keeps the pipe out of programs started from here, and O_NONBLOCK lets the reading
    // loop below end on an empty pipe.
    if (pipe2(signalPipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        YLog(kHVQtApplicationMainTag, this, kYLogLevelWarn, "no signal pipe: SIGTERM ends the program at once.");
        return;
    }
    gSignalWriteEnd = signalPipe_[1];
    struct sigaction action {};
    action.sa_handler = &signalArrived;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    // Owned by the QApplication, so it goes when run() returns, before the destructor closes the
    // descriptor it watches.
    auto* notifier = new QSocketNotifier(signalPipe_[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, [this] {
        char bytes[16];
        // Empties the pipe, since the notifier keeps firing while bytes are unread. Several
        // signals read together make one request.
        while (read(signalPipe_[0], bytes, sizeof bytes) > 0) {
        }
        YLog(kHVQtApplicationMainTag, this, kYLogLevelInfo, "termination signal, asking to terminate.");
        requestTermination();
    });
}

int HVQtApplicationMain::run(int argc, char** argv, std::function<void()> launched)
{
    // Qt keeps the count by reference for the application's life.
    static int count = argc;
    QApplication application(count, argv);
    // Closing the last window is the application's own decision, below.
    application.setQuitOnLastWindowClosed(false);
    HVQtRunLoop::hostMainRunLoop();
    watchSignals();
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, [this] { lastWindowClosed(); });
    QObject::connect(&application, &QGuiApplication::commitDataRequest, [this](QSessionManager&) {
        YLog(kHVQtApplicationMainTag, this, kYLogLevelInfo, "the desktop session ends, asking to terminate.");
        requestTermination();
    });
    // A zero timer fires once exec() is running, so an exit asked for by the callback takes
    // effect; before exec() it would be lost.
    QTimer::singleShot(0, &application, [launched] {
        if (launched) launched();
    });
    return application.exec();
}

void HVQtApplicationMain::requestTermination()
{
    // On false the loop simply goes on.
    if (HVApplication::shared()->terminate()) QCoreApplication::exit(0);
}

void HVQtApplicationMain::lastWindowClosed()
{
    if (!statusItemShows()) requestTermination();
}
