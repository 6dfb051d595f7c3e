// Splits arbitrary bytes as a multipart body at a boundary taken from the input's first bytes,
// and writes the parts found back out; every part's data must lie within the input.
#include "ZoduDideruz/HTTPProto/YMIMENode.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const size_t boundaryLength = std::min<size_t>(1 + data[0] % 8, size - 1);
    std::string boundary;
    for (size_t i = 0; i < boundaryLength; ++i)
        boundary += char('a' + data[1 + i] % 26);
    const uint8_t* body = data + 1 + boundaryLength;
    const size_t bodyLength = size - 1 - boundaryLength;
    YSmartPtr<YArray> parts = YMIMENode::partsFromData(YData::dataWithBytes(body, bodyLength),
                                                       YString::stringWithUTF8String(boundary.c_str()));
    if (!parts) return 0;
    uint64_t total = 0;
    for (uint64_t i = 0; i < parts->count(); ++i) {
        YSmartPtr<YMIMENode> part = parts->objectAtIndexAs<YMIMENode>(i);
        total += part->data() ? part->data()->length() : 0;
    }
    if (total > bodyLength) __builtin_trap();
    YSmartPtr<YString> written;
    YSmartPtr<YData> again = YMIMENode::multipartData(parts, &written);
    if (!again || !written) __builtin_trap();
    return 0;
}
