/*
 * Groups layers under one scene object, with their shadows in a container of their own. State
 * exists twice: the setters submit a property to the render manager, and setValueForProperty later
 * stores the value in the fields and passes it to the attached layers. Methods that go through
 * layers() or desktopRect() see a submitted value at once, while those that use forEachApplied see
 * just what has been applied. Changing the list of layers means submitting a new array, never
 * editing the present one.
 */
#include "Engine/ViewerScene/Layers/HVGLLayerHolder.h"

#include "Engine/ViewerScene/Layers/HVGLLayer.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLSprite.h"
#include "ZoduDideruz/GLToolkit/YGLYIntRectValue.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "RizuDuvadudova/YNumber.h"

#include <mutex>

const YClassName HVGLLayerHolder::kClassName = "HVGLLayerHolder";

namespace {

// A null value or one of another type counts as false.
bool holderFlag(const YObject* value)
{
    const YNumber* number = YCastPtr<YNumber>(value);
    return number && number->boolValue();
}

// A null array is an empty walk, and entries that aren't layers are skipped.
template <class F> void forEachLayerOf(const YArray* array, F&& visit)
{
    if (!array) return;
    for (uint64_t i = 0; i < array->count(); ++i)
        if (HVGLLayer* layer = YCastPtr<HVGLLayer>(array->objectAtIndex(i))) visit(layer);
}

} // namespace

YSmartPtr<HVGLLayerHolder> HVGLLayerHolder::create(YGLRenderManager* manager)
{
    YSmartPtr<HVGLLayerHolder> holder = YMake<HVGLLayerHolder>();
    holder->setDefaultsFromRenderManager(manager);
    return holder;
}

HVGLLayerHolder::HVGLLayerHolder() : layers_(YMutableArray::array()) {}

HVGLLayerHolder::~HVGLLayerHolder()
{
    // Layers can outlive the holder and keep a plain pointer to it, so it is cleared here. A layer
    // that has since moved to another holder keeps its new one.
    forEachLayerOf(layers_.get(), [this](HVGLLayer* layer) {
        if (layer->holder() == this) layer->setHolder(nullptr);
    });
    shadowBitmap_ = nullptr;
    layers_ = nullptr;
    shadowContainer_ = nullptr;
}

void* HVGLLayerHolder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSceneObject::cast(name);
}

bool HVGLLayerHolder::setValueForProperty(YObject* value, int32_t key)
{
    switch (key) {
    case kDesktopRectKey: {
        const YGLYIntRectValue* rect = YCastPtr<YGLYIntRectValue>(value);
        // A missing value resets the desktop to the empty rectangle.
        desktopRect_ = rect ? rect->value() : YIntRect{};
        return true;
    }
    case kLayersKey:
        applyLayers(YCastPtr<YMutableArray>(value));
        return true;
    case kAlphaModeKey: {
        bool alpha = holderFlag(value);
        forEachApplied([alpha](HVGLLayer* layer) { layer->setAlphaMode(alpha); });
        return true;
    }
    case kShadowBitmapKey:
        // Stored as well as handed out, because attachLayer gives it to layers that join later.
        // The same goes for the shown flag below.
        shadowBitmap_ = YCastPtr<YBitmap>(value);
        forEachApplied([this](HVGLLayer* layer) { layer->setShadowBitmap(shadowBitmap_.get()); });
        return true;
    case kShadowsShownKey:
        shadowsShown_ = holderFlag(value);
        forEachApplied([this](HVGLLayer* layer) { layer->setShadowVisible(shadowsShown_); });
        return true;
    default:
        return YGLSceneObject::setValueForProperty(value, key);
    }
}

YSmartPtr<YObject> HVGLLayerHolder::valueForProperty(int32_t key) const
{
    // Answers the applied values, not the submitted ones.
    if (key == kDesktopRectKey) return YGLYIntRectValue::create(desktopRect_);
    if (key == kLayersKey) return layers_;
    return YGLSceneObject::valueForProperty(key);
}

void HVGLLayerHolder::applyLayers(YMutableArray* layers)
{
    // The old list is detached in full before the new one is attached, so a layer in both is
    // removed and added again and the sprites end up in the order of the new list.
    forEachApplied([this](HVGLLayer* layer) { detachLayer(layer); });
    // Made once, ahead of the first layer's sprite, so the shadows lie beneath the layers and not
    // between them.
    if (!shadowContainer_) {
        shadowContainer_ = YMake<YGLSceneObject>();
        shadowContainer_->setDefaultsFromRenderManager(renderManager());
        shadowContainer_->setAcceptsEvents(false);
        applyAddChild(shadowContainer_.get());
    }
    // The old array is released here, after its layers were detached; a layer that nobody else
    // holds goes with it.
    layers_ = layers ? YSmartPtr<YMutableArray>(layers) : YMutableArray::array();
    forEachApplied([this](HVGLLayer* layer) { attachLayer(layer); });
}

void HVGLLayerHolder::detachLayer(HVGLLayer* layer)
{
    layer->setHolder(nullptr);
    // The sprite was made when the layer was attached, so this call fetches the existing one.
    YSmartPtr<YGLSprite> sprite = layer->createSprite(renderManager());
    if (sprite) applyRemoveChild(sprite.get());
    YSmartPtr<HVGLShadowSprite> shadow = layer->shadowSprite();
    if (shadow && shadowContainer_) shadowContainer_->applyRemoveChild(shadow.get());
}

void HVGLLayerHolder::attachLayer(HVGLLayer* layer)
{
    // The order matters: createSprite gives the layer its render manager, shadowSprite needs that
    // manager, and the bitmap and visibility below are ignored while there is no shadow.
    YSmartPtr<YGLSprite> sprite = layer->createSprite(renderManager());
    if (sprite) applyAddChild(sprite.get());
    YSmartPtr<HVGLShadowSprite> shadow = layer->shadowSprite();
    if (shadow) shadowContainer_->applyAddChild(shadow.get());
    layer->setHolder(this);
    layer->setShadowBitmap(shadowBitmap_.get());
    layer->setShadowVisible(shadowsShown_);
}

template <class F> void HVGLLayerHolder::forEachApplied(F&& visit) const
{
    // The callee may change the children, never the array it is walked from.
    YSmartPtr<YMutableArray> held = layers_;
    forEachLayerOf(held.get(), visit);
}

void HVGLLayerHolder::addLayer(HVGLLayer* layer)
{
    YGLRenderManager* manager = renderManager();
    if (!layer || !manager) return;
    // Held from reading the list to submitting the new one. Otherwise two threads could both copy
    // the same list, and the later submit would drop the other's layer.
    std::lock_guard<YMutexInline> guard(manager->mutex());
    // layers() may answer the very array that is applied, so the new layer goes into a copy.
    YSmartPtr<YMutableArray> copy = YMutableArray::arrayWithArray(layers().get());
    copy->addObject(layer);
    submitProperty(copy.get(), kLayersKey);
}

void HVGLLayerHolder::removeLayer(const YObject* layer)
{
    YGLRenderManager* manager = renderManager();
    if (!layer || !manager) return;
    std::lock_guard<YMutexInline> guard(manager->mutex());
    YSmartPtr<YArray> pending = layers();
    YSmartPtr<YMutableArray> kept = YMutableArray::array();
    // Compares by object equality and goes through the whole list, so a layer entered twice is
    // removed twice.
    for (uint64_t i = 0; i < pending->count(); ++i)
        if (!YObject::equalObjects(pending->objectAtIndex(i), layer)) kept->addObject(pending->objectAtIndex(i));
    // If nothing matched, no property is submitted and the attached layers aren't needlessly
    // detached and attached again.
    if (kept->count() != pending->count()) submitProperty(kept.get(), kLayersKey);
}

YSmartPtr<YArray> HVGLLayerHolder::layers() const
{
    YGLRenderManager* manager = renderManager();
    // A submitted list wins over the applied one, so two additions before the same commit build on
    // each other. The answer is never null; with no list at all it is an empty array.
    YSmartPtr<YMutableArray> pending = manager ? manager->propertyValue<YMutableArray>(this, kLayersKey) : nullptr;
    if (pending) return pending;
    return layers_ ? YSmartPtr<YArray>(layers_) : YSmartPtr<YArray>(YMutableArray::array());
}

YIntRect HVGLLayerHolder::desktopRect() const
{
    YGLRenderManager* manager = renderManager();
    YSmartPtr<YGLYIntRectValue> rect =
        manager ? manager->propertyValue<YGLYIntRectValue>(this, kDesktopRectKey) : nullptr;
    // A layer's sceneFrame() reads this, so it already works with a desktop rectangle that is
    // submitted but not applied.
    return rect ? rect->value() : desktopRect_;
}

void HVGLLayerHolder::setDesktopRect(YIntRect rect)
{
    submitProperty(YGLYIntRectValue::create(rect).get(), kDesktopRectKey);
}

void HVGLLayerHolder::setAlphaMode(bool alpha)
{
    submitProperty(YNumber::numberWithBool(alpha).get(), kAlphaModeKey);
}

void HVGLLayerHolder::setShadowBitmap(YBitmap* bitmap)
{
    submitProperty(bitmap, kShadowBitmapKey);
}

void HVGLLayerHolder::setShadowsShown(bool shown)
{
    submitProperty(YNumber::numberWithBool(shown).get(), kShadowsShownKey);
}

bool HVGLLayerHolder::hasPendingContent(bool* reportsArea) const
{
    bool pending = false, reported = true;
    forEachLayerOf(layers().get(), [&](HVGLLayer* layer) {
        if (!layer->needsUpdate()) return;
        pending = true;
        // One waiting layer that can't report its area is enough to make this false for the whole
        // holder.
        reported = reported && layer->reportsChangedArea();
    });
    // With nothing waiting, reported is still true, so pending is needed to make the answer false.
    // The pointer may be null.
    if (reportsArea) *reportsArea = pending && reported;
    return pending;
}

bool HVGLLayerHolder::hasContent() const
{
    YSmartPtr<YArray> pending = layers();
    // An empty list has to be ruled out first, since the loop would leave the result true.
    if (pending->count() == 0) return false;
    bool all = true;
    forEachLayerOf(pending.get(), [&all](HVGLLayer* layer) { all = all && layer->hasContent(); });
    return all;
}

bool HVGLLayerHolder::appliedHasContent() const
{
    // Differs from hasContent() between submit and commit: a new layer without content makes that
    // one false, while this one still judges the old list.
    if (!layers_ || layers_->count() == 0) return false;
    bool all = true;
    forEachApplied([&all](HVGLLayer* layer) { all = all && layer->hasContent(); });
    return all;
}

void HVGLLayerHolder::updateLayers(uint32_t* flags)
{
    // The layers share one flags word and run in list order, so a later layer sees the bits an
    // earlier one added.
    forEachApplied([flags](HVGLLayer* layer) { layer->updateForFrame(flags); });
}

void HVGLLayerHolder::setLayersSmooth(bool smooth)
{
    forEachApplied([smooth](HVGLLayer* layer) { layer->setSmoothFiltering(smooth); });
}

void HVGLLayerHolder::reloadLayers()
{
    // Walks the submitted list, so layers that are still waiting to be attached reload too.
    forEachLayerOf(layers().get(), [](HVGLLayer* layer) { layer->reloadResources(); });
}
