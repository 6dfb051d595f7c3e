#pragma once
// Draws into one target bitmap in software: copies pixel rows of many source layouts into the
// target's format, scales, stretches (nine-part), blends, fills, expands 1-bit data, reads
// rectangles back and moves pixels within the target. Shapes and text go to the target's
// drawing interface (MBitmapDrawing) when it has one.
//
// Every operation is clipped: only pixels inside the target (and, where a source rectangle is
// given, inside the source) are touched; what falls outside is skipped, never wrapped. A target
// answering MBitmapReadOnly is never written in place: an operation that draws works on a copy
// of its storage and hands it over with exactly one updatePixels. Unknown pixel formats draw
// nothing. No locking: callers sharing a target hold their own lock around each call.

#include "RizuDuvadudova/YIntPoint.h"
#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YPoint.h"
#include "RizuDuvadudova/YRect.h"
#include "RizuDuvadudova/YSize.h"
#include "RizuDuvadudova/YTRawArray.h"

#include <cstdint>

class MBitmapDrawing;
class YArray;
class YAttributedString;
class YBitmap;
class YBitmapGeneric;
class YColor;
class YFont;
class YString;
struct YGLMatrix4;

class YBitmapCanvas : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YBitmapCanvas> create(YBitmap* bitmap);

    YBitmapCanvas() = default;
    explicit YBitmapCanvas(YBitmap* bitmap);
    ~YBitmapCanvas() override;
    void* cast(YClassName name) const override;

    // Retains the target and its drawing interface (if any), releasing the previous ones.
    void setBitmap(YBitmap* bitmap);
    YBitmap* bitmap() const { return target_; }
    MBitmapDrawing* drawing() const { return drawing_; }

    // The rectangle's intersection with the target; false (and an all-zero rectangle) when
    // nothing is left.
    bool clipRect(YIntRect& rect) const;

    // Copies of source pixel data to a point of the target; the target's format decides the
    // conversion. 32-bit row lengths are rounded down to a multiple of 4, 16-bit ones to 2.
    void copyPixelsRGBA32(const uint8_t* pixels, int64_t width, int64_t height, int64_t bytesPerRow,
                          YIntPoint point);
    void copyPixels32Swapped(const uint8_t* pixels, int64_t width, int64_t height, int64_t bytesPerRow,
                             YIntPoint point);
    // 32-bit words already in the target's own order (RGBA32 order for 16-bit targets).
    void copyPixels32(const uint8_t* pixels, int64_t width, int64_t height, int64_t bytesPerRow,
                      YIntPoint point);
    void copyPixels555(const uint8_t* pixels, int64_t width, int64_t height, int64_t bytesPerRow,
                       YIntPoint point);
    void copyPixels565(const uint8_t* pixels, int64_t width, int64_t height, int64_t bytesPerRow,
                       YIntPoint point);
    // Three bytes a pixel, stored with alpha 255 on 32-bit targets; nothing on 16-bit ones.
    void copyPixels24(const uint8_t* pixels, int64_t width, int64_t height, int64_t bytesPerRow,
                      YIntPoint point);
    // One BGR233 byte a pixel.
    void copyPixels8(const uint8_t* pixels, int64_t width, int64_t height, int64_t bytesPerRow,
                     YIntPoint point);
    // Two 4-bit grey pixels a byte, high nibble first.
    void copyPixels4(const uint8_t* pixels, int64_t width, int64_t height, int64_t bytesPerRow,
                     YIntPoint point);

    // The whole source at (x, y), converted by its format.
    void drawBitmap(const YBitmap* source, int64_t x, int64_t y);
    // Equal sizes copy; different sizes scale, only between bitmaps of the same format.
    void drawBitmapRect(const YBitmap* source, YIntRect sourceRect, YIntRect destinationRect);
    // Bilinear scaling between bitmaps of the target's format (16.16 fixed point across, 24.8
    // down); the source rectangle is cut to the source first.
    void scaleBitmap32(const YBitmap* source, YIntRect sourceRect, YIntRect destinationRect);
    void scaleBitmap16(const YBitmap* source, YIntRect sourceRect, YIntRect destinationRect);
    // Nine-part drawing over the whole target; the centre is given in fractions of the source.
    void drawBitmapStretched(const YBitmap* source, YRect centre);
    // Alpha-composites the whole source at (x, y).
    void blendBitmap(const YBitmap* source, int64_t x, int64_t y, bool premultiplied);

    // Fills. Colours are RGBA32 words (the YColor packing) unless named otherwise.
    void fillRect32(uint32_t color, YIntRect rect);
    void fillRect32Swapped(uint32_t bgraColor, YIntRect rect);
    // A raw pixel of a 32-bit target, or an RGBA32 colour on a 16-bit one.
    void fillRectWithColor(uint32_t pixel, YIntRect rect);
    void fillRect555(uint16_t pixel, YIntRect rect);
    void fillRect565(uint16_t pixel, YIntRect rect);
    void fillRect8(uint8_t bgr233, YIntRect rect);
    void fillWithColor(const YColor* color);

    // 1-bit data, most significant bit first within each row.
    void copyBits(const uint8_t* bits, int64_t width, int64_t height, int64_t bytesPerRow,
                  uint32_t foreground, YIntPoint point, uint32_t background, bool opaque);
    // Raw target pixels; bit k = i * width + j of row i's data (row i starts i * bitsStride bytes
    // in), least significant bit first. Every pixel of the rectangle is written.
    void drawBits32(const uint8_t* bits, uint32_t foreground, uint32_t background, int64_t width,
                    int64_t height, int64_t bitsStride, YIntPoint point);
    void drawBits16(const uint8_t* bits, uint16_t foreground, uint16_t background, int64_t width,
                    int64_t height, int64_t bitsStride, YIntPoint point);
    // For each set mask bit (addressed as in drawBits32) the next source pixel is written; the
    // count receives how many were used.
    void copyMaskedPixels8(const uint8_t* mask, const uint8_t* pixels, int64_t width, int64_t height,
                           int64_t maskStride, YIntPoint point, int64_t* count);
    void copyMaskedPixels32(const uint8_t* mask, const uint8_t* pixels, int64_t width, int64_t height,
                            int64_t maskStride, YIntPoint point, int64_t* count);
    void setAlphaFromMask(const uint8_t* mask, int64_t maskBytesPerRow, int64_t width, int64_t height);
    // The VNC two-colour and colour-list masks under their own names: set bits take `set` (or the
    // next listed colour), clear bits `clear` (or stay); bit index row x width + column, least
    // significant bit first, each row's data starting rowAdvance bytes after the previous row's
    // (0: one run of bits over the whole rectangle). The list draws return the colours used.
    void drawTwoColorMask32(const uint8_t* mask, uint32_t set, uint32_t clear, int64_t width, int64_t height,
                            int64_t rowAdvance, YIntPoint point);
    void drawTwoColorMask16(const uint8_t* mask, uint16_t set, uint16_t clear, int64_t width, int64_t height,
                            int64_t rowAdvance, YIntPoint point);
    int64_t drawMaskedList8(const uint8_t* mask, const uint8_t* colors, int64_t width, int64_t height,
                            int64_t rowAdvance, YIntPoint point);
    int64_t drawMaskedList32(const uint8_t* mask, const uint8_t* colors, int64_t width, int64_t height,
                             int64_t rowAdvance, YIntPoint point);

    // Reading back: the part of the rectangle inside the target lands at the same offset of the
    // destination; the rest of the destination is left alone.
    void readPixels32(uint8_t* destination, int64_t destinationBytesPerRow, YIntRect rect) const;
    void readPixels32Swapped(uint8_t* destination, int64_t destinationBytesPerRow, YIntRect rect) const;
    void readPixels565(uint8_t* destination, int64_t destinationBytesPerRow, YIntRect rect) const;
    void readPixels555(uint8_t* destination, int64_t destinationBytesPerRow, YIntRect rect) const;
    // A new generic bitmap of the target's format holding the rectangle (zeros outside the
    // target); null for an empty rectangle.
    YSmartPtr<YBitmapGeneric> bitmapWithRect(YIntRect rect) const;
    // Moves a rectangle within the target; overlap is safe.
    void moveRect(YIntPoint destination, YIntRect sourceRect);
    void copyBlock8x8(YIntPoint source, YIntPoint destination);

    // Path operations, forwarded to the drawing interface (nothing without one).
    virtual void moveTo(double x, double y);
    virtual void lineTo(double x, double y);
    virtual void addCircle(double x, double y, double radius);
    virtual void addRect(YRect rect);
    virtual void addRoundedRect(YRect rect, double radius);
    virtual void addArc(bool clockwise, double x, double y, double radius, double startAngle,
                        double endAngle);
    virtual void closePath();
    virtual void fillPath();
    virtual void fillPathWithGradient(YPoint start, YPoint end, const YArray* colors,
                                      const YTRawArray<float>& locations);
    virtual void strokePath();
    virtual void beginPath();
    virtual void glyphMetrics(uint16_t character, const YFont* font, int32_t* first, float* width,
                              int32_t* second);

    // Shape and text forwarders.
    void setFillColor(const YColor* color);
    void setStrokeColor(const YColor* color);
    void setTextColor(const YColor* color);
    void setTextFlag(bool flag);
    void setLineWidth(float width);
    void setLineDash(const float* lengths, int32_t count);
    void setTransform(const YGLMatrix4& matrix);
    void drawCircle(double x, double y, double radius);
    void fillCircle(double x, double y, double radius);
    void strokeCircle(double x, double y, double radius);
    void drawLine(double x1, double y1, double x2, double y2);
    void strokeArc(bool clockwise, double x, double y, double radius, double startAngle, double endAngle);
    void drawRect(YRect rect);
    void fillRect(YRect rect);
    void strokeRect(YRect rect);
    void fillRoundedRect(YRect rect, double radius);
    void strokeRoundedRect(YRect rect, double radius);
    void drawText(const YString* text, const YFont* font, int32_t alignment, int32_t lineBreakMode,
                  YRect rect);
    void drawTextAtPoint(const YString* text, const YFont* font, double x, double y);
    void glyphAdvances(const YString* text, const YFont* font, YTRawArray<double>& advances);
    // Zero without a drawing interface; the short form uses line-break mode 0 and a
    // 1000000 x 1000000 constraint.
    YSize sizeOfText(const YString* text, const YFont* font, int32_t lineBreakMode, YSize constraint);
    YSize sizeOfText(const YString* text, const YFont* font);
    YRect imageBoundsOfText(const YString* text, const YFont* font);
    // Draws an attributed string run by run with each run's font, text colour and background;
    // (x, y) is the baseline origin of the first run. Runs without a font are skipped.
    void drawAttributedText(const YAttributedString* text, double x, double y);

private:
    YSmartPtr<YBitmap> target_;
    MBitmapDrawing* drawing_ = nullptr; // retained through its object
};
