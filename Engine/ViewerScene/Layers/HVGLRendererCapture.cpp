/*
 * Renders the holder's applied layers into an off-screen texture and copies the pixels into a
 * bitmap. The size is worked out first, then the manager's mutex is taken and held through
 * drawing, reading back and restoring, since all of it goes through the manager's shared GL state.
 * The viewport found on entry is put back once the pixels are read. Drawing prepares the same
 * scene objects the normal frames use, so the whole scene is marked damaged afterwards.
 */
#include "Engine/ViewerScene/Layers/HVGLRendererCapture.h"

#include "Engine/ViewerScene/Layers/HVGLLayerHolder.h"
#include "Engine/ViewerScene/Layers/HVGLRendererScrolling.h"
#include "Engine/ViewerScene/Layers/HVGLScrollRenderer.h"

#include "ZoduDideruz/GLToolkit/YGLFrameBuffer.h"
#include "ZoduDideruz/GLToolkit/YGLMosaicSprite.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLTexture.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <algorithm>
#include <cmath>
#include <mutex>

// Works in doubles and truncates to whole pixels, so a thin desktop can come out with a zero side,
// which the caller turns away. Needs a desktop with both sides above zero, because the requested
// branch divides by them.
YIntSize HVGLRendererCapture::captureSize(YGLStateManager* states, HVGLScrollRenderer* scroll,
                                          YIntSize requested, YIntRect desktop)
{
    YIntSize maxTexture = states->getMaxTextureSize();
    YIntSize maxViewport = states->getMaxViewportSize();
    double w = 0, h = 0;
    if (requested.width == 0 && requested.height == 0) {
        double s = std::min(1.0, double(scroll->zoomScale()) * scroll->contentsScale());
        w = std::trunc(double(desktop.width) * s);
        h = std::trunc(double(desktop.height) * s);
        if (w > 0 && h > 0) {
            // One factor for both axes keeps the aspect: 4096 × 2048 with a largest texture of
            // 2048 × 2048 gives min(0.5, 1), so 2048 × 1024.
            double shrink = std::min(double(maxTexture.width) / w, double(maxTexture.height) / h);
            if (shrink < 1) {
                w = std::trunc(w * shrink);
                h = std::trunc(h * shrink);
            }
        }
    } else {
        // The smaller ratio fits the desktop inside the request: 1600 × 1000 asked for as 800 ×
        // 800 gives min(0.5, 0.8), so 800 × 500.
        double g = std::min(double(requested.width) / double(desktop.width),
                            double(requested.height) / double(desktop.height));
        w = std::trunc(double(desktop.width) * g);
        h = std::trunc(double(desktop.height) * g);
    }
    // The viewport limit enters only here, and so does the texture limit for a requested size;
    // each axis is bounded by itself.
    w = std::min({w, double(maxTexture.width), double(maxViewport.width)});
    h = std::min({h, double(maxTexture.height), double(maxViewport.height)});
    return {int64_t(w), int64_t(h)};
}

YSmartPtr<YBitmap> HVGLRendererCapture::capture(YGLRenderManager* manager, HVGLLayerHolder* holder,
                                                const HVGLRendererScrolling& scrolling, YIntSize requested)
{
    YIntRect desktop = holder->desktopRect();
    if (desktop.width <= 0 || desktop.height <= 0) return nullptr;
    if (requested.width < 0 || requested.height < 0) return nullptr;
    YGLStateManager* states = manager->stateManager();
    YIntSize size = captureSize(states, scrolling.renderer(), requested, desktop);
    // Kept for the restore at the end, as the capture sets a viewport of its own size.
    int32_t saved[4] = {0, 0, 0, 0};
    states->getViewPort(&saved[0], &saved[1], &saved[2], &saved[3]);
    if (size.width < 1 || size.height < 1 || saved[2] < 1 || saved[3] < 1) return nullptr;
    // Held until return. The draw step tells each object so through managerLocked.
    std::lock_guard<YMutexInline> guard(manager->mutex());
    YSmartPtr<YGLTexture> target = states->newRenderTarget(size);
    YSmartPtr<YGLFrameBuffer> buffer = target ? YGLFrameBuffer::create(states, false, false) : nullptr;
    // The checks run in order and stop at the first failure: the texture has to be attached before
    // the frame buffer is bound, and both calls report success as 0.
    if (!buffer || buffer->setTexture(target.get()) != 0 || states->setFrameBuffer(buffer.get()) != 0)
        return nullptr;
    states->setViewPort(0, 0, int32_t(size.width), int32_t(size.height), false);
    // With the scissor test off, clearing and drawing reach the whole target; pixels nothing
    // covers stay transparent.
    states->setScissorTest(false);
    states->setClearColor(0, 0, 0, 0);
    states->clearBuffer(1);
    draw(desktop, holder, scrolling.background());
    // The capture prepared the layers for its own target: what they report now is not where
    // the next frame draws.
    manager->addWholeDamage();
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    // Rows are packed at four bytes a pixel, so a width of 100 takes 400 bytes. A negative result
    // means failure; the state is still restored below before null is returned.
    bool sized = bitmap->setSizeWithBytesPerRow(size.width, size.height, size.width * 4) >= 0;
    // Has to come before the unbinding, while the capture's frame buffer is still the one being
    // read.
    if (sized) states->readPixels(0, 0, int32_t(size.width), int32_t(size.height), bitmap->pixels(), 0);
    states->setViewPort(saved[0], saved[1], saved[2], saved[3], false);
    states->unbindFrameBuffer();
    if (!sized) return nullptr;
    // The rows arrive bottom row first.
    bitmap->setFlipped(true);
    return bitmap;
}

// The background pattern and the layers, drawn over the desktop with an orthographic projection
// of it; the next frame's prepare pass puts every object back in its place.
void HVGLRendererCapture::draw(YIntRect desktop, HVGLLayerHolder* holder, YGLMosaicSprite* background)
{
    float w = float(desktop.width), h = float(desktop.height);
    // Spans the desktop in its own pixels, so the viewport alone does the scaling: a 1600 × 1000
    // desktop in an 800 × 500 target is drawn at half size without touching any layer.
    YGLMatrix4 projection = YGLMatrix4::makeOrtho(0, w, 0, h, -1, 1);
    YRect view = {0, 0, double(w), double(h)};
    // Prepares and renders one object at once, in that order, so objects called later paint over
    // earlier ones. The parent matrix is the only thing that differs between calls.
    auto draw = [&](YGLSceneObject* object, const YGLMatrix4& parent) {
        if (!object->isShownApplied()) return;
        YSmartPtr<YGLPrepareInfo> info = YGLPrepareInfo::create(false, view, view, 1, YGLMatrix4::identity(),
                                                                parent, projection, 0, {0, 0});
        info->managerLocked = true;
        object->prepare(info.get());
        YSmartPtr<YGLRenderInfo> drawInfo =
            YGLRenderInfo::create(false, view, view, 1, YGLMatrix4::identity());
        object->render(drawInfo.get());
    };
    if (background && background->appliedBitmap()) {
        YIntSize pattern = background->appliedBitmap()->size();
        if (pattern.width > 0 && pattern.height > 0) {
            // The larger ratio makes the pattern cover both sides: 100 × 100 on a 1600 × 1000
            // desktop is scaled by max(16, 10) = 16, and what exceeds the height falls outside the
            // projection.
            float k = std::max(w / float(pattern.width), h / float(pattern.height));
            draw(background, YGLMatrix4::makeScale(k, k, 1));
        }
    }
    const YMutableArray* applied = holder->appliedChildren();
    if (!applied) return;
    YSmartPtr<YArray> children = YArray::arrayWithArray(applied);
    // Array order is painting order; entries that aren't scene objects are skipped.
    for (uint64_t i = 0; i < children->count(); ++i)
        if (YGLSceneObject* child = YCastPtr<YGLSceneObject>(children->objectAtIndex(i)))
            draw(child, YGLMatrix4::identity());
}
