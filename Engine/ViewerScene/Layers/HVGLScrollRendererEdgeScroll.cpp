/*
 * Turns the pointer's place near an edge into a velocity, and the velocity into a new content
 * offset for the tree. setPointerLocation marks a move, compute uses the mark up and refreshes
 * zones, velocity and holds, and opens and offset then answer from that state.
 */
#include "Engine/ViewerScene/Layers/HVGLScrollRendererEdgeScroll.h"

#include "Engine/ViewerScene/Layers/HVGLEdgeScrollZones.h"

#include "ZoduDideruz/GLToolkit/YGLScrollRenderTree.h"

#include <cmath>

void HVGLScrollRendererEdgeScroll::setPointerLocation(YPoint location)
{
    pointerMoved_ = location.x != pointerLocation_.x || location.y != pointerLocation_.y;
    pointerLocation_ = location;
}

void HVGLScrollRendererEdgeScroll::compute(const YGLScrollRenderTree& tree, bool dragging,
                                           bool externalScroll)
{
    if (!pointerMoved_) return;
    YRect frame = tree.appliedFrame();
    HVGLEdgeScrollZones zones =
        HVGLEdgeScrollZones::compute(int64_t(pointerLocation_.x), int64_t(pointerLocation_.y),
                                     int64_t(frame.width), int64_t(frame.height));
    // Compared with the zones of the last computation, so zones_ may be replaced only after this.
    if (zones.bits == 0 || zones.bits != zones_) {
        suppressed_ = false;
        if (zones.bits == 0 && !dragging && !externalScroll) hold_ = false;
    }
    zones_ = zones.bits;
    velocity_ = {zones.vx, zones.vy};
    YPoint unused;
    // offset reads velocity_, so the velocity is set first and dropped if it moves nothing.
    if (!offset(tree, unused)) velocity_ = {0, 0};
    pointerMoved_ = false;
}

bool HVGLScrollRendererEdgeScroll::opens(bool buttonPanMode, bool dragging, bool elasticActive) const
{
    return !buttonPanMode && !dragging && pointerInside_ && !suppressed_ && !hold_ && !elasticActive;
}

bool HVGLScrollRendererEdgeScroll::offset(const YGLScrollRenderTree& tree, YPoint& offset) const
{
    if (std::fabs(velocity_.x) < 0.5 && std::fabs(velocity_.y) < 0.5) return false;
    YRect content = tree.appliedContentRect();
    YRect frame = tree.appliedFrame();
    double z = tree.appliedZoomScale();
    bool movesX = tree.alwaysScrollsHorizontally || content.width * z > frame.width;
    bool movesY = tree.alwaysScrollsVertically || content.height * z > frame.height;
    if (!movesX && !movesY) return false;
    YPoint o = tree.appliedContentOffset();
    offset = o;
    if (movesX) {
        // The velocity is negative at the right edge, so subtracting moves right: -25 at zoom 2
        // adds 12.5. The y velocity is positive at the top and is added.
        offset.x = o.x - velocity_.x / z;
        YGLScrollRenderTree::elasticOffset(offset.x, false, content.x, content.width, frame.width, z);
    }
    if (movesY) {
        offset.y = o.y + velocity_.y / z;
        YGLScrollRenderTree::elasticOffset(offset.y, false, content.y, content.height, frame.height, z);
    }
    // At the limit the clamp gives back the old offset, which counts as no scroll.
    return offset.x != o.x || offset.y != o.y;
}
