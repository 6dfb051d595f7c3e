#pragma once
// A slider restricted to a number of equally spaced steps (key 28, 2 by default): every final
// change snaps to the nearest step (halves away from zero), and a drag snaps too when snapping
// while dragging is on; otherwise the thumb follows the pointer freely (snapped, key 29, false)
// until the drag ends. A snapped thumb sits on whole device pixels. With fewer than 2 steps value
// changes from dragging and step selection are ignored and the step reads 0.

#include "ZoduDideruz/GLToolkit/YGLSlider.h"

class YGLDiscreteSlider : public YGLSlider {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kNumberOfStepsKey = 28;
    static constexpr int32_t kSnappedKey = 29;

    static YSmartPtr<YGLDiscreteSlider> create(YGLRenderManager* manager);
    YGLDiscreteSlider() = default;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    void setValueChanging(float fraction) override;
    void setValueCommitted(float fraction) override;
    YPoint thumbOffset(YIntSize thumbSize, float fraction) override;
    // Stores the count.
    virtual void applyNumberOfSteps(int32_t steps);

    int32_t numberOfSteps() const;
    void setNumberOfSteps(int32_t steps);
    bool isSnapped() const;
    void setSnapped(bool snapped);
    bool snapsWhileDragging() const { return snapWhileDragging_; }
    void setSnapsWhileDragging(bool snaps) { snapWhileDragging_ = snaps; }
    void selectFirstStep();
    void selectLastStep();
    // Through a transaction; applyStep at once through the applied value.
    void selectStep(int32_t index);
    void applyStep(int32_t index);
    // From the pending and from the applied value.
    int32_t currentStep() const;
    int32_t step() const;
    int32_t appliedNumberOfSteps() const { return steps_; }
    bool isSnappedApplied() const { return snapped_; }

private:
    // The step size, or 0 when there are fewer than 2 steps.
    double stepSize() const;
    double snap(double fraction) const;
    int32_t stepOf(double value) const;

    int32_t steps_ = 2;
    bool snapWhileDragging_ = false;
    bool snapped_ = true;
};
