#pragma once
// The interface of everything that accepts text (text streams and the like). Implementations
// provide the four write operations; the rest are built on them and may be replaced.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdarg>

class MTextOutput : public MObject {
public:
    static const YClassName kClassName; // "MTextOutput"

    virtual YResult writeCString(const char* text, YStringEncoding encoding) = 0;
    virtual YResult writeUTF8String(const char* text);
    virtual YResult writeString(const YString* text) = 0;
    virtual YResult writeStringRange(const YString* text, uint64_t location, uint64_t length) = 0;
    // A negative result reports failure.
    virtual YResult writeCharacters(const YUniChar* units, uint64_t count) = 0;
    // The library formatter with this output as its target; 0.
    YResult writeFormat(const YString* format, ...);
    YResult writeFormat(const char* format, ...);
    virtual YResult writeFormatV(const YString* format, va_list arguments);
    virtual YResult writeFormatV(const char* format, va_list arguments);
    virtual YResult writeCharacter(YUniChar unit);
    // One unit at a time, stopping at (and answering) the first negative result.
    virtual YResult writeCharacterRepeated(YUniChar unit, uint64_t count);

protected:
    MTextOutput() = default;
    ~MTextOutput() = default;
};
