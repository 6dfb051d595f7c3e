#pragma once
// A sprite whose picture is drawn on the processor: on request (setNeedsDisplay, or a frame of
// another size) the layout pass makes a bitmap of the frame's size in pixels, lets drawRect draw
// it through a canvas and submits it as key 21, whose application uploads it into the view's
// texture. The base drawRect fills the bitmap with the background colour, when there is one. A
// view without width or height draws nothing and keeps the request until it has a size.

#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "ZoduDideruz/Bitmap/YColor.h"

class YBitmapCanvas;

class YGLView : public YGLSprite {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kViewBitmapKey = 21;

    static YSmartPtr<YGLView> create(YGLRenderManager* manager);
    YGLView() = default;
    ~YGLView() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    void layoutIfNeeded() override;
    // A new width or height also asks for a redraw.
    void setFrame(YRect frame) override;

    // A bitmap of the pending frame's size in pixels, or null without a size.
    virtual YSmartPtr<YBitmap> createBitmap();
    // Into the view's texture, made on first use.
    virtual void uploadBitmap(YBitmap* bitmap);
    virtual void drawRect(YRect rect, YBitmapCanvas* canvas);
    virtual void setNeedsDisplay();

    void setViewBitmap(YBitmap* bitmap);
    bool needsDisplay() const { return needsDisplay_; }
    YColor* backgroundColor() const { return backgroundColor_.get(); }
    void setBackgroundColor(YColor* color) { backgroundColor_ = color; }

private:
    bool needsDisplay_ = false;
    YSmartPtr<YColor> backgroundColor_;
};
