// Fuzzes the RTF text reader: any bytes give a text or none, without a crash or an overread.

#include "Engine/Clipboard/HVRTFTextReader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    YSmartPtr<YString> text = HVRTFTextReader::plainText(YData::dataWithBytes(data, size).get());
    if (text && !text->UTF16String()) __builtin_trap();
    return 0;
}
