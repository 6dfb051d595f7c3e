// Fuzzes nsc_process_message with outside bytes: the first two bytes give a small size, the rest
// is the message; one context for the run, so buffers grown by earlier inputs are reused. Never a
// crash or an access outside the message, the planes or the bitmap.

#include "RDP/codec/Nsc.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    static NSC_CONTEXT* context = nsc_context_new();
    if (!context) return 0;
    uint16_t width = uint16_t(1 + (data[0] & 0x3F)), height = uint16_t(1 + (data[1] & 0x3F));
    size_t length = size - 2;
    auto* message = static_cast<uint8_t*>(std::malloc(length ? length : 1));
    if (length) std::memcpy(message, data + 2, length);
    if (nsc_process_message(context, 32, width, height, message, unsigned(length)) == 1) {
        // The whole picture is there to read.
        volatile uint8_t sink = context->BitmapData[size_t(width) * height * 4 - 1];
        (void)sink;
    }
    std::free(message);
    return 0;
}
