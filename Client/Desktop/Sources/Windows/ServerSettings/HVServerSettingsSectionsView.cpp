/*
 * Stretches the outline's first column over the full width of the view and returns an empty
 * rectangle for the disclosure control.
 */
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsSectionsView.h"

const YClassName HVServerSettingsSectionsView::kClassName = "HVServerSettingsSectionsView";

void* HVServerSettingsSectionsView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVOutlineView::cast(name);
}

YRect HVServerSettingsSectionsView::frameOfOutlineCellAtRow(int64_t) const { return YRect{}; }

YRect HVServerSettingsSectionsView::cellFrame(size_t column, int64_t row) const
{
    YRect base = HVOutlineView::cellFrame(column, row);
    if (column != 0) return base;
    // Starting at x 0 drops the base's indentation; y and height stay the base's.
    return YRect{0, base.y, frame().width, base.height};
}
