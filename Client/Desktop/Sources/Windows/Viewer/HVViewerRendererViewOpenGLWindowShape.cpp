/*
 * Decides from the remembered window flags whether the aspect is kept and which zoom buttons are
 * enabled.
 */
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGLWindowShape.h"

#include <cmath>

bool HVViewerRendererViewOpenGLWindowShape::isAspectResizing() const
{
    return aspectResizeMode_ && !fullscreen_ && !autofitted_ && !tabbed_;
}

bool HVViewerRendererViewOpenGLWindowShape::logicalSizeChanged(YIntSize framebuffer)
{
    if (framebuffer == lastLogicalSize_) return false;
    lastLogicalSize_ = framebuffer;
    return true;
}

HVViewerRendererViewOpenGLWindowShape::ZoomControls
HVViewerRendererViewOpenGLWindowShape::zoomControls(float current, float optimal, bool oneToOneFrame) const
{
    ZoomControls controls;
    if (liveResize_) return controls;
    // A zoom of 0.5005 against a fit of 0.5 differs by 0.0005 and counts as fitted.
    controls.fit = std::fabs(current - optimal) >= 0.001f;
    // In full screen the frame is the screen's, so the zoom itself decides.
    const bool oneToOne = fullscreen_ ? current == 1.0f : oneToOneFrame;
    controls.actual = !oneToOne && !justZoomedActual_;
    return controls;
}
