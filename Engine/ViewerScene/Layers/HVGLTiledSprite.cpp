#include "Engine/ViewerScene/Layers/HVGLTiledSprite.h"

#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLFrameBuffer.h"
#include "ZoduDideruz/GLToolkit/YGLRenderInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLShaderRepo.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <cmath>
#include <mutex>

const YClassName HVGLTiledSprite::kClassName = "HVGLTiledSprite";

namespace {

bool hasArea(YIntRect rect) { return rect.width > 0 && rect.height > 0; }

// The union of the rectangles that have an area; an empty one adds nothing.
YIntRect unite(YIntRect a, YIntRect b)
{
    if (!hasArea(a)) return hasArea(b) ? b : YIntRect{};
    return hasArea(b) ? YIntRectUnion(a, b) : a;
}

} // namespace

YSmartPtr<HVGLTiledSprite> HVGLTiledSprite::create(YGLRenderManager* manager)
{
    YSmartPtr<HVGLTiledSprite> sprite = YMake<HVGLTiledSprite>();
    sprite->setDefaultsFromRenderManager(manager);
    return sprite;
}

void* HVGLTiledSprite::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLUpdatableTiledSprite2::cast(name);
}

bool HVGLTiledSprite::setValueForProperty(YObject* value, int32_t key)
{
    if (key == kOptionKey) return true;
    if (key != kFramebufferKey) return YGLUpdatableTiledSprite2::setValueForProperty(value, key);
    framebuffer_ = YCast<RFBFramebuffer>(value);
    return true;
}

YSmartPtr<YObject> HVGLTiledSprite::valueForProperty(int32_t key) const
{
    if (key == kFramebufferKey) return framebuffer_;
    return YGLUpdatableTiledSprite2::valueForProperty(key);
}

void HVGLTiledSprite::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    setRenderManager(manager);
    setEffectByKey(kFramebufferEffect);
    setAcceptsEvents(false);
}

// The framebuffer effect writes the sprite's alpha in place of the picture's: at alpha 1 both
// blending modes that weigh the destination by one minus the source's alpha give it weight
// zero, so blending off draws the same pixels. The software renderer then writes the tiles
// without reading and mixing the pixels under them, which for a whole screen is a tenth of the
// scene's frame.
bool HVGLTiledSprite::drawsOpaque(int32_t blendMode) const
{
    const YGLEffect* effect = appliedEffect();
    return (blendMode == 1 || blendMode == 2) && effect && effect->key() == kFramebufferEffect &&
           appliedAlpha() == 1.0f;
}

bool HVGLTiledSprite::hidesTarget(const YGLMatrix4& contextTransform, int32_t blendMode) const
{
    return prepared && isShownApplied() && drawsOpaque(blendMode) && coversViewport(contextTransform);
}

void HVGLTiledSprite::render(YGLRenderInfo* info)
{
    YGLRenderManager* manager = renderManager();
    YGLStateManager* states = manager ? manager->stateManager() : nullptr;
    if (!info || info->picking || !states || !drawsOpaque(states->blend())) {
        YGLUpdatableTiledSprite2::render(info);
        return;
    }
    states->pushBlendState();
    states->setBlend(0);
    if (YGLEffect* copy = opaqueTargetEffect(manager, states))
        renderTiles(info, copy);
    else
        YGLUpdatableTiledSprite2::render(info);
    states->popBlendState();
}

// Writing the picture's own alpha instead of 1 changes nothing on a main target that shows no
// alpha. The plain copy is also the one program the software renderer (llvmpipe) takes through
// its fast path correctly: there, programs that build their colour from parts of a BGRA texel
// come out with red and blue exchanged.
YGLEffect* HVGLTiledSprite::opaqueTargetEffect(YGLRenderManager* manager, YGLStateManager* states)
{
    if (!manager->targetOpaque() || states->currentFrameBuffer()) return nullptr;
    YGLShaderRepo* repo = manager->shaderRepo();
    YSmartPtr<YGLEffect> copy = repo ? repo->effectForKey(kFramebufferEffect + 1) : nullptr;
    return copy && copy->attach(states) ? copy.get() : nullptr;
}

YSmartPtr<RFBFramebuffer> HVGLTiledSprite::framebuffer() const
{
    YGLRenderManager* manager = renderManager();
    return manager ? manager->propertyValue<RFBFramebuffer>(this, kFramebufferKey) : framebuffer_;
}

void HVGLTiledSprite::setFramebuffer(RFBFramebuffer* framebuffer) { submitProperty(framebuffer, kFramebufferKey); }

void HVGLTiledSprite::addPendingChangedRect(YIntRect rect) { pendingChangedRect_ = unite(pendingChangedRect_, rect); }

bool HVGLTiledSprite::canUpdateFromFramebuffer() const
{
    return framebuffer_ && isShownApplied() && framebuffer_->isComplete();
}

YIntRect HVGLTiledSprite::updateRectangle(uint32_t* flags, YIntRect changed)
{
    const YIntRect source = appliedSourceRect();
    const YIntRect wholeSource{0, 0, source.width, source.height};
    bool rebuild = tilesDirty();
    if (rebuild && flags) *flags |= kLayoutFlags | kRefitFlag;
    float scale = appliedContentsScale();
    if (scale != lastContentsScale_ || std::isnan(scale) || std::isnan(lastContentsScale_)) {
        lastContentsScale_ = scale;
        markTiles();
        if (flags) *flags |= kLayoutFlags;
        return wholeSource;
    }
    if (rebuild) return wholeSource;
    // After a context reset every tile is sent again, without a rebuild.
    if (flags && (*flags & kResourcesReloaded)) return wholeSource;
    YIntRect region = YIntRectIntersection(unite(pendingChangedRect_, changed), source);
    pendingChangedRect_ = {};
    if (!hasArea(region)) return {};
    return {region.x - source.x, region.y - source.y, region.width, region.height};
}

bool HVGLTiledSprite::updateFromFramebuffer(uint32_t* flags, YIntRect changed)
{
    if (!canUpdateFromFramebuffer()) return false;
    YSmartPtr<YBitmap> bitmap;
    {
        std::lock_guard<YMutexInline> guard(framebuffer_->lock());
        bitmap = framebuffer_->bitmap();
    }
    // A framebuffer resized in place keeps its bitmap object with other pixels.
    YIntSize size = bitmap ? bitmap->size() : YIntSize{};
    if (bitmap.get() != appliedBitmap() || size != bitmapSize_) {
        storeBitmap(bitmap.get());
        bitmapSize_ = size;
        markTiles();
    }
    YIntRect region = updateRectangle(flags, changed);
    if (!hasArea(region) && !tilesDirty()) return false;
    mergeDirtyRect(region);
    updateDirtyTiles();
    return true;
}
