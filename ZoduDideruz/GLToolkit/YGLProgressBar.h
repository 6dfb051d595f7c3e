#pragma once
// A horizontal bar whose middle is split at its value (key 26, 0 to 1; key 27 inverts it): the
// left cap, a filled part drawn from the column just left of the middle slice's centre, an empty
// part from the column just right of it, and the right cap, rebuilt every prepare pass in whole
// points. The public setter clamps the value; the property itself stores what it is given.
// A vertical progress bar builds no geometry.

#include "ZoduDideruz/GLToolkit/YGLBar.h"

class YGLProgressBar : public YGLBar {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kValueKey = 26;
    static constexpr int32_t kInvertedKey = 27;

    static YSmartPtr<YGLProgressBar> create(YGLRenderManager* manager);
    YGLProgressBar() = default;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    // As a plain sprite: the geometry follows the prepare pass.
    void applyFrame(YRect frame) override;
    void applyBitmap(YBitmap* bitmap) override;

    float value() const;
    void setValue(float value);
    void animateValue(float target, float duration, float delay);
    float scaledValue() const { return minimum_ + (maximum_ - minimum_) * value(); }
    void setScaledValue(float value) { setValue((value - minimum_) / (maximum_ - minimum_)); }
    bool isInverted() const;
    void setInverted(bool inverted);
    float appliedValue() const { return value_; }

    // The 80 floats of the four quads for a texture this many pixels wide.
    void buildGeometry(int64_t textureWidth, float out[80]) const;

protected:
    void rebuildGeometry() override {}

private:
    float value_ = 0;
    float minimum_ = 0;
    float maximum_ = 1;
    bool inverted_ = false;
};
