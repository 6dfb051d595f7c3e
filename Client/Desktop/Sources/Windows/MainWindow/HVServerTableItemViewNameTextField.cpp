#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableItemViewNameTextField.h"

const YClassName HVServerTableItemViewNameTextField::kClassName = "HVServerTableItemViewNameTextField";

void* HVServerTableItemViewNameTextField::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTextField::cast(name);
}

bool HVServerTableItemViewNameTextField::acceptsFirstResponder() const
{
    if (m_contextMenuShown && m_contextMenuShown()) return false;
    return isEditable();
}
