/*
 * Keeps the frame-completed handler behind a mutex that is held during the call itself, which is
 * what makes replacing or clearing it wait.
 */
#include "Engine/ViewerScene/Layers/HVGLRendererFrames.h"

#include <mutex>

bool HVGLRendererFrames::frameCompleted()
{
    std::lock_guard<YMutexInline> guard(frameCompletedMutex_);
    if (!frameCompletedHandler_) return false;
    // Runs under the lock, so a handler must not set or clear the handler itself.
    frameCompletedHandler_();
    return true;
}

void HVGLRendererFrames::setFrameCompletedHandler(std::function<void()> handler)
{
    std::lock_guard<YMutexInline> guard(frameCompletedMutex_);
    frameCompletedHandler_ = std::move(handler);
}
