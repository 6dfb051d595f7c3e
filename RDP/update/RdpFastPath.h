#pragma once
// The fast-path output of the server: the updates of one PDU body walked, bulk-decompressed in
// place, fragments put together in one reassembly stream, and each whole update handed to the
// update object. Log tag "fastpath".

#include "RDP/portability/wStream.h"

#include <cstdint>

struct rdpUpdate;
struct rdp_mppc_dec;

// Whatever the server's multifragment size, no update is put together beyond this.
inline constexpr uint64_t kFastPathReassemblyLimit = 64ull << 20;

struct rdpFastPathState {
    rdpUpdate* update = nullptr;
    rdp_mppc_dec* decompressor = nullptr;
    uint8_t securityFlags = 0;
    uint8_t unused = 0;
    YSmartPtr<wStream> reassembly;
    // The multifragment size in force; 0 leaves only the fixed limit.
    uint64_t reassemblyLimit = 0;
};

// Null when the reassembly stream cannot be had.
rdpFastPathState* fastpath_state_create(rdpUpdate* update, rdp_mppc_dec* decompressor);
void fastpath_state_destroy(rdpFastPathState* state);
// The body of one fast-path PDU, after its header and any decryption: 0 or -1.
int32_t fastpath_process_updates(rdpFastPathState* state, wStream* s);
int32_t fastpath_process_update_fragment(rdpFastPathState* state, wStream* s);
int32_t recv_update(rdpFastPathState* state, uint8_t updateCode, uint32_t size, wStream* s);
// True for a TPKT (slow-path) PDU: its first byte is 3.
bool is_tpkt_pdu(const wStream* s);
