#pragma once
// The header band of the multi-viewer's credential sheet, behind its instruction: the connection
// dialog's header colour, with a three-point shade at the top and at the bottom that darkens
// towards the window's background blended 30% towards black.

#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVMVSheetAuthView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kWidth = 480;
    static constexpr double kShadeHeight = 3;

    using HVView::HVView;
    void* cast(YClassName name) const override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;
};
