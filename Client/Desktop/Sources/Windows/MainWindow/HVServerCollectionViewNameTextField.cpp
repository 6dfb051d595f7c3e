#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionViewNameTextField.h"

const YClassName HVServerCollectionViewNameTextField::kClassName = "HVServerCollectionViewNameTextField";

void* HVServerCollectionViewNameTextField::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTextField::cast(name);
}

void HVServerCollectionViewNameTextField::rightMouseDown(const HVEvent& event)
{
    if (HVView* parent = superview()) parent->rightMouseDown(event);
}
