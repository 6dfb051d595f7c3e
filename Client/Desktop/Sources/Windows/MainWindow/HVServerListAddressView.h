#pragma once
// The address line of a list row or a grid tile: the address in a small font, after the blue
// cloud mark (12 by 8 points, then two blanks) for an entry of the cloud account.

#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVImage;

class HVServerListAddressView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    HVServerListAddressView();
    void* cast(YClassName name) const override;

    void setAddress(const YString* address, bool isCloud);
    YString* address() const { return m_address.get(); }
    bool isCloud() const { return m_isCloud; }
    void setTextStyle(const HVTextStyle& style);
    const HVTextStyle& textStyle() const { return m_style; }
    // The blue cloud mark: the template picture drawn in the system blue.
    static YSmartPtr<HVImage> cloudIcon();
    // Where the mark and the text go in the bounds.
    YRect cloudIconRect() const;
    YRect textRect() const;

    YSize intrinsicContentSize() const override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    double textStart() const;

    YSmartPtr<YString> m_address = YString::string();
    bool m_isCloud = false;
    HVTextStyle m_style;
};
