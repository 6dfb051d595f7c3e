// Construction, clipping, fills, reading back and moving pixels within the target.

#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"

#include "ZoduDideruz/Bitmap/MBitmapDrawing.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YBitmapCanvasAccess.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Bitmap/YColor.h"

#include "RizuDuvadudova/YMoveBytes.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

const YClassName YBitmapCanvas::kClassName = "YBitmapCanvas";

YSmartPtr<YBitmapCanvas> YBitmapCanvas::create(YBitmap* bitmap)
{
    return YMake<YBitmapCanvas>(bitmap);
}

YBitmapCanvas::YBitmapCanvas(YBitmap* bitmap)
{
    setBitmap(bitmap);
}

// The drawing interface is a raw pointer holding a reference taken in setBitmap, so it has to be
// given back by hand. target_ releases itself after this body, so the bitmap is still held while
// the interface lets go.
YBitmapCanvas::~YBitmapCanvas()
{
    if (drawing_) drawing_->release();
}

void* YBitmapCanvas::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return nullptr;
}

// A null bitmap is ignored: the canvas keeps its previous target and drawing interface and is not
// emptied.
void YBitmapCanvas::setBitmap(YBitmap* bitmap)
{
    if (!bitmap) return;
    target_ = bitmap;
    MBitmapDrawing* drawing = YCastPtr<MBitmapDrawing>(bitmap);
    // The new interface is retained before the old one is released. Setting the same bitmap again
    // would otherwise drop a reference to an object that is about to be stored once more. A bitmap
    // without the interface leaves drawing_ null, which turns the forwarders at the end into
    // no-ops.
    if (drawing) drawing->retain();
    if (drawing_) drawing_->release();
    drawing_ = drawing;
}

// Cuts against the size that YPixelSurfaceOf derives from the storage, which can be smaller than
// the size the bitmap reports. On a 100 x 50 target, {-10, 40, 30, 20} becomes {0, 40, 20, 10}.
// The argument is overwritten even on failure, so callers that still need the original rectangle
// pass a copy.
bool YBitmapCanvas::clipRect(YIntRect& rect) const
{
    YPixelSurface surface = YPixelSurfaceOf(target_);
    YClippedBlock block;
    bool inside =
        YClipBlock(surface.width, surface.height, YIntPoint{rect.x, rect.y}, rect.width, rect.height, &block);
    rect = block.target;
    return inside;
}

// Fills ------------------------------------------------------------------------------------------

namespace {

// Expects a pixel already in the target's own order and a rectangle already clipped; nothing is
// checked here.
void fill32(const YPixelSurface& surface, YIntRect rect, uint32_t pixel)
{
    for (int64_t y = rect.y; y < rect.y + rect.height; ++y) {
        uint8_t* row = surface.at(rect.x, y);
        // Alignment is tested row by row because the row length need not be a multiple of 4.
        // Writing through a uint32_t pointer needs an aligned address, so other rows go through
        // YStore32 one pixel at a time.
        if ((reinterpret_cast<uintptr_t>(row) & 3) == 0) {
            std::fill_n(reinterpret_cast<uint32_t*>(row), rect.width, pixel);
            continue;
        }
        for (int64_t x = 0; x < rect.width; ++x)
            YStore32(row + x * 4, pixel);
    }
}

// Pairs of pixels go as one 32-bit word where the row position allows, through wmemset (the C
// library's wide fill runs at memset's speed); the result equals pixel-by-pixel filling.
void fill16(const YPixelSurface& surface, YIntRect rect, uint16_t pixel)
{
    static_assert(sizeof(wchar_t) == 4, "a wide character holds two 16-bit pixels");
    // Both halves hold the same pixel, so the byte order of the word does not matter.
    uint32_t pair = static_cast<uint32_t>(pixel) | static_cast<uint32_t>(pixel) << 16;
    wchar_t wide;
    // Copying the bits avoids a numeric conversion to wchar_t, which may be a signed type.
    std::memcpy(&wide, &pair, sizeof wide);
    for (int64_t y = rect.y; y < rect.y + rect.height; ++y) {
        uint8_t* row = surface.at(rect.x, y);
        int64_t x = 0;
        // One single pixel moves a row that starts 2 bytes past a 4-byte boundary onto the
        // boundary. With 7 pixels from such an address, x becomes 1, wmemset writes 3 pairs, x
        // reaches 7 and nothing is left for the lines below.
        if (rect.width > 0 && (reinterpret_cast<uintptr_t>(row) & 3) != 0) YStore16(row, pixel), x = 1;
        int64_t pairs = (rect.width - x) / 2;
        // Still false when the row starts at an odd address, since stepping by 2 bytes never
        // aligns it. The pairs then go through YStore32 in the loop below, which does not run
        // after wmemset.
        if ((reinterpret_cast<uintptr_t>(row + x * 2) & 3) == 0) {
            std::wmemset(reinterpret_cast<wchar_t*>(row + x * 2), wide, static_cast<size_t>(pairs));
            x += pairs * 2;
        }
        for (; x + 1 < rect.width; x += 2)
            YStore32(row + x * 2, pair);
        // An odd number of pixels after the optional first one leaves exactly one over.
        if (x < rect.width) YStore16(row + x * 2, pixel);
    }
}

// An RGBA32 colour, converted once for the target's format.
void fillRGBA(const YPixelSurface& surface, YIntRect rect, uint32_t rgba)
{
    if (YBitmapIs32Bit(surface.format))
        fill32(surface, rect, YPixelRGBAFor32Target(rgba, surface.format));
    else
        fill16(surface, rect, YPixelRGBAFor16Target(rgba, surface.format));
}

} // namespace

// Opens a write in a void function: cuts the named rectangle in place, then declares scope and
// surface for the rest of the caller's body. Clipping comes first so that an empty result neither
// copies a read-only target nor triggers updatePixels. The scope has to live until the caller
// returns, because its destructor hands over the finished pixels. The last test catches a copy
// that could not be allocated. The final return takes its semicolon from the place of use.
#define Y_CANVAS_WRITE(rect)                                                                                 \
    if (!clipRect(rect)) return;                                                                             \
    YPixelWriteScope scope(target_);                                                                         \
    const YPixelSurface& surface = scope.surface();                                                          \
    if (!surface.valid()) return

void YBitmapCanvas::fillRect32(uint32_t color, YIntRect rect)
{
    Y_CANVAS_WRITE(rect);
    fillRGBA(surface, rect, color);
}

// Brings the colour into RGBA32 order and leaves clipping and conversion for the target to
// fillRect32, so no write scope is opened here.
void YBitmapCanvas::fillRect32Swapped(uint32_t bgraColor, YIntRect rect)
{
    fillRect32(YPixelSwap(bgraColor), rect);
}

void YBitmapCanvas::fillRectWithColor(uint32_t pixel, YIntRect rect)
{
    Y_CANVAS_WRITE(rect);
    // On a 32-bit target the word skips the conversion in fillRGBA, so the caller must already
    // have it in the target's channel order.
    if (YBitmapIs32Bit(surface.format))
        fill32(surface, rect, pixel);
    else
        fillRGBA(surface, rect, pixel);
}

void YBitmapCanvas::fillRect555(uint16_t pixel, YIntRect rect)
{
    Y_CANVAS_WRITE(rect);
    if (YBitmapIs32Bit(surface.format))
        fillRGBA(surface, rect, YPixel555To32(pixel));
    else
        fill16(surface, rect, pixel);
}

void YBitmapCanvas::fillRect565(uint16_t pixel, YIntRect rect)
{
    Y_CANVAS_WRITE(rect);
    if (YBitmapIs32Bit(surface.format))
        fillRGBA(surface, rect, YPixel565To32(pixel));
    else
        fill16(surface, rect, pixel);
}

void YBitmapCanvas::fillRect8(uint8_t bgr233, YIntRect rect)
{
    Y_CANVAS_WRITE(rect);
    // The 16-bit targets get the byte expanded straight into their own layout; 32-bit ones go
    // through RGBA32 so that fillRGBA can settle the channel order.
    if (surface.format == kYBitmapFormatRGB555)
        fill16(surface, rect, YPixelBGR233To555(bgr233));
    else if (surface.format == kYBitmapFormatRGB565)
        fill16(surface, rect, YPixelBGR233To565(bgr233));
    else
        fillRGBA(surface, rect, YPixelBGR233To32(bgr233));
}

// Fills the size the bitmap reports; fillRect32 cuts that to the storage. The write scope opens
// and closes inside fillRect32, so a read-only target receives its updatePixels before endDrawing
// is called.
void YBitmapCanvas::fillWithColor(const YColor* color)
{
    if (!color || !target_) return;
    target_->beginDrawing();
    YIntSize extent = target_->size();
    fillRect32(color->value(), YIntRect{0, 0, extent.width, extent.height});
    target_->endDrawing();
}

void YBitmapCanvas::setAlphaFromMask(const uint8_t* mask, int64_t maskBytesPerRow, int64_t width,
                                     int64_t height)
{
    if (!mask) return;
    // The mask is pinned to the target's top left corner. Clipping can therefore cut only the
    // right and bottom edges, and mask positions need no offset afterwards.
    YIntRect rect{0, 0, width, height};
    Y_CANVAS_WRITE(rect);
    if (!YBitmapIs32Bit(surface.format)) return;
    for (int64_t y = 0; y < rect.height; ++y) {
        // Bits run from the most significant down: pixel 10 is read from byte 1, shifted right by
        // 5. Only the fourth byte of the pixel, its alpha, is written; the three colour bytes stay
        // as they are.
        const uint8_t* bits = mask + y * maskBytesPerRow;
        uint8_t* row = surface.row(y);
        for (int64_t x = 0; x < rect.width; ++x)
            row[x * 4 + 3] = (bits[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
    }
}

// Reading back ------------------------------------------------------------------------------------

namespace {

enum class ReadAs { RGBA32, BGRA32, RGB565, RGB555 };

void readRow(const YPixelSurface& surface, const uint8_t* source, uint8_t* out, int64_t count, ReadAs as)
{
    bool to32 = as == ReadAs::RGBA32 || as == ReadAs::BGRA32;
    // Equal pixel sizes are copied byte for byte, without reordering channels or converting
    // between the two 16-bit layouts. bitmapWithRect relies on this to copy a BGRA32 target while
    // asking for RGBA32.
    if (to32 == YBitmapIs32Bit(surface.format)) {
        std::memcpy(out, source, static_cast<size_t>(count * (to32 ? 4 : 2)));
        return;
    }
    if (to32) {
        bool replicated = surface.format == kYBitmapFormatRGB565;
        for (int64_t x = 0; x < count; ++x) {
            uint16_t pixel = YLoad16(source + x * 2);
            uint32_t rgba = replicated ? YPixel565To32(pixel) : YPixel555To32(pixel);
            YStore32(out + x * 4, as == ReadAs::BGRA32 ? YPixelSwap(rgba) : rgba);
        }
        return;
    }
    // The 16-bit converters take RGBA32 words, so BGRA32 pixels are swapped before they are
    // reduced.
    bool swapped = surface.format == kYBitmapFormatBGRA32;
    for (int64_t x = 0; x < count; ++x) {
        uint32_t word = YLoad32(source + x * 4);
        uint32_t rgba = swapped ? YPixelSwap(word) : word;
        YStore16(out + x * 2, as == ReadAs::RGB565 ? YPixel32To565(rgba) : YPixel32To555(rgba));
    }
}

void readRect(const YBitmap* target, uint8_t* destination, int64_t destinationBytesPerRow, YIntRect rect,
              ReadAs as)
{
    // Reads the target's storage directly, with no write scope, so reading a read-only target
    // makes no copy and causes no updatePixels.
    YPixelSurface surface = YPixelSurfaceOf(target);
    YClippedBlock block;
    if (!destination || !surface.valid() ||
        !YClipBlock(surface.width, surface.height, rect.origin(), rect.width, rect.height, &block))
        return;
    int64_t outBpp = (as == ReadAs::RGBA32 || as == ReadAs::BGRA32) ? 4 : 2;
    // Rounds the row length down to whole pixels: 103 bytes become 100 for 32-bit output and 102
    // for 16-bit output.
    int64_t step = destinationBytesPerRow / outBpp * outBpp;
    const YIntRect& inside = block.target;
    for (int64_t y = 0; y < inside.height; ++y) {
        // sourceX and sourceY tell how much was cut off at the left and top, which keeps the
        // visible part at its place in the destination. Reading {-2, -1, 4, 4} starts writing at
        // row 1, column 2. The destination must have room for the whole requested rectangle, not
        // just the part inside.
        uint8_t* out = destination + (block.sourceY + y) * step + block.sourceX * outBpp;
        readRow(surface, surface.at(inside.x, inside.y + y), out, inside.width, as);
    }
}

} // namespace

void YBitmapCanvas::readPixels32(uint8_t* destination, int64_t destinationBytesPerRow, YIntRect rect) const
{
    readRect(target_, destination, destinationBytesPerRow, rect, ReadAs::RGBA32);
}

void YBitmapCanvas::readPixels32Swapped(uint8_t* destination, int64_t destinationBytesPerRow,
                                        YIntRect rect) const
{
    readRect(target_, destination, destinationBytesPerRow, rect, ReadAs::BGRA32);
}

void YBitmapCanvas::readPixels565(uint8_t* destination, int64_t destinationBytesPerRow, YIntRect rect) const
{
    readRect(target_, destination, destinationBytesPerRow, rect, ReadAs::RGB565);
}

void YBitmapCanvas::readPixels555(uint8_t* destination, int64_t destinationBytesPerRow, YIntRect rect) const
{
    readRect(target_, destination, destinationBytesPerRow, rect, ReadAs::RGB555);
}

YSmartPtr<YBitmapGeneric> YBitmapCanvas::bitmapWithRect(YIntRect rect) const
{
    YPixelSurface surface = YPixelSurfaceOf(target_);
    if (!surface.valid() || rect.width <= 0 || rect.height <= 0) return nullptr;
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(surface.format);
    // A size the new bitmap cannot store ends here with null.
    if (bitmap->setSize(rect.width, rect.height) != kYResultOK) return nullptr;
    // clipRect changes its argument, so it works on a copy; readRect below needs the uncut
    // rectangle to place the pixels. Clearing is needed only when the rectangle sticks out of the
    // target, as otherwise readRect writes all the pixels. With no overlap at all the result stays
    // entirely zero.
    YIntRect inside = rect;
    if (!clipRect(inside) || !(inside == rect))
        std::memset(bitmap->pixels(), 0, static_cast<size_t>(bitmap->dataSize()));
    ReadAs as = surface.format == kYBitmapFormatRGB565   ? ReadAs::RGB565
                : surface.format == kYBitmapFormatRGB555 ? ReadAs::RGB555
                                                         : ReadAs::RGBA32;
    readRect(target_, bitmap->pixels(), bitmap->bytesPerRow(), rect, as);
    return bitmap;
}

// Moving within the target ------------------------------------------------------------------------

void YBitmapCanvas::moveRect(YIntPoint destination, YIntRect sourceRect)
{
    // Both clips use this surface before a write scope exists, so a move that ends up empty never
    // copies a read-only target or calls updatePixels.
    YPixelSurface probe = YPixelSurfaceOf(target_);
    YClippedBlock fromInside;
    if (!probe.valid() || !YClipBlock(probe.width, probe.height, sourceRect.origin(), sourceRect.width,
                                      sourceRect.height, &fromInside))
        return;
    // The source part inside the target, placed where it goes, cut to the target again.
    YIntPoint placed{destination.x + fromInside.sourceX, destination.y + fromInside.sourceY};
    YClippedBlock toInside;
    if (!YClipBlock(probe.width, probe.height, placed, fromInside.target.width, fromInside.target.height,
                    &toInside))
        return;
    // From here on rows are read and written through the scope's surface, which for a read-only
    // target is the copy and not the storage probed above.
    YPixelWriteScope scope(target_);
    const YPixelSurface& surface = scope.surface();
    if (!surface.valid()) return;
    const YIntRect& to = toInside.target;
    // Whatever the second clip cut off at the left or top also has to be skipped in the source. On
    // a 100-pixel-wide target, moving x = -5, width 20 to x = 90 first leaves source pixels 0 to
    // 14 placed at 95, then only pixels 0 to 4, which land on 95 to 99.
    int64_t fromX = fromInside.target.x + toInside.sourceX;
    int64_t fromY = fromInside.target.y + toInside.sourceY;
    size_t bytes = static_cast<size_t>(to.width * surface.bytesPerPixel);
    auto moveRow = [&](int64_t i) {
        YMoveBytes(surface.at(to.x, to.y + i), surface.at(fromX, fromY + i), bytes);
    };
    // Moving down runs from the bottom row up, so that a row is read before it is overwritten.
    // Moving rows 0 to 3 onto 1 to 4 in rising order would destroy row 1 before its turn. For a
    // purely sideways move the overlap lies within a single YMoveBytes call, which therefore has
    // to cope with overlapping ranges.
    if (fromY < to.y)
        for (int64_t i = to.height - 1; i >= 0; --i)
            moveRow(i);
    else
        for (int64_t i = 0; i < to.height; ++i)
            moveRow(i);
}

// Takes the source first, while moveRect takes the destination first.
void YBitmapCanvas::copyBlock8x8(YIntPoint source, YIntPoint destination)
{
    moveRect(destination, YIntRect{source.x, source.y, 8, 8});
}

// Forwarders to the drawing interface -------------------------------------------------------------

#define Y_FORWARD(call)                                                                                      \
    if (drawing_) drawing_->call

// Coordinates are passed on without clipping, and the canvas keeps no path of its own; this holds
// for the other path operations too.
void YBitmapCanvas::moveTo(double x, double y)
{
    Y_FORWARD(moveTo(x, y));
}
void YBitmapCanvas::lineTo(double x, double y)
{
    Y_FORWARD(lineTo(x, y));
}
void YBitmapCanvas::addCircle(double x, double y, double radius)
{
    Y_FORWARD(addCircle(x, y, radius));
}
void YBitmapCanvas::addRect(YRect rect)
{
    Y_FORWARD(addRect(rect));
}
void YBitmapCanvas::addRoundedRect(YRect rect, double radius)
{
    Y_FORWARD(addRoundedRect(rect, radius));
}
void YBitmapCanvas::addArc(bool clockwise, double x, double y, double radius, double startAngle,
                           double endAngle)
{
    Y_FORWARD(addArc(clockwise, x, y, radius, startAngle, endAngle));
}
void YBitmapCanvas::closePath()
{
    Y_FORWARD(closePath());
}
void YBitmapCanvas::fillPath()
{
    Y_FORWARD(fillPath());
}
// Colours and locations are passed on unchecked; their counts are not compared here.
void YBitmapCanvas::fillPathWithGradient(YPoint start, YPoint end, const YArray* colors,
                                         const YTRawArray<float>& locations)
{
    Y_FORWARD(fillPathWithGradient(start, end, colors, locations));
}
void YBitmapCanvas::strokePath()
{
    Y_FORWARD(strokePath());
}
void YBitmapCanvas::beginPath()
{
    Y_FORWARD(beginPath());
}
// Without a drawing interface the three outputs are not written, so callers should set them
// beforehand.
void YBitmapCanvas::glyphMetrics(uint16_t character, const YFont* font, int32_t* first, float* width,
                                 int32_t* second)
{
    Y_FORWARD(glyphMetrics(character, font, first, width, second));
}
void YBitmapCanvas::setFillColor(const YColor* color)
{
    Y_FORWARD(setFillColor(color));
}
void YBitmapCanvas::setStrokeColor(const YColor* color)
{
    Y_FORWARD(setStrokeColor(color));
}
void YBitmapCanvas::setTextColor(const YColor* color)
{
    Y_FORWARD(setTextColor(color));
}
void YBitmapCanvas::setTextFlag(bool flag)
{
    Y_FORWARD(setTextFlag(flag));
}
void YBitmapCanvas::setLineWidth(float width)
{
    Y_FORWARD(setLineWidth(width));
}
void YBitmapCanvas::setLineDash(const float* lengths, int32_t count)
{
    Y_FORWARD(setLineDash(lengths, count));
}
void YBitmapCanvas::setTransform(const YGLMatrix4& matrix)
{
    Y_FORWARD(setTransform(matrix));
}
void YBitmapCanvas::drawCircle(double x, double y, double radius)
{
    Y_FORWARD(drawCircle(x, y, radius));
}
void YBitmapCanvas::fillCircle(double x, double y, double radius)
{
    Y_FORWARD(fillCircle(x, y, radius));
}
void YBitmapCanvas::strokeCircle(double x, double y, double radius)
{
    Y_FORWARD(strokeCircle(x, y, radius));
}
void YBitmapCanvas::drawLine(double x1, double y1, double x2, double y2)
{
    Y_FORWARD(drawLine(x1, y1, x2, y2));
}
void YBitmapCanvas::strokeArc(bool clockwise, double x, double y, double radius, double startAngle,
                              double endAngle)
{
    Y_FORWARD(strokeArc(clockwise, x, y, radius, startAngle, endAngle));
}
void YBitmapCanvas::drawRect(YRect rect)
{
    Y_FORWARD(drawRect(rect));
}
void YBitmapCanvas::fillRect(YRect rect)
{
    Y_FORWARD(fillRect(rect));
}
void YBitmapCanvas::strokeRect(YRect rect)
{
    Y_FORWARD(strokeRect(rect));
}
void YBitmapCanvas::fillRoundedRect(YRect rect, double radius)
{
    Y_FORWARD(fillRoundedRect(rect, radius));
}
void YBitmapCanvas::strokeRoundedRect(YRect rect, double radius)
{
    Y_FORWARD(strokeRoundedRect(rect, radius));
}
void YBitmapCanvas::drawText(const YString* text, const YFont* font, int32_t alignment, int32_t lineBreakMode,
                             YRect rect)
{
    Y_FORWARD(drawText(text, font, alignment, lineBreakMode, rect));
}
void YBitmapCanvas::drawTextAtPoint(const YString* text, const YFont* font, double x, double y)
{
    Y_FORWARD(drawTextAtPoint(text, font, x, y));
}
// Without a drawing interface the array is left as it was, neither cleared nor filled.
void YBitmapCanvas::glyphAdvances(const YString* text, const YFont* font, YTRawArray<double>& advances)
{
    Y_FORWARD(glyphAdvances(text, font, advances));
}

YSize YBitmapCanvas::sizeOfText(const YString* text, const YFont* font, int32_t lineBreakMode,
                                YSize constraint)
{
    // Y_FORWARD cannot return a value, so the functions with a result test the interface
    // themselves.
    if (!drawing_) return YSize{};
    return drawing_->sizeOfText(text, font, lineBreakMode, constraint);
}

YSize YBitmapCanvas::sizeOfText(const YString* text, const YFont* font)
{
    return sizeOfText(text, font, 0, YSize{1000000, 1000000});
}

YRect YBitmapCanvas::imageBoundsOfText(const YString* text, const YFont* font)
{
    if (!drawing_) return YRect{};
    return drawing_->imageBoundsOfText(text, font);
}
