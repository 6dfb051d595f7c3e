// Fuzzes the Base64 decoder: any text decodes or is refused, within its bounds, and what decodes
// encodes to a text that decodes back to the same bytes (a last group may carry unused bits, so
// the text itself need not come back).

#include "RDP/encoding/Base64.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    unsigned char* out = nullptr;
    int length = 0;
    crypto_base64_decode(reinterpret_cast<const char*>(data), int(size), &out, &length);
    if (!out) return 0;
    if (size_t(length) > size / 4 * 3) __builtin_trap();
    char* text = crypto_base64_encode(out, length);
    if (!text) __builtin_trap();
    unsigned char* again = nullptr;
    int againLength = 0;
    crypto_base64_decode(text, int(strlen(text)), &again, &againLength);
    if (length > 0 && (againLength != length || memcmp(again, out, size_t(length)) != 0)) __builtin_trap();
    free(again);
    free(text);
    free(out);
    return 0;
}
