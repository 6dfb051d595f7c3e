#pragma once
// Tells an object that the pointer entered it (0), moves over it (1) or left it (2).

#include "ZoduDideruz/GLToolkit/YGLHiLevelEvent.h"

class YGLHoverEvent : public YGLHiLevelEvent {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    static YSmartPtr<YGLHoverEvent> create(int32_t state, double x, double y);
};
