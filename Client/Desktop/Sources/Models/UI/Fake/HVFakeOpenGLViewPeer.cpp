/*
 * Makes the off-screen context when the window first shows, keeps its target in step with later
 * size changes, and passes swaps on to the view. Until the context exists, a size change is just
 * stored and a flush does nothing.
 */
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeOpenGLViewPeer.h"

#include "Client/Desktop/Sources/Models/UI/HVOpenGLView.h"

#include <epoxy/gl.h>

HVFakeOpenGLViewPeer::HVFakeOpenGLViewPeer(HVFakeBackend* backend, HVOpenGLView* view)
    : HVFakeViewPeer(backend, "openGLView"), glView_(view)
{
    this->view = view;
}

int32_t HVFakeOpenGLViewPeer::pixels(double points) const
{
    // At a backing scale of 2, 150.5 points give 301 pixels, and a side of 0 points still gives 1.
    auto count = int32_t(points * double(glView_->backingScale()));
    return count > 0 ? count : 1;
}

void HVFakeOpenGLViewPeer::windowShown()
{
    // After a failed attempt the next show tries again; once made, the context is kept.
    if (!context_) {
        context_ = YGLEGLContext::create(pixels(geometry.width), pixels(geometry.height), &contextError,
                                         glView_->pixelFormat().depthSize > 0);
        if (context_) glView_->userContextReady();
    }
    HVFakeViewPeer::windowShown();
}

YSmartPtr<YGLPlatformGLContext> HVFakeOpenGLViewPeer::openGLContext(std::string* error)
{
    if (!context_ && error) *error = contextError.empty() ? "the view's window has not shown yet" : contextError;
    return context_;
}

void HVFakeOpenGLViewPeer::setGeometry(YRect rect)
{
    // Compared first, because the base call overwrites geometry.
    bool resized = rect.width != geometry.width || rect.height != geometry.height;
    HVFakeViewPeer::setGeometry(rect);
    if (!context_ || !resized) return;
    context_->resize(pixels(rect.width), pixels(rect.height));
    glView_->userDraw();
}

void HVFakeOpenGLViewPeer::flushBuffer(const YIntRect*)
{
    if (!context_) return;
    std::lock_guard<YGLEGLContext> lock(*context_);
    glFinish();
    ++flushes;
}

void HVFakeOpenGLViewPeer::swap() { glView_->userFrameSwapped(); }
