/*
 * Holds one coded frame as a list of separate byte ranges that read as one run of bytes. Ranges
 * are appended in order; a reader steps through them with dataPointer, adding each returned length
 * to its offset until dataLength is reached.
 */
#include "ZoduDideruz/Media/Platform/Linux/YCMSampleBuffer.h"

#include "ZoduDideruz/Media/Platform/Linux/YCMFormatDescription.h"

#include "RizuDuvadudova/YData.h"

const YClassName YCMSampleBuffer::kClassName = "YCMSampleBuffer";

YCMSampleBuffer::YCMSampleBuffer(YCMFormatDescription* description, YCMTime time, bool keyFrame)
    : description_(description), time_(time), keyFrame_(keyFrame)
{
}

YCMSampleBuffer::~YCMSampleBuffer() = default;

void* YCMSampleBuffer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YCMSampleBuffer::appendRange(YData* bytes)
{
    if (bytes && bytes->length() > 0) ranges_.emplace_back(bytes);
}

uint64_t YCMSampleBuffer::dataLength() const
{
    uint64_t total = 0;
    for (const auto& range : ranges_) total += range->length();
    return total;
}

// Takes the length of each passed range off the offset: with ranges of 10 and 20 bytes, offset 12
// gives byte 2 of the second and length 18.
YResult YCMSampleBuffer::dataPointer(uint64_t offset, const uint8_t** bytes, uint64_t* length) const
{
    for (const auto& range : ranges_) {
        if (offset < range->length()) {
            *bytes = static_cast<const uint8_t*>(range->bytes()) + offset;
            *length = range->length() - offset;
            return kYResultOK;
        }
        offset -= range->length();
    }
    return kYResultFail;
}
