#pragma once
// "HVAppSettingsChanged": application settings were written; observers re-read what they show.
// Sender the shared YNull, no user information, delivered on the posting thread.

#include "RizuDuvadudova/YString.h"

YSmartPtr<YString> HVAppSettingsChangedName();
void HVPostAppSettingsChanged();
