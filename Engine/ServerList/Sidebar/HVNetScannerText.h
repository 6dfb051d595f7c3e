#pragma once
// The sidebar scanners' texts (dictionary keys, type values, messages) as strings.

#include "RizuDuvadudova/YString.h"

inline YSmartPtr<YString> netScannerText(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

inline bool netScannerTextIs(const YString* text, const char* utf8)
{
    return text && text->isEqualToString(netScannerText(utf8));
}
