/*
 * Translates rectangles, sizes, bitmaps, display modes and lists of integers to and from numbered
 * media fields. Rectangles, sizes and bitmaps each become a nested message with fields counted
 * from 0; a display mode writes its fields straight into the encoder it is given, and a list
 * repeats one field. Encode and decode functions come in pairs that must agree on field numbers
 * and order. The decoders that produce one value fill locals first and write the caller's output
 * as their last step.
 */
#include "Engine/HVP/Protocol/Video/HVPVideoCoding.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include "RizuDuvadudova/YData.h"

#include <cstring>

namespace {

YResult HVPVideoCodingNested(MDataDecoder* decoder, uint64_t field, YSmartPtr<MDataDecoder>* nested)
{
    return decoder->decodeNested(nested, field, 0);
}

YResult HVPVideoCodingInts(MDataDecoder* decoder, int32_t* values, uint64_t count)
{
    // The array index doubles as the field number, so values[2] is read from field 2. Each of
    // these fields is required, as none is counted beforehand.
    for (uint64_t index = 0; index < count; ++index) Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeInt32(&values[index], index, 0));
    return kYResultOK;
}

// The order of the array is the wire format: reordering the values in a caller changes which field
// each lands in. Values must fit in 32 bits, because the cast keeps only the low part: 4294967297
// would go out as 1.
YResult HVPVideoCodingWriteInts(MDataEncoder* encoder, uint64_t field, const int64_t* values, uint64_t count)
{
    YSmartPtr<MDataEncoder> nested = encoder->nestedEncoder();
    if (!nested) return YMediaCodingFailure(kHVPVideoSource, __LINE__, kYResultFail);
    for (uint64_t index = 0; index < count; ++index)
        Y_MEDIA_CHECK(kHVPVideoSource, nested->encodeInt32(static_cast<int32_t>(values[index]), index));
    // The nested message is attached only once its fields are complete.
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeNested(nested.get(), field));
    return kYResultOK;
}

} // namespace

YResult HVPVideoEncodeRect(MDataEncoder* encoder, uint64_t field, YIntRect rect)
{
    // The order x, y, width, height must match the one HVPVideoDecodeRect uses to rebuild the
    // rectangle.
    const int64_t values[] = {rect.x, rect.y, rect.width, rect.height};
    return HVPVideoCodingWriteInts(encoder, field, values, 4);
}

YResult HVPVideoDecodeRect(MDataDecoder* decoder, uint64_t field, YIntRect* rect)
{
    YSmartPtr<MDataDecoder> nested;
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoCodingNested(decoder, field, &nested));
    int32_t values[4] = {0, 0, 0, 0};
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoCodingInts(nested.get(), values, 4));
    *rect = YIntRect{values[0], values[1], values[2], values[3]};
    return kYResultOK;
}

YResult HVPVideoEncodeSize(MDataEncoder* encoder, uint64_t field, YIntSize size)
{
    const int64_t values[] = {size.width, size.height};
    return HVPVideoCodingWriteInts(encoder, field, values, 2);
}

YResult HVPVideoDecodeSize(MDataDecoder* decoder, uint64_t field, YIntSize* size)
{
    YSmartPtr<MDataDecoder> nested;
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoCodingNested(decoder, field, &nested));
    int32_t values[2] = {0, 0};
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoCodingInts(nested.get(), values, 2));
    *size = YIntSize{values[0], values[1]};
    return kYResultOK;
}

YResult HVPVideoEncodeBitmap(MDataEncoder* encoder, uint64_t field, const YBitmap* bitmap)
{
    if (!bitmap) return YMediaCodingFailure(kHVPVideoSource, __LINE__, kYResultInvalidArguments);
    const YIntSize size = bitmap->size();
    YSmartPtr<MDataEncoder> nested = encoder->nestedEncoder();
    if (!nested) return YMediaCodingFailure(kHVPVideoSource, __LINE__, kYResultFail);
    Y_MEDIA_CHECK(kHVPVideoSource, nested->encodeInt32(static_cast<int32_t>(size.width), 0));
    Y_MEDIA_CHECK(kHVPVideoSource, nested->encodeInt32(static_cast<int32_t>(size.height), 1));
    Y_MEDIA_CHECK(kHVPVideoSource, nested->encodeInt32(static_cast<int32_t>(bitmap->pixelFormat()), 2));
    // A row here is pixels only. Copying row by row through pixelsOfRow drops any padding the
    // bitmap keeps between rows, so a 10x2 bitmap of 4-byte pixels is sent as 80 bytes. The
    // decoder assumes 4 bytes per pixel, so only such formats survive the round trip.
    const uint64_t row = uint64_t(size.width * bitmap->bytesPerPixel());
    std::vector<uint8_t> rows(row * uint64_t(size.height));
    for (int64_t y = 0; y < size.height; ++y) std::memcpy(rows.data() + uint64_t(y) * row, bitmap->pixelsOfRow(y), row);
    Y_MEDIA_CHECK(kHVPVideoSource, nested->encodeBytes(rows.data(), rows.size(), 3));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeNested(nested.get(), field));
    return kYResultOK;
}

YResult HVPVideoDecodeBitmap(MDataDecoder* decoder, uint64_t field, YSmartPtr<YBitmap>* bitmap)
{
    YSmartPtr<MDataDecoder> nested;
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoCodingNested(decoder, field, &nested));
    int32_t values[3] = {0, 0, 0};
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoCodingInts(nested.get(), values, 3));
    YSmartPtr<YData> rows;
    Y_MEDIA_CHECK(kHVPVideoSource, nested->decodeData(&rows, 3, 0));
    // Widened to 64 bits so that the size product below is not computed in 32.
    const int64_t width = values[0], height = values[1];
    // The order matters: both sides are bounded before they are multiplied. A 100x50 bitmap needs
    // at least 20000 bytes; surplus bytes are accepted, and a zero side needs none.
    if (width < 0 || height < 0 || width > kHVPVideoBitmapMaximumSide || height > kHVPVideoBitmapMaximumSide ||
        int64_t(rows->length()) < width * height * 4)
        return YMediaCodingFailure(kHVPVideoSource, __LINE__, kYResultFail);
    // The stride is width * 4, matching the unpadded rows the encoder writes.
    YSmartPtr<YBitmapGeneric> made =
        YBitmapGeneric::bitmapWithData(static_cast<YBitmapPixelFormat>(values[2]), width, height, width * 4, false,
                                       const_cast<uint8_t*>(static_cast<const uint8_t*>(rows->bytes())), true);
    if (!made) return YMediaCodingFailure(kHVPVideoSource, __LINE__, kYResultFail);
    *bitmap = made;
    return kYResultOK;
}

// The mode must not be null, as it is read at once. Physical size goes in field 1 and logical size
// in field 2; both have the same shape, so swapping them would decode without an error.
YResult HVPVideoEncodeDisplayMode(MDataEncoder* encoder, const HVDisplayMode* mode)
{
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeUInt32(mode->modeID(), 0));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoEncodeSize(encoder, 1, YIntSize{mode->physicalWidth(), mode->physicalHeight()}));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoEncodeSize(encoder, 2, YIntSize{mode->logicalWidth(), mode->logicalHeight()}));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeDouble(mode->scale(), 3));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeDouble(mode->refreshRate(), 4));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeUInt32(mode->bitsPerPixel(), 5));
    Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeUInt8(mode->interlaced() ? 1 : 0, 6));
    return kYResultOK;
}

YResult HVPVideoDecodeDisplayMode(MDataDecoder* decoder, YSmartPtr<HVDisplayMode>* mode)
{
    HVDisplayMode::Values values;
    YIntSize physical, logical;
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeUInt32(&values.modeID, 0, 0));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoDecodeSize(decoder, 1, &physical));
    Y_MEDIA_CHECK(kHVPVideoSource, HVPVideoDecodeSize(decoder, 2, &logical));
    Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeDouble(&values.scale, 3, 0));
    // Refresh rate, depth and interlacing may be missing. An absent field keeps its default of 0,
    // or false for interlacing, whereas the id, both sizes and the scale are required.
    if (decoder->countOfField(4)) Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeDouble(&values.refreshRate, 4, 0));
    if (decoder->countOfField(5)) Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeUInt32(&values.bitsPerPixel, 5, 0));
    uint8_t interlaced = 0;
    if (decoder->countOfField(6)) Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeUInt8(&interlaced, 6, 0));
    // Any nonzero byte counts as interlaced, though the encoder writes only 0 or 1.
    values.interlaced = interlaced != 0;
    values.physicalWidth = physical.width;
    values.physicalHeight = physical.height;
    values.logicalWidth = logical.width;
    values.logicalHeight = logical.height;
    *mode = YMake<HVDisplayMode>(values);
    return kYResultOK;
}

YResult HVPVideoEncodeList(MDataEncoder* encoder, uint64_t field, const std::vector<int64_t>& values)
{
    // Each value is another occurrence of the same field. An empty list writes nothing, and
    // HVPVideoDecodeList then counts zero occurrences and succeeds.
    for (int64_t value : values) Y_MEDIA_CHECK(kHVPVideoSource, encoder->encodeInt64(value, field));
    return kYResultOK;
}

// Appends to the vector without clearing it, so values already there stay in front; pass an empty
// one to get just the decoded list.
YResult HVPVideoDecodeList(MDataDecoder* decoder, uint64_t field, std::vector<int64_t>* values)
{
    const uint64_t count = decoder->countOfField(field);
    for (uint64_t index = 0; index < count; ++index) {
        int64_t value = 0;
        // The last argument selects the occurrence; the single-valued fields above pass 0 for the
        // first.
        Y_MEDIA_CHECK(kHVPVideoSource, decoder->decodeInt64(&value, field, index));
        values->push_back(value);
    }
    return kYResultOK;
}
