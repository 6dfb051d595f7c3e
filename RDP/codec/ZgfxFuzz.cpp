// Fuzzes RDP 8.0 decoding with outside bytes: blocks of one context in turn (a 16-bit length
// before each), never a crash or an access outside the block, the segment buffer or the history;
// a success gives a buffer of the length it reports, a failure gives none.

#include "RDP/codec/Zgfx.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void check(bool condition)
{
    if (!condition) __builtin_trap();
}

ZGFX_CONTEXT* sharedContext()
{
    // One context for the whole run: it is 2.5 MB, and history left by earlier inputs is fair game.
    static ZGFX_CONTEXT* context = zgfx_context_new(0);
    return context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ZGFX_CONTEXT* z = sharedContext();
    if (!z) return 0;
    size_t at = 0;
    while (at + 2 <= size) {
        size_t length = size_t(data[at]) | (size_t(data[at + 1]) << 8);
        at += 2;
        if (length > size - at) length = size - at;
        // An exact copy, so that ASan sees any read past the block.
        auto* block = static_cast<unsigned char*>(std::malloc(length ? length : 1));
        if (length) std::memcpy(block, data + at, length);
        unsigned char* out = nullptr;
        unsigned int outSize = 0;
        int result = zgfx_decompress(z, block, unsigned(length), &out, &outSize, 0);
        if (result == 1) {
            check(out != nullptr);
            if (outSize) check(out[outSize - 1] == out[outSize - 1]);
            std::free(out);
        } else {
            check(result == -1 && out == nullptr);
        }
        check(z->HistoryIndex < z->HistoryBufferSize && z->OutputCount <= ZGFX_SEGMENT_OUTPUT_SIZE);
        std::free(block);
        at += length;
    }
    return 0;
}
