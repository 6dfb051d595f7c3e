/*
 * Stands in for a window by pairing a frame and a scale with an off-screen EGL context. Each
 * change of size goes through acceptable and then the target's resize, and is stored only if both
 * succeed, so frame, scale and target stay in step. The host is told last.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/Platform/Linux/YGLOffscreenSurface.h"

#include "ZoduDideruz/GLToolkit/OpenGL/YGLOSXOpenGLView.h"

#include <epoxy/gl.h>

#include <cmath>
#include <limits>

const YClassName YGLOffscreenSurface::kClassName = "YGLOffscreenSurface";

YSmartPtr<YGLOffscreenSurface> YGLOffscreenSurface::create(YRect frame, float backingScale, std::string* error)
{
    if (!acceptable(frame, backingScale, error)) return nullptr;
    YSmartPtr<YGLOffscreenSurface> surface(new YGLOffscreenSurface());
    surface->frame_ = frame;
    surface->scale_ = backingScale;
    return surface;
}

void* YGLOffscreenSurface::cast(YClassName name) const
{
    // The class's own name is tried first, then the host-surface interface, then the base class.
    if (name == kClassName) return self();
    if (void* interface = YInterfaceCast<MGLHostSurface>(this, name)) return interface;
    return YObject::cast(name);
}

bool YGLOffscreenSurface::acceptable(YRect frame, float scale, std::string* error)
{
    auto fail = [error](const char* reason) {
        if (error) *error = reason;
        return false;
    };
    if (!std::isfinite(frame.x) || !std::isfinite(frame.y) || !std::isfinite(frame.width) ||
        !std::isfinite(frame.height) || frame.width < 0 || frame.height < 0)
        return fail("the surface's frame needs a finite size of 0 or more");
    if (!std::isfinite(scale) || scale <= 0) return fail("the surface's backing scale must be above 0");
    // Keeps the later conversion to int32_t in range: a width of 1e9 at scale 3 gives 3e9, above
    // 2147483647, and is refused.
    double limit = double(std::numeric_limits<int32_t>::max());
    if (frame.width * double(scale) >= limit || frame.height * double(scale) >= limit)
        return fail("the surface's frame is too large");
    return true;
}

int32_t YGLOffscreenSurface::pixels(double points, float scale)
{
    // A width of 10.5 at scale 1.5 gives 15.75 and so 15 pixels; a width of 0 gives 1, since the
    // context refuses an empty target.
    int32_t count = int32_t(points * double(scale));
    return count > 0 ? count : 1;
}

YSmartPtr<YGLPlatformGLContext> YGLOffscreenSurface::makeContext(const YGLHostPixelFormat& format,
                                                                 std::string* error)
{
    // A surface makes one context only. A failed attempt leaves context_ empty, so the host may
    // ask again.
    if (context_) {
        if (error) *error = "the surface has its context already";
        return nullptr;
    }
    context_ = YGLEGLContext::create(pixels(frame_.width, scale_), pixels(frame_.height, scale_), error,
                                     format.depthSize > 0);
    if (context_) format_ = format;
    return context_;
}

bool YGLOffscreenSurface::resizeTarget(YRect frame, float scale)
{
    if (!acceptable(frame, scale, nullptr)) return false;
    // Before the context exists there is nothing to resize; makeContext later uses the stored
    // frame and scale.
    return !context_ || context_->resize(pixels(frame.width, scale), pixels(frame.height, scale));
}

bool YGLOffscreenSurface::setFrame(YRect frame)
{
    if (!resizeTarget(frame, scale_)) return false;
    frame_ = frame;
    // Called after the frame is stored, so a host asking hostFrame while it draws gets the new
    // size.
    if (host_) host_->drawRect();
    return true;
}

bool YGLOffscreenSurface::setBackingScale(float scale)
{
    if (!resizeTarget(frame_, scale)) return false;
    scale_ = scale;
    if (host_) host_->viewDidChangeBackingProperties();
    return true;
}

void YGLOffscreenSurface::present()
{
    // Waits until the GL has finished the frame, so the context must be current here.
    glFinish();
    ++presentCount_;
}
