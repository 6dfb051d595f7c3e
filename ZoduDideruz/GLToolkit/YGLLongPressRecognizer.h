#pragma once
// Recognises touches held still for 0.7 s: the hold timer is property 1, animated from 0 to 1 by
// the render manager, and reaching 1 recognises the press (a began event at the touches'
// centroid). Changed events follow with every event while the initial touches stay down; an
// initial touch that ends, leaves or travels more than 20 points before the hold ends fails it
// silently, and after recognition ends it with an ended event. Needs its render manager
// (setDefaultsFromRenderManager) for the timer.

#include "ZoduDideruz/GLToolkit/YGLTouchCountedRecognizer.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YPoint.h"

class YGLLongPressRecognizer : public YGLTouchCountedRecognizer {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kHoldTimerKey = 1;
    static constexpr float kHoldDuration = 0.7f;
    static constexpr float kMovementLimit = 20;

    YGLLongPressRecognizer();
    void* cast(YClassName name) const override;

    // Key 1 only: a value of 1 or more recognises the press; other keys answer false.
    bool setValueForProperty(YObject* value, int32_t key) override;
    int32_t priority() const override;
    int32_t processEvent(YGLMultiTouchEvent* event) override;

    void resetTouches();
    // The mean location of the current touches in single precision; the last one when there are none.
    YPoint centroid();

    YSmartPtr<YMutableArray> currentTouches;
    // The touches present when the hold timer started.
    YSmartPtr<YMutableArray> initialTouches;
    bool holdTimerStarted = false;
    YPoint lastCentroid = {0, 0};

private:
    void mergeTouches(const YArray* touches);
    bool hasLostInitialTouch() const;
    bool hasMovedTooFar() const;
    void stopHoldTimer();
    void startHoldTimer();
    void send(int32_t eventState);
    int32_t fail(bool tellView);
};
