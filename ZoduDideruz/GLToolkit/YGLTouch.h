#pragma once
// One touch point of a multi-touch event. Phase: 0 began, 2 ended, anything else moving.
// timestamp is the creation time in seconds on the monotonic clock; pathLength sums every move;
// target is the object the touch was routed to (set and cleared by the router).

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YPoint.h"

#include <cstdint>

class YGLSceneObject;

class YGLTouch : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kBegan = 0;
    static constexpr int32_t kEnded = 2;

    static YSmartPtr<YGLTouch> create(int32_t phase, double x, double y);
    static YSmartPtr<YGLTouch> createWithForce(int32_t phase, double x, double y, float force, float maximumForce);
    YGLTouch(YPoint location, int32_t phase, float force, float maximumForce);
    ~YGLTouch() override;
    void* cast(YClassName name) const override;

    // Moves the touch and adds the distance to its path; the caller sets the phase.
    void moveTo(double x, double y);

    YPoint location;
    YPoint startLocation;
    double timestamp = 0;
    float pathLength = 0;
    YPoint lastDelta;
    int32_t phase = kBegan;
    YSmartPtr<YGLSceneObject> target;
    float force = 0;
    float maximumForce = 0;
};
