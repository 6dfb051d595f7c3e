/*
 * Lets the name field take the keyboard when it is editable and no open context menu is reported;
 * an unset callback counts as closed.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableViewNameTextField.h"

const YClassName HVServerTableViewNameTextField::kClassName = "HVServerTableViewNameTextField";

void* HVServerTableViewNameTextField::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTextField::cast(name);
}

bool HVServerTableViewNameTextField::acceptsFirstResponder() const
{
    if (m_contextMenuShown && m_contextMenuShown()) return false;
    return isEditable();
}
