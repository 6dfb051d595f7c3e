#pragma once
// The UTF-8 form of a text for the cloud session's log lines, or a fallback for none.

#include "RizuDuvadudova/YString.h"

inline const char* HVGSUTF8Or(const YString* value, const char* fallback)
{
    const char* bytes = value ? value->UTF8String() : nullptr;
    return bytes ? bytes : fallback;
}
