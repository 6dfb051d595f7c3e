#pragma once
// The title of a scanner row: a text field of its own class, so that the main window's field
// editor knows a group name being edited in place.

#include "Client/Desktop/Sources/Models/UI/HVTextField.h"

class HVSBTreeItemViewTitleTextField : public HVTextField {
    Y_DECLARE_CLASS_NAME()
public:
    using HVTextField::HVTextField;
    void* cast(YClassName name) const override;
};
