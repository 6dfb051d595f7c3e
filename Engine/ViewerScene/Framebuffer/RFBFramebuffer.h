#pragma once
// The picture of one remote screen, written by protocol code (VNC decoders, the RDP software
// surface, the HVP tile decoder) and read by the framebuffer layer of the viewer.
//
// A canvas over one bitmap with its own recursive lock, the size the protocol announced, a
// display scale, a first-complete-frame flag and one accumulated changed rectangle. There is no
// frame queue: writers merge what they wrote into the changed rectangle, the layer takes it once
// per frame. Every operation holds the lock for its whole length.
//
// Pixel writes clip to the bitmap, copies as well as fills (source rows still advance by their
// full stride), so a rectangle reaching past the screen never writes outside the bitmap.
//
// Lock order: the framebuffer layer's mutex first, then this lock.

#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YIntSize.h"
#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"

#include <cstdint>

class RFBFramebuffer : public YBitmapCanvas {
    Y_DECLARE_CLASS_NAME()
public:
    // The largest side a screen may have; larger sizes are refused without allocating.
    static constexpr int64_t kMaximumSide = 16384;

    // Policy 0: the framebuffer makes its own in-memory bitmap whenever the format changes. Any
    // other value: the owner attaches the bitmap (setBitmap) and setInternalFormat never makes
    // or replaces one.
    explicit RFBFramebuffer(int32_t bitmapPolicy = 0);
    ~RFBFramebuffer() override;
    void* cast(YClassName name) const override;

    // Format and size ------------------------------------------------------------------------
    // Converts the picture into a new bitmap of the format (same size); the current format does
    // nothing.
    void setInternalFormat(YBitmapPixelFormat format);
    // The bitmap's format; -1 without a bitmap.
    int32_t pixelFormat();
    // Stores the size and sizes the bitmap (old pixels are not kept). 0, or -1 when the bitmap
    // cannot be allocated or a side is negative or above kMaximumSide (then nothing is
    // allocated); the size is stored either way.
    YResult setPhysicalSize(int64_t width, int64_t height);
    int64_t physicalWidth();
    int64_t physicalHeight();
    // The bitmap's size; 0 by 0 without a bitmap.
    YIntSize size();
    void setScale(double scale);
    double scale();
    void setComplete(bool complete);
    bool isComplete();

    // Changed rectangle ----------------------------------------------------------------------
    // Merges a written rectangle (bounding box), then cuts it to the bitmap: negative origins
    // become 0, far edges past the bitmap are pulled in.
    void addDirtyRect(YIntRect rect);
    YIntRect dirtyRect();
    void clearDirtyRect();
    bool hasDirtyRect();
    // The rectangle and its emptying in one hold of the lock: a rectangle added after the call
    // stays for the next one.
    YIntRect takeDirtyRect();
    // Each value divided by the scale (truncated), then cut to (maxWidth, maxHeight).
    YIntRect dirtyRectUnscaled(int64_t maxWidth, int64_t maxHeight);
    // Waits, at most the seconds given, until the changed rectangle is taken or cleared (the
    // picture written has gone to whoever shows it); true when it was, or there was none. The
    // caller holds neither this lock nor the layer's.
    bool waitUntilChangesTaken(double seconds);

    // Raw access -----------------------------------------------------------------------------
    int64_t byteCount();
    uint8_t* pixelData();
    int64_t rowBytes();
    YSmartPtr<YObject> attachment();
    void setAttachment(YObject* attachment);
    // The lock itself, for owners that write rows directly across several calls.
    YMutexInline& lock() { return lock_; }

    // Pixel writes (rectangles in framebuffer pixels; sources tightly packed unless a stride is
    // given) -------------------------------------------------------------------------------------
    // One BGR233 byte (red bits 0-2, green 3-5, blue 6-7).
    void fillRect8(uint8_t pixel, YIntRect rect);
    // RGB555 when the bitmap is RGB555, RGB565 otherwise.
    void fillRect16(uint16_t pixel, YIntRect rect);
    // A pixel in the framebuffer's 32-bit layout (read as RGBA32 for 16-bit formats).
    void fillRectPixel(uint32_t pixel, YIntRect rect);
    void fillRectRGBA(uint32_t rgba, YIntRect rect);
    // 1 bit a pixel, most significant first, rows of (width + 7) / 8 bytes: white on black.
    void drawMono(const uint8_t* bits, YIntRect rect);
    // 4-bit grey, high nibble first, rows of (width + 1) / 2 bytes.
    void drawGray4(const uint8_t* nibbles, YIntRect rect);
    // BGR233 bytes, converted as fillRect8 converts them (also on BGRA32).
    void copyPixels8(const uint8_t* source, YIntRect rect);
    void copyPixels16(const uint8_t* source, YIntRect rect);
    // Three bytes a pixel in the 32-bit layout's order, alpha 255 added; nothing on 16-bit formats.
    void copyPixels24(const uint8_t* source, YIntRect rect);
    void copyPixels32(const uint8_t* source, YIntRect rect);
    void copyPixelsRGBA(const uint8_t* source, YIntRect rect);
    void copyPixelsRGBA(const uint8_t* source, int64_t strideInPixels, YIntRect rect);
    void copyPixelsBGRA(const uint8_t* source, int64_t strideInPixels, YIntRect rect);
    // One 8 by 8 block inside the bitmap; nothing when any coordinate is negative.
    void copyBlock8x8(int16_t sourceX, int16_t sourceY, int16_t destinationX, int16_t destinationY);
    // The block at (x, y - 8) copied to (x, y); nothing when x, y or y - 8 is negative.
    void copyBlockFromAbove(int16_t x, int16_t y);

private:
    YMutexInline lock_;
    YConditionInline changesTaken_;
    int64_t physicalWidth_ = 0;
    int64_t physicalHeight_ = 0;
    double scale_ = 1.0;
    bool complete_ = false;
    int32_t bitmapPolicy_ = 0;
    YIntRect dirtyRect_;
    YSmartPtr<YObject> attachment_;
};
