#pragma once
// A press held in place; the force form also carries the press force.

#include "ZoduDideruz/GLToolkit/YGLTouchHiLevelEvent.h"

class YGLLongPressEvent : public YGLTouchHiLevelEvent {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    static YSmartPtr<YGLLongPressEvent> create(int32_t state, int64_t touchCount, double x, double y);
    static YSmartPtr<YGLLongPressEvent> createWithForce(int32_t state, int64_t touchCount, double x, double y, float force,
                                                        float maximumForce);
};
