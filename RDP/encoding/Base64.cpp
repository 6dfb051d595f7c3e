/*
 * Turns bytes into Base64 text and back, three bytes to four characters. The encoder looks up six
 * bits at a time in alphabet; the decoder gets each character's value from sextet and lets
 * decodeGroup judge and unpack the group. A malformed group ends the whole decoding: the partial
 * buffer is freed and the outputs stay null and 0.
 */
#include "RDP/encoding/Base64.h"

#include <cstdlib>

namespace {

const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The six-bit value of a character, -1 for the pad, -2 for anything else.
int sextet(char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return -1;
    return -2;
}

// Decodes one group into out; the number of bytes it holds (1 to 3), or 0 when it is malformed.
int decodeGroup(const char* group, bool last, unsigned char* out)
{
    int v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = sextet(group[i]);
    // A byte needs the first two characters, so neither may be a pad.
    if (v[0] < 0 || v[1] < 0 || v[2] == -2 || v[3] == -2) return 0;
    if (v[2] == -1 && v[3] != -1) return 0;
    if ((v[2] == -1 || v[3] == -1) && !last) return 0;
    // For "YWI=" the values are 24, 22 and 8: 96 | 1 gives 97 (a), and 352 | 2 cut to eight bits
    // gives 98 (b).
    out[0] = uint8_t((v[0] << 2) | (v[1] >> 4));
    if (v[2] == -1) return 1;
    out[1] = uint8_t((v[1] << 4) | (v[2] >> 2));
    if (v[3] == -1) return 2;
    out[2] = uint8_t((v[2] << 6) | v[3]);
    return 3;
}

} // namespace

char* crypto_base64_encode(const unsigned char* data, int length)
{
    if (length < 0 || (length > 0 && !data)) return nullptr;
    // Rounds up: 4 bytes make 2 groups, so 8 characters and the NUL.
    const size_t groups = (size_t(length) + 2) / 3;
    char* text = static_cast<char*>(malloc(groups * 4 + 1));
    if (!text) return nullptr;
    char* out = text;
    for (int i = 0; i < length; i += 3) {
        const int left = length - i;
        const uint32_t bits = uint32_t(data[i]) << 16 | (left > 1 ? uint32_t(data[i + 1]) << 8 : 0) |
                              (left > 2 ? uint32_t(data[i + 2]) : 0);
        *out++ = alphabet[(bits >> 18) & 0x3F];
        *out++ = alphabet[(bits >> 12) & 0x3F];
        *out++ = left > 1 ? alphabet[(bits >> 6) & 0x3F] : '=';
        *out++ = left > 2 ? alphabet[bits & 0x3F] : '=';
    }
    *out = '\0';
    return text;
}

void crypto_base64_decode(const char* text, int length, unsigned char** data, int* data_length)
{
    *data = nullptr;
    *data_length = 0;
    if (!text || length <= 0 || length % 4 != 0) return;
    unsigned char* out = static_cast<unsigned char*>(malloc(size_t(length) / 4 * 3));
    if (!out) return;
    int produced = 0;
    // Only a group's first character is tested here; a NUL further in gets -2 from sextet and is
    // refused.
    for (int i = 0; i < length && text[i] != '\0'; i += 4) {
        const int bytes = decodeGroup(text + i, i + 4 == length, out + produced);
        if (bytes == 0) {
            free(out);
            return;
        }
        produced += bytes;
    }
    *data = out;
    *data_length = produced;
}
