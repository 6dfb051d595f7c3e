/*
 * Projects the object's own origin into the window during prepare and hands the point to its
 * listeners. A listener is a bare target pointer with a member function, so a target has to remove
 * itself before it dies.
 */
#include "ZoduDideruz/GLToolkit/YGLProjectionOrigin.h"

#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLProjection.h"

#include <algorithm>

const YClassName YGLProjectionOrigin::kClassName = "YGLProjectionOrigin";

namespace {

constexpr double kClipTolerance = 0.0001;

bool insideWithTolerance(double value, double start, double length)
{
    return start - kClipTolerance <= value && value <= start + length + kClipTolerance;
}

} // namespace

YSmartPtr<YGLProjectionOrigin> YGLProjectionOrigin::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLProjectionOrigin> origin = YMake<YGLProjectionOrigin>();
    origin->setDefaultsFromRenderManager(manager);
    return origin;
}

void* YGLProjectionOrigin::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSceneObject::cast(name);
}

void YGLProjectionOrigin::addListener(YGLProjection* target, Operation operation)
{
    listeners_.push_back({target, operation});
}

void YGLProjectionOrigin::removeListener(YGLProjection* target)
{
    // Erases every entry of the target, so one call undoes repeated additions.
    std::erase_if(listeners_, [target](const Listener& listener) { return listener.target == target; });
}

YGLMatrix4 YGLProjectionOrigin::prepare(YGLPrepareInfo* info)
{
    YGLMatrix4 world = YGLSceneObject::prepare(info);
    if (info->picking || listeners_.empty()) return world;
    YGLVector4 point = YGLVector4::origin();
    YGLMatrix4::product(info->treeProjection, world).project(point, info->viewport.size());
    // project is given only the viewport's size, so the corner is added here: (0.6, 0.4) in a
    // viewport at (10, 20) becomes (10.6, 20.4).
    point.x = float(point.x + info->viewport.x);
    point.y = float(point.y + info->viewport.y);
    const YRect& clip = info->viewport;
    if (clips && !(insideWithTolerance(point.x, clip.x, clip.width) &&
                   insideWithTolerance(point.y, clip.y, clip.height)))
        return world;
    // A callback may drop the last other reference to this origin, for instance through
    // createOrigin; this one lasts until the loop is over.
    YSmartPtr<YGLProjectionOrigin> hold(this);
    // A listener may add or remove listeners while it is told.
    std::vector<Listener> listeners = listeners_;
    for (const Listener& listener : listeners) (listener.target->*listener.operation)(this, point);
    return world;
}
