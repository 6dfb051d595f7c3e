#pragma once
// A session whose remote screen can be locked from the viewer, with an optional message shown on
// the locked screen. The session reports each new lock state on onLockStateChanged (main thread
// for handlers bound without an executor).

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YCallback.h"

class YString;

class MHVScreenLocking : public MObject {
public:
    static const YClassName kClassName; // "MHVScreenLocking"

    virtual bool isScreenLockingSupported() const = 0;
    virtual bool isScreenLockStateKnown() const = 0;
    // A null message locks without one.
    virtual void setScreenLocked(bool locked, const YString* message) = 0;
    virtual bool isScreenLocked() const = 0;

    YCallback<bool> onLockStateChanged;

protected:
    MHVScreenLocking() = default;
    ~MHVScreenLocking() = default;
};
