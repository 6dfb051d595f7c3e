// Fuzzes the HTML text reader: any bytes give a text or none, without a crash or an overread.

#include "Engine/Clipboard/HVHTMLTextReader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YString> text = HVHTMLTextReader::plainText(YData::dataWithBytes(data, size).get());
    if (text && !text->UTF8String()) __builtin_trap();
    return 0;
}
