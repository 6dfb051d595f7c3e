/*
 * Lets YCastPtr recognise a key box among other fields by its class name.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVKeyMapEditorKeyBox.h"

const YClassName HVKeyMapEditorKeyBox::kClassName = "HVKeyMapEditorKeyBox";

void* HVKeyMapEditorKeyBox::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVComboBox::cast(name);
}
