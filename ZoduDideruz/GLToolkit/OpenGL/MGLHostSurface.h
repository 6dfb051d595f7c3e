#pragma once
// What a host of the toolkit draws on: a view of a window (the user interface's GL host view) or
// an off-screen target (tests and headless runs). The surface makes the OpenGL context, knows its
// frame in points and its backing scale, and shows what was drawn; the host does the rest.
//
// Whoever delivers the surface's events (a window system, a test) calls the host's handlers on
// the main thread: drawRect when the surface must be drawn (shown, resized),
// viewDidChangeBackingProperties when its scale changed, the mouse handlers with locations in
// points from the surface's top-left corner (the host turns them into scene points from the
// bottom left), mouseEntered and mouseExited as the pointer crosses its edge.
//
// Pacing: a surface that knows the display's refresh (a window's frame-swapped signal) answers
// true from pacesFrames and calls the host's displayRefresh once per refresh between startPacing
// and stopPacing; for any other surface the host paces itself with a 60 Hz timer.

#include "ZoduDideruz/GLToolkit/OpenGL/YGLPlatformGLContext.h"

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YRect.h"

#include <cstdint>
#include <string>

class YGLOSXOpenGLView;

// The pixel-format attributes the host asks for.
struct YGLHostPixelFormat {
    int32_t colorSize = 24;
    int32_t alphaSize = 8;
    // 24 with a depth buffer, else 0.
    int32_t depthSize = 0;
    bool doubleBuffer = true;
    // Renderers without a display attached may be chosen.
    bool allowOfflineRenderers = true;
};

class MGLHostSurface : public MObject {
public:
    static const YClassName kClassName; // "MGLHostSurface"

    // The surface's frame in points; the host's viewport is its size times the backing scale.
    virtual YRect hostFrame() const = 0;
    // The window's backing scale, or the main screen's while the surface is in no window.
    virtual float backingScale() const = 0;
    // The context the host draws through, made once; none, with the reason in *error, when the
    // surface cannot make one. Its lock makes it current with the surface's target bound.
    virtual YSmartPtr<YGLPlatformGLContext> makeContext(const YGLHostPixelFormat& format, std::string* error) = 0;
    // Frames shown per display refresh (the host asks for 1).
    virtual void setSwapInterval(int32_t interval) = 0;
    // Shows the frame just drawn; the host holds the context's lock with it current.
    virtual void present() = 0;
    // Shows a frame that drew only the area given, in pixels from the target's bottom-left
    // corner, over the frames before it; a surface that cannot show part of a frame shows all.
    virtual void presentArea(const YIntRect&) { present(); }

    virtual bool pacesFrames() const { return false; }
    virtual void startPacing() {}
    virtual void stopPacing() {}
    // The host driving the surface, or none once it is torn down. The surface does not own it.
    virtual void setHost(YGLOSXOpenGLView* host) = 0;

protected:
    MGLHostSurface() = default;
    ~MGLHostSurface() = default;
};
