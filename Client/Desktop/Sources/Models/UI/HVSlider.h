#pragma once
// The slider role: a horizontal bar with a knob between a minimum and a maximum, optional tick
// marks above it, and values held to the tick marks when asked. Moving the knob sets the value
// and sends the action. The toolkit half is the toolkit's own slider.

#include "Client/Desktop/Sources/Models/UI/HVControl.h"

#include <cstdint>

class HVSliderPeer : public virtual HVViewPeer {
public:
    // The range, the tick marks (0 for none) and whether only their values can be chosen.
    virtual void setRange(double minimum, double maximum, int64_t tickMarks, bool tickValuesOnly) = 0;
    virtual void setValue(double value) = 0;
};

class HVSlider : public HVControl {
    Y_DECLARE_CLASS_NAME()
public:
    using HVControl::HVControl;
    void* cast(YClassName name) const override;

    double minValue() const { return minValue_; }
    void setMinValue(double value);
    double maxValue() const { return maxValue_; }
    void setMaxValue(double value);
    // Within the range (a range whose maximum is below its minimum holds only the minimum).
    double doubleValue() const { return value_; }
    int64_t integerValue() const;
    void setDoubleValue(double value);
    int64_t numberOfTickMarks() const { return tickMarks_; }
    void setNumberOfTickMarks(int64_t count);
    bool allowsTickMarkValuesOnly() const { return tickValuesOnly_; }
    void setAllowsTickMarkValuesOnly(bool only);
    // The value of a tick mark; the minimum for a slider with fewer than two.
    double tickMarkValueAtIndex(int64_t index) const;

    // From the toolkit (or a test): the user moved the knob to the value; it is held to the
    // range and, when asked, to the nearest tick mark before the action goes.
    void userMovedTo(double value);
    YSize intrinsicContentSize() const override { return YSize{120, 22}; }
    bool canBecomeKeyView() const override { return true; }

protected:
    std::unique_ptr<HVViewPeer> makePeer() override;
    void configurePeer() override;

private:
    double clamped(double value) const;
    double snapped(double value) const;
    void showRange();

    double minValue_ = 0;
    double maxValue_ = 1;
    double value_ = 0;
    int64_t tickMarks_ = 0;
    bool tickValuesOnly_ = false;
};
