#pragma once
// The events helper of the Linux desktop: the modifier state comes from the toolkit's query of
// the keyboard at the moment of the call (Option is Alt), and the keyboard lock is the
// application's keyboard lock, a keyboard grab on the focused viewer window.

#include "Client/Desktop/Sources/Shell/HVEventsHelper.h"

class YClassFactory;

class HVEventsHelperLinux : public HVEventsHelper {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass(YClassFactory* factory);
    void* cast(YClassName name) const override;

    void lockKeyboard() override;
    void unlockKeyboard() override;
    bool isOptionKeyDown() override;
    bool isControlKeyDown() override;
    bool isCapsLockOn() override;

private:
    static YObject* create();
};
