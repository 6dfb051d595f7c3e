/*
 * Manages the memory behind a bitmap, either a block of its own or pixels borrowed from the
 * caller. The sizing methods and the copying path check their arithmetic for overflow and then
 * pass through adoptStorage, which drops the old block and takes a new, uncleared one. Borrowed
 * pixels bypass it and are marked as not owned, so releaseStorage leaves them alone.
 */
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include "RizuDuvadudova/YMemory.h"

#include <cstring>
#include <limits>

const YClassName YBitmapGeneric::kClassName = "YBitmapGeneric";

namespace {

// Storage above this is refused rather than attempted (no wrapped or absurd allocation).
constexpr int64_t kMaxStorage = std::numeric_limits<int64_t>::max() / 2;

// Height rounded up to a multiple of 8, plus 8 spare rows; false on overflow.
bool paddedRows(int64_t height, int64_t* rows)
{
    // This bound also keeps height + 7 and the 8 spare rows from overflowing. Heights 0, 1, 8 and
    // 9 give 8, 16, 16 and 24 rows.
    if (height > kMaxStorage) return false;
    *rows = (height + 7) / 8 * 8 + 8;
    return true;
}

} // namespace

YSmartPtr<YBitmapGeneric> YBitmapGeneric::bitmapWithFormat(YBitmapPixelFormat format)
{
    YSmartPtr<YBitmapGeneric> bitmap = YMake<YBitmapGeneric>();
    bitmap->setPixelFormat(format);
    return bitmap;
}

YSmartPtr<YBitmapGeneric> YBitmapGeneric::bitmapWithData(YBitmapPixelFormat format, int64_t width,
                                                         int64_t height, int64_t bytesPerRow, bool flipped,
                                                         uint8_t* pixels, bool copy)
{
    if (width < 0 || height < 0 || bytesPerRow < 0) return nullptr;
    int64_t rowBytes = 0;
    int64_t used = 0;
    if (__builtin_mul_overflow(width, YBitmapBytesPerPixel(format), &rowBytes) || bytesPerRow < rowBytes ||
        __builtin_mul_overflow(height, bytesPerRow, &used) || used > kMaxStorage)
        return nullptr;
    // A null pointer is accepted only when there are no bytes to use.
    if (used > 0 && !pixels) return nullptr;
    YSmartPtr<YBitmapGeneric> bitmap = bitmapWithFormat(format);
    bitmap->setFlipped(flipped);
    if (!copy) {
        bitmap->width_ = width;
        bitmap->height_ = height;
        bitmap->bytesPerRow_ = bytesPerRow;
        // Borrowed memory has no spare rows, so the data size is just height * bytesPerRow.
        bitmap->dataSize_ = used;
        bitmap->pixels_ = pixels;
        bitmap->ownsPixels_ = false;
        return bitmap;
    }
    int64_t rows = 0;
    int64_t total = 0;
    if (!paddedRows(height, &rows) || __builtin_mul_overflow(rows, bytesPerRow, &total) ||
        total > kMaxStorage)
        return nullptr;
    if (bitmap->adoptStorage(width, height, bytesPerRow, total) != kYResultOK) return nullptr;
    // Only the caller's rows are filled; the spare rows below them stay uninitialised.
    if (used > 0) std::memcpy(bitmap->pixels_, pixels, static_cast<size_t>(used));
    return bitmap;
}

YBitmapGeneric::~YBitmapGeneric()
{
    releaseStorage();
}

void* YBitmapGeneric::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YBitmap::cast(name);
}

YSmartPtr<YObject> YBitmapGeneric::copy() const
{
    // The copy owns its pixels even if this bitmap borrows them, and keeps the row length.
    return bitmapWithData(pixelFormat(), width_, height_, bytesPerRow_, isFlipped(), pixels_, true);
}

int64_t YBitmapGeneric::bytesPerPixel() const
{
    return YBitmapBytesPerPixel(pixelFormat());
}

void YBitmapGeneric::releaseStorage()
{
    if (ownsPixels_) YFreeIfNotNull(pixels_);
    pixels_ = nullptr;
    ownsPixels_ = true;
    width_ = 0;
    height_ = 0;
    bytesPerRow_ = 0;
    // Tells a bitmap without storage (-1) from an empty one (0).
    dataSize_ = -1;
}

// Replaces the storage by a new uncleared block of dataSize bytes (at least one byte, so an
// empty bitmap still has storage to point at).
YResult YBitmapGeneric::adoptStorage(int64_t width, int64_t height, int64_t bytesPerRow, int64_t dataSize)
{
    // The old pixels go first, so a failed allocation leaves the bitmap without storage.
    releaseStorage();
    auto* block = static_cast<uint8_t*>(YMalloc(static_cast<size_t>(dataSize > 0 ? dataSize : 1)));
    if (!block) return kYResultFail;
    pixels_ = block;
    ownsPixels_ = true;
    width_ = width;
    height_ = height;
    bytesPerRow_ = bytesPerRow;
    dataSize_ = dataSize;
    return kYResultOK;
}

YResult YBitmapGeneric::setSize(int64_t width, int64_t height)
{
    // An unchanged size keeps the pixels and also a row length set earlier through
    // setSizeWithBytesPerRow.
    if (pixels_ && width == width_ && height == height_) return kYResultOK;
    if (width < 0 || height < 0) {
        releaseStorage();
        return kYResultInvalidArguments;
    }
    int64_t rows = 0;
    int64_t rowBytes = 0;
    int64_t total = 0;
    // The width is checked first so that width + 7 cannot overflow. At 4 bytes per pixel, 3 x 2
    // takes 8 * 4 = 32 bytes per row and 16 rows, 512 bytes in all.
    if (width > kMaxStorage || !paddedRows(height, &rows) ||
        __builtin_mul_overflow((width + 7) / 8 * 8, bytesPerPixel(), &rowBytes) ||
        __builtin_mul_overflow(rowBytes, rows, &total) || total > kMaxStorage) {
        releaseStorage();
        return kYResultOverflow;
    }
    return adoptStorage(width, height, rowBytes, total);
}

YResult YBitmapGeneric::setSizeWithBytesPerRow(int64_t width, int64_t height, int64_t bytesPerRow)
{
    if (pixels_ && width == width_ && height == height_ && bytesPerRow == bytesPerRow_) return kYResultOK;
    if (width < 0 || height < 0) {
        releaseStorage();
        return kYResultInvalidArguments;
    }
    int64_t rowBytes = 0;
    int64_t total = 0;
    if (__builtin_mul_overflow(width, bytesPerPixel(), &rowBytes)) {
        releaseStorage();
        return kYResultOverflow;
    }
    // A row length too short for the width is raised to fit. Unlike setSize, this adds no spare
    // rows.
    if (bytesPerRow > rowBytes) rowBytes = bytesPerRow;
    if (__builtin_mul_overflow(rowBytes, height, &total) || total > kMaxStorage) {
        releaseStorage();
        return kYResultOverflow;
    }
    return adoptStorage(width, height, rowBytes, total);
}
