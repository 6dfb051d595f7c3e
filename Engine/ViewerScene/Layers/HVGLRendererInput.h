#pragma once
// How a viewer renderer turns the pointer actions its scroll renderer recognises into points of
// the remote framebuffer (pixels, y down) from view points (y up), at the scroll renderer's zoom
// and scroll; in virtual-cursor mode an action happens where the virtual cursor is. It also keeps
// a two-finger pan's steps: whole steps of panStep desktop pixels, each axis counted from the
// pan's begin, announced from the framebuffer point where the pan began. Whether the local cursor
// follows the pointer is its choice too. Main thread.

#include "RizuDuvadudova/YIntPoint.h"
#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YPoint.h"
#include "RizuDuvadudova/YRect.h"

#include <cstdint>

class HVGLScrollRenderer;

class HVGLRendererInput {
public:
    // The conversions over the scroll renderer's frame, content, zoom and offset; the desktop
    // rectangle places the content in the framebuffer.
    static YIntPoint viewToFramebuffer(const HVGLScrollRenderer& scroll, YIntRect desktop, double px,
                                       double py);
    static YPoint framebufferToView(const HVGLScrollRenderer& scroll, YIntRect desktop, YIntPoint point);
    static YPoint framebufferToContent(const HVGLScrollRenderer& scroll, YIntRect desktop, YIntPoint point);
    static YRect desktopViewRect(const HVGLScrollRenderer& scroll);
    // The framebuffer point of a content point (y up from the content's bottom).
    static YIntPoint contentToFramebuffer(const HVGLScrollRenderer& scroll, YIntRect desktop, YPoint content);
    // A pointer action's point: in virtual-cursor mode the point is the virtual cursor's content
    // point already; a tap happens at the virtual cursor.
    static YIntPoint pointerPoint(const HVGLScrollRenderer& scroll, YIntRect desktop, YPoint point);
    static YIntPoint tapPoint(const HVGLScrollRenderer& scroll, YIntRect desktop, YPoint point);

    bool cursorFollowsPointer() const { return cursorFollowsPointer_; }
    void setCursorFollowsPointer(bool follows) { cursorFollowsPointer_ = follows; }

    // A two-finger pan begins at the framebuffer point: no steps taken yet.
    void beginPan(YIntPoint anchor);
    YIntPoint panAnchor() const { return panAnchor_; }
    // The whole steps (positive or negative) the pan's translation at the zoom has gone past
    // those taken on the axis, which count as taken now.
    int32_t takePanStepsX(double translation, double zoom);
    int32_t takePanStepsY(double translation, double zoom);

private:
    int32_t takePanSteps(double translation, double zoom, double& accumulated) const;

    YPoint panAccumulated_ = {0, 0};
    float panStep_ = 10.0f;
    YIntPoint panAnchor_ = {0, 0};
    bool cursorFollowsPointer_ = true;
};
