#pragma once
// The knob that a scroll tree shows as its scroll indicator. It draws no track: only a knob of
// `knobLength` texture pixels (key 26; points times the contents scale) at `knobOffset` points
// from the start of the bar (key 27), built each prepare pass as three quads along the bar's
// axis in texture pixels (a cap of half the texture's length, a middle of the knob length less
// the texture's, a cap of half again) and drawn scaled by 1 / contents scale. A vertical knob
// sits against the right edge of the frame; a horizontal one uses the texture turned by a
// quarter turn.

#include "ZoduDideruz/GLToolkit/YGLBar.h"

class YGLScrollBar : public YGLBar {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kKnobLengthKey = 26;
    static constexpr int32_t kKnobOffsetKey = 27;

    static YSmartPtr<YGLScrollBar> create(YGLRenderManager* manager, bool vertical);
    explicit YGLScrollBar(bool vertical) { setVertical(vertical); }
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    void render(YGLRenderInfo* info) override;
    // As a plain sprite: the track is not built.
    void applyFrame(YRect frame) override;
    void applyBitmap(YBitmap* bitmap) override;

    float knobLength() const;
    void setKnobLength(float length);
    float knobOffset() const;
    void setKnobOffset(float offset);
    float appliedKnobLength() const { return knobLength_; }
    float appliedKnobOffset() const { return knobOffset_; }

    // The 60 floats of the knob for a texture of this size in pixels.
    void knobVertices(YIntSize texture, float out[60]) const;

protected:
    void rebuildGeometry() override {}

private:
    float knobLength_ = 0;
    float knobOffset_ = 0;
};
