/*
 * Converts points between the view, the scroll content and the remote framebuffer, and counts pan
 * steps. View and content points have y up while framebuffer points have y down, so each
 * conversion between them flips y. The conversions keep no state and read the scroll renderer
 * afresh at each call; only the pan counters last between calls.
 */
#include "Engine/ViewerScene/Layers/HVGLRendererInput.h"

#include "Engine/ViewerScene/Layers/HVGLScrollRenderer.h"

#include <cmath>

YIntPoint HVGLRendererInput::viewToFramebuffer(const HVGLScrollRenderer& scroll, YIntRect d, double px,
                                               double py)
{
    YRect f = scroll.frame();
    YRect c = scroll.contentRect();
    double x = 0, y = 0;
    // In this mode each axis is scaled by itself and offset and zoom play no part; an empty frame
    // maps to the desktop's origin.
    if (scroll.zoomMode() == 2) {
        x = f.width > 0 ? (px - f.x) * c.width / f.width : 0;
        y = f.height > 0 ? (f.y + f.height - py) * c.height / f.height : 0;
    } else {
        double z = scroll.zoomScale();
        YPoint o = scroll.contentOffset();
        // The content offset sits at the frame's centre. With a 200 × 100 frame at the origin, 400
        // × 300 content, offset (100, 150) and zoom 2, view point (150, 76) gives x = 100 + 50 / 2
        // = 125 and y = 150 - 26 / 2 = 137, before the desktop's origin is added.
        x = o.x + (px - f.x - f.width * 0.5) / z;
        y = c.height - o.y + (f.y + f.height * 0.5 - py) / z;
    }
    return {int64_t(std::trunc(double(d.x) + x)), int64_t(std::trunc(double(d.y) + y))};
}

YPoint HVGLRendererInput::framebufferToView(const HVGLScrollRenderer& scroll, YIntRect d, YIntPoint point)
{
    YRect f = scroll.frame();
    YRect c = scroll.contentRect();
    double x = double(point.x - d.x), y = double(point.y - d.y);
    if (scroll.zoomMode() == 2) {
        return {c.width > 0 ? f.x + x * f.width / c.width : f.x,
                c.height > 0 ? f.y + f.height - y * f.height / c.height : f.y};
    }
    double z = scroll.zoomScale();
    YPoint o = scroll.contentOffset();
    // The inverse of the free-zoom formula above, apart from the fraction truncated there.
    return {f.x + f.width * 0.5 + (x - o.x) * z, f.y + f.height * 0.5 - (y - c.height + o.y) * z};
}

YPoint HVGLRendererInput::framebufferToContent(const HVGLScrollRenderer& scroll, YIntRect d, YIntPoint point)
{
    return {double(point.x - d.x), scroll.contentRect().height - double(point.y - d.y)};
}

YRect HVGLRendererInput::desktopViewRect(const HVGLScrollRenderer& scroll)
{
    YRect f = scroll.frame();
    YRect c = scroll.contentRect();
    YPoint o = scroll.contentOffset();
    double z = scroll.zoomScale();
    double s = scroll.contentsScale();
    // Measured from the frame's top-left corner with y down, then divided by the contents scale.
    // The same frame, content and offset at zoom 1 and scale 2 give (0, -50, 200, 150).
    return {(f.width * 0.5 - o.x * z) / s, (f.height * 0.5 - (c.height - o.y) * z) / s, c.width * z / s,
            c.height * z / s};
}

YIntPoint HVGLRendererInput::contentToFramebuffer(const HVGLScrollRenderer& scroll, YIntRect d,
                                                  YPoint content)
{
    return {int64_t(double(d.x) + content.x), int64_t(double(d.y) + scroll.contentRect().height - content.y)};
}

YIntPoint HVGLRendererInput::pointerPoint(const HVGLScrollRenderer& scroll, YIntRect desktop, YPoint point)
{
    if (scroll.virtualCursorMode()) return contentToFramebuffer(scroll, desktop, point);
    return viewToFramebuffer(scroll, desktop, point.x, point.y);
}

YIntPoint HVGLRendererInput::tapPoint(const HVGLScrollRenderer& scroll, YIntRect desktop, YPoint point)
{
    // The finger's point is ignored here, unlike in pointerPoint, which takes it as a content
    // point.
    if (scroll.virtualCursorMode()) return contentToFramebuffer(scroll, desktop, scroll.virtualCursor());
    return viewToFramebuffer(scroll, desktop, point.x, point.y);
}

void HVGLRendererInput::beginPan(YIntPoint anchor)
{
    panAccumulated_ = {0, 0};
    panAnchor_ = anchor;
}

int32_t HVGLRendererInput::takePanStepsX(double translation, double zoom)
{
    return takePanSteps(translation, zoom, panAccumulated_.x);
}

int32_t HVGLRendererInput::takePanStepsY(double translation, double zoom)
{
    return takePanSteps(translation, zoom, panAccumulated_.y);
}

int32_t HVGLRendererInput::takePanSteps(double translation, double zoom, double& accumulated) const
{
    // The translation is the total since the pan began, not a change. With 30 already taken, -5 at
    // zoom 1 gives -35 / 10, truncated to -3 steps. The zoom must not be zero.
    int32_t n = int32_t(std::trunc((translation / zoom - accumulated) / double(panStep_)));
    // Adds whole steps only, so the remainder still counts in the next call.
    accumulated += double(n) * double(panStep_);
    return n;
}
