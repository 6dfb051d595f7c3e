#pragma once
// A rounded, filled panel of the viewer window (the playback controls, for one) that stays
// while the pointer is over it and otherwise fades out three seconds after it was last shown.
// Without a fill colour it draws nothing.
//
// Key 22 (any value, none included): fade the panel and its children out now.

#include "ZoduDideruz/GLToolkit/YGLLayer.h"

#include "ZoduDideruz/Bitmap/YColor.h"

class HVGLPanel : public YGLLayer {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kFadeOutKey = 22;

    static YSmartPtr<HVGLPanel> create(YGLRenderManager* manager);
    HVGLPanel() = default;
    ~HVGLPanel() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    void drawContent(YRect rect, YBitmapCanvas* canvas) override;

    // Brings the panel and its children back to full alpha and, unless the pointer is over it,
    // schedules its fade-out after the hide delay.
    void showAndScheduleHide();
    // Whether the manager's hovered object is the object or lies below it.
    bool isHoveredWithin(const YGLSceneObject* object) const;

    // Set by the owner before the panel is drawn.
    void setFillColor(YColor* color);
    YColor* fillColor() const { return fillColor_.get(); }
    float cornerRadius = 10;
    double hideDelay = 3.0;
    double fadeDuration = 0.5;

private:
    YSmartPtr<YColor> fillColor_;
};
