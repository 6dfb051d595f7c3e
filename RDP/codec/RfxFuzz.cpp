// Fuzzes rfx_process_message with outside bytes: the first byte picks the pixel format, the rest is
// the message. One context for the run, so header blocks found by earlier inputs stay and later
// inputs reach the data blocks and tiles; its tiles decode on the context's pool. Never a crash,
// a race or an access outside the message or a tile.

#include "RDP/codec/Rfx.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static RFX_CONTEXT* context = rfx_context_new(false);
    if (!context) return 0;
    rfx_context_set_pixel_format(context, RDP_PIXEL_FORMAT(data[0] & 0x07));
    size_t length = size - 1;
    auto* message = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    if (length) std::memcpy(message, data + 1, length);
    if (RFX_MESSAGE* m = rfx_process_message(context, message, uint32_t(length))) {
        // Every tile's pixels and every rectangle are there to read.
        uint32_t sum = 0;
        for (int i = 0; i < rfx_message_get_tile_count(m); i++) sum += rfx_message_get_tile(m, i)->data[16383];
        for (int i = 0; i < rfx_message_get_rect_count(m); i++) sum += rfx_message_get_rect(m, i)->width;
        volatile uint32_t sink = sum;
        (void)sink;
        rfx_message_free(context, m);
    }
    std::free(message);
    return 0;
}
