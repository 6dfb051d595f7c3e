#pragma once
// When a viewer renderer's frames are drawn and who hears that one is complete. The session
// reports a completed frame on its own thread; the view that draws the renderer's frames learns
// of it through the handler. The handler has a lock of its own, so that a session's call never
// waits for the renderer's drawing, and clearing it waits for a call under way. Always-redraw
// (for measurements) makes every frame count as drawn and asks for the next at once.

#include "RizuDuvadudova/YMutexInline.h"

#include <functional>

class HVGLRendererFrames {
public:
    // Calls the handler on the caller's thread; true when there is one.
    bool frameCompleted();
    // None clears it, after which no call of it is still running. Any thread.
    void setFrameCompletedHandler(std::function<void()> handler);

    bool alwaysRedraw() const { return alwaysRedraw_; }
    void setAlwaysRedraw(bool always) { alwaysRedraw_ = always; }

private:
    YMutexInline frameCompletedMutex_;
    std::function<void()> frameCompletedHandler_;
    bool alwaysRedraw_ = false;
};
