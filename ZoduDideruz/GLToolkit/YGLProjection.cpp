/*
 * Moves and shows flat content from inside a prepare pass. prepare hides the projection, then the
 * origin's own prepare calls originMoved, which sets the transform and shows it again, so within a
 * pass the projection has to be prepared before its origin. The origin keeps a bare pointer to its
 * listener, which is why an origin is let go through releaseOrigin.
 */
#include "ZoduDideruz/GLToolkit/YGLProjection.h"

#include "ZoduDideruz/GLToolkit/YGLTransformValue.h"

#include <cmath>

const YClassName YGLProjection::kClassName = "YGLProjection";

YSmartPtr<YGLProjection> YGLProjection::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLProjection> projection = YMake<YGLProjection>();
    projection->setDefaultsFromRenderManager(manager);
    return projection;
}

YGLProjection::YGLProjection() { applyVisible(false); }

YGLProjection::~YGLProjection() { releaseOrigin(origin_); }

void* YGLProjection::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSceneObject::cast(name);
}

void YGLProjection::releaseOrigin(YSmartPtr<YGLProjectionOrigin>& origin)
{
    if (origin) origin->removeListener(this);
    origin = nullptr;
}

YSmartPtr<YGLProjectionOrigin> YGLProjection::makeListenedOrigin(int32_t index)
{
    YSmartPtr<YGLProjectionOrigin> origin = YGLProjectionOrigin::create(renderManager());
    origin->index = index;
    origin->addListener(this, &YGLProjection::originMoved);
    return origin;
}

void YGLProjection::createOrigin()
{
    releaseOrigin(origin_);
    origin_ = makeListenedOrigin(0);
}

void YGLProjection::setRenderManager(YGLRenderManager* manager)
{
    // The base call comes first, because createOrigin makes its origin with renderManager().
    YGLSceneObject::setRenderManager(manager);
    createOrigin();
}

YGLMatrix4 YGLProjection::prepare(YGLPrepareInfo* info)
{
    applyVisible(false);
    return YGLSceneObject::prepare(info);
}

float YGLProjection::rounded(float value, int32_t bit) const
{
    // Mode 1 rounds x alone: (10.6, 20.4) becomes (11, 20.4).
    return roundingMode & bit ? std::round(value) : value;
}

void YGLProjection::originMoved(YGLProjectionOrigin*, const YGLVector4& point)
{
    if (appliedChildren()->count() == 0) return;
    YGLMatrix4 move = YGLMatrix4::makeTranslation(rounded(point.x, kRoundX), rounded(point.y, kRoundY), 0);
    applyTransformNow(move);
    applyVisible(true);
}

void YGLProjection::applyTransformNow(const YGLMatrix4& matrix)
{
    YSmartPtr<YGLTransformValue> value = YGLTransformValue::create(matrix);
    // Naming the base class skips any override of setValueForProperty in a subclass.
    YGLSceneObject::setValueForProperty(value.get(), kTransformKey);
}
