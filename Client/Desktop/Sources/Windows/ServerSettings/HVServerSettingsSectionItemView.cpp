/*
 * Builds a row cell from an icon and a label, which the owner fills through the accessors. The
 * background style given to the cell also decides the title's colour, and layout places both parts
 * from the cell's current size.
 */
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSectionItemView.h"

#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsLabel.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"

#include <algorithm>

const YClassName HVServerSettingsSectionItemView::kClassName = "HVServerSettingsSectionItemView";

HVServerSettingsSectionItemView::HVServerSettingsSectionItemView(YRect frame) : HVView(frame)
{
    m_iconView = YMake<HVPictureView>(YRect{0, 0, 12, 12});
    m_titleLabel = HVServerSettingsMakeLabel(nullptr, 11);
    addSubview(m_iconView.get());
    addSubview(m_titleLabel.get());
    // Comes after the label is made, because the override colours the title and would skip it
    // while the label is null.
    setBackgroundStyle(kHVBackgroundStyleNormal);
    setNeedsLayout();
}

void* HVServerSettingsSectionItemView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVServerSettingsSectionItemView::setBackgroundStyle(int64_t style)
{
    // In the dark appearance the title keeps the colour it has; in the light one, a style other
    // than these two also leaves it unchanged.
    if (!HVColor::isDarkTheme() && m_titleLabel) {
        HVTextStyle text = m_titleLabel->textStyle();
        if (style == kHVBackgroundStyleNormal) text.color = HVColorValue{80 / 255.0, 80 / 255.0, 80 / 255.0, 1};
        if (style == kHVBackgroundStyleEmphasized) text.color = HVColorValue{1, 1, 1, 1};
        m_titleLabel->setTextStyle(text);
    }
    HVView::setBackgroundStyle(style);
}

void HVServerSettingsSectionItemView::layout()
{
    const double height = frame().height;
    m_iconView->setFrame(YRect{8, (height - 12) / 2, 12, 12});
    const double titleHeight = m_titleLabel->intrinsicContentSize().height;
    // The title starts at 28, which is 8 plus the 12-point icon plus 8, and ends 4 points before
    // the right edge: a cell 150 wide gives 118.
    m_titleLabel->setFrame(YRect{28, (height - titleHeight) / 2, std::max(0.0, frame().width - 32), titleHeight});
}
