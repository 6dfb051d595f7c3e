#pragma once
// What a second start of the program hands to the running one: its arguments (URLs and paths),
// or none to ask it to show itself again. On the wire a message is a 4-byte big-endian length
// and that many bytes of a binary property list holding an array of strings. A message longer
// than kMaxLength, of another shape or with anything but strings in the array is refused.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"

#include <cstddef>
#include <cstdint>

class HVInstanceMessage {
public:
    static constexpr uint32_t kMaxLength = 64 * 1024;
    static constexpr size_t kHeaderLength = 4;

    // The framed message, or null when the arguments are no strings or it would be too long.
    static YSmartPtr<YData> encode(const YArray* arguments);
    // The body length a header announces, or -1 for a header over the limit.
    static int64_t bodyLength(const uint8_t* header);
    // The arguments of a body, or null when it is no array of strings.
    static YSmartPtr<YArray> decodeBody(const uint8_t* bytes, size_t length);
};
