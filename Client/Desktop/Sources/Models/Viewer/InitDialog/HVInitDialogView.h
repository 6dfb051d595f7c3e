#pragma once
// The content view of the connection dialog's window. Shade type 2 (a credential request) paints
// the 85-point header band at the top in the auth header colour with a 3-point shadow under it;
// types 0 and 1 paint nothing of their own. Keys that reach it go to the dialog's window.

#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVInitDialogView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr double kHeaderBandHeight = 85;
    static constexpr double kShadowHeight = 3;

    using HVView::HVView;
    void* cast(YClassName name) const override;

    int32_t shadeType() const { return m_shadeType; }
    void setShadeType(int32_t type);

    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;
    void keyDown(const HVEvent& event) override;

private:
    int32_t m_shadeType = 0;
};
