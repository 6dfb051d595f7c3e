/*
 * Finds where a variable-length integer ends, by scanning for the first byte without bit 7.
 */
#include "RizuDuvadudova/Common/YByteBuffer.h"

int64_t YVarIntLength(const void* bytes, uint64_t length)
{
    const auto* p = static_cast<const uint8_t*>(bytes);
    if (!p) return -1;
    for (uint64_t i = 0; i < length; ++i)
        if (!(p[i] & 0x80)) return static_cast<int64_t>(i + 1);
    return -1;
}
