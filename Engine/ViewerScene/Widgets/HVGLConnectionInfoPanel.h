#pragma once
// The connection-info panel in the bottom-right corner of the view: an icon with a title and a
// subtitle beside it, a details text below and a copy button in the bottom-right corner, over a
// background image stretched at its centre. Without a background nothing is laid out. It fades
// as the notifier does and hides itself at alpha 0.
//
// Keys: 22 background (YBitmap; none clears), 23 margins (YGLMarginValue; none gives 0),
// 24 icon size and 25 spacing (YNumber, points; none gives 0).

#include "ZoduDideruz/GLToolkit/YGLButton.h"
#include "ZoduDideruz/GLToolkit/YGLLayer.h"
#include "ZoduDideruz/GLToolkit/YGLMarginValue.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"

#include "RizuDuvadudova/YRect.h"

class YFont;
class YString;

class HVGLConnectionInfoPanel : public YGLLayer {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kBackgroundKey = 22;
    static constexpr int32_t kMarginsKey = 23;
    static constexpr int32_t kIconSizeKey = 24;
    static constexpr int32_t kSpacingKey = 25;

    static YSmartPtr<HVGLConnectionInfoPanel> create(YGLRenderManager* manager);
    HVGLConnectionInfoPanel() = default;
    ~HVGLConnectionInfoPanel() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    void render(YGLRenderInfo* info) override;
    // Also the icon's, the labels' and the button's.
    void applyAlpha(float alpha) override;
    void drawContent(YRect rect, YBitmapCanvas* canvas) override;

    void setBackground(YBitmap* bitmap);
    void setMargins(const YGLMargins& margins);
    void setIconSize(double size);
    void setSpacing(double spacing);
    void setIconBitmap(YBitmap* bitmap);
    void setTitle(YString* text);
    void setSubtitle(YString* text);
    void setDetails(YString* text);
    void setTitleFont(YFont* font);
    void setSubtitleFont(YFont* font);
    void setDetailsFont(YFont* font);

    void fadeIn(float duration);
    void fadeOut(float duration);
    bool show(float fadeIn, float hold, float fadeOut);

    // From the drawing pass.
    void layout(YRect view);
    using YGLSceneObject::layout;

    YGLSprite* icon() const { return icon_.get(); }
    YGLTextLabel* title() const { return title_.get(); }
    YGLTextLabel* subtitle() const { return subtitle_.get(); }
    YGLTextLabel* details() const { return details_.get(); }
    YGLButton* copyButton() const { return copyButton_.get(); }

private:
    YSmartPtr<YBitmap> background_;
    YSmartPtr<YGLSprite> icon_;
    YSmartPtr<YGLTextLabel> title_;
    YSmartPtr<YGLTextLabel> subtitle_;
    YSmartPtr<YGLTextLabel> details_;
    YSmartPtr<YGLButton> copyButton_;
    YGLMargins margins_ = {0, 10, 10, 0};
    double iconSize_ = 28;
    double spacing_ = 10;
};
