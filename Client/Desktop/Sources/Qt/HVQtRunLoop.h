#pragma once
// The run loop of the program with a Qt user interface: the library's own loop, which the Qt
// event loop of the main thread can host. Registered in the class factory under "YRunLoop" ahead
// of the plain loop, so the main loop (and every other) is one of these; loops that are never
// hosted behave exactly as the plain loop.
//
// Once hosted, the main thread's Qt event loop serves this loop: a socket notifier on the
// loop's poller runs an iteration whenever a descriptor, a post from another thread or a moved
// clock wakes it, and a timer runs one when a timer or polled source is due. Nested Qt loops
// (modal dialogs) serve it as well. run and runWithTimeout of a hosted loop run Qt's event loop.

#include "RizuDuvadudova/Platform/Linux/YIOLoop.h"

#include <memory>

class HVQtRunLoop : public YIOLoop {
    Y_DECLARE_CLASS_NAME()
public:
    HVQtRunLoop();
    ~HVQtRunLoop() override;
    static YObject* create();
    static void registerClasses();

    void* cast(YClassName name) const override;

    // Starts serving this loop from the Qt event loop of the calling thread, which needs a
    // QCoreApplication. Calling it again does nothing.
    void hostInQtEventLoop();
    bool isHosted() const { return host_ != nullptr; }
    // The main loop, hosted in Qt (the application calls it once Qt is up); null when the main
    // loop is not one of these.
    static YSmartPtr<HVQtRunLoop> hostMainRunLoop();

    YResult runWithTimeout(double seconds) override;
    YResult run() override;
    // stop (from any thread) wakes the poller, so the notifier serves the loop on its own
    // thread, finds it stopped and ends the Qt loops there.

private:
    class Host;
    std::unique_ptr<Host> host_;
};
