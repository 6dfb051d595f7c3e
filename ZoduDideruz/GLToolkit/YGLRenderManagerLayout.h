#pragma once
// A render manager's layout requests: objects that need layout are marked and laid out by the
// next frame step, unless layout is suspended (while the drawing thread's window is open, when
// asked). An object marked from another thread while the window is open is kept and marked when
// the window closes. The manager's mutex guards it.

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YSmartPtr.h"

class YArray;
class YGLSceneObject;

class YGLRenderManagerLayout {
public:
    void setEnabled(bool enabled) { enabled_ = enabled; }
    void markNow(YGLSceneObject* object);
    void defer(YGLSceneObject* object);
    // The kept objects marked; false when there were none.
    bool flushDeferred();
    // Whether the frame step lays out now; the request is taken.
    bool takeRequest();
    // Lays out the render trees, then the root.
    static void layOut(const YArray* trees, YGLSceneObject* root);
    void release() { deferred_ = nullptr; }

private:
    bool enabled_ = true;
    bool requested_ = false;
    YSmartPtr<YMutableArray> deferred_;
};
