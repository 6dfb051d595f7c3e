#pragma once
// A flat colour over its frame, drawn through the flat-colour effect at the sprite's alpha, and
// at 70 percent of that while dimmed. While it blocks gestures it takes every high-level event
// that reaches it; otherwise they go on as a sprite's do.
//
// Key 21: the colour (YColor, kept as premultiplied components; none gives transparent).

#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include <array>

class YColor;

class HVGLDimmer : public YGLSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kColorKey = 21;
    static constexpr float kDimmedFraction = 0.7f;

    static YSmartPtr<HVGLDimmer> create(YGLRenderManager* manager);
    HVGLDimmer() = default;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    // The manager, the default quad and the flat-colour effect.
    void setDefaultsFromRenderManager(YGLRenderManager* manager) override;
    void render(YGLRenderInfo* info) override;
    void handleEvent(YGLHiLevelEvent* event) override;

    void setColor(YColor* color);
    void applyColor(const YColor* color);
    const std::array<float, 4>& appliedColor() const { return color_; }

    // Direct switches, set by the owner.
    void setBlocksGestures(bool blocks) { blocksGestures_ = blocks; }
    bool blocksGestures() const { return blocksGestures_; }
    void setDimmed(bool dimmed) { dimmed_ = dimmed; }
    bool isDimmed() const { return dimmed_; }

private:
    std::array<float, 4> color_ = {0, 0, 0, 0};
    bool blocksGestures_ = false;
    bool dimmed_ = false;
};
