/*
 * Builds a heading cell around a single label that starts without text; the owner fills it through
 * titleLabel(). Layout measures the label's natural height and centres it in the cell.
 */
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSectionGroupView.h"

#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsLabel.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"

#include <algorithm>

const YClassName HVServerSettingsSectionGroupView::kClassName = "HVServerSettingsSectionGroupView";

HVServerSettingsSectionGroupView::HVServerSettingsSectionGroupView(YRect frame) : HVView(frame)
{
    m_titleLabel = HVServerSettingsMakeLabel(nullptr, 9);
    HVTextStyle style = m_titleLabel->textStyle();
    style.color = HVColor::systemLabel();
    m_titleLabel->setTextStyle(style);
    addSubview(m_titleLabel.get());
    setNeedsLayout();
}

void* HVServerSettingsSectionGroupView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVServerSettingsSectionGroupView::layout()
{
    const double height = m_titleLabel->intrinsicContentSize().height;
    // The 12 points taken off are 8 on the left and 4 on the right, so a cell 200 wide gives a
    // label of 188; a cell narrower than 12 gets width 0, not a negative one.
    m_titleLabel->setFrame(YRect{8, (frame().height - height) / 2, std::max(0.0, frame().width - 12), height});
}
