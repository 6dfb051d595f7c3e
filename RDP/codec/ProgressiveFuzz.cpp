// Fuzzes progressive_decompress with outside bytes on one surface of 200 x 130 (a grid of 4 x 3
// tiles) that lives for the run, so tiles decoded by earlier inputs are upgraded by later ones.
// Never a crash or an access outside the bitstream, the tiles or the grid.

#include "RDP/codec/Progressive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PROGRESSIVE_CONTEXT* context = [] {
        PROGRESSIVE_CONTEXT* c = progressive_context_new(0);
        if (c) progressive_create_surface_context(c, 7, 200, 130);
        return c;
    }();
    if (!context) return 0;
    auto* stream = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(stream, data, size);
    if (progressive_decompress(context, stream, unsigned(size), nullptr, 0x20010888u, 0, 0, 0, 0, 0, 7) == 1)
        for (uint32_t i = 0; i < context->region.numTiles; i++) {
            volatile uint8_t sink = context->region.tiles[i]->data[64 * 256 - 1];
            (void)sink;
        }
    std::free(stream);
    return 0;
}
