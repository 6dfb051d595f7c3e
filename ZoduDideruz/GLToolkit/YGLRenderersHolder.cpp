#include "ZoduDideruz/GLToolkit/YGLRenderersHolder.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

const YClassName YGLRenderersHolder::kClassName = "YGLRenderersHolder";

YGLRenderersHolder::YGLRenderersHolder() : renderers_(YMutableArray::array()) {}

void* YGLRenderersHolder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLObject::cast(name);
}

bool YGLRenderersHolder::setValueForProperty(YObject* value, int32_t key)
{
    if (key == kContextResetKey) {
        if (YGLRenderManager* manager = renderManager()) manager->contextCallbacks.call();
    } else if (key == kRenderersKey) {
        if (const YArray* list = YCastPtr<YArray>(value)) reconcile(list);
    }
    return true;
}

YSmartPtr<YObject> YGLRenderersHolder::valueForProperty(int32_t key) const
{
    if (key == kRenderersKey) return renderers_;
    return nullptr;
}

YSmartPtr<YArray> YGLRenderersHolder::renderers() const
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return YSmartPtr<YArray>(renderers_.get());
    if (YSmartPtr<YArray> list = manager->propertyValue<YArray>(this, kRenderersKey)) return list;
    return YSmartPtr<YArray>(renderers_.get());
}

// As children are reconciled, without parent links.
void YGLRenderersHolder::reconcile(const YArray* list)
{
    if (list == renderers_.get()) return;
    YSmartPtr<YArray> hold(const_cast<YArray*>(list));
    uint64_t n = list->count();
    uint64_t i = 0;
    while (i < n && i < renderers_->count()) {
        if (renderers_->objectAtIndex(i) == list->objectAtIndex(i)) ++i;
        else renderers_->removeObject(YSmartPtr<YObject>(renderers_->objectAtIndex(i)).get());
    }
    if (i == n) {
        while (renderers_->count() > n)
            renderers_->removeObjectAtIndex(n);
        return;
    }
    for (; i < n; ++i)
        renderers_->addObject(list->objectAtIndex(i));
}
