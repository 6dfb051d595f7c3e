// Copies of pixel data to a point, whole-bitmap drawing, 1-bit expansion and masked copies.

#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"
#include "ZoduDideruz/Bitmap/YBitmapCanvasAccess.h"

#include "RizuDuvadudova/YMoveBytes.h"

#include <cstring>

namespace {

// Converts `count` source pixels, starting at source column `first` of the row, into a target row.
using RowFunction = void (*)(uint8_t* out, const uint8_t* in, int64_t first, int64_t count);

// The offset of the first column is in bytes, so column 3 starts at byte 12. The words go over
// unchanged.
void rowCopy32(uint8_t* out, const uint8_t* in, int64_t first, int64_t count)
{
    YMoveBytes(out, in + first * 4, static_cast<size_t>(count * 4));
}
void rowCopy16(uint8_t* out, const uint8_t* in, int64_t first, int64_t count)
{
    YMoveBytes(out, in + first * 2, static_cast<size_t>(count * 2));
}
// Reorders each word with YPixelSwap, for a source and target whose 32-bit channel orders differ.
// Loads and stores go through memcpy, so neither row needs to be aligned.
void rowSwap32(uint8_t* out, const uint8_t* in, int64_t first, int64_t count)
{
    in += first * 4;
    for (int64_t x = 0; x < count; ++x)
        YStore32(out + x * 4, YPixelSwap(YLoad32(in + x * 4)));
}
// Both choices are template arguments, so each combination is a plain function that fits
// RowFunction.
template <bool kSwapped, bool k565>
void row32To16(uint8_t* out, const uint8_t* in, int64_t first, int64_t count)
{
    in += first * 4;
    for (int64_t x = 0; x < count; ++x) {
        uint32_t word = YLoad32(in + x * 4);
        // The 16-bit packers get the word in RGBA order, so a BGRA source is swapped before
        // packing, not after.
        if (kSwapped) word = YPixelSwap(word);
        YStore16(out + x * 2, k565 ? YPixel32To565(word) : YPixel32To555(word));
    }
}
// The pixel is widened to RGBA first and swapped only for a BGRA target.
template <bool k565, bool kBGRA> void row16To32(uint8_t* out, const uint8_t* in, int64_t first, int64_t count)
{
    in += first * 2;
    for (int64_t x = 0; x < count; ++x) {
        uint16_t pixel = YLoad16(in + x * 2);
        uint32_t rgba = k565 ? YPixel565To32(pixel) : YPixel555To32(pixel);
        YStore32(out + x * 4, kBGRA ? YPixelSwap(rgba) : rgba);
    }
}
void row24To32(uint8_t* out, const uint8_t* in, int64_t first, int64_t count)
{
    in += first * 3;
    // The source has no alpha, so each pixel gets 255. Pixel 2 is read from bytes 6, 7 and 8.
    for (int64_t x = 0; x < count; ++x)
        YStore32(out + x * 4, YPixelPackRGBA(in[x * 3], in[x * 3 + 1], in[x * 3 + 2], 255));
}
void row8To32(uint8_t* out, const uint8_t* in, int64_t first, int64_t count)
{
    for (int64_t x = 0; x < count; ++x)
        YStore32(out + x * 4, YPixelBGR233To32(in[first + x]));
}
template <bool k565> void row8To16(uint8_t* out, const uint8_t* in, int64_t first, int64_t count)
{
    for (int64_t x = 0; x < count; ++x) {
        uint8_t value = in[first + x];
        YStore16(out + x * 2, k565 ? YPixelBGR233To565(value) : YPixelBGR233To555(value));
    }
}
// Pixel j of a 4-bit row: the high nibble of byte j / 2 for even j, the low one for odd j.
inline uint32_t grey4(const uint8_t* in, int64_t j)
{
    // Pixel 5 is the low nibble of byte 2, pixel 4 its high nibble.
    uint8_t byte = in[j / 2];
    return (j & 1) ? (byte & 15u) : (byte >> 4);
}
// The nibble index counts from the start of the row, so an odd first column works: with first = 3,
// output pixel 0 comes from the low nibble of byte 1.
void row4To32(uint8_t* out, const uint8_t* in, int64_t first, int64_t count)
{
    for (int64_t x = 0; x < count; ++x)
        YStore32(out + x * 4, YPixelGrey4To32(grey4(in, first + x)));
}
template <bool k565> void row4To16(uint8_t* out, const uint8_t* in, int64_t first, int64_t count)
{
    for (int64_t x = 0; x < count; ++x) {
        uint32_t n = grey4(in, first + x);
        YStore16(out + x * 2, k565 ? YPixelGrey4To565(n) : YPixelGrey4To555(n));
    }
}

// Which function converts a source layout for a target format; null draws nothing.
enum class Layout { RGBA32, BGRA32, Own32, RGB555, RGB565, RGB24, BGR233, Grey4 };

// Picks the converter once per copy, so the format is not tested again for every pixel. A target
// that is neither 32-bit nor 565 takes the 555 branch.
RowFunction rowFunctionFor(Layout layout, YBitmapPixelFormat target)
{
    bool is565 = target == kYBitmapFormatRGB565;
    bool isBGRA = target == kYBitmapFormatBGRA32;
    bool is32 = YBitmapIs32Bit(target);
    switch (layout) {
    case Layout::RGBA32:
        if (is32) return isBGRA ? rowSwap32 : rowCopy32;
        return is565 ? row32To16<false, true> : row32To16<false, false>;
    case Layout::BGRA32:
        if (is32) return isBGRA ? rowCopy32 : rowSwap32;
        return is565 ? row32To16<true, true> : row32To16<true, false>;
    // Differs from RGBA32 only for a BGRA target: the words are taken to be in the target's own
    // order and are not swapped. For 16-bit targets they are read as RGBA.
    case Layout::Own32:
        if (is32) return rowCopy32;
        return is565 ? row32To16<false, true> : row32To16<false, false>;
    case Layout::RGB555:
        if (is32) return isBGRA ? row16To32<false, true> : row16To32<false, false>;
        return rowCopy16;
    case Layout::RGB565:
        if (is32) return isBGRA ? row16To32<true, true> : row16To32<true, false>;
        return rowCopy16;
    case Layout::RGB24:
        // 24-bit data has no converter to 16 bits; the null makes copyToPoint return before it
        // asks for write access.
        return is32 ? row24To32 : nullptr;
    case Layout::BGR233:
        if (is32) return row8To32;
        return is565 ? row8To16<true> : row8To16<false>;
    case Layout::Grey4:
        if (is32) return row4To32;
        return is565 ? row4To16<true> : row4To16<false>;
    }
    return nullptr;
}

// Row lengths of 32-bit sources are used in whole words, of 16-bit ones in whole pixels.
int64_t sourceStep(Layout layout, int64_t bytesPerRow)
{
    switch (layout) {
    case Layout::RGBA32:
    case Layout::BGRA32:
    case Layout::Own32:
        // Integer division drops the odd bytes: a row length of 10 becomes 8, and for 16-bit
        // sources below 7 becomes 6.
        return bytesPerRow / 4 * 4;
    case Layout::RGB555:
    case Layout::RGB565:
        return bytesPerRow / 2 * 2;
    default:
        return bytesPerRow;
    }
}

// The common path of the pixel copies and of unscaled bitmap drawing: clip, choose a converter,
// open the target, convert row by row. No buffer size is passed, so the caller must supply enough
// rows of bytesPerRow bytes, each holding width pixels.
void copyToPoint(YBitmap* target, Layout layout, const uint8_t* pixels, int64_t width, int64_t height,
                 int64_t bytesPerRow, YIntPoint point)
{
    // The probe only serves the checks and the clipping, so a call that draws nothing never opens
    // a write scope, which may have to copy a read-only target.
    YPixelSurface probe = YPixelSurfaceOf(target);
    YClippedBlock block;
    // Negative row lengths are refused. Zero is let through, and then every target row is made
    // from the same source row.
    if (!pixels || bytesPerRow < 0 || !probe.valid() ||
        !YClipBlock(probe.width, probe.height, point, width, height, &block))
        return;
    RowFunction convert = rowFunctionFor(layout, probe.format);
    if (!convert) return;
    YPixelWriteScope scope(target);
    // Pixels must be written through the scope's surface, not the probe, since the scope may hand
    // out a copy.
    const YPixelSurface& surface = scope.surface();
    if (!surface.valid()) return;
    int64_t step = sourceStep(layout, bytesPerRow);
    const YIntRect& to = block.target;
    // Rows are skipped in the source pointer, but columns are passed as a number, because a 4-bit
    // pixel may start in the middle of a byte. A block 5 wide placed at x = -2 reads from column 2
    // and writes 3 pixels at column 0.
    for (int64_t y = 0; y < to.height; ++y)
        convert(surface.at(to.x, to.y + y), pixels + (block.sourceY + y) * step, block.sourceX, to.width);
}

// Names the channel order of a bitmap's own pixels. Formats not listed count as RGBA32, so BGRA
// and the 16-bit formats must have their own cases.
Layout layoutOfBitmap(YBitmapPixelFormat format)
{
    switch (format) {
    case kYBitmapFormatBGRA32:
        return Layout::BGRA32;
    case kYBitmapFormatRGB555:
        return Layout::RGB555;
    case kYBitmapFormatRGB565:
        return Layout::RGB565;
    default:
        return Layout::RGBA32;
    }
}

} // namespace

void YBitmapCanvas::copyPixelsRGBA32(const uint8_t* pixels, int64_t width, int64_t height,
                                     int64_t bytesPerRow, YIntPoint point)
{
    copyToPoint(target_, Layout::RGBA32, pixels, width, height, bytesPerRow, point);
}

void YBitmapCanvas::copyPixels32Swapped(const uint8_t* pixels, int64_t width, int64_t height,
                                        int64_t bytesPerRow, YIntPoint point)
{
    copyToPoint(target_, Layout::BGRA32, pixels, width, height, bytesPerRow, point);
}

// For words already in the target's channel order; a BGRA target gets them unswapped, unlike with
// copyPixelsRGBA32.
void YBitmapCanvas::copyPixels32(const uint8_t* pixels, int64_t width, int64_t height, int64_t bytesPerRow,
                                 YIntPoint point)
{
    copyToPoint(target_, Layout::Own32, pixels, width, height, bytesPerRow, point);
}

void YBitmapCanvas::copyPixels555(const uint8_t* pixels, int64_t width, int64_t height, int64_t bytesPerRow,
                                  YIntPoint point)
{
    copyToPoint(target_, Layout::RGB555, pixels, width, height, bytesPerRow, point);
}

void YBitmapCanvas::copyPixels565(const uint8_t* pixels, int64_t width, int64_t height, int64_t bytesPerRow,
                                  YIntPoint point)
{
    copyToPoint(target_, Layout::RGB565, pixels, width, height, bytesPerRow, point);
}

// Draws nothing on a 16-bit target.
void YBitmapCanvas::copyPixels24(const uint8_t* pixels, int64_t width, int64_t height, int64_t bytesPerRow,
                                 YIntPoint point)
{
    copyToPoint(target_, Layout::RGB24, pixels, width, height, bytesPerRow, point);
}

void YBitmapCanvas::copyPixels8(const uint8_t* pixels, int64_t width, int64_t height, int64_t bytesPerRow,
                                YIntPoint point)
{
    copyToPoint(target_, Layout::BGR233, pixels, width, height, bytesPerRow, point);
}

void YBitmapCanvas::copyPixels4(const uint8_t* pixels, int64_t width, int64_t height, int64_t bytesPerRow,
                                YIntPoint point)
{
    copyToPoint(target_, Layout::Grey4, pixels, width, height, bytesPerRow, point);
}

// Uses the size and row length of the source surface, which are already cut to its storage, so the
// copy stays inside the source.
void YBitmapCanvas::drawBitmap(const YBitmap* source, int64_t x, int64_t y)
{
    YPixelSurface from = YPixelSurfaceOf(source);
    if (!from.valid()) return;
    copyToPoint(target_, layoutOfBitmap(from.format), from.base, from.width, from.height, from.bytesPerRow,
                YIntPoint{x, y});
}

// Rectangles of different sizes are scaled, equal ones copied. Only the copy converts between
// formats.
void YBitmapCanvas::drawBitmapRect(const YBitmap* source, YIntRect sourceRect, YIntRect destinationRect)
{
    YPixelSurface from = YPixelSurfaceOf(source);
    if (!from.valid()) return;
    if (sourceRect.width != destinationRect.width || sourceRect.height != destinationRect.height) {
        // The scalers are chosen by the source format alone, so source and target must have the
        // same format here; otherwise nothing is drawn.
        if (!target_ || from.format != target_->pixelFormat()) return;
        if (YBitmapIs32Bit(from.format))
            scaleBitmap32(source, sourceRect, destinationRect);
        else
            scaleBitmap16(source, sourceRect, destinationRect);
        return;
    }
    // Equal sizes: the part of the source rectangle inside the source goes where it would have
    // gone; the copy then cuts it to the target.
    YClippedBlock inside;
    // Here the source bitmap is the area and the source rectangle the block, so inside.target is
    // in source coordinates, and inside.sourceX and sourceY say how much was cut off at the left
    // and top.
    if (!YClipBlock(from.width, from.height, sourceRect.origin(), sourceRect.width, sourceRect.height,
                    &inside))
        return;
    const uint8_t* start = from.at(inside.target.x, inside.target.y);
    // The cut is added to the destination so the remaining pixels keep their place. A 5 x 5
    // rectangle at (-2, 0) going to (20, 30) loses two columns: reading starts at (0, 0), writing
    // at (22, 30).
    YIntPoint point{destinationRect.x + inside.sourceX, destinationRect.y + inside.sourceY};
    copyToPoint(target_, layoutOfBitmap(from.format), start, inside.target.width, inside.target.height,
                from.bytesPerRow, point);
}

// 1-bit data ---------------------------------------------------------------------------------------

namespace {

// Bit of pixel (i, j) in the least-significant-first addressing of drawBits and the masked copies.
inline bool lsbBit(const uint8_t* bits, int64_t stride, int64_t width, int64_t i, int64_t j)
{
    int64_t k = i * width + j;
    return (bits[i * stride + k / 8] >> (k % 8)) & 1;
}

// The pixel must already be in the surface's format; for 2-byte surfaces just the low 16 bits are
// kept.
inline void storePixel(const YPixelSurface& surface, int64_t x, int64_t y, uint32_t pixel)
{
    if (surface.bytesPerPixel == 4)
        YStore32(surface.at(x, y), pixel);
    else
        YStore16(surface.at(x, y), static_cast<uint16_t>(pixel));
}

// Write access and the clipped block for a width x height area at `point`; false when nothing
// of it lies inside the target.
struct BlockWrite {
    YClippedBlock block;
    bool inside = false;
};

// Looks at the target without opening it for writing. The block is meaningful only when inside is
// true.
BlockWrite clipForWrite(const YBitmap* target, YIntPoint point, int64_t width, int64_t height)
{
    BlockWrite result;
    YPixelSurface probe = YPixelSurfaceOf(target);
    result.inside =
        probe.valid() && YClipBlock(probe.width, probe.height, point, width, height, &result.block);
    return result;
}

} // namespace

// Draws a 1-bit image with the most significant bit leftmost. Clear bits get the background colour
// if opaque is set and leave the target as it was if not.
void YBitmapCanvas::copyBits(const uint8_t* bits, int64_t width, int64_t height, int64_t bytesPerRow,
                             uint32_t foreground, YIntPoint point, uint32_t background, bool opaque)
{
    BlockWrite clip = clipForWrite(target_, point, width, height);
    if (!bits || bytesPerRow < 0 || !clip.inside) return;
    YPixelWriteScope scope(target_);
    const YPixelSurface& surface = scope.surface();
    if (!surface.valid()) return;
    bool is32 = YBitmapIs32Bit(surface.format);
    // Both colours are converted to the target's format once, before the loops, so storePixel can
    // write them as they are.
    uint32_t fore = is32 ? YPixelRGBAFor32Target(foreground, surface.format)
                         : YPixelRGBAFor16Target(foreground, surface.format);
    uint32_t back = is32 ? YPixelRGBAFor32Target(background, surface.format)
                         : YPixelRGBAFor16Target(background, surface.format);
    const YIntRect& to = clip.block.target;
    for (int64_t y = 0; y < to.height; ++y) {
        const uint8_t* row = bits + (clip.block.sourceY + y) * bytesPerRow;
        for (int64_t x = 0; x < to.width; ++x) {
            // The bit is found from the source column, not the target column, so clipping at the
            // left keeps the image in place.
            int64_t j = clip.block.sourceX + x;
            // Column 10 is bit 5 of byte 1, since 7 - 10 % 8 = 5.
            bool set = (row[j / 8] >> (7 - j % 8)) & 1;
            if (set || opaque) storePixel(surface, to.x + x, to.y + y, set ? fore : back);
        }
    }
}

namespace {

// Every pixel of the clipped block is written, set or clear. Unlike in copyBits, the colours are
// stored without conversion, so the caller gives them in the target's format.
void drawBits(YBitmap* target, int64_t bytesPerPixel, const uint8_t* bits, uint32_t foreground,
              uint32_t background, int64_t width, int64_t height, int64_t bitsStride, YIntPoint point)
{
    BlockWrite clip = clipForWrite(target, point, width, height);
    // The pixel size must match the entry point that was called, or a 32-bit colour would be cut
    // to 16 bits. Testing clip.inside first means the format is asked only of a usable target.
    if (!bits || !clip.inside || YBitmapBytesPerPixel(target->pixelFormat()) != bytesPerPixel) return;
    YPixelWriteScope scope(target);
    const YPixelSurface& surface = scope.surface();
    if (!surface.valid()) return;
    const YIntRect& to = clip.block.target;
    for (int64_t y = 0; y < to.height; ++y)
        for (int64_t x = 0; x < to.width; ++x) {
            bool set = lsbBit(bits, bitsStride, width, clip.block.sourceY + y, clip.block.sourceX + x);
            storePixel(surface, to.x + x, to.y + y, set ? foreground : background);
        }
}

// Walks every mask position in order; set bits take the next source pixel, which is written only
// where the position lies inside the target (so the list stays in step when clipped).
template <class PixelAt>
void copyMasked(YBitmap* target, const uint8_t* mask, int64_t width, int64_t height, int64_t maskStride,
                YIntPoint point, int64_t* count, PixelAt pixelAt)
{
    // Counts the set bits passed so far and is also the index of the next source pixel.
    int64_t used = 0;
    BlockWrite clip = clipForWrite(target, point, width, height);
    if (mask && width > 0 && height > 0) {
        // When the block misses the target there is nothing to open, yet the walk still runs,
        // because the caller needs the full count.
        YPixelWriteScope scope(clip.inside ? target : nullptr);
        const YPixelSurface& surface = scope.surface();
        const YIntRect& to = clip.block.target;
        for (int64_t i = 0; i < height; ++i)
            for (int64_t j = 0; j < width; ++j) {
                if (!lsbBit(mask, maskStride, width, i, j)) continue;
                int64_t x = point.x + j;
                int64_t y = point.y + i;
                // pixelAt is called only for a pixel that is stored. Take the mask byte 0x0D, four
                // positions wide, at x = -1: bit 0 falls outside but uses up source pixel 0, bits
                // 2 and 3 put pixels 1 and 2 at x = 1 and x = 2, and the count is 3.
                if (surface.valid() && x >= to.x && x < to.x + to.width && y >= to.y && y < to.y + to.height)
                    storePixel(surface, x, y, pixelAt(used, surface.format));
                ++used;
            }
    }
    // The count is stored even if nothing was drawn; without a mask or with an empty size it is 0.
    if (count) *count = used;
}

} // namespace

// For targets with 4 bytes per pixel; on others nothing is drawn.
void YBitmapCanvas::drawBits32(const uint8_t* bits, uint32_t foreground, uint32_t background, int64_t width,
                               int64_t height, int64_t bitsStride, YIntPoint point)
{
    if (!target_) return;
    drawBits(target_, 4, bits, foreground, background, width, height, bitsStride, point);
}

// The counterpart for targets with 2 bytes per pixel.
void YBitmapCanvas::drawBits16(const uint8_t* bits, uint16_t foreground, uint16_t background, int64_t width,
                               int64_t height, int64_t bitsStride, YIntPoint point)
{
    if (!target_) return;
    drawBits(target_, 2, bits, foreground, background, width, height, bitsStride, point);
}

void YBitmapCanvas::copyMaskedPixels8(const uint8_t* mask, const uint8_t* pixels, int64_t width,
                                      int64_t height, int64_t maskStride, YIntPoint point, int64_t* count)
{
    // Dropping the mask makes copyMasked skip the walk and report 0, so the function below never
    // reads from a null pointer.
    if (!pixels) mask = nullptr;
    copyMasked(target_, mask, width, height, maskStride, point, count,
               [pixels](int64_t index, YBitmapPixelFormat format) -> uint32_t {
                   // The source is a packed list with one byte for each set mask bit, not an image
                   // with rows.
                   uint8_t value = pixels[index];
                   if (format == kYBitmapFormatRGB555) return YPixelBGR233To555(value);
                   if (format == kYBitmapFormatRGB565) return YPixelBGR233To565(value);
                   return YPixelBGR233To32(value);
               });
}

void YBitmapCanvas::copyMaskedPixels32(const uint8_t* mask, const uint8_t* pixels, int64_t width,
                                       int64_t height, int64_t maskStride, YIntPoint point, int64_t* count)
{
    if (!pixels) mask = nullptr;
    copyMasked(target_, mask, width, height, maskStride, point, count,
               [pixels](int64_t index, YBitmapPixelFormat format) -> uint32_t {
                   // Four bytes per set mask bit; the load works at any alignment.
                   uint32_t word = YLoad32(pixels + index * 4);
                   // On 32-bit targets the word goes in unchanged, whatever the channel order;
                   // only 16-bit targets convert it.
                   if (YBitmapIs32Bit(format)) return word;
                   return YPixelRGBAFor16Target(word, format);
               });
}
