/*
 * Supplies the default text operations on top of the pure virtual ones. Single and repeated
 * characters end in writeCharacters, UTF-8 text ends in writeCString, and formatted text passes
 * through the overridable writeFormatV to the library formatter.
 */
#include "RizuDuvadudova/MTextOutput.h"

#include "RizuDuvadudova/YFormat.h"

const YClassName MTextOutput::kClassName = "MTextOutput";

YResult MTextOutput::writeUTF8String(const char* text)
{
    return writeCString(text, kYStringEncodingUTF8);
}

YResult MTextOutput::writeFormat(const YString* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    // The call is virtual, so replacing writeFormatV also changes what this variadic form does.
    const YResult result = writeFormatV(format, arguments);
    va_end(arguments);
    return result;
}

YResult MTextOutput::writeFormat(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    const YResult result = writeFormatV(format, arguments);
    va_end(arguments);
    return result;
}

YResult MTextOutput::writeFormatV(const YString* format, va_list arguments)
{
    YFormatV(this, format, arguments);
    return 0;
}

YResult MTextOutput::writeFormatV(const char* format, va_list arguments)
{
    YFormatV(this, format, arguments);
    return 0;
}

YResult MTextOutput::writeCharacter(YUniChar unit)
{
    return writeCharacters(&unit, 1);
}

// A count of 0 writes nothing and answers 0. If the third of five units fails, the first two have
// already been written.
YResult MTextOutput::writeCharacterRepeated(YUniChar unit, uint64_t count)
{
    for (uint64_t i = 0; i < count; ++i) {
        const YResult result = writeCharacters(&unit, 1);
        if (result < 0) return result;
    }
    return 0;
}
