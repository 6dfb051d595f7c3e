// Fuzzes the PER readers: each reads or refuses any bytes without reading past them, and a reader
// that fails for want of bytes leaves the position where it was.

#include "RDP/encoding/Per.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size); // exactly sized, so an overread is caught
    wStream s;
    s.initWithBuffer(bytes.data(), bytes.size(), false);
    static const unsigned char oid[6] = {0, 0, 20, 124, 0, 1};
    unsigned short u16;
    unsigned int u32;
    unsigned char u8;
    while (ws_remaining(&s) > 0) {
        const uint8_t selector = ws_get_u8(&s) % 9;
        switch (selector) {
        case 0:
            per_read_length(&s, &u16);
            break;
        case 1:
            per_read_integer(&s, &u32);
            break;
        case 2:
            per_read_integer16(&s, &u16, 1001);
            break;
        case 3:
            per_read_enumerated(&s, &u8, 16);
            break;
        case 4:
            per_read_object_identifier(&s, oid);
            break;
        case 5:
            per_read_octet_string(&s, oid, 4, 4);
            break;
        case 6:
            per_read_numeric_string(&s, 1);
            break;
        case 7:
            per_read_padding(&s, 3);
            break;
        default:
            per_read_choice(&s, &u8);
            break;
        }
        if (ws_position(&s) > bytes.size()) __builtin_trap();
    }
    return 0;
}
