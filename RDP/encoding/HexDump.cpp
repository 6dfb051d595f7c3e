/*
 * Turns raw bytes into readable hexadecimal in two independent ways: row by row into the log, or
 * as one allocated string.
 */
#include "RDP/encoding/HexDump.h"

#include "RizuDuvadudova/YLog.h"

#include <cstdio>
#include <cstdlib>
#include <string>

void wpl_HexDump(const BYTE* data, size_t length)
{
    for (size_t offset = 0; offset < length; offset += 16) {
        // The last row may be short: 20 bytes give counts of 16 and then 4, and empty input logs
        // nothing.
        const size_t count = length - offset < 16 ? length - offset : 16;
        char cell[24];
        std::snprintf(cell, sizeof cell, "%04zx ", offset);
        std::string row = cell;
        for (size_t i = 0; i < 16; ++i) {
            if (i < count) std::snprintf(cell, sizeof cell, "%02x ", data[offset + i]);
            row += i < count ? cell : "   ";
        }
        for (size_t i = 0; i < count; ++i) {
            const BYTE c = data[offset + i];
            row += c >= 0x20 && c <= 0x7E ? char(c) : '.';
        }
        YLog("hrdp.hexdump", nullptr, kYLogLevelDebug, "%s", row.c_str());
    }
}

char* wpl_BinToHexString(const BYTE* data, size_t length, BOOL space)
{
    static const char digits[] = "0123456789ABCDEF";
    const size_t width = space ? 3 : 2;
    // Bounds the length before multiplying, so length * width + 1 cannot wrap round to a small
    // allocation that the loop would overrun.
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
