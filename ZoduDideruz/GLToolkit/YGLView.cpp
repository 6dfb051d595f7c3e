/*
 * Turns redraw requests into a bitmap and the bitmap into a texture. A request only sets a flag
 * and asks the manager for layout; the layout pass then creates the bitmap, draws it and submits
 * it as a property. When that property is applied, setValueForProperty passes the bitmap to
 * uploadBitmap.
 */
#include "ZoduDideruz/GLToolkit/YGLView.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"

#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"

#include <cmath>

const YClassName YGLView::kClassName = "YGLView";

YSmartPtr<YGLView> YGLView::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLView> view = YMake<YGLView>();
    view->setDefaultsFromRenderManager(manager);
    return view;
}

YGLView::~YGLView() { backgroundColor_ = nullptr; }

void* YGLView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSprite::cast(name);
}

bool YGLView::setValueForProperty(YObject* value, int32_t key)
{
    // This key is reported as handled even when the value is no bitmap; it never reaches the base
    // class.
    if (key == kViewBitmapKey) {
        if (YBitmap* bitmap = YCastPtr<YBitmap>(value)) uploadBitmap(bitmap);
        return true;
    }
    return YGLSprite::setValueForProperty(value, key);
}

void YGLView::setNeedsDisplay()
{
    needsDisplay_ = true;
    // The layout pass draws it; the manager defers the request while a drawing-thread window is open.
    if (YGLRenderManager* manager = renderManager()) manager->setNeedsLayout(this);
}

void YGLView::setFrame(YRect frame)
{
    // Read before the base call, which takes the new frame. A change of position alone asks for no
    // redraw.
    YRect current = this->frame();
    YGLSprite::setFrame(frame);
    if (frame.width != current.width || frame.height != current.height) setNeedsDisplay();
}

void YGLView::setViewBitmap(YBitmap* bitmap) { submitProperty(bitmap, kViewBitmapKey); }

YSmartPtr<YBitmap> YGLView::createBitmap()
{
    YRect f = frame();
    // Written as a negated test so that a NaN side also gives no bitmap.
    if (!(f.width > 0 && f.height > 0)) return nullptr;
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YBitmap> bitmap = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32, manager ? manager->context() : nullptr);
    const float scale = contentsScale();
    // Fractions of a pixel are dropped: a width of 10.3 at scale 2 becomes 20. A side that
    // truncates to 0 is left to setSize, whose non-zero result gives null here.
    if (!bitmap || bitmap->setSize(int64_t(std::trunc(f.width * scale)), int64_t(std::trunc(f.height * scale))) != 0)
        return nullptr;
    return bitmap;
}

void YGLView::uploadBitmap(YBitmap* bitmap)
{
    // The texture is set through the base class's property path, so that appliedTexture() can
    // return it below. Without a state manager the bitmap is dropped.
    if (!appliedTexture()) {
        YGLRenderManager* manager = renderManager();
        YGLStateManager* states = manager ? manager->stateManager() : nullptr;
        if (!states) return;
        YGLSprite::setValueForProperty(states->newTexture(appliedFilteringMode()).get(), kTextureKey);
    }
    appliedTexture()->setBitmap(bitmap);
}

void YGLView::drawRect(YRect, YBitmapCanvas* canvas)
{
    if (backgroundColor_ && canvas) canvas->fillWithColor(backgroundColor_.get());
}

void YGLView::layoutIfNeeded()
{
    YGLSprite::layoutIfNeeded();
    if (!needsDisplay_) return;
    YSmartPtr<YBitmap> bitmap = createBitmap();
    // Returning before the flag is cleared keeps the request for a later layout pass.
    if (!bitmap) return;
    YIntSize size = bitmap->size();
    bitmap->beginDrawing();
    {
        // The inner scope releases this reference to the canvas before the bitmap is submitted.
        YSmartPtr<YBitmapCanvas> canvas = YBitmapCanvas::create(bitmap.get());
        drawRect({0, 0, double(size.width), double(size.height)}, canvas.get());
    }
    setViewBitmap(bitmap.get());
    needsDisplay_ = false;
    bitmap->endDrawing();
}
