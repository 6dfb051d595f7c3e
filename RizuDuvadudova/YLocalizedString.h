#pragma once
// Translated user-visible text. There is no translation table yet, so every lookup answers the
// key itself (what the platform answers for a missing entry); a null key gives null.

#include "RizuDuvadudova/YString.h"

YSmartPtr<YString> YLocalizedStringForKey(const YString* key);
// The key as UTF-8; the comment is for translators and not used.
YSmartPtr<YString> YLocalizedString(const char* key, const char* comment);
