#pragma once
// An OpenGL context without a display: EGL on Mesa's surfaceless platform, a desktop OpenGL
// compatibility-profile context, and an off-screen frame buffer of the given size as its main
// target, bound when the context is first made current: a colour texture stored in BGRA order,
// as a window's back buffer is, and depth with stencil unless asked without. For tests and
// headless runs.

#include "ZoduDideruz/GLToolkit/OpenGL/YGLPlatformGLContext.h"

#include "RizuDuvadudova/YMutexInline.h"

#include <cstdint>
#include <string>

class YGLEGLContext : public YGLPlatformGLContext {
    Y_DECLARE_CLASS_NAME()
public:
    // None, with the reason in *error, when EGL has no surfaceless display or no such context.
    static YSmartPtr<YGLEGLContext> create(int32_t width, int32_t height, std::string* error = nullptr,
                                           bool depthStencil = true);
    ~YGLEGLContext() override;
    void* cast(YClassName name) const override;

    void lock() override;
    void unlock() override;
    void* nativeContext() const override { return context_; }

    // Gives the main target a new size (its content is lost); false, with the old size kept, for
    // a side of 0 or one the implementation cannot store.
    bool resize(int32_t width, int32_t height);
    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // The main target's frame-buffer name.
    uint32_t frameBuffer() const { return frameBuffer_; }

private:
    YGLEGLContext() = default;
    bool makeMainTarget();
    void allocateTarget(int32_t width, int32_t height);

    YMutexInline mutex_;
    int depth_ = 0;
    void* display_ = nullptr;
    void* context_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool depthStencil_ = true;
    uint32_t frameBuffer_ = 0;
    uint32_t colour_ = 0;
    uint32_t depthStencilBuffer_ = 0;
};
