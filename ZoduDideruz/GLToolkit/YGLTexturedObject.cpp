/*
 * Carries a bitmap and its filtering mode from submitted properties into one texture. Setters only
 * submit a value under a key; setValueForProperty() later applies it, and that is where the
 * texture is made and filled. Getters ask for the pending value, while the applied fields serve
 * the drawing side, so the two can differ until the value is applied.
 */
#include "ZoduDideruz/GLToolkit/YGLTexturedObject.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"

#include "RizuDuvadudova/YNumber.h"

#include <cmath>

const YClassName YGLTexturedObject::kClassName = "YGLTexturedObject";

YGLTexturedObject::~YGLTexturedObject()
{
    handOver(texture_);
    bitmap_ = nullptr;
}

void* YGLTexturedObject::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLPolyObject::cast(name);
}

bool YGLTexturedObject::setValueForProperty(YObject* value, int32_t key)
{
    switch (key) {
    case kBitmapKey: applyBitmap(YCastPtr<YBitmap>(value)); return true;
    case kTextureKey: texture_ = YCastPtr<YGLTexture>(value); return true;
    case kFilteringModeKey: {
        const YNumber* number = YCastPtr<YNumber>(value);
        // A value that is not a YNumber selects mode 0, not the field's default of 1.
        applyFilteringMode(number ? number->intValue() : 0);
        return true;
    }
    default: return YGLPolyObject::setValueForProperty(value, key);
    }
}

YSmartPtr<YObject> YGLTexturedObject::valueForProperty(int32_t key) const
{
    if (key == kBitmapKey) return bitmap_;
    if (key == kFilteringModeKey) return YNumber::numberWithInt(filteringMode_);
    if (key == kTextureKey) return nullptr;
    return YGLPolyObject::valueForProperty(key);
}

void YGLTexturedObject::ensureTexture()
{
    if (texture_) return;
    YGLRenderManager* manager = renderManager();
    // Without a manager or a state manager the texture stays null, and a later bitmap tries again.
    if (YGLStateManager* states = manager ? manager->stateManager() : nullptr) texture_ = states->newTexture(filteringMode_);
}

void YGLTexturedObject::applyBitmap(YBitmap* bitmap)
{
    bitmap_ = bitmap;
    ensureTexture();
    if (texture_) texture_->setBitmap(bitmap);
}

void YGLTexturedObject::applyFilteringMode(YGLTextureFilteringMode mode)
{
    // Stored even without a texture, because ensureTexture() passes the stored mode to the texture
    // it makes.
    filteringMode_ = mode;
    if (texture_) texture_->setFilteringMode(mode);
}

void YGLTexturedObject::setBitmap(YBitmap* bitmap) { submitProperty(bitmap, kBitmapKey); }
YSmartPtr<YBitmap> YGLTexturedObject::bitmap() const { return YCast<YBitmap>(pendingProperty(kBitmapKey).get()); }
void YGLTexturedObject::setTexture(YGLTexture* texture) { submitProperty(texture, kTextureKey); }

void YGLTexturedObject::setFilteringMode(YGLTextureFilteringMode mode)
{
    submitProperty(YNumber::numberWithInt(mode).get(), kFilteringModeKey);
}

YGLTextureFilteringMode YGLTexturedObject::filteringMode() const
{
    YSmartPtr<YNumber> number = YCast<YNumber>(pendingProperty(kFilteringModeKey).get());
    return number ? number->intValue() : filteringMode_;
}

namespace {

YIntSize pointSize(const YBitmap* bitmap, float contentsScale, float bitmapScale)
{
    if (!bitmap) return {};
    float factor = bitmapScale / contentsScale;
    // A contents scale of 0 makes the factor infinite or NaN, and converting such a product to
    // int64_t is undefined, so the size comes out empty.
    if (!std::isfinite(factor)) return {};
    YIntSize pixels = bitmap->size();
    return {int64_t(std::round(float(pixels.width) * factor)), int64_t(std::round(float(pixels.height) * factor))};
}

} // namespace

YIntSize YGLTexturedObject::bitmapSize() const { return pointSize(bitmap().get(), contentsScale(), bitmapScale()); }

YIntSize YGLTexturedObject::scaledBitmapSize() const
{
    return pointSize(bitmap_.get(), appliedContentsScale(), appliedBitmapScale());
}
