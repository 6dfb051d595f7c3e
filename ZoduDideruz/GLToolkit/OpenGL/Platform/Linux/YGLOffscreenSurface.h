#pragma once
// A host surface without a window, for tests and headless runs: an EGL context (Mesa,
// surfaceless) whose off-screen target has the frame's size times the backing scale in pixels
// (at least one pixel each way). Presenting finishes the frame's drawing; the picture stays in
// the target. It has no refresh signal of its own, so the host paces it with its timer.
//
// Changing the frame resizes the target and asks the host to draw (as a window's resize
// would); changing the scale resizes it and tells the host the backing properties changed.
// Main thread only.

#include "ZoduDideruz/GLToolkit/OpenGL/MGLHostSurface.h"
#include "ZoduDideruz/GLToolkit/OpenGL/Platform/Linux/YGLEGLContext.h"

#include "RizuDuvadudova/YObject.h"

#include <string>

class YGLOffscreenSurface : public YObject, public MGLHostSurface {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // None, with the reason in *error, for a frame of a negative or non-finite size or a scale
    // that is not positive.
    static YSmartPtr<YGLOffscreenSurface> create(YRect frame, float backingScale, std::string* error = nullptr);
    void* cast(YClassName name) const override;

    YRect hostFrame() const override { return frame_; }
    float backingScale() const override { return scale_; }
    YSmartPtr<YGLPlatformGLContext> makeContext(const YGLHostPixelFormat& format, std::string* error) override;
    void setSwapInterval(int32_t interval) override { swapInterval_ = interval; }
    void present() override;
    void setHost(YGLOSXOpenGLView* host) override { host_ = host; }

    // False, with nothing changed, for the sizes create refuses or a target that cannot be
    // stored.
    bool setFrame(YRect frame);
    bool setBackingScale(float scale);

    YGLEGLContext* eglContext() const { return context_.get(); }
    YGLOSXOpenGLView* host() const { return host_; }
    int32_t swapInterval() const { return swapInterval_; }
    const YGLHostPixelFormat& pixelFormat() const { return format_; }
    int64_t presentCount() const { return presentCount_; }

private:
    YGLOffscreenSurface() = default;
    static bool acceptable(YRect frame, float scale, std::string* error);
    // Pixels of the frame at the scale, truncated, at least 1.
    static int32_t pixels(double points, float scale);
    bool resizeTarget(YRect frame, float scale);

    YRect frame_ = {0, 0, 0, 0};
    float scale_ = 1;
    YSmartPtr<YGLEGLContext> context_;
    YGLOSXOpenGLView* host_ = nullptr;
    YGLHostPixelFormat format_;
    int32_t swapInterval_ = 0;
    int64_t presentCount_ = 0;
};
