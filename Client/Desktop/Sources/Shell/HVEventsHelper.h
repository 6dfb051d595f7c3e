#pragma once
// The local keyboard as platform-neutral code needs it: the state of a modifier key at the moment
// of the call, and the keyboard lock (the program takes the desktop's global shortcuts for itself
// while a session in the raw keyboard mode with all shortcuts has the focus). One shared
// instance, made by the class factory under "HVEventsHelper". Main thread only.

#include "RizuDuvadudova/YObject.h"

class HVEventsHelper : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;
    // The factory's shared helper, or null when no implementation is registered.
    static YSmartPtr<HVEventsHelper> instance();

    virtual void lockKeyboard() = 0;
    virtual void unlockKeyboard() = 0;
    virtual bool isOptionKeyDown() = 0;
    virtual bool isControlKeyDown() = 0;
    virtual bool isCapsLockOn() = 0;
};
