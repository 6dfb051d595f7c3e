/*
 * Gathers the positions of three origins during one prepare pass and, on the third report, builds
 * a single matrix that rotates about z and translates. setRenderManager gives the origins the
 * indices by which originMoved picks the slot to fill, and prepare restarts the count before the
 * base class does its pass.
 */
#include "ZoduDideruz/GLToolkit/YGLDirectedProjection.h"

#include <algorithm>
#include <cmath>

const YClassName YGLDirectedProjection::kClassName = "YGLDirectedProjection";

YSmartPtr<YGLDirectedProjection> YGLDirectedProjection::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLDirectedProjection> projection = YMake<YGLDirectedProjection>();
    projection->setDefaultsFromRenderManager(manager);
    return projection;
}

YGLDirectedProjection::~YGLDirectedProjection()
{
    releaseOrigin(directionStart_);
    releaseOrigin(directionEnd_);
}

void* YGLDirectedProjection::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLProjection::cast(name);
}

void YGLDirectedProjection::setRenderManager(YGLRenderManager* manager)
{
    YGLProjection::setRenderManager(manager);
    origin()->index = 0;
    // The old pair is released before it is replaced, so a change of manager leaves no origin
    // behind that still reports here.
    releaseOrigin(directionStart_);
    releaseOrigin(directionEnd_);
    directionStart_ = makeListenedOrigin(1);
    directionEnd_ = makeListenedOrigin(2);
}

YGLMatrix4 YGLDirectedProjection::prepare(YGLPrepareInfo* info)
{
    // Zeroed before the base call, so that reports left over from an earlier pass do not count
    // towards the three.
    reportCount_ = 0;
    return YGLProjection::prepare(info);
}

void YGLDirectedProjection::originMoved(YGLProjectionOrigin* origin, const YGLVector4& point)
{
    if (appliedChildren()->count() == 0) return;
    ++reportCount_;
    ViewPoint* slots[3] = {&originPoint_, &startPoint_, &endPoint_};
    if (origin && origin->index >= 0 && origin->index < 3) *slots[origin->index] = {point.x, point.y};
    // Exactly 3, so a further report in the same pass does not place the projection again.
    if (reportCount_ == 3) turnAndPlace();
}

void YGLDirectedProjection::turnAndPlace()
{
    float dx = endPoint_.x - startPoint_.x;
    float dy = endPoint_.y - startPoint_.y;
    float length = std::sqrt(dx * dx + dy * dy);
    // Written as a negation so that a NaN length returns here too.
    if (!(length > 0)) return;
    // Rounding can push the quotient slightly past 1, where acos gives NaN; the clamp prevents
    // that. Example: a direction of (0, 2) gives acos(0), a quarter turn, which is negated below,
    // so c = 0 and s = -1. The x axis (m[0], m[1]) = (c, -s) then becomes (0, 1), which is the
    // direction.
    float angle = std::acos(std::clamp(dx / length, -1.0f, 1.0f));
    // The sign of the z component of d x (1, 0, 0), which is -dy.
    if (!(-dy > 0)) angle = -angle;
    float c = std::cos(angle), s = std::sin(angle);
    YGLMatrix4 turn = YGLMatrix4::identity();
    turn.m[0] = c;
    turn.m[1] = -s;
    turn.m[4] = s;
    turn.m[5] = c;
    turn.m[12] = rounded(originPoint_.x, kRoundX);
    turn.m[13] = rounded(originPoint_.y, kRoundY);
    applyTransformNow(turn);
    applyVisible(true);
}
