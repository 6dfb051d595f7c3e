#include "RizuDuvadudova/YTextToString.h"

const YClassName YTextToString::kClassName = "YTextToString";

void* YTextToString::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YObject::cast(name)) return found;
    if (name == MTextOutput::kClassName)
        return const_cast<MTextOutput*>(static_cast<const MTextOutput*>(this));
    return nullptr;
}

YResult YTextToString::writeCString(const char* text, YStringEncoding encoding)
{
    if (string_ && text) string_->appendCString(text, encoding);
    return 0;
}

YResult YTextToString::writeFormatV(const YString* format, va_list arguments)
{
    if (string_ && format) string_->appendFormatV(format, arguments);
    return 0;
}

YResult YTextToString::writeFormatV(const char* format, va_list arguments)
{
    if (string_ && format) string_->appendFormatV(format, arguments);
    return 0;
}

YResult YTextToString::writeString(const YString* text)
{
    if (string_) string_->appendString(text);
    return 0;
}

YResult YTextToString::writeStringRange(const YString* text, uint64_t location, uint64_t length)
{
    // The range must lie inside the text; outside it nothing is appended.
    if (string_ && text && location <= text->length() && length <= text->length() - location)
        string_->appendStringRange(text, location, length);
    return 0;
}

YResult YTextToString::writeCharacters(const YUniChar* units, uint64_t count)
{
    if (string_ && units) string_->appendCharacters(units, count);
    return 0;
}

YResult YTextToString::writeCharacter(YUniChar unit)
{
    if (string_) string_->appendCharacters(&unit, 1);
    return 0;
}

YResult YTextToString::writeCharacterRepeated(YUniChar unit, uint64_t count)
{
    if (string_) string_->appendRepeatedCharacter(unit, count);
    return 0;
}
