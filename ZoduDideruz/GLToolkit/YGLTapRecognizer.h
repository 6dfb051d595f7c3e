#pragma once
// Recognises taps: touches that go down and up within 0.3 s without travelling more than 20
// points. Taps within 30 points of the first one of a run, each less than 0.3 s after the last,
// make a run. Mode 0 reports every tap (with a tap count of 1) and ends the run at requiredTaps;
// mode 1 reports once, when the run reaches requiredTaps. Whoever creates one sets requiredTaps
// and mode.

#include "ZoduDideruz/GLToolkit/YGLTouchCountedRecognizer.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YPoint.h"

class YGLTapRecognizer : public YGLTouchCountedRecognizer {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kMaximumDuration = 0.3;
    static constexpr float kMaximumTravel = 20;
    static constexpr double kRunRadius = 30;

    YGLTapRecognizer();
    void* cast(YClassName name) const override;

    int32_t processEvent(YGLMultiTouchEvent* event) override;

    int32_t requiredTaps = 0;
    int32_t tapCount = 0;
    int32_t mode = 0;
    double beginTime = 0;
    double endTime = 0;
    // Every distinct touch of the current sequence.
    YSmartPtr<YMutableArray> trackedTouches;
    // Where the current run of taps happens; (-14, -14) while there is none.
    YPoint lastTapLocation;

private:
    void endSequence();
    bool sequenceFailed() const;
    void countTap(YPoint centroid);
};
