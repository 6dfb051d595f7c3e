#pragma once
// The key selector of the shortcut mapping editor: a combo box of the predefined keys. The
// editor's window takes every key pressed in it, so it adds nothing of its own.

#include "Client/Desktop/Sources/Models/UI/HVComboBox.h"

class HVKeyMapEditorKeyBox : public HVComboBox {
    Y_DECLARE_CLASS_NAME()
public:
    using HVComboBox::HVComboBox;
    void* cast(YClassName name) const override;
};
