#pragma once
// The address column's cell: every address starts 20 points further in, and a cloud entry's
// address has the cloud mark in that gap, blue on a plain row and white on a highlighted one.

#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTextFieldCell.h"

class HVSLAddressTextFieldCell : public HVServerTextFieldCell {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    bool cloud() const { return m_isCloud; }
    void setCloud(bool cloud);
    YRect titleRectForBounds(YRect bounds) const override;
    // The mark's rectangle; the zero rectangle for an address that is not a cloud entry's.
    YRect iconRectForBounds(YRect bounds) const;
    // The mark's colour on a row of that background style.
    static HVColorValue cloudIconColor(bool highlighted);
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    bool m_isCloud = false;
};
