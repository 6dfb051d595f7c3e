/*
 * Reads the fast-path header from a stream, either only for the announced PDU length or also
 * storing flags and count; on success both leave the position behind the length bytes.
 */
#include "RDP/core/FastPathHeader.h"

#include "RDP/encoding/Per.h"

uint16_t fastpath_frame_length(wStream* s)
{
    uint16_t length = 0;
    if (!ws_has(s, 1)) return 0;
    ws_advance(s, 1);
    if (!per_read_length(s, &length)) return 0;
    return length;
}

bool fastpath_get_header(rdpFastPath* fastpath, wStream* s, uint16_t* length)
{
    if (!ws_has(s, 1)) return false;
    const uint64_t start = ws_position(s);
    const uint8_t header = ws_get_u8(s);
    uint16_t total = 0;
    if (!per_read_length(s, &total)) return false;
    if (fastpath) {
        fastpath->securityFlags = uint8_t((header >> 6) & 0x03);
        fastpath->updateCount = uint8_t((header >> 2) & 0x0F);
    }
    // With a one-byte length the header is 2 bytes, so a total of 10 gives 8; a total below the
    // header size gives 0 instead of wrapping.
    const uint64_t headerSize = ws_position(s) - start;
    *length = total >= headerSize ? uint16_t(total - headerSize) : 0;
    return true;
}
