#pragma once
// A discrete slider that draws one tick mark per position in a strip above its track: a child
// layer (events off) of the frame's width and the tick height, the tick offset below the frame's
// top edge. Keys: 30 tick colour (YColor, opaque black), 31 tick width (points, 1), 32 tick height
// (points, 10), 33 tick offset (points, 0). A change of the colour, width, height or number of
// positions redraws the marks; an equal value does not.

#include "ZoduDideruz/GLToolkit/YGLDiscreteSlider.h"
#include "ZoduDideruz/GLToolkit/YGLSliderTicks.h"

#include "ZoduDideruz/Bitmap/YColor.h"

class YGLTickedSlider : public YGLDiscreteSlider {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kTickColorKey = 30;
    static constexpr int32_t kTickWidthKey = 31;
    static constexpr int32_t kTickHeightKey = 32;
    static constexpr int32_t kTickOffsetKey = 33;

    static YSmartPtr<YGLTickedSlider> create(YGLRenderManager* manager);
    YGLTickedSlider();
    ~YGLTickedSlider() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    void applyFrame(YRect frame) override;
    void applyAlpha(float alpha) override;
    void applyNumberOfSteps(int32_t steps) override;

    YSmartPtr<YColor> tickColor() const;
    void setTickColor(YColor* color);
    float tickWidth() const;
    void setTickWidth(float width);
    float tickHeight() const;
    void setTickHeight(float height);
    float tickOffset() const;
    void setTickOffset(float offset);

    YGLSliderTicks* ticks() const { return ticks_.get(); }
    YColor* appliedTickColor() const { return tickColor_.get(); }
    float appliedTickWidth() const { return tickWidth_; }
    float appliedTickHeight() const { return tickHeight_; }
    float appliedTickOffset() const { return tickOffset_; }

private:
    void layoutTicks();
    float floatProperty(int32_t key, float applied) const;

    YSmartPtr<YGLSliderTicks> ticks_;
    YSmartPtr<YColor> tickColor_;
    float tickWidth_ = 1;
    float tickHeight_ = 10;
    float tickOffset_ = 0;
};
