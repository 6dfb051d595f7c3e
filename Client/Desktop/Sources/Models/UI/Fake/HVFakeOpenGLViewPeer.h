#pragma once
// The fake's OpenGL view: an off-screen EGL context (Mesa, surfaceless) made when the view's
// window shows, whose target follows the view's size times its backing scale. A new size draws
// the view again, as a window would; the test plays the frame swaps.

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"
#include "ZoduDideruz/GLToolkit/OpenGL/Platform/Linux/YGLEGLContext.h"

class HVOpenGLView;

class HVFakeOpenGLViewPeer : public HVFakeViewPeer, public HVOpenGLViewPeer {
public:
    HVFakeOpenGLViewPeer(HVFakeBackend* backend, HVOpenGLView* view);

    void setGeometry(YRect rect) override;
    void windowShown() override;
    YSmartPtr<YGLPlatformGLContext> openGLContext(std::string* error) override;
    void setSwapInterval(int32_t interval) override { swapInterval = interval; }
    void flushBuffer(const YIntRect* area) override;

    // The toolkit's report that the window swapped a frame to the screen.
    void swap();
    YGLEGLContext* eglContext() const { return context_.get(); }

    int32_t swapInterval = 0;
    int flushes = 0;
    // Why the context could not be made, empty when it was.
    std::string contextError;

private:
    // The target's side for a side of the view in points: truncated, at least one pixel.
    int32_t pixels(double points) const;
    HVOpenGLView* glView_;
    YSmartPtr<YGLEGLContext> context_;
};
