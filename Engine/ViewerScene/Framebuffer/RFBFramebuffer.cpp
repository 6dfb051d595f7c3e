/*
 * Adds locking, size bookkeeping and change tracking to a canvas over one bitmap. Format and size
 * may arrive in either order: setInternalFormat applies a size stored earlier, and setPhysicalSize
 * sizes whatever bitmap is there. The pixel writes choose the canvas routine that fits the
 * bitmap's format but leave the changed rectangle alone; the writer reports it with addDirtyRect,
 * the reader empties it with takeDirtyRect, and that wakes waitUntilChangesTaken. Methods call one
 * another with the lock held, which is why it has to be recursive.
 */
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"

#include "RizuDuvadudova/YClockAdvanceWait.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <mutex>
#include <vector>

const YClassName RFBFramebuffer::kClassName = "RFBFramebuffer";

namespace {

constexpr const char* kRFBFramebufferTag = "RFBFramebuffer";
using Guard = std::lock_guard<YMutexInline>;

// The caller's keep owns the description, so the returned pointer stays usable after the return,
// until keep changes. A null object or description reads "(null)".
const char* describe(const YObject* object, YSmartPtr<YString>& keep)
{
    keep = object ? object->description() : nullptr;
    return keep ? keep->UTF8String() : "(null)";
}

} // namespace

RFBFramebuffer::RFBFramebuffer(int32_t bitmapPolicy) : bitmapPolicy_(bitmapPolicy) {}

RFBFramebuffer::~RFBFramebuffer()
{
    // The attachment is let go first, while the other members and the canvas base are still whole.
    attachment_ = nullptr;
}

void* RFBFramebuffer::cast(YClassName name) const
{
    // Answers for this class itself and leaves other names to the base, so a cast to YBitmapCanvas
    // works too.
    if (name == kClassName) return self();
    return YBitmapCanvas::cast(name);
}

// Format and size ------------------------------------------------------------------------------

void RFBFramebuffer::setInternalFormat(YBitmapPixelFormat format)
{
    Guard guard(lock_);
    YLog(kRFBFramebufferTag, this, kYLogLevelDebug, "setInternalFormat(): format = %d.", format);
    // Retained, because setBitmap replaces the canvas's bitmap while the old pixels are still to
    // be drawn into the new one.
    YSmartPtr<YBitmap> old = bitmap();
    if (old && old->pixelFormat() == format) return;
    if (bitmapPolicy_ == 0) {
        YSmartPtr<YBitmapGeneric> made = YBitmapGeneric::bitmapWithFormat(format);
        if (made) setBitmap(made.get());
    }
    if (old) {
        YLog(kRFBFramebufferTag, this, kYLogLevelDebug, "setInternalFormat(): copying old bitmap to new.");
        // The new bitmap takes the old one's size, not the stored one, and setPhysicalSize stores
        // it again: after a refused 65535 by 65535 over a 10 by 10 bitmap, a format change brings
        // the stored size back to 10 by 10.
        YIntSize extent = old->size();
        setPhysicalSize(extent.width, extent.height);
        // When the old bitmap is still in place (an owner's bitmap, or no new one could be made)
        // the formats are equal and it is not drawn onto itself.
        if (bitmap() && bitmap()->pixelFormat() != old->pixelFormat()) drawBitmap(old.get(), 0, 0);
    } else if (physicalWidth_ != 0 && physicalHeight_ != 0) {
        // The first bitmap gets the size announced before it existed. With a side of 0 it waits
        // for the next setPhysicalSize.
        setPhysicalSize(physicalWidth_, physicalHeight_);
    }
    YSmartPtr<YString> text;
    YLog(kRFBFramebufferTag, this, kYLogLevelDebug, "setInternalFormat(): framebuffer bitmap %s", describe(bitmap(), text));
}

int32_t RFBFramebuffer::pixelFormat()
{
    Guard guard(lock_);
    return bitmap() ? bitmap()->pixelFormat() : -1;
}

YResult RFBFramebuffer::setPhysicalSize(int64_t width, int64_t height)
{
    Guard guard(lock_);
    YLog(kRFBFramebufferTag, this, kYLogLevelDebug, "setPhysicalSize(): size = %d:%d.", static_cast<int>(width),
         static_cast<int>(height));
    // Stored before anything can fail or return, so that a size given without a bitmap is there
    // for setInternalFormat. In that case the limits below are checked only when that method calls
    // back here.
    physicalWidth_ = width;
    physicalHeight_ = height;
    YBitmap* target = bitmap();
    if (!target) return kYResultOK;
    // A screen announced by a peer is refused before any allocation: a 65535 x 65535 screen
    // would claim 16 GiB that overcommit may grant and then take back on first touch.
    if (width < 0 || height < 0 || width > kMaximumSide || height > kMaximumSide) {
        YLog(kRFBFramebufferTag, this, kYLogLevelDebug, "setPhysicalSize: bitmap failed to allocate");
        return kYResultFail;
    }
    target->beginDrawing();
    target->setSize(width, height);
    // The pixel pointer, not setSize's result, decides below whether the allocation worked.
    uint8_t* pixels = target->pixels();
    target->endDrawing();
    if (!pixels) {
        YLog(kRFBFramebufferTag, this, kYLogLevelDebug, "setPhysicalSize: bitmap failed to allocate");
        return kYResultFail;
    }
    YSmartPtr<YString> text;
    YLog(kRFBFramebufferTag, this, kYLogLevelDebug, "setSize(): framebuffer bitmap %s", describe(target, text));
    return kYResultOK;
}

int64_t RFBFramebuffer::physicalWidth()
{
    Guard guard(lock_);
    return physicalWidth_;
}

int64_t RFBFramebuffer::physicalHeight()
{
    Guard guard(lock_);
    return physicalHeight_;
}

YIntSize RFBFramebuffer::size()
{
    Guard guard(lock_);
    return bitmap() ? bitmap()->size() : YIntSize{};
}

void RFBFramebuffer::setScale(double scale)
{
    Guard guard(lock_);
    scale_ = scale;
}

double RFBFramebuffer::scale()
{
    Guard guard(lock_);
    return scale_;
}

void RFBFramebuffer::setComplete(bool complete)
{
    Guard guard(lock_);
    complete_ = complete;
}

bool RFBFramebuffer::isComplete()
{
    Guard guard(lock_);
    return complete_;
}

// Changed rectangle ----------------------------------------------------------------------------

void RFBFramebuffer::addDirtyRect(YIntRect rect)
{
    Guard guard(lock_);
    // Width alone tells whether something has accumulated. An emptied rectangle is replaced, not
    // joined, so its leftover origin cannot widen the new one.
    YIntRect merged = dirtyRect_.width != 0 ? YIntRectUnion(dirtyRect_, rect) : rect;
    // Moving a negative origin to 0 keeps the width: {-5, -5, 20, 20} becomes {0, 0, 20, 20}, a
    // little more than was written but never less.
    if (merged.x < 0) merged.x = 0;
    if (merged.y < 0) merged.y = 0;
    // Without a bitmap the extent is 0 by 0, which cuts any rectangle to nothing.
    YIntSize extent = bitmap() ? bitmap()->size() : YIntSize{};
    if (merged.x + merged.width > extent.width) merged.width = extent.width - merged.x;
    if (merged.y + merged.height > extent.height) merged.height = extent.height - merged.y;
    // A rectangle wholly beyond the bitmap leaves nothing changed (never a negative size).
    if (merged.width < 0) merged.width = 0;
    if (merged.height < 0) merged.height = 0;
    dirtyRect_ = merged;
}

YIntRect RFBFramebuffer::dirtyRect()
{
    Guard guard(lock_);
    return dirtyRect_;
}

void RFBFramebuffer::clearDirtyRect()
{
    Guard guard(lock_);
    dirtyRect_ = YIntRect{};
    // Wakes the writers in waitUntilChangesTaken; without it they would sleep on until their time
    // is up.
    changesTaken_.broadcast();
}

bool RFBFramebuffer::hasDirtyRect()
{
    Guard guard(lock_);
    return dirtyRect_.width > 0;
}

YIntRect RFBFramebuffer::takeDirtyRect()
{
    Guard guard(lock_);
    // Copied and emptied under one guard. Calling dirtyRect and then clearDirtyRect would lose a
    // rectangle merged between the two.
    YIntRect taken = dirtyRect_;
    dirtyRect_ = YIntRect{};
    changesTaken_.broadcast();
    return taken;
}

bool RFBFramebuffer::waitUntilChangesTaken(double seconds)
{
    Guard guard(lock_);
    // The predicate looks at the present rectangle, not at the take itself, so a rectangle that
    // another writer adds meanwhile keeps it false.
    return YClockAdvanceWait::waitOnCondition(changesTaken_, lock_, seconds, [this] { return dirtyRect_.width <= 0; });
}

YIntRect RFBFramebuffer::dirtyRectUnscaled(int64_t maxWidth, int64_t maxHeight)
{
    Guard guard(lock_);
    auto unscale = [this](int64_t value) {
        return static_cast<int64_t>(static_cast<double>(value) / scale_);
    };
    // Origin and size are truncated separately: at scale 2, {21, 11, 179, 100} becomes {10, 5, 89,
    // 50}.
    YIntRect r{unscale(dirtyRect_.x), unscale(dirtyRect_.y), unscale(dirtyRect_.width),
               unscale(dirtyRect_.height)};
    if (r.x < 0) r.x = 0;
    if (r.y < 0) r.y = 0;
    if (r.x + r.width > maxWidth) r.width = maxWidth - r.x;
    if (r.y + r.height > maxHeight) r.height = maxHeight - r.y;
    return r;
}

// Raw access -----------------------------------------------------------------------------------

int64_t RFBFramebuffer::byteCount()
{
    Guard guard(lock_);
    // Whole rows as stored, including any padding that bytesPerRow counts.
    return bitmap() ? bitmap()->bytesPerRow() * bitmap()->size().height : 0;
}

uint8_t* RFBFramebuffer::pixelData()
{
    Guard guard(lock_);
    // The guard ends with the return but the pointer lives on. A caller has to hold lock() while
    // using it, since a new size or format can replace the storage.
    return bitmap() ? bitmap()->pixels() : nullptr;
}

int64_t RFBFramebuffer::rowBytes()
{
    Guard guard(lock_);
    return bitmap() ? bitmap()->bytesPerRow() : 0;
}

YSmartPtr<YObject> RFBFramebuffer::attachment()
{
    Guard guard(lock_);
    return attachment_;
}

void RFBFramebuffer::setAttachment(YObject* attachment)
{
    Guard guard(lock_);
    attachment_ = attachment;
}

// Pixel writes ---------------------------------------------------------------------------------

void RFBFramebuffer::fillRect8(uint8_t pixel, YIntRect rect)
{
    Guard guard(lock_);
    // Qualified, because the plain name would call this method again without end.
    YBitmapCanvas::fillRect8(pixel, rect);
}

void RFBFramebuffer::fillRect16(uint16_t pixel, YIntRect rect)
{
    Guard guard(lock_);
    if (bitmap() && bitmap()->pixelFormat() == kYBitmapFormatRGB555)
        fillRect555(pixel, rect);
    else
        fillRect565(pixel, rect);
}

void RFBFramebuffer::fillRectPixel(uint32_t pixel, YIntRect rect)
{
    Guard guard(lock_);
    fillRectWithColor(pixel, rect);
}

void RFBFramebuffer::fillRectRGBA(uint32_t rgba, YIntRect rect)
{
    Guard guard(lock_);
    fillRect32(rgba, rect);
}

void RFBFramebuffer::drawMono(const uint8_t* bits, YIntRect rect)
{
    Guard guard(lock_);
    // Rows are rounded up to whole bytes: a width of 9 takes 2.
    copyBits(bits, rect.width, rect.height, (rect.width + 7) / 8, 0xFFFFFFFFu, rect.origin(), 0xFF000000u,
             true);
}

void RFBFramebuffer::drawGray4(const uint8_t* nibbles, YIntRect rect)
{
    Guard guard(lock_);
    copyPixels4(nibbles, rect.width, rect.height, (rect.width + 1) / 2, rect.origin());
}

void RFBFramebuffer::copyPixels8(const uint8_t* source, YIntRect rect)
{
    Guard guard(lock_);
    // A null source, an empty width or another format goes to the canvas. This also keeps a
    // negative width from being turned into a huge vector size below.
    if (!bitmap() || bitmap()->pixelFormat() != kYBitmapFormatBGRA32 || !source || rect.width <= 0) {
        YBitmapCanvas::copyPixels8(source, rect.width, rect.height, rect.width, rect.origin());
        return;
    }
    // The canvas keeps red in byte 0 for every 32-bit target; converted through RGBA words here,
    // 8-bit pixels get the same colours on a BGRA32 screen as the 8-bit fills give.
    std::vector<uint32_t> row(static_cast<size_t>(rect.width));
    for (int64_t y = 0; y < rect.height; ++y) {
        const uint8_t* in = source + y * rect.width;
        for (int64_t x = 0; x < rect.width; ++x)
            row[static_cast<size_t>(x)] = YPixelBGR233To32(in[x]);
        // One row at a time, so a single row buffer is enough and the canvas clips each row by
        // itself. Byte 0x9D becomes the RGBA word 0xFF8060A0 and is stored as 0xFFA06080.
        copyPixelsRGBA32(reinterpret_cast<const uint8_t*>(row.data()), rect.width, 1, rect.width * 4,
                         YIntPoint{rect.x, rect.y + y});
    }
}

void RFBFramebuffer::copyPixels16(const uint8_t* source, YIntRect rect)
{
    Guard guard(lock_);
    if (bitmap() && bitmap()->pixelFormat() == kYBitmapFormatRGB555)
        copyPixels555(source, rect.width, rect.height, rect.width * 2, rect.origin());
    else
        copyPixels565(source, rect.width, rect.height, rect.width * 2, rect.origin());
}

void RFBFramebuffer::copyPixels24(const uint8_t* source, YIntRect rect)
{
    Guard guard(lock_);
    YBitmapCanvas::copyPixels24(source, rect.width, rect.height, rect.width * 3, rect.origin());
}

void RFBFramebuffer::copyPixels32(const uint8_t* source, YIntRect rect)
{
    Guard guard(lock_);
    YBitmapCanvas::copyPixels32(source, rect.width, rect.height, rect.width * 4, rect.origin());
}

void RFBFramebuffer::copyPixelsRGBA(const uint8_t* source, YIntRect rect)
{
    // Takes no guard of its own; the overload with a stride does.
    copyPixelsRGBA(source, rect.width, rect);
}

void RFBFramebuffer::copyPixelsRGBA(const uint8_t* source, int64_t strideInPixels, YIntRect rect)
{
    Guard guard(lock_);
    // The stride may exceed rect.width, which lets a caller copy part of a wider picture.
    copyPixelsRGBA32(source, rect.width, rect.height, strideInPixels * 4, rect.origin());
}

void RFBFramebuffer::copyPixelsBGRA(const uint8_t* source, int64_t strideInPixels, YIntRect rect)
{
    Guard guard(lock_);
    copyPixels32Swapped(source, rect.width, rect.height, strideInPixels * 4, rect.origin());
}

void RFBFramebuffer::copyBlock8x8(int16_t sourceX, int16_t sourceY, int16_t destinationX,
                                  int16_t destinationY)
{
    if (sourceX < 0 || sourceY < 0 || destinationX < 0 || destinationY < 0) return;
    Guard guard(lock_);
    YBitmapCanvas::copyBlock8x8(YIntPoint{sourceX, sourceY}, YIntPoint{destinationX, destinationY});
}

void RFBFramebuffer::copyBlockFromAbove(int16_t x, int16_t y)
{
    // y - 8 is computed as int, so it cannot wrap in 16 bits. The first row accepted is y = 8,
    // whose source is rows 0 to 7.
    if (x < 0 || y < 0 || y - 8 < 0) return;
    Guard guard(lock_);
    YBitmapCanvas::copyBlock8x8(YIntPoint{x, static_cast<int64_t>(y - 8)}, YIntPoint{x, y});
}
