#pragma once
// The sheet's static texts: not editable, not selectable, no border, no background, in the
// system font of the size given.

#include "Client/Desktop/Sources/Models/UI/HVTextField.h"

YSmartPtr<HVTextField> HVServerSettingsMakeLabel(const YString* text, double fontSize);
