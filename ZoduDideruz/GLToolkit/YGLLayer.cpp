/*
 * Keeps a bitmap in step with the layer's frame and contents scale, and redraws it on demand.
 * Property changes only resize the bitmap and set the dirty flag; the drawing waits for the next
 * prepare pass that is not for picking. That pass opens a canvas on the bitmap, calls drawContent,
 * gives the bitmap to the texture and then runs the sprite's prepare.
 */
#include "ZoduDideruz/GLToolkit/YGLLayer.h"

#include "ZoduDideruz/GLToolkit/YGLContext.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLTransformValue.h"

#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"

const YClassName YGLLayer::kClassName = "YGLLayer";

YSmartPtr<YGLLayer> YGLLayer::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLLayer> layer = YMake<YGLLayer>();
    layer->setDefaultsFromRenderManager(manager);
    return layer;
}

void* YGLLayer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSprite::cast(name);
}

bool YGLLayer::setValueForProperty(YObject* value, int32_t key)
{
    if (key == kNeedsDisplayKey) {
        // The value is ignored: the arrival of the key alone marks the layer, which is why
        // setNeedsDisplay can submit null.
        dirty_ = true;
        return true;
    }
    return YGLSprite::setValueForProperty(value, key);
}

void YGLLayer::setNeedsDisplay() { submitProperty(nullptr, kNeedsDisplayKey); }

void YGLLayer::applyContentsScale(float scale)
{
    YGLSprite::applyContentsScale(scale);
    dirty_ = true;
    // The pixel size follows the scale, or the content would be drawn for a size the bitmap
    // does not have.
    if (appliedBitmap()) fitBitmap(appliedFrame());
}

void YGLLayer::applyBitmapScale(float scale)
{
    YGLSprite::applyBitmapScale(scale);
    dirty_ = true;
}

void YGLLayer::applyFontScale(float scale)
{
    YGLSprite::applyFontScale(scale);
    dirty_ = true;
}

void YGLLayer::applyFrame(YRect frame)
{
    YGLSprite::applyFrame(frame);
    // The texture has to exist by the time prepare wants to hand it the bitmap.
    ensureTexture();
    fitBitmap(frame);
}

void YGLLayer::fitBitmap(YRect frame)
{
    // Holds its own reference, so the bitmap outlives a storeBitmap(nullptr) further down.
    YSmartPtr<YBitmap> bitmap(appliedBitmap());
    if (!bitmap) {
        YGLRenderManager* manager = renderManager();
        bitmap = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32, manager ? manager->context() : nullptr);
        storeBitmap(bitmap.get());
    }
    float scale = appliedContentsScale();
    // Truncates toward zero: a width of 33 at scale 1.5 gives 49 pixels.
    int64_t width = int64_t(scale * frame.width), height = int64_t(scale * frame.height);
    // An unchanged pixel size keeps the drawn content and leaves the dirty flag as it was.
    if (bitmap->size() == YIntSize{width, height}) return;
    dirty_ = true;
    if (frame.width > 0 && frame.height > 0 && width > 0 && height > 0 && bitmap->setSize(width, height) == kYResultOK)
        return;
    // Reached for an empty frame or a failed resize; prepare then takes its path without a bitmap.
    storeBitmap(nullptr);
}

YGLMatrix4 YGLLayer::prepare(YGLPrepareInfo* info)
{
    YBitmap* bitmap = appliedBitmap();
    if (!bitmap) {
        setWorldMatrix(info->parentWorldMatrix);
        setTreeProjection(info->treeProjection);
        YSmartPtr<YGLTransformValue> matrix = YGLTransformValue::create(info->parentWorldMatrix);
        // The parent's matrix is also published as this layer's world transform, through the
        // manager if there is one, else directly.
        if (YGLRenderManager* manager = renderManager()) manager->applyPropertyNow(this, matrix.get(), kWorldTransformKey);
        else setValueForProperty(matrix.get(), kWorldTransformKey);
        return info->parentWorldMatrix;
    }
    YRect frame = appliedFrame();
    // A picking pass leaves the flag set, so the next ordinary pass still draws.
    if (!info->picking && dirty_ && frame.width > 0 && frame.height > 0) {
        // Keeps the bitmap alive even if drawContent causes the layer to store another.
        YSmartPtr<YBitmap> held(bitmap);
        held->beginDrawing();
        float scale = appliedContentsScale();
        {
            YSmartPtr<YBitmapCanvas> canvas = YBitmapCanvas::create(held.get());
            drawContent(YRect{0, 0, scale * frame.width, scale * frame.height}, canvas.get());
        }
        if (YGLTexture* texture = appliedTexture()) texture->setBitmap(held.get());
        dirty_ = false;
        held->endDrawing();
    }
    return YGLSprite::prepare(info);
}

void YGLLayer::drawContent(YRect, YBitmapCanvas*) {}
