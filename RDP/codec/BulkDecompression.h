#pragma once
// Bulk decompression of slow-path PDUs and fast-path updates: MPPC with an 8 KB (RDP 4.0) or
// 64 KB (RDP 5.0) history and the RDP 6.0 bulk compression type, all three over one 64 KB history
// that carries over from payload to payload. The plain bytes are produced in the history and
// handed out as an offset and a length, valid until the next call.

#include <cstdint>

// The flags byte that accompanies each payload.
#define PACKET_COMPR_TYPE_MASK 0x0F
#define PACKET_COMPR_TYPE_8K 0x00
#define PACKET_COMPR_TYPE_64K 0x01
#define PACKET_COMPR_TYPE_RDP6 0x02
#define PACKET_COMPR_TYPE_RDP61 0x03
#define PACKET_COMPRESSED 0x20
#define PACKET_AT_FRONT 0x40
#define PACKET_FLUSHED 0x80

#define RDP_MPPC_HISTORY_SIZE 65536

struct rdp_mppc_dec {
    uint8_t* history_buf;     // RDP_MPPC_HISTORY_SIZE bytes
    uint16_t* offset_cache;   // four RDP 6.0 copy offsets
    uint8_t* history_buf_end; // the history's last byte
    uint8_t* history_ptr;     // the next byte to write
};

rdp_mppc_dec* bulk_context_new();
void bulk_context_free(rdp_mppc_dec* dec);

// 1 on success, with the output at history_buf + *roff, *rlen bytes long; 0 on failure. A payload
// whose output would pass the history's end, that copies from beyond the history, holds a code
// the type does not define or ends in the middle of a code fails; callers drop it.
int mppc_decompress(rdp_mppc_dec* dec, const uint8_t* cbuf, int len, int ctype, uint32_t* roff, uint32_t* rlen);
inline int decompress_rdp(rdp_mppc_dec* dec, const uint8_t* cbuf, int len, int ctype, uint32_t* roff, uint32_t* rlen)
{
    return mppc_decompress(dec, cbuf, len, ctype, roff, rlen);
}
int decompress_rdp_4(rdp_mppc_dec* dec, const uint8_t* cbuf, int len, int ctype, uint32_t* roff, uint32_t* rlen);
int decompress_rdp_5(rdp_mppc_dec* dec, const uint8_t* cbuf, int len, int ctype, uint32_t* roff, uint32_t* rlen);
int decompress_rdp_6(rdp_mppc_dec* dec, const uint8_t* cbuf, int len, int ctype, uint32_t* roff, uint32_t* rlen);
