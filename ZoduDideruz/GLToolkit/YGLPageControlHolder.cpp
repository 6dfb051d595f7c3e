/*
 * Builds a group for navigation controls with culling switched off, and lets a cast by class name
 * find the group before the base class is asked.
 */
#include "ZoduDideruz/GLToolkit/YGLPageControlHolder.h"

const YClassName YGLPageControlHolder::kClassName = "YGLPageControlHolder";

YSmartPtr<YGLPageControlHolder> YGLPageControlHolder::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLPageControlHolder> holder = YMake<YGLPageControlHolder>();
    holder->setDefaultsFromRenderManager(manager);
    holder->cullable = false;
    return holder;
}

void* YGLPageControlHolder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSceneObject::cast(name);
}
