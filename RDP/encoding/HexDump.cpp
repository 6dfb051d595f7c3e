#include "RDP/encoding/HexDump.h"

#include <cstdio>
#include <cstdlib>

void wpl_HexDump(const BYTE* data, size_t length)
{
    for (size_t offset = 0; offset < length; offset += 16) {
        const size_t count = length - offset < 16 ? length - offset : 16;
        fprintf(stderr, "%04zx ", offset);
        for (size_t i = 0; i < count; ++i)
            fprintf(stderr, "%02x ", data[offset + i]);
        for (size_t i = count; i < 16; ++i)
            fputs("   ", stderr);
        for (size_t i = 0; i < count; ++i) {
            const BYTE c = data[offset + i];
            fputc(c >= 0x20 && c <= 0x7E ? c : '.', stderr);
        }
        fputc('\n', stderr);
    }
}

char* wpl_BinToHexString(const BYTE* data, size_t length, BOOL space)
{
    static const char digits[] = "0123456789ABCDEF";
    const size_t width = space ? 3 : 2;
    if (length > (SIZE_MAX - 1) / width) return nullptr;
    char* text = static_cast<char*>(malloc(length * width + 1));
    if (!text) return nullptr;
    char* out = text;
    for (size_t i = 0; i < length; ++i) {
        *out++ = digits[data[i] >> 4];
        *out++ = digits[data[i] & 0x0F];
        if (space) *out++ = ' ';
    }
    *out = '\0';
    return text;
}
