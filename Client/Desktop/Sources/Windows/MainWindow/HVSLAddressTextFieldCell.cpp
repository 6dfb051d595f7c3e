#include "Client/Desktop/Sources/Windows/MainWindow/HVSLAddressTextFieldCell.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"

const YClassName HVSLAddressTextFieldCell::kClassName = "HVSLAddressTextFieldCell";

void* HVSLAddressTextFieldCell::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVServerTextFieldCell::cast(name);
}

void HVSLAddressTextFieldCell::setCloud(bool cloud)
{
    m_isCloud = cloud;
    setNeedsDisplay();
}

YRect HVSLAddressTextFieldCell::titleRectForBounds(YRect bounds) const
{
    const YSize size = textSize();
    return YRect{bounds.x + 8 + 20, bounds.y + (bounds.height - size.height) / 2, size.width, size.height};
}

YRect HVSLAddressTextFieldCell::iconRectForBounds(YRect bounds) const
{
    if (!m_isCloud) return YRect{0, 0, 0, 0};
    return YRect{bounds.x + 8, bounds.y - 1 + (bounds.height - 9) / 2, 14, 9};
}

HVColorValue HVSLAddressTextFieldCell::cloudIconColor(bool highlighted)
{
    return highlighted ? HVColor::systemWhite() : HVColor::systemSystemBlue();
}

void HVSLAddressTextFieldCell::drawRect(HVGraphics& graphics, YRect)
{
    graphics.drawText(m_shown, titleRectForBounds(bounds()), m_style);
    if (!m_isCloud) return;
    // The cloud mark: a rounded body of two blocks in the mark's colour.
    const YRect icon = iconRectForBounds(bounds());
    const HVColorValue color = cloudIconColor(backgroundStyle() == kHVBackgroundStyleEmphasized);
    graphics.fillRect(YRect{icon.x, icon.y, icon.width, icon.height * 0.55}, color);
    graphics.fillRect(YRect{icon.x + icon.width * 0.25, icon.y + icon.height * 0.45, icon.width * 0.5, icon.height * 0.55},
                      color);
}
