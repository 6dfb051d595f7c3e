/*
 * Paints one row of the sections column and tells its cells which background style to use. Both
 * setters store their state and then ask for a redraw, and drawRect picks the fill from that
 * state. The dark theme leaves all drawing to the base row.
 */
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSectionsRowView.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"

const YClassName HVServerSettingsSectionsRowView::kClassName = "HVServerSettingsSectionsRowView";

void* HVServerSettingsSectionsRowView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTableRowView::cast(name);
}

void HVServerSettingsSectionsRowView::setIsSection(bool isSection)
{
    m_isSection = isSection;
    setNeedsDisplay();
}

int64_t HVServerSettingsSectionsRowView::interiorBackgroundStyle() const
{
    // Tested before selection, so a heading keeps its style even while selected, as drawRect also
    // does.
    if (m_isSection) return 2;
    return isSelected() ? kHVBackgroundStyleEmphasized : kHVBackgroundStyleNormal;
}

void HVServerSettingsSectionsRowView::setSelected(bool selected)
{
    HVTableRowView::setSelected(selected);
    setNeedsDisplay();
}

void HVServerSettingsSectionsRowView::drawRect(HVGraphics& graphics, YRect dirtyRect)
{
    if (HVColor::isDarkTheme()) {
        HVTableRowView::drawRect(graphics, dirtyRect);
        return;
    }
    if (isSelected() && !m_isSection) {
        graphics.fillRect(bounds(), HVColorValue{17 / 255.0, 108 / 255.0, 214 / 255.0, 1});
        return;
    }
    const double grey = (m_isSection ? 222 : 233) / 255.0;
    graphics.fillRect(bounds(), HVColorValue{grey, grey, grey, 1});
}
