#pragma once
// A page dot: a button hit within a circle about its frame's centre rather than its whole frame.
//
// Keys: 40 hit diameter in points (a double, 10 by default).

#include "ZoduDideruz/GLToolkit/YGLButton.h"

class YGLPageButton : public YGLButton {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kHitDiameterKey = 40;

    static YSmartPtr<YGLPageButton> create(YGLRenderManager* manager);
    void* cast(YClassName name) const override;
    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    bool hitTestPoint(YPoint point) override;
    bool hitTestAppliedPoint(YPoint point) override;

    double hitDiameter() const;
    void setHitDiameter(double diameter);
    // A point in the frame's coordinates (as the frame itself is given) within the circle.
    bool containsPoint(YPoint point, YRect frame, double diameter) const;

private:
    bool hitsCircle(YPoint point, YRect frame, double diameter) const;

    double hitDiameter_ = 10.0;
};
