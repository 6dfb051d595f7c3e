#pragma once
// A sprite whose image turns about its centre, half a turn a second, while it is shown; hidden,
// it forgets its angle, so that it starts again from 0 when shown.

#include "ZoduDideruz/GLToolkit/YGLSprite.h"

class HVGLSpinner : public YGLSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<HVGLSpinner> create(YGLRenderManager* manager);
    HVGLSpinner() = default;
    void* cast(YClassName name) const override;

    // Turns by the pass's time step and asks for another frame.
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    void render(YGLRenderInfo* info) override;
    void applyVisible(bool visible) override;

    float angle() const { return angle_; }

private:
    float angle_ = 0;
};
