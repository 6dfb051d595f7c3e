#pragma once
// The interface through which shapes, paths, gradients and text are drawn into a bitmap. A
// platform bitmap implements it; YBitmapCanvas forwards its shape and text operations to it.
//
// Coordinates are pixels with the origin at the top-left and y growing downward; angles are
// radians. Alignment: 0 left, 1 right, 2 centre, 3 justified. Line breaks: 0 clip, 1 wrap by
// characters, 2 wrap by words, 3 truncate the head, 4/6/7 truncate the tail, 5 truncate the
// middle.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YPoint.h"
#include "RizuDuvadudova/YRect.h"
#include "RizuDuvadudova/YSize.h"
#include "RizuDuvadudova/YTRawArray.h"

#include <cstdint>

class YArray;
class YAttributedString;
class YColor;
class YFont;
class YString;
struct YGLMatrix4;

class MBitmapDrawing : public MObject {
public:
    static const YClassName kClassName; // "MBitmapDrawing"

    virtual void setFillColor(const YColor* color) = 0;
    virtual void setStrokeColor(const YColor* color) = 0;
    virtual void setTextColor(const YColor* color) = 0;
    virtual void setTextFlag(bool flag) = 0;
    virtual void setLineWidth(float width) = 0;
    virtual void setLineDash(const float* lengths, int32_t count) = 0;
    virtual void setTransform(const YGLMatrix4& matrix) = 0;
    virtual void drawCircle(double x, double y, double radius) = 0;
    virtual void fillCircle(double x, double y, double radius) = 0;
    virtual void strokeCircle(double x, double y, double radius) = 0;
    virtual void drawLine(double x1, double y1, double x2, double y2) = 0;
    virtual void strokeArc(bool clockwise, double x, double y, double radius, double startAngle,
                           double endAngle) = 0;
    virtual void drawRect(YRect rect) = 0;
    virtual void fillRect(YRect rect) = 0;
    virtual void strokeRect(YRect rect) = 0;
    virtual void fillRoundedRect(YRect rect, double radius) = 0;
    virtual void strokeRoundedRect(YRect rect, double radius) = 0;
    virtual void moveTo(double x, double y) = 0;
    virtual void lineTo(double x, double y) = 0;
    virtual void addCircle(double x, double y, double radius) = 0;
    virtual void addRect(YRect rect) = 0;
    virtual void addRoundedRect(YRect rect, double radius) = 0;
    virtual void addArc(bool clockwise, double x, double y, double radius, double startAngle,
                        double endAngle) = 0;
    virtual void closePath() = 0;
    virtual void fillPath() = 0;
    virtual void fillPathWithGradient(YPoint start, YPoint end, const YArray* colors,
                                      const YTRawArray<float>& locations) = 0;
    virtual void strokePath() = 0;
    virtual void beginPath() = 0;
    virtual void drawText(const YString* text, const YFont* font, int32_t alignment, int32_t lineBreakMode,
                          YRect rect) = 0;
    // (x, y) is the baseline origin.
    virtual void drawTextAtPoint(const YString* text, const YFont* font, double x, double y) = 0;
    virtual void drawAttributedTextAtPoint(const YAttributedString* text, double x, double y) = 0;
    virtual YSize sizeOfText(const YString* text, const YFont* font, int32_t lineBreakMode,
                             YSize constraint) = 0;
    virtual YRect imageBoundsOfText(const YString* text, const YFont* font) = 0;
    // Emptied first, then one typographic width per glyph.
    virtual void glyphAdvances(const YString* text, const YFont* font, YTRawArray<double>& advances) = 0;
    virtual void glyphMetrics(uint16_t character, const YFont* font, int32_t* first, float* width,
                              int32_t* second) = 0;

protected:
    MBitmapDrawing() = default;
    ~MBitmapDrawing() = default;
};
