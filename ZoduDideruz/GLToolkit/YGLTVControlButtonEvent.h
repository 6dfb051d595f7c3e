#pragma once
// A remote-control button, its code passed through unchanged. It belongs to no point: location
// (0, 0), notLocated set, state 2.

#include "ZoduDideruz/GLToolkit/YGLHiLevelEvent.h"

class YGLTVControlButtonEvent : public YGLHiLevelEvent {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    static YSmartPtr<YGLTVControlButtonEvent> create(int32_t button);
    using YGLHiLevelEvent::init;
    void init(int32_t button);

    int32_t button = 0;
};
