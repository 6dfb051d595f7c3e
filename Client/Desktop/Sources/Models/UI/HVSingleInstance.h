#pragma once
// One instance of the program per user. The first start listens on a local socket of the user's
// own (0600, in a 0700 folder of $XDG_RUNTIME_DIR); a later start hands its arguments to it and
// ends. An empty argument list asks the running instance to show itself again. Messages from
// another user, malformed ones and ones over the size limit are dropped unanswered.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YObject.h"

#include <string>

class HVSingleInstance : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;
    // The class factory's shared instance, or null when no implementation is registered.
    static YSmartPtr<HVSingleInstance> shared();

    // The socket's path; its folder is made 0700 (and narrowed to that when it exists). Empty
    // when there is no private place for it.
    static std::string socketPath();

    // 0 when a running instance took the arguments, -1 when none answered within the time-out.
    virtual YResult forwardToRunningInstance(const YArray* arguments, double timeoutSeconds) = 0;
    // Becomes the running instance: 0, or -1 when the socket cannot be made.
    virtual YResult listen() = 0;
    virtual void stop() = 0;

    // The arguments a later start handed over, on the main thread.
    YCallback<HVSingleInstance*, YArray*> onArgumentsReceived;

protected:
    HVSingleInstance() = default;
};
