#pragma once
// YString and QString share UTF-16 units, so text passes between them unchanged; bytes pass
// between YData and QByteArray by copy.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YString.h"

#include <QByteArray>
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

inline YSmartPtr<YData> yData(const QByteArray& bytes)
{
    return YData::dataWithBytes(bytes.constData(), static_cast<uint64_t>(bytes.size()));
}

// Empty for null.
inline QByteArray qBytes(const YData* data)
{
    return data ? QByteArray(static_cast<const char*>(data->bytes()), static_cast<qsizetype>(data->length())) : QByteArray();
}
