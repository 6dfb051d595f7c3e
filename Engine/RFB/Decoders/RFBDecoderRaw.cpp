/*
 * Copies uncompressed pixels from the network source into the framebuffer in groups of whole rows.
 * The entry points for each depth differ only in the bytes per pixel they pass to decodeRows(),
 * which does all the work. Each group is drawn before the next is read, so a stream that ends
 * early keeps the groups that came in full.
 */
#include "Engine/RFB/Decoders/RFBDecoderRaw.h"

const YClassName RFBDecoderRaw::kClassName = "RFBDecoderRaw";

namespace {

constexpr const char* kRFBDecoderRawFile = "Engine/RFB/Decoders/RFBDecoderRaw";
// Bytes read at once: whole rows up to this much (at least one row).
constexpr int64_t kRowGroupBytes = 256 * 1024;

YObject* createRFBDecoderRaw()
{
    return new RFBDecoderRaw();
}

} // namespace

void RFBDecoderRaw::registerClass()
{
    registerDecoder(kClassName, createRFBDecoderRaw);
}

void* RFBDecoderRaw::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RFBDecoder::cast(name);
}

YResult RFBDecoderRaw::decode8(YIntRect rect)
{
    return decodeRows(1, rect);
}

YResult RFBDecoderRaw::decode16(YIntRect rect)
{
    return decodeRows(2, rect);
}

YResult RFBDecoderRaw::decode32(const RFBPixelFormat&, YIntRect rect)
{
    return decodeRows(4, rect);
}

YResult RFBDecoderRaw::decodeRows(int32_t size, YIntRect rect)
{
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    // An empty rectangle has no bytes on the wire, and a zero width would make the division below
    // divide by zero.
    if (rect.width == 0 || rect.height == 0) return kYResultOK;
    const int64_t rowBytes = rect.width * size;
    // A 256-pixel row at 4 bytes is 1024 bytes, which gives 256 rows a group.
    const int64_t rowsPerGroup = rowBytes >= kRowGroupBytes ? 1 : kRowGroupBytes / rowBytes;
    for (int64_t row = 0; row < rect.height; row += rowsPerGroup) {
        int64_t rows = rect.height - row < rowsPerGroup ? rect.height - row : rowsPerGroup;
        RFB_DECODER_TRY(kRFBDecoderRawFile, source()->readIntoBuffer(static_cast<uint64_t>(rows * rowBytes), true));
        copyPixels(size, source()->buffer(), YIntRect{rect.x, rect.y + row, rect.width, rows});
    }
    return kYResultOK;
}
