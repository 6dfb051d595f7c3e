#pragma once
// A sprite that draws its own content: it owns a bitmap of its frame's size in pixels (frame
// times contents scale), lets a subclass draw into it through a canvas in the prepare pass
// whenever it is dirty, and uploads it as its texture. It is dirty after a change of the frame's
// pixel size, of a scale, or a setNeedsDisplay; a frame of the same pixel size redraws nothing.

#include "ZoduDideruz/GLToolkit/YGLSprite.h"

class YBitmapCanvas;

class YGLLayer : public YGLSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kNeedsDisplayKey = 21;

    static YSmartPtr<YGLLayer> create(YGLRenderManager* manager);
    YGLLayer() = default;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    void applyContentsScale(float scale) override;
    void applyBitmapScale(float scale) override;
    void applyFontScale(float scale) override;
    // Keeps the bitmap at the frame's pixel size (none for an empty frame).
    void applyFrame(YRect frame) override;
    // Draws the content when dirty (not in a picking pass), then the sprite's prepare; without a
    // bitmap it passes the parent's world matrix through.
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;

    // Draws the layer's content into the canvas over the rectangle in pixels; nothing here.
    virtual void drawContent(YRect rect, YBitmapCanvas* canvas);

    void setNeedsDisplay();
    bool isDirty() const { return dirty_; }

protected:
    // The content changed: it is drawn again at the next prepare.
    void markDirty() { dirty_ = true; }

private:
    void fitBitmap(YRect frame);

    bool dirty_ = false;
};
