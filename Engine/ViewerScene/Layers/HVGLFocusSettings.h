#pragma once
// How the scroll renderer focuses on the cursor next: over how many seconds, and whether it tells
// its owner about the pointer afterwards.

#include "RizuDuvadudova/YObject.h"

class HVGLFocusSettings : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<HVGLFocusSettings> create(bool notify, float duration);
    HVGLFocusSettings(bool notify, float duration) : duration(duration), notify(notify) {}
    void* cast(YClassName name) const override;

    const float duration;
    const bool notify;
};
