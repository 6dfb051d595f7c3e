#pragma once
// YString and QString share UTF-16 units, so text passes between them unchanged.

#include "RizuDuvadudova/YString.h"

#include <QString>

inline QString qString(const YString* text)
{
    if (!text || text->length() == 0) return QString();
    return QString(reinterpret_cast<const QChar*>(text->UTF16String()), static_cast<qsizetype>(text->length()));
}

inline YSmartPtr<YString> yString(const QString& text)
{
    return YString::stringWithCharacters(reinterpret_cast<const YUniChar*>(text.utf16()), static_cast<uint64_t>(text.size()));
}
