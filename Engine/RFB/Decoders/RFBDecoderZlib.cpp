/*
 * Turns zlib-compressed rectangles from the network source into pixels in the framebuffer. decode
 * checks readiness and branches on mode_; the row-based paths share inflateRows, the 1-bit and
 * 4-bit ones share decodePacked, and both feed the single inflater_, whose history runs from one
 * rectangle to the next, so rectangles must be decoded in arrival order and drained to their last
 * compressed byte. decodeSolMonoZip stands apart: it uncompresses a rectangle in a single call
 * without inflater_, then walks the parts packed inside. Compressed data waits in the source's
 * network buffer and inflated data in its zlib buffer, so a later read or inflate overwrites what
 * an earlier one left.
 */
#include "Engine/RFB/Decoders/RFBDecoderZlib.h"

#include "Engine/RFB/Decoders/RFBDecoderSupport.h"
#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YLog.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"

#include <cstring>
#include <mutex>

const YClassName RFBDecoderZlib::kClassName = "RFBDecoderZlib";

namespace {

constexpr const char* kRFBDecoderZlibFile = "Engine/RFB/Decoders/RFBDecoderZlib";
constexpr const char* kRFBDecoderZlibTag = "RFBDecoderZlib";
// Sizes drain_ in the constructor and is also the room passed to RFBInflateDrain, so the two uses
// must stay equal.
constexpr uint32_t kDrainSize = 8192;

// The kind of a SolMonoZip part decides what follows its 12-byte header: one pixel value for
// solid, a mask and one colour for each set bit for list, a mask and exactly two colours for
// two-colour. Kind 0 is plain pixels.
constexpr uint32_t kSolidKind = 0xFFFF0005u;
constexpr uint32_t kListKind = 0xFFFF0002u;
constexpr uint32_t kTwoColourKind = 0xFFFF0003u;

YObject* createRFBDecoderZlib()
{
    return new RFBDecoderZlib();
}

uint32_t load32BE(const uint8_t* p)
{
    // The bytes are widened before the shift, because p[0] << 24 in a signed int would overflow
    // for bytes of 0x80 and up.
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

uint16_t load16BE(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// A big-endian 0-R5-G5-B5 value (as read little-endian) in RGB565, green widened by one bit.
uint16_t color15To565(uint16_t v)
{
    // With the bytes swapped, red and the top two green bits sit in bits 0 to 6, the low three
    // green bits in 13 to 15 and blue in 8 to 12. White, 7F FF on the wire, is read as 0xFF7F and
    // gives 0xFE00 | 0x01C0 | 0x001F = 0xFFDF: the added green bit, bit 5, stays 0.
    return static_cast<uint16_t>(((v << 9) & 0xFE00) | ((v >> 13) << 6) | ((v >> 8) & 0x1F));
}

uint16_t color15To555(uint16_t v)
{
    // Only the byte order differs from RGB555, so a swap is the whole conversion: 0xFF7F becomes
    // 0x7FFF.
    return static_cast<uint16_t>((v >> 8) | (v << 8));
}

// A colour of `size` bytes as a raw pixel of the bitmap's format, converted the way the pixel
// copies of that size convert (BGR233 and 16-bit values widened, 32-bit values unchanged on
// 32-bit bitmaps and packed from RGBA32 on 16-bit ones).
uint32_t targetPixel(int32_t size, uint32_t value, YBitmapPixelFormat format)
{
    const bool wide = YBitmapIs32Bit(format);
    uint32_t rgba = 0;
    switch (size) {
    case 1:
        rgba = YPixelBGR233To32(static_cast<uint8_t>(value));
        break;
    case 2:
        if (!wide) return value & 0xFFFF;
        rgba = format == kYBitmapFormatRGB555 ? YPixel555To32(static_cast<uint16_t>(value))
                                              : YPixel565To32(static_cast<uint16_t>(value));
        break;
    default:
        return wide ? value : YPixelRGBAFor16Target(value, format);
    }
    return wide ? YPixelRGBAFor32Target(rgba, format) : YPixelRGBAFor16Target(rgba, format);
}

// Counts the set bits among the first `bits` bits, taking the low bits of a last partial byte. For
// 10 bits it counts all of mask[0] and mask[1] & 3; for a multiple of eight it does not touch the
// byte after the run.
uint64_t countSetBits(const uint8_t* mask, uint64_t bits)
{
    uint64_t count = 0;
    for (uint64_t i = 0; i < bits / 8; ++i)
        count += static_cast<uint64_t>(__builtin_popcount(mask[i]));
    if (bits % 8)
        count += static_cast<uint64_t>(__builtin_popcount(mask[bits / 8] & ((1u << (bits % 8)) - 1)));
    return count;
}

} // namespace

void RFBDecoderZlib::registerClass()
{
    registerDecoder(kClassName, createRFBDecoderZlib);
}

int32_t RFBDecoderZlib::modeForEncoding(int32_t encoding)
{
    switch (encoding) {
    case 1000:
        return kModeMono;
    case 1001:
        return kModeGray4;
    case 1002:
        return kModeColor15;
    case -65528:
        return kModeSolMonoZip;
    default:
        return kModeStandard;
    }
}

RFBDecoderZlib::RFBDecoderZlib() : inflater_(YMake<YZLibHelper>()), drain_(kDrainSize) {}

void* RFBDecoderZlib::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RFBDecoder::cast(name);
}

// Nothing is read from the source until checkReady has passed. Only two modes look at the format:
// SolMonoZip takes its bits per pixel, and the standard mode hands it to the base class. The
// reduced-colour modes have a fixed pixel layout of their own.
YResult RFBDecoderZlib::decode(const RFBPixelFormat& format, YIntRect rect)
{
    if (YResult ready = checkReady(rect); ready < 0) return ready;
    switch (mode_) {
    case kModeMono:
        return decodeMono(rect);
    case kModeGray4:
        return decodeGray4(rect);
    case kModeColor15:
        return decodeColor15(rect);
    case kModeSolMonoZip:
        return decodeSolMonoZip(format.bitsPerPixel, rect);
    case kModeStandard:
        return RFBDecoder::decode(format, rect);
    default:
        return kYResultFail;
    }
}

// Reads a four-byte big-endian length, then that many bytes: 00 00 01 2C asks for 300. The data
// lies in source()->buffer() and must be consumed before that buffer is used for anything else.
YResult RFBDecoderZlib::readCompressed(uint32_t* length)
{
    uint8_t prefix[4];
    RFB_DECODER_TRY(kRFBDecoderZlibFile, source()->readExactly(prefix, 4));
    *length = load32BE(prefix);
    RFB_DECODER_TRY(kRFBDecoderZlibFile, source()->readIntoBuffer(*length, true));
    return kYResultOK;
}

// Shared path of the 8, 15, 16 and 32-bit rows. The rectangle is checked first, since direct rows
// are written through a raw pointer into the bitmap. The compressed bytes are read in full before
// the layer lock is taken, so the lock is not held while waiting for the network. `write` runs
// under that lock, after its row has been inflated completely.
template <class WriteRow>
YResult RFBDecoderZlib::inflateRows(YIntRect rect, uint32_t bytesPerRow, bool direct, bool shortIsSuccess,
                                    WriteRow write)
{
    RFBFramebuffer* target = framebuffer();
    if (!RFBRectInside(target, rect)) return fail(kRFBDecoderZlibFile, __LINE__, kYResultFBInvalidMessageFormat);
    uint32_t length = 0;
    RFB_DECODER_TRY(kRFBDecoderZlibFile, readCompressed(&length));
    // One row of scratch is enough, because a row that is not direct is handed to `write` before
    // the next one overwrites it.
    RFB_DECODER_TRY(kRFBDecoderZlibFile, source()->ensureZlibBufferCapacity(bytesPerRow));
    RFBInflateInput input{source()->buffer(), length};
    YResult result = kYResultOK;
    {
        // Stride, format and base pointer are read under the same lock that covers the writes, so
        // they describe the bitmap the rows go into.
        RFBLayerLock hold(layer());
        const int64_t stride = target->rowBytes();
        const int64_t pixelBytes = YBitmapBytesPerPixel(target->pixelFormat());
        uint8_t* base = target->pixelData();
        // Rows that lie back to back in the bitmap (whole-width rectangles) take one inflate call.
        const bool together =
            direct && stride == static_cast<int64_t>(bytesPerRow) && rect.height > 1 &&
            static_cast<uint64_t>(stride) * static_cast<uint64_t>(rect.height) <= UINT32_MAX;
        // A direct row as long as the stride inside the bitmap implies rect.x is 0, so the offset
        // needs only rect.y. With 3200-byte rows and 600 lines, one call inflates 1,920,000 bytes.
        // The product is held to 32 bits because the inflate size is cast to uint32_t.
        if (together && bytesPerRow > 0) {
            result = RFBInflateExactly(inflater_.get(), input, base + rect.y * stride,
                                       static_cast<uint32_t>(stride * rect.height));
            if (result == kYResultOK)
                for (int64_t row = 0; row < rect.height; ++row)
                    write(base + (rect.y + row) * stride, rect.y + row);
        }
        // `input` carries its position from row to row, so the rows must be inflated from top to
        // bottom. The loop ends at the first row that cannot be filled.
        for (int64_t row = 0; !together && row < rect.height && bytesPerRow > 0 && result == kYResultOK;
             ++row) {
            uint8_t* out =
                direct ? base + (rect.y + row) * stride + rect.x * pixelBytes : source()->zlibBuffer();
            result = RFBInflateExactly(inflater_.get(), input, out, bytesPerRow);
            if (result == kYResultOK) write(out, rect.y + row);
        }
    }
    // Running out of data is accepted only for the callers that ask for it, decode16 and decode32;
    // 8-bit and 15-bit rows fail instead. If the data covers three rows of five, those three are
    // drawn and the call still succeeds.
    if (result == kYResultZLibBufError && shortIsSuccess) result = kYResultOK;
    if (result < 0) return fail(kRFBDecoderZlibFile, __LINE__, result);
    if (input.length > 0 && YLibraryVerbosity() > 2)
        YLog(kRFBDecoderZlibTag, this, kYLogLevelDebug,
             bytesPerRow == static_cast<uint32_t>(rect.width) ? "KOSTYL 8 ACTIVE" : "KOSTYL 16 ACTIVE");
    // Leftover input is inflated rather than skipped, because later rectangles may refer back to
    // its output through the zlib window.
    RFB_DECODER_TRY(kRFBDecoderZlibFile, RFBInflateDrain(inflater_.get(), input, drain_.data(), kDrainSize));
    return kYResultOK;
}

YResult RFBDecoderZlib::decode32(const RFBPixelFormat&, YIntRect rect)
{
    RFBFramebuffer* target = framebuffer();
    // A 32-bit bitmap takes the inflated words unchanged; a 16-bit one gets them through
    // copyPixels32, one row at a time.
    const bool direct = YBitmapIs32Bit(target->pixelFormat());
    const uint32_t bytesPerRow = static_cast<uint32_t>(rect.width * 4);
    return inflateRows(rect, bytesPerRow, direct, true, [&](const uint8_t* row, int64_t y) {
        if (!direct) target->copyPixels32(row, YIntRect{rect.x, y, rect.width, 1});
    });
}

YResult RFBDecoderZlib::decode16(YIntRect rect)
{
    RFBFramebuffer* target = framebuffer();
    // The reverse of decode32: here the 16-bit bitmap is the direct case, and a 32-bit one needs
    // the conversion.
    const bool direct = !YBitmapIs32Bit(target->pixelFormat());
    const uint32_t bytesPerRow = static_cast<uint32_t>(rect.width * 2);
    return inflateRows(rect, bytesPerRow, direct, true, [&](const uint8_t* row, int64_t y) {
        if (!direct) target->copyPixels16(row, YIntRect{rect.x, y, rect.width, 1});
    });
}

// One byte a pixel matches neither bitmap depth, so the rows always pass through the scratch
// buffer and copyPixels8.
YResult RFBDecoderZlib::decode8(YIntRect rect)
{
    RFBFramebuffer* target = framebuffer();
    return inflateRows(rect, static_cast<uint32_t>(rect.width), false, false,
                       [&](const uint8_t* row, int64_t y) {
                           target->copyPixels8(row, YIntRect{rect.x, y, rect.width, 1});
                       });
}

YResult RFBDecoderZlib::decodeColor15(YIntRect rect)
{
    // 1002 rows are always two bytes a pixel; a 32-bit bitmap gets them widened through a
    // scratch row (each 5-bit component shifted up), a 16-bit one rewritten in place.
    RFBFramebuffer* target = framebuffer();
    const YBitmapPixelFormat format = target->pixelFormat();
    const bool wide = YBitmapIs32Bit(format);
    // One row of 32-bit pixels, reused for the whole rectangle, and left empty when the bitmap has
    // 16 bits and needs no widening.
    std::vector<uint32_t> widened(wide ? static_cast<size_t>(rect.width) : 0);
    return inflateRows(rect, static_cast<uint32_t>(rect.width * 2), !wide, false,
                       [&](uint8_t* row, int64_t y) {
                           for (int64_t i = 0; i < rect.width; ++i) {
                               uint16_t v;
                               // Copied with memcpy because the row is a byte pointer and need not
                               // be aligned for uint16_t.
                               std::memcpy(&v, row + i * 2, 2);
                               if (wide) {
                                   widened[static_cast<size_t>(i)] = YPixel555To32(color15To555(v));
                                   continue;
                               }
                               v = format == kYBitmapFormatRGB555 ? color15To555(v) : color15To565(v);
                               std::memcpy(row + i * 2, &v, 2);
                           }
                           if (wide)
                               target->copyPixelsRGBA(reinterpret_cast<const uint8_t*>(widened.data()),
                                                      YIntRect{rect.x, y, rect.width, 1});
                       });
}

// Inflates the whole packed image before drawing it in one call, so data that is too short fails
// with nothing drawn. A 10 by 4 rectangle needs 2 * 4 = 8 bytes in mono and 5 * 4 = 20 in grey.
YResult RFBDecoderZlib::decodePacked(YIntRect rect, uint64_t bytesPerRow, bool gray)
{
    uint32_t length = 0;
    RFB_DECODER_TRY(kRFBDecoderZlibFile, readCompressed(&length));
    const uint64_t need = bytesPerRow * static_cast<uint64_t>(rect.height);
    RFB_DECODER_TRY(kRFBDecoderZlibFile, source()->ensureZlibBufferCapacity(need));
    RFBInflateInput input{source()->buffer(), length};
    RFB_DECODER_TRY(kRFBDecoderZlibFile, RFBInflateExactly(inflater_.get(), input, source()->zlibBuffer(),
                                             static_cast<uint32_t>(need)));
    // The surplus goes to drain_, not the zlib buffer, which still holds the rows to be drawn
    // below.
    RFB_DECODER_TRY(kRFBDecoderZlibFile, RFBInflateDrain(inflater_.get(), input, drain_.data(), kDrainSize));
    if (gray)
        framebuffer()->drawGray4(source()->zlibBuffer(), rect);
    else
        framebuffer()->drawMono(source()->zlibBuffer(), rect);
    return kYResultOK;
}

YResult RFBDecoderZlib::decodeMono(YIntRect rect)
{
    // Eight pixels share a byte and a row starts on a fresh one, so a width of 10 takes 2 bytes.
    return decodePacked(rect, (static_cast<uint64_t>(rect.width) + 7) / 8, false);
}

YResult RFBDecoderZlib::decodeGray4(YIntRect rect)
{
    // Two pixels share a byte, so an odd width of 5 takes 3 bytes.
    return decodePacked(rect, (static_cast<uint64_t>(rect.width) + 1) / 2, true);
}

YResult RFBDecoderZlib::decodeSolMonoZip(int32_t bitsPerPixel, YIntRect rect)
{
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 32) return kYResultFBUnsupportedColorDepth;
    const int32_t size = bitsPerPixel / 8;
    uint32_t length = 0;
    RFB_DECODER_TRY(kRFBDecoderZlibFile, readCompressed(&length));
    // The size is split over two rectangle fields: y = 4660 and width = 1 give 4660 + 65536 =
    // 70196 bytes.
    const uint64_t expected = static_cast<uint64_t>(rect.y) + static_cast<uint64_t>(rect.width) * 65536;
    RFB_DECODER_TRY(kRFBDecoderZlibFile, source()->ensureZlibBufferCapacity(expected + 500));
    // Goes in as the most that may be written and comes back as the size really produced, which
    // then bounds the parts.
    uint64_t produced = expected;
    YResult result =
        YZLibHelper::uncompressBuffer(source()->buffer(), length, source()->zlibBuffer(), &produced);
    // This result counts as success, but the rectangle draws nothing.
    if (result == kYResultZLibBufError) {
        YLog(kRFBDecoderZlibTag, this, kYLogLevelDebug, "ultra sol mono zip kostyl active");
        return kYResultOK;
    }
    if (result < 0) return fail(kRFBDecoderZlibFile, __LINE__, kYResultZLibError);
    // The parts are read from the zlib buffer; the network buffer, whose compressed bytes are used
    // up, is the scratch of the list colours.
    uint64_t at = 0;
    // `at` is the shared cursor: a part starts where the one before it ended. A count of 0 draws
    // nothing.
    for (int64_t i = 0; i < rect.x; ++i)
        RFB_DECODER_TRY(kRFBDecoderZlibFile, drawSolMonoPart(size, source()->zlibBuffer(), produced, &at));
    return kYResultOK;
}

// Draws the part at *at and moves *at past it. The header holds x, y, width and height as 16-bit
// values and the kind as a 32-bit one. Sizes are compared with what is left before *at advances,
// so *at stays within length and the unsigned subtractions here cannot wrap.
YResult RFBDecoderZlib::drawSolMonoPart(int32_t size, const uint8_t* data, uint64_t length, uint64_t* at)
{
    if (length - *at < 12) return kYResultFBInvalidMessageFormat;
    const uint8_t* header = data + *at;
    const YIntRect part{load16BE(header), load16BE(header + 2), load16BE(header + 4), load16BE(header + 6)};
    const uint32_t kind = load32BE(header + 8);
    *at += 12;
    const uint8_t* body = data + *at;
    const uint64_t left = length - *at;
    const uint64_t pixels = static_cast<uint64_t>(part.width) * static_cast<uint64_t>(part.height);
    // The mask takes one byte for each pixel, rounded up to eight (the colours follow it); its
    // bits are read as one run over the rows.
    const uint64_t maskBytes = 8 * ((pixels + 7) / 8);
    RFBFramebuffer* target = framebuffer();
    const YBitmapPixelFormat format = target->pixelFormat();
    const YIntPoint origin = part.origin();
    if (kind == 0) {
        if (pixels * static_cast<uint64_t>(size) > left) return kYResultFBInvalidMessageFormat;
        copyPixels(size, body, part);
        *at += pixels * static_cast<uint64_t>(size);
    } else if (kind == kSolidKind) {
        if (static_cast<uint64_t>(size) > left) return kYResultFBInvalidMessageFormat;
        fillPixel(size, loadPixel(body, size), part);
        *at += static_cast<uint64_t>(size);
    } else if (kind == kTwoColourKind) {
        // The mask is tested first, so left - maskBytes cannot wrap in the second test.
        if (maskBytes > left || left - maskBytes < 2 * static_cast<uint64_t>(size))
            return kYResultFBInvalidMessageFormat;
        // The colour for clear bits comes first in the data, while the draw calls below take the
        // one for set bits first.
        const uint32_t clear = targetPixel(size, loadPixel(body + maskBytes, size), format);
        const uint32_t set = targetPixel(size, loadPixel(body + maskBytes + size, size), format);
        // The layer lock is taken before the framebuffer's, as in the list branch; keeping one
        // order prevents two threads from deadlocking on the pair.
        RFBLayerLock hold(layer());
        std::lock_guard<YMutexInline> guard(target->lock());
        if (YBitmapIs32Bit(format))
            target->drawTwoColorMask32(body, set, clear, part.width, part.height, 0, origin);
        else
            target->drawTwoColorMask16(body, static_cast<uint16_t>(set), static_cast<uint16_t>(clear),
                                       part.width, part.height, 0, origin);
        *at += maskBytes + 2 * static_cast<uint64_t>(size);
    } else if (kind == kListKind) {
        if (maskBytes > left) return kYResultFBInvalidMessageFormat;
        // The list has no count of its own: its length is the number of set bits. Three set bits
        // at 16 bits a pixel mean 6 bytes of colours after the mask.
        const uint64_t count = countSetBits(body, pixels);
        if (count * static_cast<uint64_t>(size) > left - maskBytes) return kYResultFBInvalidMessageFormat;
        const uint8_t* colours = body + maskBytes;
        RFBLayerLock hold(layer());
        std::lock_guard<YMutexInline> guard(target->lock());
        if (size == 1) {
            target->drawMaskedList8(body, colours, part.width, part.height, 0, origin);
        } else {
            // Colours as raw pixels of the bitmap (RGBA32 words for a 16-bit one).
            RFB_DECODER_TRY(kRFBDecoderZlibFile, source()->ensureBufferCapacity(count * 4 + 4));
            // Taken after the capacity call, since growing the buffer may move it.
            uint32_t* list = reinterpret_cast<uint32_t*>(source()->buffer());
            for (uint64_t i = 0; i < count; ++i) {
                uint32_t value = loadPixel(colours + i * static_cast<uint64_t>(size), size);
                // Size 1 was handled above and size 4 is picked out here, so the remaining cases
                // deal with 16-bit colours only.
                list[i] = size == 4                        ? value
                          : YBitmapIs32Bit(format)         ? targetPixel(2, value, format)
                          : format == kYBitmapFormatRGB555 ? YPixel555To32(static_cast<uint16_t>(value))
                                                           : YPixel565To32(static_cast<uint16_t>(value));
            }
            target->drawMaskedList32(body, source()->buffer(), part.width, part.height, 0, origin);
        }
        *at += maskBytes + count * static_cast<uint64_t>(size);
    }
    return kYResultOK;
}
