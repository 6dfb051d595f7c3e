#pragma once
// The roles keep their own copy of every text they are given (a mutable string may change after).

#include "RizuDuvadudova/YString.h"

// A copy of the text; an empty string for none.
inline YSmartPtr<YString> HVCopyString(const YString* text)
{
    return text ? YCast<YString>(text->copy().get()) : YString::string();
}

// A copy of the text, or null for none.
inline YSmartPtr<YString> HVCopyStringOrNull(const YString* text)
{
    return text ? YCast<YString>(text->copy().get()) : nullptr;
}
