#pragma once
// The platform bitmap on Linux: a Cairo image surface that shapes, paths, gradients and text
// (Pango) are drawn into, registered as "YBitmapPlatform".
//
// BGRA32 pixels are the surface itself (Cairo's ARGB32: premultiplied, bytes B, G, R, A).
// RGB555 bitmaps keep their own 16-bit pixels so that direct access works; each drawing
// operation runs on an ARGB32 copy converted in by the plain rule and back by the 32-bit to
// RGB555 rule, so untouched pixels come back unchanged. RGBA32 and RGB565 get no surface: setSize
// refuses them (kYResultNotImplemented; an unknown format number is an invalid argument), pixel
// access answers null and drawing does nothing. Callers wanting those formats use YBitmapGeneric.
//
// Coordinates are the interface's: origin top-left, y downward, in pixels. Where the original
// bottom-up drawing space shows through (arc angles, gradient points, the transform, rounded
// rectangle offsets) the results are the same as there: angles run counter-clockwise on the
// picture, gradient fractions are measured from the bottom of the path's box, and a transform's
// translation moves shapes up for a positive y.
//
// Text is laid out by Pango in the font map of the thread that first draws or measures text on
// the bitmap; like every bitmap, one is used from one thread at a time.

#include "ZoduDideruz/Bitmap/MBitmapDrawing.h"
#include "ZoduDideruz/Bitmap/YBitmapPlatform.h"
#include "ZoduDideruz/Drawing/Platform/Linux/YBitmapCairoLayout.h"
#include "ZoduDideruz/GLToolkit/YGLMatrix4.h"

#include <cstdint>
#include <vector>

typedef struct _cairo_surface cairo_surface_t;

class YBitmapCairo : public YBitmapPlatform, public MBitmapDrawing {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static void registerClass();
    static YObject* create();

    YBitmapCairo() = default;
    ~YBitmapCairo() override;
    void* cast(YClassName name) const override;
    // The same format, size and pixels.
    YSmartPtr<YObject> copy() const override;

    // YBitmap
    void setPixelFormat(YBitmapPixelFormat format) override;
    YResult setSize(int64_t width, int64_t height) override;
    int64_t bytesPerPixel() const override { return bytesPerPixel_; }
    int64_t bytesPerRow() const override { return bytesPerRow_; }
    uint8_t* pixelsOfRow(int64_t y) const override { return pixels() + y * bytesPerRow_; }
    uint8_t* pixels() const override;
    YIntSize size() const override { return YIntSize{width_, height_}; }
    int64_t dataSize() const override;
    // Marked premultiplied: the encoders undo it.
    YSmartPtr<YBitmapImage> createCGImage() const override;
    // True: Cairo's pixels are premultiplied, and decoders store them so.
    bool holdsPremultipliedAlpha() const override { return true; }
    void setRenderContext(YObject* context) override;

    // Whether drawing has a surface (BGRA32 and RGB555 after setSize).
    bool hasContext() const { return cr_ != nullptr; }
    bool isTransformed() const { return transformed_; }

    // MBitmapDrawing
    void setFillColor(const YColor* color) override;
    void setStrokeColor(const YColor* color) override;
    void setTextColor(const YColor* color) override;
    void setTextFlag(bool flag) override;
    void setLineWidth(float width) override;
    void setLineDash(const float* lengths, int32_t count) override;
    void setTransform(const YGLMatrix4& matrix) override;
    void drawCircle(double x, double y, double radius) override;
    void fillCircle(double x, double y, double radius) override;
    void strokeCircle(double x, double y, double radius) override;
    void drawLine(double x1, double y1, double x2, double y2) override;
    void strokeArc(bool clockwise, double x, double y, double radius, double startAngle,
                   double endAngle) override;
    void drawRect(YRect rect) override;
    void fillRect(YRect rect) override;
    void strokeRect(YRect rect) override;
    void fillRoundedRect(YRect rect, double radius) override;
    void strokeRoundedRect(YRect rect, double radius) override;
    void moveTo(double x, double y) override;
    void lineTo(double x, double y) override;
    void addCircle(double x, double y, double radius) override;
    void addRect(YRect rect) override;
    void addRoundedRect(YRect rect, double radius) override;
    void addArc(bool clockwise, double x, double y, double radius, double startAngle, double endAngle) override;
    void closePath() override;
    void fillPath() override;
    void fillPathWithGradient(YPoint start, YPoint end, const YArray* colors,
                              const YTRawArray<float>& locations) override;
    void strokePath() override;
    void beginPath() override;
    void drawText(const YString* text, const YFont* font, int32_t alignment, int32_t lineBreakMode,
                  YRect rect) override;
    void drawTextAtPoint(const YString* text, const YFont* font, double x, double y) override;
    void drawAttributedTextAtPoint(const YAttributedString* text, double x, double y) override;
    YSize sizeOfText(const YString* text, const YFont* font, int32_t lineBreakMode, YSize constraint) override;
    YRect imageBoundsOfText(const YString* text, const YFont* font) override;
    void glyphAdvances(const YString* text, const YFont* font, YTRawArray<double>& advances) override;
    void glyphMetrics(uint16_t character, const YFont* font, int32_t* first, float* width,
                      int32_t* second) override;

private:
    struct Rgba {
        double r = 0, g = 0, b = 0, a = 1;
    };
    // One element of the current path, in the interface's top-down coordinates.
    struct PathElement {
        enum Kind { Move, Line, Arc, ArcNegative, Close } kind;
        double x, y, radius, angle1, angle2;
    };

    void releaseSurface();
    // The ARGB32 surface made current for one operation (RGB555 converted in), null without one.
    bool beginOperation();
    void endOperation();
    // Replays a path into the context as a new path.
    void playPath(const std::vector<PathElement>& path) const;
    // The rounded rectangle's elements (a plain rectangle for radius 0).
    void appendRoundedRect(std::vector<PathElement>& path, YRect rect, double radius) const;
    void appendRect(std::vector<PathElement>& path, YRect rect) const;
    void appendCircle(std::vector<PathElement>& path, double x, double y, double radius) const;
    // An arc of the bottom-up space: angles counter-clockwise, `clockwise` as seen there.
    static void appendArc(std::vector<PathElement>& path, bool clockwise, double x, double y, double radius,
                          double startAngle, double endAngle);
    // Fills or strokes the path with the transform applied when one is set.
    void paintShape(const std::vector<PathElement>& path, bool fill, bool stroke);
    bool applyShapeTransform() const;

    // Text support (YBitmapCairoText.cpp).
    // The text layout of textLayout_, made for the surface when there is one.
    PangoLayout* layoutFor(const YString* text, const YFont* font);
    void setSourceToTextColor() const;

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    uint16_t* pixels16_ = nullptr; // RGB555 storage
    YBitmapCairoLayout textLayout_;
    std::vector<PathElement> path_;
    YGLMatrix4 transform_;
    Rgba fill_;
    Rgba stroke_;
    Rgba text_;
    bool hasTextColor_ = false;
    int64_t width_ = 0;
    int64_t height_ = 0;
    int64_t bytesPerPixel_ = 4;
    int64_t bytesPerRow_ = 0;
    bool transformed_ = false;
    float lineWidth_ = 0;
};
