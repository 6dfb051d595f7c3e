#pragma once
// Turns the multi-touch events that reach one scene object, its view, into gesture events that
// it hands to the view's handleEvent. The render manager feeds a view's recognisers in priority
// order (highest first) and resets those below one that has recognised its gesture.
//
// States: 0 idle, 1 possible (tracking, undecided), 2 recognised (events are being sent), 3 failed
// (the touches of this sequence are ignored until it ends). The view is not retained: the scene
// object sets it when the recogniser is added and clears it when it is removed or destroyed.

#include "ZoduDideruz/GLToolkit/YGLObject.h"

#include <cstdint>

class YGLHiLevelEvent;
class YGLMultiTouchEvent;
class YGLSceneObject;

class YGLGestureRecognizer : public YGLObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kPossible = 1;
    static constexpr int32_t kRecognized = 2;
    static constexpr int32_t kFailed = 3;

    void* cast(YClassName name) const override;

    virtual int32_t priority() const;
    // Back to idle; tracked touches and timers stay until the next event starts over.
    virtual void reset();
    // Takes one event that reached the view and answers the new state.
    virtual int32_t processEvent(YGLMultiTouchEvent* event) = 0;

    YGLSceneObject* view() const { return view_; }
    void setView(YGLSceneObject* view) { view_ = view; }

    int32_t state = kIdle;

protected:
    YGLGestureRecognizer() = default;
    // Hands a gesture event to the view's handler at once; nothing without a view.
    void sendToView(YGLHiLevelEvent* event);

private:
    YGLSceneObject* view_ = nullptr;
};
