#pragma once
// The editable name of an entry of a stored group in table mode. It refuses the keyboard while
// the table's context menu is open, so a right click does not start renaming.

#include "Client/Desktop/Sources/Models/UI/HVTextField.h"

#include <functional>

class HVServerTableViewNameTextField : public HVTextField {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;
    // Asked before the field takes the keyboard: true while the context menu is open.
    void setContextMenuShown(std::function<bool()> shown) { m_contextMenuShown = std::move(shown); }
    bool acceptsFirstResponder() const override;

private:
    std::function<bool()> m_contextMenuShown;
};
