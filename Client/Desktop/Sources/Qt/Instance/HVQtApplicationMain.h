#pragma once
// The program's event loop on Qt: a QApplication hosting the main run loop, with SIGTERM and
// SIGHUP turned into termination requests through a self-pipe, the session manager's quit and
// the last window's close (while no status item shows) too.

#include "Client/Desktop/Sources/Models/UI/HVApplicationMain.h"

class HVQtApplicationMain : public HVApplicationMain {
    Y_DECLARE_CLASS_NAME()
public:
    HVQtApplicationMain();
    ~HVQtApplicationMain() override;
    void* cast(YClassName name) const override;
    static YObject* create();
    static void registerClass();

    int run(int argc, char** argv, std::function<void()> launched) override;
    void requestTermination() override;

private:
    void watchSignals();
    void lastWindowClosed();

    int signalPipe_[2] = {-1, -1};
};
