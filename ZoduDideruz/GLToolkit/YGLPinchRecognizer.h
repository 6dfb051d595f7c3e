#pragma once
// Recognises a two-finger pinch: once the distance between the two tracked touches has changed by
// more than 20 while their midpoint stayed within 20 of the line through their starting
// positions, it sends a zoom stream (scale relative to the distance at recognition) and a pan
// stream of the midpoint (touch count 1, velocity (0, 0), y growing upwards). A third touch is
// ignored while both are tracked; a tracked touch that ends or is taken elsewhere breaks the pair.

#include "ZoduDideruz/GLToolkit/YGLMultiTouchRecognizer.h"
#include "ZoduDideruz/GLToolkit/YGLTouch.h"

#include "RizuDuvadudova/YPoint.h"

class YGLPinchRecognizer : public YGLMultiTouchRecognizer {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kDeflectionLimit = 20;
    static constexpr double kDistanceThreshold = 20;

    YGLPinchRecognizer() = default;
    void* cast(YClassName name) const override;

    int32_t processEvent(YGLMultiTouchEvent* event) override;

    YPoint midpoint() const;
    double touchDistance() const;

    YSmartPtr<YGLTouch> firstTouch;
    YSmartPtr<YGLTouch> secondTouch;
    double startDistance = 0;
    double recognitionDistance = 0;
    double scale = 0;
    double lastUpdateTime = 0;
    YPoint lastMidpoint = {0, 0};
    YPoint panOrigin = {0, 0};
    // The line A·x + B·y + C = 0 through the two touches where they were first tracked.
    double baselineA = 0;
    double baselineB = 0;
    double baselineC = 0;
    double baselineLength = 0;

private:
    bool updateTouchPair(YGLMultiTouchEvent* event, YPoint& midpoint, double& distance);
    void captureBaseline();
    void whilePossible(YGLMultiTouchEvent* event);
    void whileRecognized(YGLMultiTouchEvent* event);
    void sendEnded();
};
