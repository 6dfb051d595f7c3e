#pragma once
// A thin line of the settings sheet, filled with the separator colour of the appearance.

#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVServerSettingsSeparatorView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    using HVView::HVView;
    void* cast(YClassName name) const override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;
};
