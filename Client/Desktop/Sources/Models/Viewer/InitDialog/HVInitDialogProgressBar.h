#pragma once
// The dialog's progress indicator, drawn by itself: a bar filled to its value (a percentage), or
// while indeterminate and animating a striped bar that moves with each step.

#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVInitDialogProgressBar : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    using HVView::HVView;
    void* cast(YClassName name) const override;

    double doubleValue() const { return m_value; }
    // Kept between 0 and 100.
    void setDoubleValue(double value);
    bool isIndeterminate() const { return m_indeterminate; }
    void setIndeterminate(bool indeterminate);
    bool isAnimating() const { return m_animating; }
    void startAnimation();
    void stopAnimation();

    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    double m_value = 0;
    bool m_indeterminate = false;
    bool m_animating = false;
};
