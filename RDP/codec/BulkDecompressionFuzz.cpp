// Fuzzes MPPC decoding with outside bytes: the first byte is the flags, the rest the payload, fed
// through one decompressor in pieces so that state carries over. No crash, no access outside the
// history, and a success hands out a window inside it.

#include "RDP/codec/BulkDecompression.h"

#include <cstddef>
#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    rdp_mppc_dec* dec = bulk_context_new();
    if (!dec) return 0;
    // Pieces: a flags byte, a length byte, then that many payload bytes.
    size_t at = 0;
    while (at + 2 <= size) {
        int flags = data[at];
        size_t length = data[at + 1];
        at += 2;
        if (length > size - at) length = size - at;
        uint32_t offset = 0, produced = 0;
        if (mppc_decompress(dec, data + at, int(length), flags, &offset, &produced))
            check(uint64_t(offset) + produced <= RDP_MPPC_HISTORY_SIZE);
        check(dec->history_ptr >= dec->history_buf && dec->history_ptr <= dec->history_buf + RDP_MPPC_HISTORY_SIZE);
        at += length;
    }
    bulk_context_free(dec);
    return 0;
}
