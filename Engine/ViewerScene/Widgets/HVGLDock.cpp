/*
 * Slides a sprite's picture toward a target offset, a little each frame, and draws it displaced by
 * that offset. setTargetOffset() only stores the target; prepare() moves the current offset and
 * asks for further frames until both axes have arrived. The applied frame is never changed, since
 * render() shifts a copy of it. Clamping, speed and the reveal test all follow the bitmap's size,
 * so the bitmap should be set before a target is.
 */
#include "Engine/ViewerScene/Widgets/HVGLDock.h"

#include "Engine/ViewerScene/Widgets/HVGLSpriteDrawing.h"

#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

const YClassName HVGLDock::kClassName = "HVGLDock";

namespace {

// One axis of the requested slide, kept within the dock's size with its sign.
double clampedTarget(double requested, int64_t size)
{
    // Compared in whole points: on a dock 40 wide a request of -15 passes unchanged, while -500
    // becomes -40.
    if (size >= int64_t(std::trunc(std::fabs(requested)))) return requested;
    return requested > 0 ? double(size) : -double(size);
}

// One axis of the slide toward the target; true while it still moves.
bool slide(double& current, double target, double step)
{
    double distance = target - current;
    // The last 0.9 points are jumped, so the slide ends exactly on the target and stops asking for
    // frames.
    if (std::fabs(distance) <= 0.9) {
        current = target;
        return false;
    }
    // Limits the move in both directions, so it never overshoots. The step must not be negative,
    // as std::clamp needs its lower bound to be no greater than the upper.
    current += std::clamp(distance, -step, step);
    return true;
}

} // namespace

YSmartPtr<HVGLDock> HVGLDock::create(YGLRenderManager* manager)
{
    YSmartPtr<HVGLDock> dock = YMake<HVGLDock>();
    dock->setDefaultsFromRenderManager(manager);
    return dock;
}

void* HVGLDock::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSprite::cast(name);
}

bool HVGLDock::setTargetOffset(YPoint offset)
{
    YIntSize size = bitmapSize();
    target_ = {clampedTarget(offset.x, size.width), clampedTarget(offset.y, size.height)};
    // Judged on the request before clamping, in whole points: with a width of 40, 20.9 counts as
    // 20 and does not reveal, while 21 does.
    return size.width / 2 < int64_t(std::trunc(std::fabs(offset.x))) ||
           size.height / 2 < int64_t(std::trunc(std::fabs(offset.y)));
}

YGLMatrix4 HVGLDock::prepare(YGLPrepareInfo* info)
{
    YGLMatrix4 world = YGLSprite::prepare(info);
    YIntSize size = bitmapSize();
    double elapsed = info->elapsedTime;
    // A dock 40 wide moves 40 * 4 * 0.125 = 20 points in an eighth of a second. Both axes are
    // moved before their results are combined; calling slide() inside the || would hold back y
    // while x still moves.
    bool movingX = slide(offset_.x, target_.x, elapsed * double(size.width) * kSlideRate);
    bool movingY = slide(offset_.y, target_.y, elapsed * double(size.height) * kSlideRate);
    if (movingX || movingY) info->needsAnotherFrame = true;
    return world;
}

void HVGLDock::render(YGLRenderInfo* info)
{
    // Cut here but rounded below, so an offset of 0.6 on one axis alone draws nothing, although it
    // would round to 1.
    if (std::trunc(offset_.x) == 0 && std::trunc(offset_.y) == 0) return;
    if (!info || !HVGLCanDrawTexture(this)) return;
    YRect frame = appliedFrame();
    frame.x += std::round(offset_.x);
    frame.y += std::round(offset_.y);
    drawTexturedQuad(info, appliedModel(), appliedEffect(), appliedTexture(), HVGLPassRect(this, frame),
                     appliedAlpha());
}

// This and the four tests below refuse every point, so the dock never keeps an event from what it
// covers.
bool HVGLDock::hitTestTouch(YGLTouch*)
{
    return false;
}
bool HVGLDock::hitTestMouse(YGLMouseEvent*)
{
    return false;
}
bool HVGLDock::hitTestEvent(YGLHiLevelEvent*)
{
    return false;
}
bool HVGLDock::hitTestPoint(YPoint)
{
    return false;
}
bool HVGLDock::hitTestAppliedPoint(YPoint)
{
    return false;
}
