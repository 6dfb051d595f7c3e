/*
 * Reads and writes TPKT and X.224 headers at the stream's current position. The TPDU functions all
 * go through tpdu_get_header or tpdu_put_header, where the code selects the layout: 3 bytes for
 * data, 7 for the others. A reader that rejects an unexpected code has already consumed that
 * header, so the caller can't simply try another reader from there.
 */
#include "RDP/core/Tpkt.h"
#include "RDP/portability/WinLog.h"

#include <cstdio>

bool tpkt_is_header(const wStream* s)
{
    return ws_peek_u8(s) == kTpktVersion;
}

uint16_t tpkt_header_length(wStream* s)
{
    if (!tpkt_is_header(s)) return 0;
    // The version was only peeked at, so this skips it together with the reserved byte to reach
    // the length.
    ws_advance(s, 2);
    return ws_get_u16_be(s);
}

void tpkt_put_header(wStream* s, uint16_t length)
{
    ws_put_u8(s, kTpktVersion);
    ws_put_u8(s, 0);
    ws_put_u16_be(s, length);
}

bool tpdu_get_header(wStream* s, uint8_t* code, uint8_t* li)
{
    if (!ws_has(s, 3)) return false;
    *li = ws_get_u8(s);
    *code = ws_get_u8(s);
    if (*code == kX224Data) {
        ws_advance(s, 1); // EOT
        return true;
    }
    // Destination and source reference, class option.
    if (!ws_has(s, 5)) return false;
    // These 5 bytes and the code make up the 6 fixed bytes that LI counts.
    ws_advance(s, 5);
    return true;
}

void tpdu_put_header(wStream* s, uint8_t li, uint8_t code)
{
    ws_put_u8(s, li);
    ws_put_u8(s, code);
    if (code == kX224Data)
        ws_put_u8(s, 0x80);
    else
        ws_put_zeros(s, 5);
}

void tpdu_put_connection_request(wStream* s, uint8_t li)
{
    tpdu_put_header(s, li, kX224ConnectionRequest);
}

bool tpdu_get_connection_request(wStream* s, uint8_t* li)
{
    uint8_t code = 0;
    if (!tpdu_get_header(s, &code, li) || code != kX224ConnectionRequest) {
        wpl_log("hrdp.core", kYLogLevelDebug, "Error: expected X224_TPDU_CONNECTION_REQUEST\n");
        return false;
    }
    return true;
}

void tpdu_put_connection_confirm(wStream* s, uint8_t li)
{
    tpdu_put_header(s, li, kX224ConnectionConfirm);
}

// The variable part is checked for but left unread: an LI of 14 requires 8 more bytes after the
// fixed header.
bool tpdu_get_connection_confirm(wStream* s, uint8_t* li)
{
    uint8_t code = 0;
    if (!tpdu_get_header(s, &code, li) || code != kX224ConnectionConfirm) {
        wpl_log("hrdp.core", kYLogLevelDebug, "Error: expected X224_TPDU_CONNECTION_CONFIRM\n");
        return false;
    }
    // The variable part follows the 6 fixed bytes that LI counts.
    return *li < 6 || ws_has(s, uint64_t(*li) - 6);
}

void tpdu_put_disconnect_request(wStream* s, uint8_t li)
{
    tpdu_put_header(s, li, kX224DisconnectRequest);
}

void tpdu_put_data(wStream* s)
{
    // LI leaves itself out, so 2 covers the code and the end-of-TPDU byte of the 3-byte header.
    tpdu_put_header(s, 2, kX224Data);
}

bool tpdu_get_data(wStream* s, uint8_t* li)
{
    uint8_t code = 0;
    return tpdu_get_header(s, &code, li) && code == kX224Data;
}
