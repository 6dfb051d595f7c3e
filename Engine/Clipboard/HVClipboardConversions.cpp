// The conversions Windows peers need: CF_HTML to plain HTML, device-independent bitmaps to PNG
// and PNG back to a DIB. Every offset and size read from a peer is checked in 64 bits before
// use; a DIB is converted only when each of its pixels can be read, into a bitmap that starts
// zeroed, so nothing the peer did not send ever reaches an encoded image.

#include "Engine/Clipboard/HVClipboard.h"

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YStringEncoding.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Image/YImageDecoder.h"
#include "ZoduDideruz/Image/YImageEncoder.h"

#include <cstring>
#include <string>

namespace {

constexpr uint64_t kHeaderSize = 40;
constexpr uint64_t kMasksSize = 12;
constexpr uint32_t kBIRGB = 0;
constexpr uint32_t kBIBitfields = 3;

bool isValidUTF8(const uint8_t* bytes, uint64_t length)
{
    std::u16string scratch;
    return YStringDecodeBytes(bytes, size_t(length), kYStringEncodingUTF8, scratch);
}

// The position of the first occurrence of a label at or after `from`, or -1.
int64_t find(const YData* data, const char* label, uint64_t from)
{
    // Without this test the unsigned length below would wrap to a huge range when `from` lies past
    // the end.
    if (from > data->length()) return -1;
    YRange range = data->rangeOfBytes(label, std::strlen(label), 0, YRange{from, data->length() - from});
    return range.location == YNotFound ? -1 : int64_t(range.location);
}

bool isSpace(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The decimal number that ends the bytes (trailing white space ignored), 0 when they do not end
// in one; false for bytes that are not UTF-8. Values too large for any offset are capped.
bool trailingNumber(const uint8_t* bytes, uint64_t length, uint64_t* value)
{
    // The whole text is judged before trimming, so a stray byte ahead of the digits also fails:
    // \xFF followed by 1 is refused, not read as 1.
    if (!isValidUTF8(bytes, length)) return false;
    while (length && isSpace(bytes[length - 1]))
        --length;
    uint64_t start = length;
    // Only digits are walked over, so "x12\r\n" gives 12. With no digit at the end, start equals
    // length and the value stays 0.
    while (start && bytes[start - 1] >= '0' && bytes[start - 1] <= '9')
        --start;
    uint64_t number = 0;
    for (uint64_t i = start; i < length; ++i) {
        number = number * 10 + uint64_t(bytes[i] - '0');
        // Capping after each digit keeps the next step far from overflow, since 2^40 * 10 + 9 fits
        // in 64 bits. Without it a long run of digits could wrap round to a small, plausible
        // offset.
        if (number > (uint64_t(1) << 40)) number = uint64_t(1) << 40;
    }
    *value = number;
    return true;
}

uint32_t le32(const uint8_t* p)
{
    // Each byte is widened before its shift, because a plain uint8_t becomes a signed int, which a
    // high byte shifted by 24 could overflow.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putLE32(uint8_t* p, uint32_t value)
{
    p[0] = uint8_t(value);
    p[1] = uint8_t(value >> 8);
    p[2] = uint8_t(value >> 16);
    p[3] = uint8_t(value >> 24);
}

struct DIBHeader {
    int64_t width;
    int64_t height;
    uint32_t bits;
    uint32_t compression;
};

// One channel of a bit-field pixel: its mask's lowest set bit and the largest value it holds.
struct Channel {
    uint32_t mask;
    uint32_t shift;
    uint32_t maximum;
};

// The mask must not be 0: __builtin_ctz is undefined for it and scaled would divide by 0.
// bitmapOfDIB refuses such masks first. For 0x07E0 the shift is 5 and the maximum 63.
Channel channelOf(uint32_t mask)
{
    uint32_t shift = uint32_t(__builtin_ctz(mask));
    return Channel{mask, shift, mask >> shift};
}

// A 16-bit channel scaled to 0..255 (5 bits: 31 -> 255).
uint8_t scaled(uint32_t pixel, const Channel& c)
{
    uint32_t value = (pixel & c.mask) >> c.shift;
    // Adding half the maximum rounds to the nearest value. With 5 bits, 16 gives (4080 + 15) / 31
    // = 132, where 4080 / 31 alone gives 131.
    return uint8_t((uint64_t(value) * 255 + c.maximum / 2) / c.maximum);
}

// Rows arrive bottom first with blue before red, so each is written to the mirrored row with its
// first and third bytes swapped. The caller must already have checked that rowBytes * height bytes
// are present.
void convertRGBRows(const uint8_t* pixels, uint64_t rowBytes, const DIBHeader& h, YBitmap* bitmap)
{
    // Pixels step by 4 bytes in this range and by 3 otherwise. For each bit count from 24 up,
    // rowBytes covers width such steps, so reads stay inside the row.
    const bool withAlpha = h.bits >= 32 && h.bits <= 39;
    for (int64_t row = 0; row < h.height; ++row) {
        const uint8_t* in = pixels + uint64_t(row) * rowBytes;
        uint8_t* out = bitmap->pixelsOfRow(h.height - 1 - row);
        if (withAlpha) {
            for (int64_t x = 0; x < h.width; ++x, in += 4, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = in[3];
            }
        } else {
            for (int64_t x = 0; x < h.width; ++x, in += 3, out += 4) {
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = 255;
            }
        }
    }
}

void convertBitfieldRows(const uint8_t* pixels, uint64_t rowBytes, const DIBHeader& h, const Channel (&c)[3],
                         YBitmap* bitmap)
{
    for (int64_t row = 0; row < h.height; ++row) {
        const uint8_t* in = pixels + uint64_t(row) * rowBytes;
        uint8_t* out = bitmap->pixelsOfRow(h.height - 1 - row);
        if (h.bits == 32) {
            for (int64_t x = 0; x < h.width; ++x, in += 4, out += 4) {
                // For byte-wide masks the shift alone gives 0..255: bytes 33 22 11 00 form
                // 0x00112233, and mask 0x00FF0000 takes 0x11 as red. Bits outside the masks are
                // ignored.
                uint32_t p = le32(in);
                for (int k = 0; k < 3; ++k)
                    out[k] = uint8_t((p & c[k].mask) >> c[k].shift);
                out[3] = 255;
            }
        } else {
            for (int64_t x = 0; x < h.width; ++x, in += 2, out += 4) {
                uint32_t p = uint32_t(in[0]) | uint32_t(in[1]) << 8;
                for (int k = 0; k < 3; ++k)
                    out[k] = scaled(p, c[k]);
                out[3] = 255;
            }
        }
    }
}

// The bitmap of a DIB, or null when it cannot be converted soundly.
YSmartPtr<YBitmapGeneric> bitmapOfDIB(const YData* dib)
{
    if (!dib || dib->length() < kHeaderSize) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(dib->bytes());
    DIBHeader h{int32_t(le32(bytes + 4)), int32_t(le32(bytes + 8)), uint32_t(bytes[14] | bytes[15] << 8),
                le32(bytes + 16)};
    // The sides are bounded before any size is computed, so rowBytes times height cannot overflow
    // 64 bits. A negative height, which marks rows stored top first, is refused too.
    if (h.width <= 0 || h.height <= 0 || h.width > HVClipboard::kMaximumImageSide ||
        h.height > HVClipboard::kMaximumImageSide)
        return nullptr;
    uint64_t offset = kHeaderSize;
    uint64_t rowBytes = 0;
    Channel channels[3] = {};
    if (h.compression == kBIRGB) {
        if (h.bits < 24) return nullptr;
        // Rows are padded to whole 32-bit words: 2 pixels of 24 bits are 48 bits, (48 + 31) / 32 =
        // 2 words, so 8 bytes.
        rowBytes = ((uint64_t(h.width) * h.bits + 31) / 32) * 4;
    } else if (h.compression == kBIBitfields) {
        if ((h.bits != 16 && h.bits != 32) || dib->length() < kHeaderSize + kMasksSize) return nullptr;
        for (int k = 0; k < 3; ++k) {
            uint32_t mask = le32(bytes + kHeaderSize + 4 * k);
            if (mask == 0 || (h.bits == 16 && mask > 0xFFFF)) return nullptr;
            channels[k] = channelOf(mask);
        }
        offset += kMasksSize;
        rowBytes = h.bits == 32 ? uint64_t(h.width) * 4 : ((uint64_t(h.width) * 16 + 31) / 32) * 4;
    } else {
        return nullptr; // run-length, JPEG and PNG bodies are not converted
    }
    // The subtraction cannot wrap, as the length was checked against the header and, for bit
    // fields, the masks too. The padding of the last row must also be present.
    if (dib->length() - offset < rowBytes * uint64_t(h.height)) return nullptr;

    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    if (bitmap->setSize(h.width, h.height) != kYResultOK || !bitmap->pixels()) return nullptr;
    std::memset(bitmap->pixels(), 0, size_t(bitmap->dataSize()));
    if (h.compression == kBIRGB)
        convertRGBRows(bytes + offset, rowBytes, h, bitmap.get());
    else
        convertBitfieldRows(bytes + offset, rowBytes, h, channels, bitmap.get());
    return bitmap;
}

} // namespace

// Finds three labels in order and takes each value from the text between one label and the next,
// so StartFragment only marks where the EndHTML value stops. The values are byte offsets from the
// start of the block. setHTML comes after the last check, so a failure stores nothing.
YResult HVClipboard::setCFHTML(const YData* data)
{
    if (!data) return kYResultFail;
    static const char kStart[] = "StartHTML:";
    static const char kEnd[] = "EndHTML:";
    int64_t start = find(data, kStart, 0);
    int64_t end = start < 0 ? -1 : find(data, kEnd, uint64_t(start) + 1);
    int64_t fragment = end < 0 ? -1 : find(data, "StartFragment:", uint64_t(end) + 1);
    if (start < 0 || end < 0 || fragment < 0) return kYResultFail;
    const auto* bytes = static_cast<const uint8_t*>(data->bytes());
    uint64_t startValue = 0;
    uint64_t endValue = 0;
    uint64_t startText = uint64_t(start) + sizeof(kStart) - 1;
    uint64_t endText = uint64_t(end) + sizeof(kEnd) - 1;
    if (startText > uint64_t(end) || endText > uint64_t(fragment)) return kYResultFail;
    if (!trailingNumber(bytes + startText, uint64_t(end) - startText, &startValue) ||
        !trailingNumber(bytes + endText, uint64_t(fragment) - endText, &endValue))
        return kYResultFail;
    // Together these tests also keep the start within the block and the length below from
    // wrapping.
    if (endValue > data->length() || startValue > endValue) return kYResultFail;
    const uint8_t* html = bytes + startValue;
    uint64_t length = endValue - startValue;
    if (!isValidUTF8(html, length)) return kYResultFail;
    YSmartPtr<YMutableData> out = YMutableData::dataWithCapacity(length + 3);
    static const uint8_t kMark[3] = {0xEF, 0xBB, 0xBF};
    out->appendBytes(kMark, 3);
    uint64_t runStart = 0;
    // Drops the CR of each CRLF and keeps a lone CR: for "a\r\nb" the loop appends "a" and the
    // append after it adds "\nb". The test is i + 1 < length because length - 1 would wrap for an
    // empty document.
    for (uint64_t i = 0; i + 1 < length; ++i) {
        if (html[i] != '\r' || html[i + 1] != '\n') continue;
        out->appendBytes(html + runStart, i - runStart);
        runStart = i + 1; // the LF starts the next run
    }
    out->appendBytes(html + runStart, length - runStart);
    setHTML(out.get());
    return kYResultOK;
}

YSmartPtr<YData> HVClipboard::dibToPNG(const YData* dib)
{
    YSmartPtr<YBitmapGeneric> bitmap = bitmapOfDIB(dib);
    if (!bitmap) return nullptr;
    YSmartPtr<YMutableData> png = YMutableData::data();
    if (YImageEncoder::encodeBitmap(bitmap.get(), png.get(), kYImageTypePNG) != kYResultOK) return nullptr;
    return png;
}

// Stores the block as it came and sets the PNG from it in the same call, so the two never describe
// different pictures. When the conversion fails, or data is null, the PNG type is set with null
// and the result is still kYResultOK.
YResult HVClipboard::setDIB(const YData* data)
{
    setDataForType(kDIBType, data);
    YSmartPtr<YData> png = data ? dibToPNG(data) : nullptr;
    setDataForType(kPNGType, png.get());
    return kYResultOK;
}

// Returns the held DIB, or makes one from the PNG and keeps it through setDIB. That call also
// replaces the held PNG with one encoded anew from the DIB. If decoding or a size check fails,
// nothing is stored.
YSmartPtr<YData> HVClipboard::dib()
{
    if (YSmartPtr<YData> held = dataForType(kDIBType)) return held;
    YSmartPtr<YData> png = dataForType(kPNGType);
    if (!png) return nullptr;
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatBGRA32);
    if (YImageDecoder::decodeImage(png.get(), bitmap.get()) != kYResultOK) return nullptr;
    YIntSize size = bitmap->size();
    if (size.width <= 0 || size.height <= 0 || size.width > kMaximumImageSide ||
        size.height > kMaximumImageSide)
        return nullptr;
    uint64_t rowBytes = uint64_t(size.width) * 4;
    YSmartPtr<YMutableData> out =
        YMutableData::dataWithLength(kHeaderSize + rowBytes * uint64_t(size.height));
    // Catches a buffer that is missing or shorter than asked for before the header and rows are
    // written into it.
    if (!out || out->length() != kHeaderSize + rowBytes * uint64_t(size.height)) return nullptr;
    auto* bytes = static_cast<uint8_t*>(out->mutableBytes());
    std::memset(bytes, 0, kHeaderSize);
    putLE32(bytes, uint32_t(kHeaderSize));
    putLE32(bytes + 4, uint32_t(size.width));
    putLE32(bytes + 8, uint32_t(size.height));
    // The plane count and the bit count are 16-bit fields whose high bytes, like the compression
    // field, stay 0 from the memset. bitmapOfDIB therefore reads this block as uncompressed 32-bit
    // pixels.
    bytes[12] = 1;
    bytes[14] = 32;
    for (int64_t row = 0; row < size.height; ++row) {
        int64_t pictureRow = size.height - 1 - row; // bottom row first
        // A flipped bitmap already stores its bottom row first. With height 3, output row 0 is
        // picture row 2, which is stored row 0 when flipped and stored row 2 otherwise.
        int64_t stored = bitmap->isFlipped() ? size.height - 1 - pictureRow : pictureRow;
        std::memcpy(bytes + kHeaderSize + uint64_t(row) * rowBytes, bitmap->pixelsOfRow(stored), rowBytes);
    }
    setDIB(out.get());
    return out;
}
