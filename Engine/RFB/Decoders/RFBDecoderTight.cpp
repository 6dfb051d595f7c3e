/*
 * Decodes one Tight rectangle per decode() call: a control byte first ends the zlib streams it
 * names, then selects a solid fill, a JPEG picture or basic compression. Basic rows may pass
 * through a palette or gradient filter, and come either plain or inflated from one of four streams
 * that live on between rectangles. writeRows() converts them straight into a 32-bit bitmap or
 * through a colour buffer. The converters depend on members set earlier: decode() sets the pixel
 * size, decodeBasic() the target and byte order, then readFilter() the row kind and palette.
 */
#include "Engine/RFB/Decoders/RFBDecoderTight.h"

#include "Engine/RFB/Decoders/RFBDecoderSupport.h"
#include "Engine/RFB/Decoders/RFBTightJPEG.h"
#include "RizuDuvadudova/YLog.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"

#include <algorithm>
#include <cstring>

const YClassName RFBDecoderTight::kClassName = "RFBDecoderTight";

namespace {

constexpr const char* kRFBDecoderTightFile = "Engine/RFB/Decoders/RFBDecoderTight";
constexpr const char* kRFBDecoderTightTag = "RFBDecoderTight";
// Compressed bytes read at once, and the budget shared by inflated rows and their colours.
constexpr uint32_t kPiece = 409600;
// This and kJPEG are compared with the upper four bits of the control byte; values below 8 mean
// basic compression.
constexpr uint8_t kFill = 8;
constexpr uint8_t kJPEG = 9;
// Tested against the whole control byte, not against the shifted type.
constexpr uint8_t kFilterFollows = 0x40;
constexpr uint8_t kFilterCopy = 0;
constexpr uint8_t kFilterPalette = 1;
constexpr uint8_t kFilterGradient = 2;
// Below this many bytes the row data comes uncompressed.
constexpr uint64_t kMinimumToCompress = 12;

YObject* createRFBDecoderTight()
{
    return new RFBDecoderTight();
}

// Guesses a channel from three neighbours, held to the channel's range: left 200, above 100 and
// above left 20 give 280, which becomes 255.
inline int32_t predict(int32_t left, int32_t above, int32_t aboveLeft, int32_t max)
{
    return std::clamp(left + above - aboveLeft, 0, max);
}

} // namespace

void RFBDecoderTight::registerClass()
{
    registerDecoder(kClassName, createRFBDecoderTight);
}

// The input store is as large as the biggest piece decodeCompressed() reads into it.
RFBDecoderTight::RFBDecoderTight() : input_(kPiece) {}

RFBDecoderTight::~RFBDecoderTight()
{
    // Only streams that went through inflateInit() and were not ended since may be ended here.
    for (int i = 0; i < 4; ++i)
        if (active_[i]) inflateEnd(&streams_[i]);
}

void* RFBDecoderTight::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RFBDecoder::cast(name);
}

YResult RFBDecoderTight::setup(RFBNetworkSource* source, YObject* layer)
{
    YResult result = RFBDecoder::setup(source, layer);
    YLog(kRFBDecoderTightTag, this, kYLogLevelDebug, "initialized.");
    return result;
}

YResult RFBDecoderTight::decode(const RFBPixelFormat& format, YIntRect rect)
{
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    // With 8 bits for each colour at depth 24 the padding byte is not sent, so a pixel takes three
    // bytes on the wire; other formats use their full pixel size.
    if (format.depth == 24 && format.redMax == 255 && format.greenMax == 255 && format.blueMax == 255)
        tpixelBytes_ = 3;
    else
        tpixelBytes_ = format.bitsPerPixel == 16 ? 2 : format.bitsPerPixel == 8 ? 1 : 4;
    // The bitmap's own format decides how 16-bit values are split into channels.
    rgb555_ = framebuffer()->pixelFormat() == kYBitmapFormatRGB555;
    uint8_t control = 0;
    RFB_DECODER_TRY(kRFBDecoderTightFile, source()->readExactly(&control, 1));
    // The reset bits count for every type, fill and JPEG included, so they are handled before the
    // type is looked at.
    RFB_DECODER_TRY(kRFBDecoderTightFile, resetStreams(control));
    const uint8_t type = control >> 4;
    if (type == kFill) return decodeFill(rect);
    if (type == kJPEG) return decodeJPEG(rect);
    if (type > kJPEG) {
        YLog(kRFBDecoderTightTag, this, kYLogLevelInfo, "max subencoding.");
        return kYResultFBInvalidMessageFormat;
    }
    return decodeBasic(control, rect);
}

// The low four bits each name a stream: 0x05 ends streams 0 and 2. An ended stream is only marked
// inactive; decodeBasic() starts it afresh when it is next needed.
YResult RFBDecoderTight::resetStreams(uint8_t control)
{
    for (int i = 0; i < 4; ++i) {
        if (!(control & (1 << i)) || !active_[i]) continue;
        // Cleared before inflateEnd(), so that a failure there does not make the destructor end
        // the same stream again.
        active_[i] = false;
        const int code = inflateEnd(&streams_[i]);
        if (code != Z_OK) {
            if (streams_[i].msg)
                YLog(kRFBDecoderTightTag, this, kYLogLevelInfo, "inflateEnd() error \"%s\".", streams_[i].msg);
            else
                YLog(kRFBDecoderTightTag, this, kYLogLevelInfo, "inflateEnd() error %d.", code);
            return kYResultZLibError;
        }
    }
    return kYResultOK;
}

// Reads a length of one to three bytes, lowest seven bits first, where the top bit says that
// another byte follows. 0x90 0x4E gives 16 + 78 * 128 = 10000. A length of zero is refused.
YResult RFBDecoderTight::readCompactLength(uint32_t* length)
{
    uint8_t b = 0;
    RFB_DECODER_TRY(kRFBDecoderTightFile, source()->readExactly(&b, 1));
    uint32_t value = b & 0x7F;
    if (b & 0x80) {
        RFB_DECODER_TRY(kRFBDecoderTightFile, source()->readExactly(&b, 1));
        value |= static_cast<uint32_t>(b & 0x7F) << 7;
        if (b & 0x80) {
            RFB_DECODER_TRY(kRFBDecoderTightFile, source()->readExactly(&b, 1));
            // The third byte has no continuation bit and gives all eight bits, so the largest
            // length is 4194303.
            value |= static_cast<uint32_t>(b) << 14;
        }
    }
    *length = value;
    if (value < 1) {
        YLog(kRFBDecoderTightTag, this, kYLogLevelInfo, "invalid compact length.");
        return kYResultFBInvalidMessageFormat;
    }
    return kYResultOK;
}

// Turns one wire pixel into a 32-bit colour with red in the lowest byte and opaque alpha. The
// result is not yet swapped for BGRA32; callers that write directly do that themselves.
uint32_t RFBDecoderTight::colorOf(const uint8_t* tpixel) const
{
    switch (tpixelBytes_) {
    case 1:
        return YPixelBGR233To32(tpixel[0]);
    case 2: {
        const uint16_t value = static_cast<uint16_t>(tpixel[0] | tpixel[1] << 8);
        return rgb555_ ? YPixel555To32(value) : YPixel565To32(value);
    }
    default:
        // Serves three-byte and four-byte pixels alike: a fourth byte is ignored and alpha is set
        // to 255.
        return static_cast<uint32_t>(tpixel[0]) | static_cast<uint32_t>(tpixel[1]) << 8 |
               static_cast<uint32_t>(tpixel[2]) << 16 | 0xFF000000u;
    }
}

YResult RFBDecoderTight::decodeFill(YIntRect rect)
{
    uint8_t tpixel[4];
    // A fill has no length and no filter, just one pixel; four bytes hold the largest pixel size.
    RFB_DECODER_TRY(kRFBDecoderTightFile, source()->readExactly(tpixel, static_cast<uint64_t>(tpixelBytes_)));
    framebuffer()->fillRectRGBA(colorOf(tpixel), rect);
    return kYResultOK;
}

YResult RFBDecoderTight::decodeJPEG(YIntRect rect)
{
    uint32_t length = 0;
    RFB_DECODER_TRY(kRFBDecoderTightFile, readCompactLength(&length));
    // The compressed picture stays in buffer() while zlibBuffer() serves as the line store, so the
    // two must remain separate during the decode.
    RFB_DECODER_TRY(kRFBDecoderTightFile, source()->readIntoBuffer(length, true));
    // The line buffer of the JPEG path holds one row of the rectangle, which may be wider than
    // the rows of basic compression: servers send any size.
    const uint64_t rowWidth = static_cast<uint64_t>(std::max<int64_t>(rect.width, kMaximumWidth));
    RFB_DECODER_TRY(kRFBDecoderTightFile, source()->ensureZlibBufferCapacity(rowWidth * 4));
    return RFBTightJPEG::decode(source()->buffer(), length, rect, framebuffer(), source()->zlibBuffer());
}

// Reads the optional filter and its palette, and reports through bits how many bits a pixel takes
// in the row data. It needs swap_ to be settled already, as the palette is stored in its final
// byte order.
YResult RFBDecoderTight::readFilter(uint8_t control, int64_t width, int32_t* bits)
{
    // Set back first, so that a rectangle without a filter does not inherit the one before it.
    rows_ = Rows::Copy;
    paletteSize_ = 0;
    *bits = tpixelBytes_ * 8;
    if (!(control & kFilterFollows)) return kYResultOK;
    uint8_t filter = 0;
    RFB_DECODER_TRY(kRFBDecoderTightFile, source()->readExactly(&filter, 1));
    if (filter == kFilterCopy) return kYResultOK;
    if (filter == kFilterGradient) {
        if (tpixelBytes_ == 3 || tpixelBytes_ == 2) {
            rows_ = tpixelBytes_ == 3 ? Rows::Gradient24 : Rows::Gradient16;
            // The row above the first one counts as all zero. The width was limited by
            // decodeBasic() before this call, which keeps the fill within the row store.
            std::fill_n(previousRow_, width * 3, 0);
        }
        return kYResultOK;
    }
    if (filter != kFilterPalette) {
        YLog(kRFBDecoderTightTag, this, kYLogLevelInfo, "(tight) unknown filterId received.");
        return kYResultFBInvalidMessageFormat;
    }
    uint8_t size = 0;
    RFB_DECODER_TRY(kRFBDecoderTightFile, source()->readExactly(&size, 1));
    // The byte is the count less one: 1 to 255 give 2 to 256 colours.
    if (size == 0) {
        YLog(kRFBDecoderTightTag, this, kYLogLevelInfo, "palette color count < 1.");
        return kYResultFBInvalidMessageFormat;
    }
    // Held in 32 bits because a size byte of 255 means 256 colours, one more than a byte can hold.
    const int32_t count = size + 1;
    uint8_t colours[256 * 4];
    RFB_DECODER_TRY(kRFBDecoderTightFile, source()->readExactly(colours, static_cast<uint64_t>(count * tpixelBytes_)));
    for (int32_t i = 0; i < count; ++i)
        palette_[i] = colorOf(colours + i * tpixelBytes_);
    // Palette colours are looked up per pixel: kept in the order the rows are written in.
    if (swap_)
        for (int32_t i = 0; i < count; ++i)
            palette_[i] = YPixelSwap(palette_[i]);
    paletteSize_ = count;
    // Two colours are packed eight pixels to a byte; larger palettes use one index byte per pixel.
    rows_ = count == 2 ? Rows::Palette1 : Rows::Palette8;
    *bits = count == 2 ? 1 : 8;
    return kYResultOK;
}

YResult RFBDecoderTight::decodeBasic(uint8_t control, YIntRect rect)
{
    // Only basic compression is limited in width (its row stores hold 2048 pixels); fill and
    // JPEG rectangles come in any size, a solid screen as one rectangle of its full width.
    if (rect.width > kMaximumWidth) return fail(kRFBDecoderTightFile, __LINE__, kYResultFBInvalidMessageFormat);
    // 32-bit bitmaps get the rows converted straight into them (in their own byte order).
    RFBFramebuffer* target = framebuffer();
    // Direct writing does no clipping of its own, so the whole rectangle must lie in the bitmap;
    // otherwise writeRows() goes through copyPixelsRGBA().
    direct_ = YBitmapIs32Bit(target->pixelFormat()) && RFBRectInside(target, rect);
    swap_ = direct_ && target->pixelFormat() == kYBitmapFormatBGRA32;
    int32_t bits = 0;
    RFB_DECODER_TRY(kRFBDecoderTightFile, readFilter(control, rect.width, &bits));
    // Rounded up, since each row starts on a new byte: 10 pixels at one bit take 2 bytes.
    const uint64_t rowBytes = (static_cast<uint64_t>(rect.width) * static_cast<uint64_t>(bits) + 7) / 8;
    const uint64_t total = rowBytes * static_cast<uint64_t>(rect.height);
    RFBNetworkSource* in = source();
    // Small data comes without a length and leaves the zlib streams alone: 3 x 1 pixels of three
    // bytes are 9 bytes and plain, while 4 x 1 are 12 and compressed. An empty rectangle also ends
    // here, so decodeCompressed() never divides by a zero rowBytes.
    if (total < kMinimumToCompress) {
        RFB_DECODER_TRY(kRFBDecoderTightFile, in->readIntoBuffer(total, true));
        RFB_DECODER_TRY(kRFBDecoderTightFile,
                        in->ensureZlibBufferCapacity(static_cast<uint64_t>(rect.width * rect.height) * 4));
        writeRows(in->buffer(), rowBytes, rect, rect.height);
        return kYResultOK;
    }
    // Bits 4 and 5 pick the stream. 0x60 means stream 2 with a filter byte following.
    const int32_t stream = (control >> 4) & 3;
    // A stream that is already running keeps its history, which later rectangles may refer back
    // to; starting it anew without a reset bit would break them.
    if (!active_[stream]) {
        // zlib reads the allocator fields and the input pointer in inflateInit(), so they have to
        // be zero first.
        std::memset(&streams_[stream], 0, sizeof streams_[stream]);
        const int code = inflateInit(&streams_[stream]);
        if (code != Z_OK) {
            if (streams_[stream].msg)
                YLog(kRFBDecoderTightTag, this, kYLogLevelInfo, "inflateInit() error \"%s\".", streams_[stream].msg);
            else
                YLog(kRFBDecoderTightTag, this, kYLogLevelInfo, "inflateInit() error %d.", code);
            return kYResultZLibError;
        }
        active_[stream] = true;
    }
    return decodeCompressed(stream, rect, rowBytes, bits);
}

// Inflates piece by piece and writes each batch of complete rows at once, so memory stays bounded
// whatever the height. A row cut off at the end of a batch is carried over to the next.
YResult RFBDecoderTight::decodeCompressed(int32_t stream, YIntRect rect, uint64_t rowBytes, int32_t bits)
{
    uint32_t length = 0;
    RFB_DECODER_TRY(kRFBDecoderTightFile, readCompactLength(&length));
    RFBNetworkSource* in = source();
    // Inflated rows and their colours share the budget in the ratio of their sizes.
    const uint64_t area =
        (static_cast<uint64_t>(bits) * kPiece / static_cast<uint64_t>(bits + 32)) & ~uint64_t(3);
    // At 24 bits the area is 175540 bytes, which holds 28 rows of 2048 pixels; their colours need
    // 229376 bytes, and both together stay under kPiece. No batch can have more complete rows than
    // this, so the colour buffer is large enough for each.
    const uint64_t rowsPerChunk = area / rowBytes;
    RFB_DECODER_TRY(kRFBDecoderTightFile, in->ensureBufferCapacity(area));
    RFB_DECODER_TRY(kRFBDecoderTightFile,
                    in->ensureZlibBufferCapacity(rowsPerChunk * static_cast<uint64_t>(rect.width) * 4));
    uint8_t* out = in->buffer();
    z_stream& z = streams_[stream];
    // Bytes of an unfinished row waiting at the front of out. This stays below rowBytes, so there
    // is always room left for inflate().
    uint64_t carry = 0;
    int64_t rowsDone = 0;
    uint32_t remaining = length;
    while (remaining > 0) {
        const uint32_t piece = std::min(remaining, kPiece);
        // The compressed bytes go into a store of their own because buffer() holds the inflated
        // rows.
        RFB_DECODER_TRY(kRFBDecoderTightFile, in->readExactly(input_.data(), piece));
        remaining -= piece;
        z.next_in = input_.data();
        z.avail_in = piece;
        for (;;) {
            z.next_out = out + carry;
            z.avail_out = static_cast<uInt>(area - carry);
            const int code = inflate(&z, Z_SYNC_FLUSH);
            // Z_BUF_ERROR only means that no progress was possible, for example with the input
            // used up; the next piece carries on from there.
            if (code != Z_OK && code != Z_STREAM_END && code != Z_BUF_ERROR) {
                if (z.msg)
                    YLog(kRFBDecoderTightTag, this, kYLogLevelInfo, "inflate() error \"%s\".", z.msg);
                else
                    YLog(kRFBDecoderTightTag, this, kYLogLevelInfo, "inflate() error %d.", code);
                return kYResultZLibError;
            }
            const uint64_t have = area - z.avail_out;
            const int64_t complete = static_cast<int64_t>(have / rowBytes);
            // Checked before writing, so that surplus rows are not drawn below the rectangle.
            if (rowsDone + complete > rect.height) break;
            if (complete > 0) {
                writeRows(out, rowBytes, YIntRect{rect.x, rect.y + rowsDone, rect.width, complete}, complete);
                rowsDone += complete;
            }
            // With rows of 300 bytes and 1000 at hand, three rows are written and the last 100
            // bytes move to the front. The two ranges may overlap, hence memmove.
            carry = have - static_cast<uint64_t>(complete) * rowBytes;
            std::memmove(out, out + have - carry, carry);
            // Space left over means that inflate() ran out of input. A full buffer may hide more
            // output, so it is called again before the next piece is read.
            if (z.avail_out != 0 || code != Z_OK) break;
        }
        // More bytes than the rectangle needs: the rest is not read, and the leftover carry makes
        // the check below fail.
        if (rowsDone > rect.height || (rowsDone == rect.height && carry > 0)) break;
    }
    // Missing rows and a partial last row are both refused; rows written before that stay in the
    // framebuffer.
    if (rowsDone != rect.height || carry != 0) {
        YLog(kRFBDecoderTightTag, this, kYLogLevelInfo, "wrong number of scan lines, processed = %d, rect height = %d.",
             static_cast<int32_t>(rowsDone), static_cast<int32_t>(rect.height));
        return kYResultFBInvalidMessageFormat;
    }
    return kYResultOK;
}

// Expects rows to be count rows high. Unless direct_ is set, the caller must already have made
// room in zlibBuffer() for four bytes per pixel of the batch.
void RFBDecoderTight::writeRows(const uint8_t* in, uint64_t rowBytes, YIntRect rows, int64_t count)
{
    RFBFramebuffer* target = framebuffer();
    if (direct_) {
        // The lock covers one batch only, so it is not held while waiting for the network.
        RFBLayerLock hold(layer());
        // Counted in pixels, because out is a pointer to 32-bit values.
        const int64_t stride = target->rowBytes() / 4;
        uint32_t* out = reinterpret_cast<uint32_t*>(target->pixelData()) + rows.y * stride + rows.x;
        convertRows(in, rowBytes, count, rows.width, out, stride);
        return;
    }
    uint32_t* colours = reinterpret_cast<uint32_t*>(source()->zlibBuffer());
    convertRows(in, rowBytes, count, rows.width, colours, rows.width);
    target->copyPixelsRGBA(source()->zlibBuffer(), rows);
}

// The stride is the bitmap's row length when writing directly, or the width when the colours are
// packed for copyPixelsRGBA(). Gradient rows must come once each and from top to bottom, as each
// one builds on the row before.
void RFBDecoderTight::convertRows(const uint8_t* in, uint64_t rowBytes, int64_t count, int64_t width,
                                  uint32_t* out, int64_t stride)
{
    // Red and blue change places for a BGRA32 bitmap written directly.
    const int red = swap_ ? 2 : 0;
    const int blue = swap_ ? 0 : 2;
    for (int64_t y = 0; y < count; ++y, in += rowBytes, out += stride) {
        switch (rows_) {
        case Rows::Copy:
            if (tpixelBytes_ == 3) {
                for (int64_t x = 0; x < width; ++x)
                    out[x] = static_cast<uint32_t>(in[x * 3 + red]) |
                             static_cast<uint32_t>(in[x * 3 + 1]) << 8 |
                             static_cast<uint32_t>(in[x * 3 + blue]) << 16 | 0xFF000000u;
            } else {
                for (int64_t x = 0; x < width; ++x)
                    out[x] =
                        swap_ ? YPixelSwap(colorOf(in + x * tpixelBytes_)) : colorOf(in + x * tpixelBytes_);
            }
            break;
        case Rows::Palette1:
            for (int64_t x = 0; x < width; ++x)
                out[x] = palette_[(in[x / 8] >> (7 - x % 8)) & 1];
            break;
        case Rows::Palette8:
            for (int64_t x = 0; x < width; ++x)
                out[x] = palette_[in[x]];
            break;
        case Rows::Gradient24:
            gradient24(in, width, out);
            break;
        case Rows::Gradient16:
            gradient16(in, width, out);
            break;
        }
    }
}

// Each byte is the difference from the prediction, added modulo 256: a prediction of 255 and a
// received 3 give 2. previousRow_ outlives the call, so prediction carries on across batches.
void RFBDecoderTight::gradient24(const uint8_t* in, int64_t width, uint32_t* out)
{
    int32_t left[3] = {0, 0, 0};
    int32_t aboveLeft[3] = {0, 0, 0};
    for (int64_t x = 0; x < width; ++x) {
        uint32_t colour = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            uint16_t& above = previousRow_[x * 3 + c];
            const int32_t value = (in[x * 3 + c] + predict(left[c], above, aboveLeft[c], 255)) & 255;
            // The old value is saved before it is overwritten, since it is the above-left
            // neighbour of the next pixel.
            aboveLeft[c] = above;
            above = static_cast<uint16_t>(value);
            left[c] = value;
            colour |= static_cast<uint32_t>(value) << (8 * c);
        }
        // Swapped only on output; the prediction state keeps red, green, blue order.
        out[x] = swap_ ? YPixelSwap(colour) : colour;
    }
}

// Works like gradient24(), but on channels cut out of a 16-bit value, each wrapping at its own
// width.
void RFBDecoderTight::gradient16(const uint8_t* in, int64_t width, uint32_t* out)
{
    // Red, green, blue: where each sits in the little-endian value and how wide it is.
    const int32_t shift[3] = {rgb555_ ? 10 : 11, 5, 0};
    const int32_t max[3] = {31, rgb555_ ? 31 : 63, 31};
    int32_t left[3] = {0, 0, 0};
    int32_t aboveLeft[3] = {0, 0, 0};
    for (int64_t x = 0; x < width; ++x) {
        const int32_t received = in[x * 2] | in[x * 2 + 1] << 8;
        uint32_t colour = 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            uint16_t& above = previousRow_[x * 3 + c];
            // Every max is a run of one bits, so it serves both as the clamp limit and as the
            // mask: in a 5-bit channel, a prediction of 30 plus a received 4 wraps to 2.
            const int32_t value =
                (((received >> shift[c]) & max[c]) + predict(left[c], above, aboveLeft[c], max[c])) & max[c];
            aboveLeft[c] = above;
            above = static_cast<uint16_t>(value);
            left[c] = value;
            // Widened to eight bits by shifting alone, six-bit green by 2 and five-bit channels by
            // 3, so a full 31 becomes 248.
            colour |= static_cast<uint32_t>(value << (max[c] == 63 ? 2 : 3)) << (8 * c);
        }
        out[x] = swap_ ? YPixelSwap(colour) : colour;
    }
}
