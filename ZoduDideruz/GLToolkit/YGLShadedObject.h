#pragma once
// A scene object that draws with effects: the effect of ordinary passes (key 10) and the one of
// picking passes (key 11), attached to the manager's state manager when applied, and the colour
// identifiers that stand for the object in a picking pass. Draws nothing by itself.
//
// Its effects go to the drawing thread when it dies (the manager's release queue), so that the
// programs they hold are deleted where the context is current; its identifiers are given back.

#include "ZoduDideruz/GLToolkit/YGLEffect.h"
#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"

#include <cstdint>
#include <vector>

class YGLShadedObject : public YGLSceneObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kEffectKey = 10;
    static constexpr int32_t kPickingEffectKey = 11;

    ~YGLShadedObject() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;

    // Retain, store and attach to the manager's state manager (when it has one).
    virtual void applyEffect(YGLEffect* effect);
    virtual void applyPickingEffect(YGLEffect* effect);

    void setEffect(YGLEffect* effect);
    void setPickingEffect(YGLEffect* effect);
    // The manager's effect of that key, or none when its repository has none.
    void setEffectByKey(int32_t key);
    void setPickingEffectByKey(int32_t key);
    // The key of the newest submitted (else applied) effect; 0 without one.
    int32_t effectKey() const;
    int32_t pickingEffectKey() const;
    YGLEffect* appliedEffect() const { return effect_.get(); }
    YGLEffect* appliedPickingEffect() const { return pickingEffect_.get(); }

    // Replaces the object's picking identifiers by `count` new ones of its manager.
    void assignLookupColors(int32_t count);
    const std::vector<uint32_t>& lookupColors() const { return lookupColors_; }

protected:
    YGLShadedObject() = default;
    // The object's reference goes to the manager's release queue when there is a manager (which
    // takes it unless stopped); the caller's pointer is cleared either way.
    template <class T> void handOver(YSmartPtr<T>& resource)
    {
        releaseOnDrawingThread(resource.get());
        resource = nullptr;
    }
    void releaseOnDrawingThread(YObject* resource);

private:
    YSmartPtr<YGLEffect> effectByKey(int32_t key) const;
    int32_t pendingEffectKey(int32_t key) const;
    void giveBackLookupColors();

    YSmartPtr<YGLEffect> effect_;
    YSmartPtr<YGLEffect> pickingEffect_;
    std::vector<uint32_t> lookupColors_;
};
