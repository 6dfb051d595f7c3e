/*
 * Keeps the two effects as properties that are submitted first and applied later. The setters
 * submit under a key, setValueForProperty turns that key into applyEffect or applyPickingEffect,
 * and these store the effect and attach it. The key getters read the pending property, so they can
 * be ahead of the applied effect. Effects, state manager and colour identifiers are all reached
 * through the render manager, and each path copes with having none.
 */
#include "ZoduDideruz/GLToolkit/YGLShadedObject.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLShaderRepo.h"

const YClassName YGLShadedObject::kClassName = "YGLShadedObject";

YGLShadedObject::~YGLShadedObject()
{
    // Handing over also clears the pointer, so the members have nothing left to release when they
    // are destroyed.
    handOver(effect_);
    handOver(pickingEffect_);
    if (YGLRenderManager* manager = renderManager(); manager && !lookupColors_.empty())
        manager->freeColorIdsOfDyingObject(this, lookupColors_);
}

void YGLShadedObject::releaseOnDrawingThread(YObject* resource)
{
    // With no manager nothing is queued, and the object's reference is dropped on the thread that
    // runs the destructor.
    if (resource)
        if (YGLRenderManager* manager = renderManager()) manager->releaseOnRenderThread(resource);
}

void* YGLShadedObject::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSceneObject::cast(name);
}

bool YGLShadedObject::setValueForProperty(YObject* value, int32_t key)
{
    if (key == kEffectKey) {
        // A value that is not an effect casts to null and so clears the current one. The call is
        // virtual, so a subclass can react to the change.
        applyEffect(YCastPtr<YGLEffect>(value));
        return true;
    }
    if (key == kPickingEffectKey) {
        applyPickingEffect(YCastPtr<YGLEffect>(value));
        return true;
    }
    return YGLSceneObject::setValueForProperty(value, key);
}

YSmartPtr<YObject> YGLShadedObject::valueForProperty(int32_t key) const
{
    if (key == kEffectKey) return effect_;
    if (key == kPickingEffectKey) return pickingEffect_;
    return YGLSceneObject::valueForProperty(key);
}

namespace {

void attachEffect(YGLEffect* effect, YGLRenderManager* manager)
{
    // Without a manager the effect is still attached, with a null state manager.
    if (effect) effect->attach(manager ? manager->stateManager() : nullptr);
}

} // namespace

void YGLShadedObject::applyEffect(YGLEffect* effect)
{
    effect_ = effect;
    attachEffect(effect, renderManager());
}

void YGLShadedObject::applyPickingEffect(YGLEffect* effect)
{
    pickingEffect_ = effect;
    attachEffect(effect, renderManager());
}

void YGLShadedObject::setEffect(YGLEffect* effect) { submitProperty(effect, kEffectKey); }
void YGLShadedObject::setPickingEffect(YGLEffect* effect) { submitProperty(effect, kPickingEffectKey); }

YSmartPtr<YGLEffect> YGLShadedObject::effectByKey(int32_t key) const
{
    YGLRenderManager* manager = renderManager();
    YGLShaderRepo* repo = manager ? manager->shaderRepo() : nullptr;
    // Null when the manager, its repository or the entry is absent; the setters by key then submit
    // null, which takes the effect away.
    return repo ? repo->effectForKey(key) : nullptr;
}

void YGLShadedObject::setEffectByKey(int32_t key) { setEffect(effectByKey(key).get()); }
void YGLShadedObject::setPickingEffectByKey(int32_t key) { setPickingEffect(effectByKey(key).get()); }

int32_t YGLShadedObject::pendingEffectKey(int32_t key) const
{
    YSmartPtr<YGLEffect> effect = YCast<YGLEffect>(pendingProperty(key).get());
    return effect ? effect->key() : 0;
}

int32_t YGLShadedObject::effectKey() const { return pendingEffectKey(kEffectKey); }
int32_t YGLShadedObject::pickingEffectKey() const { return pendingEffectKey(kPickingEffectKey); }

void YGLShadedObject::assignLookupColors(int32_t count)
{
    // The old identifiers go back first, as this list is the object's record of them and is about
    // to be refilled. Without a manager it ends up empty.
    giveBackLookupColors();
    if (YGLRenderManager* manager = renderManager()) manager->allocateColorIds(this, count, lookupColors_);
}

void YGLShadedObject::giveBackLookupColors()
{
    if (YGLRenderManager* manager = renderManager(); manager && !lookupColors_.empty())
        manager->freeColorIds(lookupColors_);
    lookupColors_.clear();
}
