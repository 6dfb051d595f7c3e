#include "Client/Desktop/Sources/Windows/MainWindow/HVSBTreeItemIconView.h"

const YClassName HVSBTreeItemIconView::kClassName = "HVSBTreeItemIconView";

void* HVSBTreeItemIconView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVSBFixedItemIconView::cast(name);
}
