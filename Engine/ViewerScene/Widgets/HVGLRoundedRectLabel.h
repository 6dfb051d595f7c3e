#pragma once
// A text label drawn on a rounded rectangle filled with its background colour (the viewer
// window's tooltips).

#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"

class HVGLRoundedRectLabel : public YGLTextLabel {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<HVGLRoundedRectLabel> create(YGLRenderManager* manager);
    HVGLRoundedRectLabel() = default;
    void* cast(YClassName name) const override;

    void drawContent(YRect rect, YBitmapCanvas* canvas) override;

    float cornerRadius = 10;
};
