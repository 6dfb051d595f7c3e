// Fuzzes the conversion of a server's clipboard data: the first byte picks the format, the rest is
// the data response stored under it.

#include "RDP/client/RDPClipboard.h"

#include <cstdint>

namespace {

constexpr uint32_t kRDPClipboardFuzzFormats[] = {
    RDPClipboard::kFormatText, RDPClipboard::kFormatUnicodeText, RDPClipboard::kFormatDIB,
    RDPClipboard::kFormatRTF,  RDPClipboard::kFormatHTML,        RDPClipboard::kFormatPNG,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    YSmartPtr<RDPClipboard> clipboard = YMake<RDPClipboard>();
    const uint32_t format = kRDPClipboardFuzzFormats[data[0] % (sizeof kRDPClipboardFuzzFormats / sizeof(uint32_t))];
    clipboard->setPreferredFormat(format);
    clipboard->setServerData(data + 1, size - 1);
    // What was stored must convert back without reading past it.
    clipboard->dataForFormat(format);
    return 0;
}
