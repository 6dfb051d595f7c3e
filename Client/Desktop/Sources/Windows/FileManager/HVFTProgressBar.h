#pragma once
// A row's bar in the transfers window: a fraction from 0 to 1, or indeterminate (a band in the
// middle while the size is not known).

#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVFTProgressBar : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    using HVView::HVView;
    void* cast(YClassName name) const override;
    double doubleValue() const { return value_; }
    void setDoubleValue(double value);
    bool isIndeterminate() const { return indeterminate_; }
    void setIndeterminate(bool indeterminate);
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    double value_ = 0;
    bool indeterminate_ = true;
};
