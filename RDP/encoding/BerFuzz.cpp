// Fuzzes the BER readers: each reads or refuses any bytes without reading past them.

#include "RDP/encoding/Ber.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size); // exactly sized, so an overread is caught
    wStream s;
    s.initWithBuffer(bytes.data(), bytes.size(), false);
    int length;
    unsigned int integer;
    unsigned char u8;
    signed char flag;
    while (ws_remaining(&s) > 0) {
        const uint64_t before = ws_position(&s);
        BOOL ok = FALSE;
        switch (ws_get_u8(&s) % 10) {
        case 0:
            ok = ber_read_length(&s, &length);
            break;
        case 1:
            ok = ber_read_integer(&s, &integer);
            break;
        case 2:
            ok = ber_read_integer(&s, nullptr);
            break;
        case 3:
            ok = ber_read_BOOL(&s, &flag);
            break;
        case 4:
            ok = ber_read_enumerated(&s, &u8, 4);
            break;
        case 5:
            ok = ber_read_bit_string(&s, &length, &u8);
            break;
        case 6:
            ok = ber_read_contextual_tag(&s, 2, &length, BER_CONSTRUCT);
            break;
        case 7:
            ok = ber_read_application_tag(&s, 101, &length);
            break;
        case 8:
            ok = ber_read_sequence_tag(&s, &length);
            break;
        default:
            ok = ber_read_octet_string_tag(&s, &length);
            break;
        }
        if (ws_position(&s) > bytes.size()) __builtin_trap();
        if (!ok && ws_position(&s) != before + 1) __builtin_trap(); // a refusal puts the position back
    }
    return 0;
}
