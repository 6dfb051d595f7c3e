#pragma once
// The sending half of MPPC bulk compression (RDP 5.0, 64 KB history). The connection creates one
// and never feeds it (the client sends its PDUs uncompressed); it is the library interface.

#include <cstdint>

#define MPPC_PROTOCOL_RDP4 1
#define MPPC_PROTOCOL_RDP5 2
// Room before the compressed bytes for the caller's headers.
#define MPPC_OUTPUT_HEADROOM 64

struct rdp_mppc_enc {
    int protocol_type;            // MPPC_PROTOCOL_RDP4 or MPPC_PROTOCOL_RDP5
    uint8_t* historyBuffer;       // buf_len bytes
    uint8_t* outputBuffer;        // buf_len + 64 bytes
    uint8_t* outputBufferPlus;    // outputBuffer + 64: where the compressed packet starts
    int historyOffset;            // where the next packet is appended
    int buf_len;                  // 8192 for RDP 4.0, 65536 for RDP 5.0
    int bytes_in_opb;             // size of the last compressed packet
    int flags;                    // compression flags of the last packet
    int flagsHold;                // at front and flushed waiting for the next compressed packet
    int first_pkt;
    uint16_t* hash_table;         // buf_len history offsets by the hash of three bytes
};

rdp_mppc_enc* mppc_enc_new(int protocol_type);
void mppc_enc_free(rdp_mppc_enc* enc);

// True after compressing: with 0x20 in flags, bytes_in_opb bytes at outputBufferPlus are the
// packet; without it the data goes out as it is. False for a null compressor or data, a length of
// 0 or less or above buf_len, or a compressor that is not RDP 5.0.
bool compress_rdp(rdp_mppc_enc* enc, const uint8_t* srcData, int len);
// RDP 4.0 compression is not provided: false.
bool compress_rdp_4(rdp_mppc_enc* enc, const uint8_t* srcData, int len);
bool compress_rdp_5(rdp_mppc_enc* enc, const uint8_t* srcData, int len);
