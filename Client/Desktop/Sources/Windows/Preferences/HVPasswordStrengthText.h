#pragma once
// "Password strength: " followed by the word for the password's estimated entropy, as the
// password dialogs show it under their fields.

#include "RizuDuvadudova/YString.h"

YSmartPtr<YString> HVPasswordStrengthText(const YString* password);
