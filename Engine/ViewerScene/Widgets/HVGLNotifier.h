#pragma once
// A short message over the remote desktop: an optional icon above a text, laid out inside a
// stretchable background image and placed at one of seven places of the view. It fades in,
// stays and fades out by itself, and hides itself when its alpha has come to 0.
//
// Placements: 0 centred, 1 bottom right, 2 top right, 3 bottom left, 4 top left, 5 bottom
// centre, 6 top centre; any other code leaves the bubble where it was.
//
// Keys: 21 background (YBitmap), 22 placement (YNumber; none gives 0), 23 margins from the
// view's edges (YGLMarginValue; none gives 0), 24 style (YDictionary: "background",
// "textColor", "position" (1 when missing), "paddingLeft", "paddingRight", "paddingBottom",
// "paddingTop", "marginLeft", "marginRight", "marginBottom", "marginTop"; a value of the wrong
// class is logged and leaves its field alone).

#include "ZoduDideruz/GLToolkit/YGLMarginValue.h"
#include "ZoduDideruz/GLToolkit/YGLSprite.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"

#include "RizuDuvadudova/YRect.h"

class YDictionary;

class HVGLNotifier : public YGLSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kBackgroundKey = 21;
    static constexpr int32_t kPlacementKey = 22;
    static constexpr int32_t kMarginsKey = 23;
    static constexpr int32_t kStyleKey = 24;
    static constexpr int32_t kPlacementCount = 7;
    static constexpr float kFontSize = 16;

    static YSmartPtr<HVGLNotifier> create(YGLRenderManager* manager);
    HVGLNotifier() = default;
    ~HVGLNotifier() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    // The sprite's defaults, the icon and the label (white, bold, word-wrapped) as children; hidden.
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    void render(YGLRenderInfo* info) override;
    // Also the icon's and the label's.
    void applyAlpha(float alpha) override;

    void setBackground(YBitmap* bitmap);
    // False (logged) for a code outside 0 to 6, which is kept and leaves the bubble in place.
    bool setPlacement(int32_t code);
    void setMargins(const YGLMargins& margins);
    void setStyle(YDictionary* style);

    void fadeIn(float duration);
    void fadeOut(float duration);
    // Rises over fadeIn, holds, falls over fadeOut, then hides; false for a total of 0 or less
    // (hidden at once).
    bool show(float fadeIn, float hold, float fadeOut);

    // From the drawing pass: sizes the bubble to its content (and background), places the icon
    // and the text in it and the bubble in the view.
    void layout(YRect view);
    using YGLSceneObject::layout;

    YGLSprite* icon() const { return icon_.get(); }
    YGLTextLabel* label() const { return label_.get(); }
    YBitmap* appliedBackground() const { return background_.get(); }
    int32_t appliedPlacement() const { return placement_; }
    const YGLMargins& appliedMargins() const { return margins_; }
    const YGLMargins& appliedPadding() const { return padding_; }

protected:
    void applyStyle(const YDictionary* style);
    // The plain sprite's drawing, without hiding at alpha 0.
    void renderSprite(YGLRenderInfo* info) { YGLSprite::render(info); }

private:
    // The bubble's size, with the own bitmap drawn from the background when there is one; fits
    // tells per axis whether the background is no larger than the content.
    YSize layoutBackground(double width, double height, bool fits[2]);
    YRect placedFrame(YRect view, YSize bubble) const;

    YSmartPtr<YBitmap> background_;
    YSmartPtr<YGLSprite> icon_;
    YSmartPtr<YGLTextLabel> label_;
    int32_t placement_ = 0;
    YGLMargins margins_ = {10, 10, 10, 10};
    YGLMargins padding_ = {10, 10, 10, 10};
};
