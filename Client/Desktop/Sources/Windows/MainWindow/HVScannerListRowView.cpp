#include "Client/Desktop/Sources/Windows/MainWindow/HVScannerListRowView.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"

const YClassName HVScannerListRowView::kClassName = "HVScannerListRowView";

void* HVScannerListRowView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTableRowView::cast(name);
}

void HVScannerListRowView::setSelected(bool selected)
{
    HVTableRowView::setSelected(selected);
    setNeedsDisplay();
}

void HVScannerListRowView::drawRect(HVGraphics& graphics, YRect)
{
    graphics.fillRect(bounds(),
                      isSelected() ? HVColor::sidebarSelectedRowColor() : HVColor::sidebarBackgroundColor());
}
