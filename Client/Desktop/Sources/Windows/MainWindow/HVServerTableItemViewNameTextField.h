#pragma once
// The name of a list row. Like the table's name field it refuses the keyboard while the list's
// context menu is open; it asks the row, which asks the table.

#include "Client/Desktop/Sources/Models/UI/HVTextField.h"

#include <functional>

class HVServerTableItemViewNameTextField : public HVTextField {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;
    void setContextMenuShown(std::function<bool()> shown) { m_contextMenuShown = std::move(shown); }
    bool acceptsFirstResponder() const override;

private:
    std::function<bool()> m_contextMenuShown;
};
