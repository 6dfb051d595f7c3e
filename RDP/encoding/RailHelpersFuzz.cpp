// Fuzzes the stream readers of RemoteApp strings, rectangles and length-prefixed strings: each
// reads only within the stream and leaves it unchanged when it fails.

#include "RDP/encoding/HrdpString.h"
#include "RDP/encoding/RailHelpers.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    auto s = YMake<wStream>();
    s->initWithBuffer(bytes.data(), bytes.size(), false);
    RAIL_UNICODE_STRING string = {};
    RECTANGLE_16 rectangle;
    YSmartPtr<YString> text;
    for (;;) {
        const uint64_t before = ws_position(s.get());
        bool read = false;
        switch (before % 3) {
        case 0: read = rail_read_unicode_string(s.get(), &string); break;
        case 1: read = rail_read_rectangle(s.get(), &rectangle); break;
        default: read = hrdp_string_read_length32(s.get(), &text); break;
        }
        if (!read) {
            if (ws_position(s.get()) != before) __builtin_trap();
            break;
        }
        if (ws_position(s.get()) > bytes.size()) __builtin_trap();
    }
    rail_unicode_string_free(&string);
    return 0;
}
