#pragma once
// Recognises a drag of one or more fingers moving the same way: once the reference touch (the
// first counted one) or any other has moved more than 15 points, it sends a began event at the
// reference touch, then changed events with the translation from that point (y grows upwards)
// and a velocity sampled at most every 1/60 s, then an ended event with velocity (0, 0). Fingers
// moving more than about 50 degrees apart make it fail.

#include "ZoduDideruz/GLToolkit/YGLTouchCountedRecognizer.h"

#include "RizuDuvadudova/YPoint.h"

#include <vector>

class YGLPanRecognizer : public YGLTouchCountedRecognizer {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kThreshold = 15;
    static constexpr double kSampleInterval = 1.0 / 60;
    // The cosine below which two fingers' displacements no longer point the same way.
    static constexpr double kSameDirectionCosine = 0.6426;

    static YSmartPtr<YGLPanRecognizer> create(YGLRenderManager* manager);
    YGLPanRecognizer() = default;
    void* cast(YClassName name) const override;

    int32_t priority() const override;
    int32_t processEvent(YGLMultiTouchEvent* event) override;

    static bool sameDirection(YPoint a, YPoint b);

    std::vector<YPoint> startPoints;
    YPoint lastSampleTranslation = {0, 0};
    YPoint anchor = {0, 0};
    YPoint translation = {0, 0};
    YPoint velocity = {0, 0};
    double lastSampleTime = 0;

private:
    struct Collected {
        bool ok = false;
        int64_t count = 0;
        YPoint reference = {0, 0};
        YPoint translation = {0, 0};
    };
    Collected collectTranslation(YGLMultiTouchEvent* event);
    void send(int32_t eventState, YPoint location, YPoint moved, YPoint speed);
    void whileRecognized(YGLMultiTouchEvent* event);
};
