/*
 * Decodes a ZRLE rectangle in two stages: decode reads the length and the compressed bytes into
 * the network buffer and inflateAll expands them into the zlib buffer; then a Reader walks the
 * result tile by tile. decodeTile picks the form of a tile from its first byte and draws it
 * through the framebuffer's copies and fills or through paintTile. decode sets cpixel_ and format_
 * before any tile is read, because pixelOf and the tile code depend on both. The network buffer
 * becomes the scratch tile only after inflating, when its compressed bytes are no longer needed.
 */
#include "Engine/RFB/Decoders/RFBDecoderZRLE.h"

#include "Engine/RFB/Decoders/RFBDecoderSupport.h"
#include "RizuDuvadudova/YLog.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"

#include <algorithm>
#include <cstring>

const YClassName RFBDecoderZRLE::kClassName = "RFBDecoderZRLE";

namespace {

constexpr const char* kRFBDecoderZRLEFile = "Engine/RFB/Decoders/RFBDecoderZRLE";
constexpr int64_t kTile = 64;
// One full tile of 32-bit pixels: 64 * 64 * 4 = 16384 bytes.
constexpr uint64_t kScratchBytes = kTile * kTile * 4;

YObject* createRFBDecoderZRLE()
{
    return new RFBDecoderZRLE();
}

} // namespace

// The inflated bytes of one rectangle, taken in order and never past their end.
struct RFBDecoderZRLE::Reader {
    // Points into the zlib buffer, which must not be grown or refilled while tiles are read.
    const uint8_t* at;
    uint64_t left;

    // Returns null and moves nothing when fewer than n bytes are left, so callers test the pointer
    // before they use it.
    const uint8_t* take(uint64_t n)
    {
        if (n > left) return nullptr;
        const uint8_t* here = at;
        at += n;
        left -= n;
        return here;
    }
    bool byte(uint8_t* out)
    {
        if (left == 0) return false;
        *out = *at++;
        --left;
        return true;
    }
    // 1 plus the sum of the bytes, each 255 calling for another.
    bool runLength(uint64_t* out)
    {
        // The bytes 255, 44 give 1 + 255 + 44 = 300. A length that is an exact multiple of 255
        // plus 1 ends with a 0 byte: 255, 255, 0 is 511.
        uint64_t run = 1;
        uint8_t b = 0;
        do {
            if (!byte(&b)) return false;
            run += b;
        } while (b == 255);
        *out = run;
        return true;
    }
};

void RFBDecoderZRLE::registerClass()
{
    registerDecoder(kClassName, createRFBDecoderZRLE);
}

// One inflater serves the decoder's whole life, since each rectangle continues the zlib stream of
// the one before.
RFBDecoderZRLE::RFBDecoderZRLE() : inflater_(YMake<YZLibHelper>())
{
    YLog("RFBDecoderZRLE", this, kYLogLevelInfo, "initialized.");
}

void* RFBDecoderZRLE::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RFBDecoder::cast(name);
}

uint32_t RFBDecoderZRLE::pixelOf(const uint8_t* bytes) const
{
    uint32_t rgba = 0;
    switch (cpixel_) {
    case 3:
        return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
               static_cast<uint32_t>(bytes[2]) << 16 | 0xFF000000u;
    case 2: {
        // Low byte first: 0x1F, 0x7C is 0x7C1F. Whether that is read as 555 or 565 follows the
        // bitmap, not the format passed to decode.
        const uint16_t value = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
        rgba = format_ == kYBitmapFormatRGB555 ? YPixel555To32(value) : YPixel565To32(value);
        break;
    }
    default:
        rgba = YPixelBGR233To32(bytes[0]);
        break;
    }
    // For a 16-bit bitmap the RGBA word stays as it is, because copyPixels32 packs it later.
    return YBitmapIs32Bit(format_) ? YPixelRGBAFor32Target(rgba, format_) : rgba;
}

YResult RFBDecoderZRLE::decode(const RFBPixelFormat& format, YIntRect rect)
{
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    // 32-bit pixels travel as 3 bytes, without the unused one. Sizes other than 16 and 32 count as
    // one byte.
    cpixel_ = format.bitsPerPixel == 16 ? 2 : format.bitsPerPixel == 32 ? 3 : 1;
    format_ = framebuffer()->pixelFormat();
    RFBNetworkSource* in = source();
    uint8_t prefix[4];
    RFB_DECODER_TRY(kRFBDecoderZRLEFile, in->readExactly(prefix, 4));
    // The length is big-endian, unlike the pixels: 0, 0, 1, 2 is 258.
    const uint32_t length = static_cast<uint32_t>(prefix[0]) << 24 | static_cast<uint32_t>(prefix[1]) << 16 |
                            static_cast<uint32_t>(prefix[2]) << 8 | prefix[3];
    RFB_DECODER_TRY(kRFBDecoderZRLEFile, in->readIntoBuffer(length, true));
    // Rounds up to whole tiles: 65 x 1 gives (65 + 63) / 64 = 2 across and 1 down. Each tile adds
    // one byte to the estimate for its leading form byte.
    const uint64_t tiles = static_cast<uint64_t>((rect.width + kTile - 1) / kTile) *
                           static_cast<uint64_t>((rect.height + kTile - 1) / kTile);
    uint64_t produced = 0;
    RFB_DECODER_TRY(kRFBDecoderZRLEFile,
                    inflateAll(length, static_cast<uint64_t>(rect.width * rect.height * cpixel_) + tiles + 64,
                               &produced));
    // The compressed bytes are used up: the network buffer is the tile scratch now.
    RFB_DECODER_TRY(kRFBDecoderZRLEFile, in->ensureBufferCapacity(kScratchBytes));
    // Built after inflateAll, since growing the zlib buffer there can change its address.
    Reader reader{in->zlibBuffer(), produced};
    // Tiles come left to right, then down. They share one Reader, so each starts where the last
    // one stopped.
    for (int64_t y = 0; y < rect.height; y += kTile)
        for (int64_t x = 0; x < rect.width; x += kTile) {
            YIntRect tile{rect.x + x, rect.y + y, std::min(kTile, rect.width - x),
                          std::min(kTile, rect.height - y)};
            RFB_DECODER_TRY(kRFBDecoderZRLEFile, decodeTile(reader, tile));
        }
    return kYResultOK;
}

// The estimate only sizes the first allocation and is cut to 4 MiB (1 << 22). The loop doubles the
// buffer whenever it is full, so the output may exceed the estimate.
YResult RFBDecoderZRLE::inflateAll(uint32_t length, uint64_t expected, uint64_t* produced)
{
    RFBNetworkSource* in = source();
    // A first guess at the output; the buffer grows when the data needs more.
    RFB_DECODER_TRY(kRFBDecoderZRLEFile, in->ensureZlibBufferCapacity(std::min<uint64_t>(expected, uint64_t(1) << 22)));
    RFBInflateInput input{in->buffer(), length};
    uint64_t done = 0;
    for (;;) {
        uint64_t capacity = in->zlibBufferCapacity();
        if (done == capacity) {
            RFB_DECODER_TRY(kRFBDecoderZRLEFile, in->ensureZlibBufferCapacity(capacity * 2));
            capacity = in->zlibBufferCapacity();
        }
        const uint32_t room = static_cast<uint32_t>(std::min<uint64_t>(capacity - done, UINT32_MAX));
        uint32_t produced32 = 0;
        // The output address is fetched on each pass because the buffer may have grown since the
        // last one.
        YResult result =
            RFBInflateExactly(inflater_.get(), input, in->zlibBuffer() + done, room, &produced32);
        done += produced32;
        if (result == kYResultZLibError) return result;
        // Short of the room: everything is inflated and flushed.
        if (result == kYResultZLibBufError) break;
        // Output that exactly fills the room calls for another pass even with no input left, as
        // zlib may still hold back bytes.
        if (input.length == 0 && produced32 < room) break;
    }
    *produced = done;
    return kYResultOK;
}

// count is at most 127 in both callers, which fits the 128 entries. Entries past count keep their
// earlier values.
YResult RFBDecoderZRLE::readPalette(Reader& in, int32_t count)
{
    const uint8_t* bytes = in.take(static_cast<uint64_t>(count * cpixel_));
    if (!bytes) return kYResultFBInvalidMessageFormat;
    for (int32_t i = 0; i < count; ++i)
        palette_[i] = pixelOf(bytes + i * cpixel_);
    return kYResultOK;
}

// The first byte chooses the form: 0 raw, 1 solid, 2 to 127 packed palette, 128 plain runs, 129 to
// 255 runs with a palette.
YResult RFBDecoderZRLE::decodeTile(Reader& in, YIntRect tile)
{
    uint8_t subencoding = 0;
    if (!in.byte(&subencoding)) return kYResultFBInvalidMessageFormat;
    RFBFramebuffer* target = framebuffer();
    uint32_t* scratch = reinterpret_cast<uint32_t*>(source()->buffer());
    const uint64_t pixels = static_cast<uint64_t>(tile.width * tile.height);
    if (subencoding == 0) {
        const uint8_t* bytes = in.take(pixels * static_cast<uint64_t>(cpixel_));
        if (!bytes) return kYResultFBInvalidMessageFormat;
        RFBLayerLock hold(layer());
        if (cpixel_ == 1) {
            target->copyPixels8(bytes, tile);
        } else if (cpixel_ == 2) {
            target->copyPixels16(bytes, tile);
        } else if (YBitmapIs32Bit(format_)) {
            target->copyPixels24(bytes, tile);
        } else {
            // A 16-bit bitmap cannot take 3-byte pixels directly, so they are widened in the
            // scratch, which decode has made large enough for a full tile.
            for (uint64_t i = 0; i < pixels; ++i)
                scratch[i] = pixelOf(bytes + i * 3);
            target->copyPixels32(source()->buffer(), tile);
        }
        return kYResultOK;
    }
    if (subencoding == 1) {
        const uint8_t* bytes = in.take(static_cast<uint64_t>(cpixel_));
        if (!bytes) return kYResultFBInvalidMessageFormat;
        RFBLayerLock hold(layer());
        if (cpixel_ == 1)
            target->fillRect8(bytes[0], tile);
        else if (cpixel_ == 2)
            target->fillRect16(static_cast<uint16_t>(bytes[0] | bytes[1] << 8), tile);
        else
            target->fillRectPixel(pixelOf(bytes), tile);
        return kYResultOK;
    }
    // Palette and run tiles: straight into the rows of a 32-bit bitmap under the layer lock, else
    // through the scratch and the framebuffer's packing copy.
    if (YBitmapIs32Bit(format_) && RFBRectInside(target, tile)) {
        // The lock lasts until the return, so it is released as well when paintTile fails on short
        // data.
        RFBLayerLock hold(layer());
        // The stride counts pixels, not bytes. These writes are not clipped, which is why the tile
        // must first lie inside the framebuffer.
        const int64_t stride = target->rowBytes() / 4;
        uint32_t* rows = reinterpret_cast<uint32_t*>(target->pixelData()) + tile.y * stride + tile.x;
        return paintTile(in, tile, subencoding, rows, stride);
    }
    // In the scratch the rows follow each other without gaps. A failure returns before the copy
    // and leaves the bitmap untouched, whereas the direct path may have drawn part of the tile.
    RFB_DECODER_TRY(kRFBDecoderZRLEFile, paintTile(in, tile, subencoding, scratch, tile.width));
    target->copyPixels32(source()->buffer(), tile);
    return kYResultOK;
}

YResult RFBDecoderZRLE::paintTile(Reader& in, YIntRect tile, uint8_t subencoding, uint32_t* rows,
                                  int64_t stride)
{
    // Forms 0 and 1 never get here, so packedTile receives at least 2 colours. For runs the
    // palette size is what exceeds 128: 130 means 2 colours.
    if (subencoding < 128) return packedTile(in, tile, subencoding, rows, stride);
    if (subencoding == 128) return runTile(in, tile, false, rows, stride);
    if (YResult read = readPalette(in, subencoding - 128); read < 0) return read;
    return runTile(in, tile, true, rows, stride);
}

YResult RFBDecoderZRLE::packedTile(Reader& in, YIntRect tile, int32_t count, uint32_t* rows, int64_t stride)
{
    if (YResult read = readPalette(in, count); read < 0) return read;
    const int32_t bits = count == 2 ? 1 : count <= 4 ? 2 : count <= 16 ? 4 : 8;
    // Every row starts on a new byte: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes.
    const uint64_t rowBytes = (static_cast<uint64_t>(tile.width) * bits + 7) / 8;
    const uint8_t* indices = in.take(rowBytes * static_cast<uint64_t>(tile.height));
    if (!indices) return kYResultFBInvalidMessageFormat;
    // With 8 bits the mask is 0x7F, not 0xFF, which keeps the index within the 128 palette
    // entries.
    const uint32_t mask = bits == 8 ? 0x7F : (1u << bits) - 1;
    for (int64_t y = 0; y < tile.height; ++y) {
        const uint8_t* row = indices + static_cast<uint64_t>(y) * rowBytes;
        uint32_t* out = rows + y * stride;
        for (int64_t x = 0; x < tile.width; ++x) {
            const int64_t bit = x * bits;
            // The leftmost pixel sits in the highest bits. With 2 bits a pixel, x = 5 starts at
            // bit 10: byte 1, shifted right by 8 - 2 - 2 = 4.
            const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & mask;
            out[x] = palette_[index];
        }
    }
    return kYResultOK;
}

YResult RFBDecoderZRLE::runTile(Reader& in, YIntRect tile, bool withPalette, uint32_t* rows, int64_t stride)
{
    int64_t x = 0;
    int64_t y = 0;
    uint32_t* row = rows;
    // Each pass takes at least one byte or fails, so the inflated data bounds the loop.
    while (y < tile.height) {
        uint32_t value = 0;
        uint64_t run = 1;
        if (withPalette) {
            uint8_t item = 0;
            if (!in.byte(&item)) return kYResultFBInvalidMessageFormat;
            value = palette_[item & 0x7F];
            // The top bit says that a run length follows; without it the item is a single pixel.
            // The bytes 128, 2 draw colour 0 three times.
            if (item >= 128 && !in.runLength(&run)) return kYResultFBInvalidMessageFormat;
        } else {
            const uint8_t* bytes = in.take(static_cast<uint64_t>(cpixel_));
            if (!bytes || !in.runLength(&run)) return kYResultFBInvalidMessageFormat;
            value = pixelOf(bytes);
        }
        // The run goes on over the rows and stops at the tile's end.
        while (run > 0 && y < tile.height) {
            // Compared as unsigned 64-bit values before narrowing, so a very long run is cut to
            // the rest of the row first.
            const int64_t n =
                static_cast<int64_t>(std::min<uint64_t>(run, static_cast<uint64_t>(tile.width - x)));
            if (n == 1)
                row[x] = value;
            else
                std::fill_n(row + x, n, value);
            run -= static_cast<uint64_t>(n);
            x += n;
            // A run of 300 in a 64 x 1 tile draws 64 pixels here, y reaches the height, and the
            // other 236 are dropped.
            if (x == tile.width) {
                x = 0;
                ++y;
                row += stride;
            }
        }
    }
    return kYResultOK;
}
