/*
 * Forwards the DER writers to their BER counterparts and computes element sizes from the same BER
 * length function, so sizes and written bytes agree.
 */
#include "RDP/encoding/Der.h"

#include "RDP/encoding/Ber.h"

int der_write_length(wStream* s, int length)
{
    return ber_write_length(s, length);
}
int _der_skip_length(int length)
{
    return _ber_sizeof_length(length);
}

// Undoes one tag byte plus 1, 2 or 3 length bytes. A total of 129 gives content 127, 258 gives
// 255, and 260 gives 256.
int der_get_content_length(int length)
{
    if (length > 0x81 && length <= 0x102) return length - 3;
    if (length > 0x102) return length - 4;
    return length - 2;
}

int der_skip_contextual_tag(int length)
{
    return 1 + _der_skip_length(length);
}
int der_skip_sequence_tag(int length)
{
    return 1 + _der_skip_length(length);
}
// Counts the content too, unlike the two tag sizes above.
int der_skip_octet_string(int length)
{
    return 1 + _der_skip_length(length) + length;
}
int der_write_universal_tag(wStream* s, unsigned char tag, signed char pc)
{
    return ber_write_universal_tag(s, tag, pc);
}

int der_write_contextual_tag(wStream* s, unsigned char tag, int length, signed char pc)
{
    return ber_write_contextual_tag(s, tag, length, pc);
}

int der_write_octet_string(wStream* s, const unsigned char* oct_str, int length)
{
    return ber_write_octet_string(s, oct_str, length);
}

int der_write_sequence_tag(wStream* s, int length)
{
    return ber_write_sequence_tag(s, length);
}
