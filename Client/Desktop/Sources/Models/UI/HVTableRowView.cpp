/*
 * Remembers whether its row is selected and asks for a redraw only when that changes.
 */
#include "Client/Desktop/Sources/Models/UI/HVTableRowView.h"

const YClassName HVTableRowView::kClassName = "HVTableRowView";

void* HVTableRowView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVTableRowView::setSelected(bool selected)
{
    if (selected == selected_) return;
    selected_ = selected;
    setNeedsDisplay();
}
