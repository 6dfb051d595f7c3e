#pragma once
// The UTF-8 form of a text for the shell's log lines, or `none` for no text.

#include "RizuDuvadudova/YString.h"

inline const char* HVPrintable(const YString* text, const char* none)
{
    const char* bytes = text ? text->UTF8String() : nullptr;
    return bytes ? bytes : none;
}
