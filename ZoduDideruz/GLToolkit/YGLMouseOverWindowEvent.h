#pragma once
// The pointer entered (state 0) or left (state 2) the view that hosts the scene.

#include "ZoduDideruz/GLToolkit/YGLHiLevelEvent.h"

class YGLMouseOverWindowEvent : public YGLHiLevelEvent {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    static YSmartPtr<YGLMouseOverWindowEvent> createEntered(double x, double y);
    static YSmartPtr<YGLMouseOverWindowEvent> createExited(double x, double y);
};
