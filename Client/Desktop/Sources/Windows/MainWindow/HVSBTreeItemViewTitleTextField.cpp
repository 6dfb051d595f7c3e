#include "Client/Desktop/Sources/Windows/MainWindow/HVSBTreeItemViewTitleTextField.h"

const YClassName HVSBTreeItemViewTitleTextField::kClassName = "HVSBTreeItemViewTitleTextField";

void* HVSBTreeItemViewTitleTextField::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTextField::cast(name);
}
