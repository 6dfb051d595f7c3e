#pragma once
// A pointer event. Kinds: 0 moved (with or without a button held), 1 left down, 2 left up, 3 and 4
// other button down and up, 5 and 6 right button down and up, 7 and 8 scroll (with delta).

#include "ZoduDideruz/GLToolkit/YGLLocatedEvent.h"

class YGLMouseEvent : public YGLLocatedEvent {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    static constexpr int32_t kMove = 0;
    static constexpr int32_t kLeftDown = 1;
    static constexpr int32_t kLeftUp = 2;
    static constexpr int32_t kOtherDown = 3;
    static constexpr int32_t kOtherUp = 4;
    static constexpr int32_t kRightDown = 5;
    static constexpr int32_t kRightUp = 6;
    static constexpr int32_t kScroll = 7;
    static constexpr int32_t kScrollAlternate = 8;

    YGLMouseEvent(YPoint location, int32_t kind, float delta);

    static YSmartPtr<YGLMouseEvent> createMove(double x, double y);
    static YSmartPtr<YGLMouseEvent> createLeftDown(double x, double y);
    static YSmartPtr<YGLMouseEvent> createLeftUp(double x, double y);
    static YSmartPtr<YGLMouseEvent> createOtherDown(double x, double y);
    static YSmartPtr<YGLMouseEvent> createOtherUp(double x, double y);
    static YSmartPtr<YGLMouseEvent> createRightDown(double x, double y);
    static YSmartPtr<YGLMouseEvent> createRightUp(double x, double y);
    static YSmartPtr<YGLMouseEvent> createScroll(double x, double y, float delta);
    static YSmartPtr<YGLMouseEvent> createScrollAlternate(double x, double y, float delta);

    int32_t kind = kMove;
    float delta = 0;
};
