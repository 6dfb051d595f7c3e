#pragma once
// The program's event loop: made with the toolkit's application object, it runs until the
// application role's termination is granted. A quit request from the toolkit, SIGTERM, SIGHUP
// and the end of the desktop session all ask the application role to terminate; so does
// closing the last window while no status item shows. Registered in the class factory under
// this name by the toolkit's layer.

#include "RizuDuvadudova/YObject.h"

#include <functional>

class HVApplicationMain : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;
    // The class factory's shared instance, or null when no toolkit is linked.
    static YSmartPtr<HVApplicationMain> shared();

    // Makes the toolkit's application, calls `launched` once the loop runs, and returns the
    // loop's exit status (0 after a granted termination).
    virtual int run(int argc, char** argv, std::function<void()> launched) = 0;
    // Asks the application role to terminate, as a quit request does; the loop ends when it
    // is granted.
    virtual void requestTermination() = 0;

protected:
    HVApplicationMain() = default;
};
