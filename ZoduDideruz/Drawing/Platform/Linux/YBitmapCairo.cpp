/*
 * Draws shapes into bitmap memory with Cairo. setSize makes the surface and context, and without
 * them nothing is painted. Shape methods build a list of path elements in top-down coordinates and
 * pass it to paintShape, which plays it between beginOperation and endOperation. For BGRA32 the
 * surface memory is the bitmap itself; for RGB555 the pixels live in pixels16_, and those two
 * calls convert the whole bitmap into the surface and back. Colours and transform wait in members
 * until a paint, while path_ collects the current path until beginPath or setSize clears it.
 */
#include "ZoduDideruz/Drawing/Platform/Linux/YBitmapCairo.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YMemory.h"
#include "ZoduDideruz/Bitmap/YBitmapImage.h"
#include "ZoduDideruz/Bitmap/YColor.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

const YClassName YBitmapCairo::kClassName = "YBitmapCairo";

namespace {

// Cairo's image surfaces stop at 32767 pixels a side.
constexpr int64_t kMaxSide = 32767;
constexpr double kPi = std::numbers::pi;

bool isFinite(double value)
{
    return std::isfinite(value);
}

} // namespace

void YBitmapCairo::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YBitmapPlatform::kClassName, create, 1);
}

// The new object has no surface: pixels gives null and painting does nothing until setSize
// succeeds.
YObject* YBitmapCairo::create()
{
    return new YBitmapCairo();
}

YBitmapCairo::~YBitmapCairo()
{
    releaseSurface();
}

void* YBitmapCairo::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The MBitmapDrawing part may lie at another address than the object itself, so the pointer is
    // converted to that type before it becomes a void pointer.
    if (name == MBitmapDrawing::kClassName) return const_cast<MBitmapDrawing*>(static_cast<const MBitmapDrawing*>(this));
    return YBitmapPlatform::cast(name);
}

YSmartPtr<YObject> YBitmapCairo::copy() const
{
    // Carries over format, size and pixels, but not the colours, path, transform, line width or
    // dashes. The format is set first because setSize chooses the storage by it. When either side
    // has no pixels, the copy is returned as it stands and not as null.
    YSmartPtr<YBitmapCairo> copy = YMake<YBitmapCairo>();
    copy->setPixelFormat(pixelFormat());
    if (copy->setSize(width_, height_) != kYResultOK || !pixels() || !copy->pixels()) return copy;
    for (int64_t y = 0; y < height_; ++y)
        std::memcpy(copy->pixelsOfRow(y), pixelsOfRow(y), static_cast<size_t>(width_ * bytesPerPixel_));
    return copy;
}

void YBitmapCairo::setPixelFormat(YBitmapPixelFormat format)
{
    YBitmap::setPixelFormat(format);
    bytesPerPixel_ = YBitmapBytesPerPixel(format);
}

// The pointers are nulled so that a second call, such as the destructor's after a failed setSize,
// frees nothing twice. A null cr_ is also how the other methods recognise a bitmap without
// storage.
void YBitmapCairo::releaseSurface()
{
    if (cr_) cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
    YFreeIfNotNull(pixels16_);
    cr_ = nullptr;
    surface_ = nullptr;
    pixels16_ = nullptr;
}

YResult YBitmapCairo::setSize(int64_t width, int64_t height)
{
    // The old bitmap goes before the arguments are checked, so a refused call, say with width -1,
    // also leaves no pixels, path or size behind.
    releaseSurface();
    path_.clear();
    fill_ = Rgba{};
    stroke_ = Rgba{};
    width_ = 0;
    height_ = 0;
    bytesPerRow_ = 0;
    YBitmapPixelFormat format = pixelFormat();
    // Only BGRA32 (the surface itself) and RGB555 (converted per operation) have pixels here; any
    // other format is refused rather than answered with a bitmap that has no storage.
    if (format == kYBitmapFormatRGBA32) YConsolePrint("unsupported format");
    if (format != kYBitmapFormatBGRA32 && format != kYBitmapFormatRGB555)
        return YBitmapIsKnownFormat(format) ? kYResultNotImplemented : kYResultInvalidArguments;
    if (width < 0 || height < 0) return kYResultInvalidArguments;
    if (width > kMaxSide || height > kMaxSide) return kYResultOverflow;
    if (format == kYBitmapFormatRGB555) {
        // One 16-bit word per pixel. At least one word is requested, because an allocation of zero
        // bytes may give null and an empty bitmap would then look like a failure.
        pixels16_ = static_cast<uint16_t*>(YCalloc(static_cast<size_t>(std::max<int64_t>(1, width * height)) * 2));
        if (!pixels16_) return kYResultFail;
    }
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    // Cairo reports failure through the status of the surface, not with a null pointer. BGRA32
    // callers get the surface memory with rows of width * bytesPerPixel_, so padded rows are
    // refused. RGB555 needs no such test, as its conversions use the surface's own stride.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS ||
        (format == kYBitmapFormatBGRA32 && cairo_image_surface_get_stride(surface_) != width * bytesPerPixel_)) {
        releaseSurface();
        return kYResultFail;
    }
    width_ = width;
    height_ = height;
    bytesPerRow_ = width * bytesPerPixel_;
    cr_ = cairo_create(surface_);
    // The defaults of the original drawing contexts: one-pixel lines, black paint.
    cairo_set_line_width(cr_, 1.0);
    textLayout_.followContext(cr_);
    return kYResultOK;
}

uint8_t* YBitmapCairo::pixels() const
{
    if (!cr_) return nullptr;
    // For RGB555 the surface is only working space, so callers get the 16-bit words.
    if (pixels16_) return reinterpret_cast<uint8_t*>(pixels16_);
    return cairo_image_surface_get_data(surface_);
}

int64_t YBitmapCairo::dataSize() const
{
    // -1 means no storage, which differs from the 0 of a bitmap that was set up with an empty
    // size. A BGRA32 bitmap of 10 by 4 gives 160.
    if (!cr_) return -1;
    return height_ * width_ * bytesPerPixel_;
}

YSmartPtr<YBitmapImage> YBitmapCairo::createCGImage() const
{
    if (!cr_) return nullptr;
    if (!pixels16_) {
        // The image is given this bitmap and its live pixel memory, with no copy made here, so
        // pending drawing has to reach that memory first.
        cairo_surface_flush(surface_);
        return YMake<YBitmapImage>(this, pixels(), width_, height_, bytesPerRow_, YBitmapImageLayout::BGRA, true);
    }
    int64_t rowBytes = width_ * 4;
    // RGB555 is widened into a new block of four bytes per pixel, so later drawing into the bitmap
    // does not change these pixels. Neither side has row padding, which lets one index run over
    // all rows.
    auto* copy = static_cast<uint8_t*>(YMalloc(static_cast<size_t>(std::max<int64_t>(1, rowBytes * height_))));
    if (!copy) return nullptr;
    for (int64_t i = 0; i < width_ * height_; ++i) {
        uint32_t word = YPixel555To32(pixels16_[i]);
        std::memcpy(copy + i * 4, &word, 4);
    }
    return YMake<YBitmapImage>(copy, width_, height_, rowBytes, YBitmapImageLayout::RGBA, true);
}

void YBitmapCairo::setRenderContext(YObject*) {}

bool YBitmapCairo::beginOperation()
{
    if (!cr_) return false;
    // Refills the surface from pixels16_ so that Cairo blends over the current words, including
    // those a caller wrote through pixels. YPixelSwap gives the channel order of the surface, and
    // endOperation swaps again before narrowing.
    if (pixels16_) {
        auto* out = cairo_image_surface_get_data(surface_);
        int stride = cairo_image_surface_get_stride(surface_);
        cairo_surface_flush(surface_);
        for (int64_t y = 0; y < height_; ++y) {
            // The stride counts bytes and is added before the cast, while pixels16_ is indexed in
            // pixels.
            auto* row = reinterpret_cast<uint32_t*>(out + y * stride);
            const uint16_t* source = pixels16_ + y * width_;
            for (int64_t x = 0; x < width_; ++x)
                row[x] = YPixelSwap(YPixel555To32(source[x]));
        }
    }
    // The memory may have been changed outside Cairo, by the loop above or through pixels. Without
    // this call Cairo may go on using what it remembers of the old content.
    cairo_surface_mark_dirty(surface_);
    return true;
}

void YBitmapCairo::endOperation()
{
    // After the flush the memory holds all drawing, which completes BGRA32. RGB555 is narrowed
    // over the whole bitmap, not just the painted part, so the next operation blends with the
    // reduced colours.
    cairo_surface_flush(surface_);
    if (!pixels16_) return;
    const auto* in = cairo_image_surface_get_data(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    for (int64_t y = 0; y < height_; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(in + y * stride);
        uint16_t* target = pixels16_ + y * width_;
        for (int64_t x = 0; x < width_; ++x)
            target[x] = YPixel32To555(YPixelSwap(row[x]));
    }
}

// ---- colours, lines and the transform

namespace {

void components(const YColor* color, double out[4])
{
    float parts[4];
    color->getComponents(parts);
    for (int i = 0; i < 4; ++i)
        out[i] = parts[i];
}

} // namespace

void YBitmapCairo::setFillColor(const YColor* color)
{
    if (!cr_ || !color) return; // no context yet: the colour is lost, as a new context starts black
    double c[4];
    components(color, c);
    // Kept here and not sent to Cairo, whose context has a single source for fills and strokes;
    // paintShape sets it before each one.
    fill_ = Rgba{c[0], c[1], c[2], c[3]};
}

void YBitmapCairo::setStrokeColor(const YColor* color)
{
    if (!cr_ || !color) return;
    double c[4];
    components(color, c);
    stroke_ = Rgba{c[0], c[1], c[2], c[3]};
}

void YBitmapCairo::setTextFlag(bool) {}

void YBitmapCairo::setLineWidth(float width)
{
    if (!std::isfinite(width) || width < 0) return;
    // appendRoundedRect reads this value for its half-pixel offset, so a rounded rectangle added
    // to path_ keeps the offset of the width in force when it was added.
    lineWidth_ = width;
    if (cr_) cairo_set_line_width(cr_, width);
}

void YBitmapCairo::setLineDash(const float* lengths, int32_t count)
{
    if (!cr_) return;
    // Cairo refuses (and stays broken after) negative, non-finite or all-zero dashes: those draw solid.
    std::vector<double> dashes;
    // Becomes true once a length above zero is seen. {4, 0} is passed on, {0, 0} is cleared, and
    // {4, -1} is dropped at its second entry. An empty list makes Cairo draw solid lines, which is
    // also the result for null lengths.
    bool drawn = false;
    for (int32_t i = 0; lengths && i < count; ++i) {
        if (!std::isfinite(lengths[i]) || lengths[i] < 0) {
            dashes.clear();
            drawn = false;
            break;
        }
        drawn = drawn || lengths[i] > 0;
        dashes.push_back(lengths[i]);
    }
    if (!drawn) dashes.clear();
    cairo_set_dash(cr_, dashes.data(), static_cast<int>(dashes.size()), 0);
}

void YBitmapCairo::setTransform(const YGLMatrix4& matrix)
{
    // Applied when a shape is painted, not when it is added to path_: a path built earlier is
    // drawn with the matrix set at the time of fillPath or strokePath.
    transform_ = matrix;
    transformed_ = YGLMatrix4::notEquals(matrix, YGLMatrix4());
}

// The transform acts in the original bottom-up space; on the top-down surface that is F M F with
// F the flip y -> H - y. False when the matrix cannot be applied (NaN, infinite or singular): the
// shape is then not drawn, and the context stays usable.
bool YBitmapCairo::applyShapeTransform() const
{
    if (!transformed_) return true;
    const float* m = transform_.m;
    double h = static_cast<double>(height_);
    cairo_matrix_t matrix;
    // Substituting H - y before and after the matrix gives these six values. With H = 100 and a
    // pure shift m[13] = 10, y0 is 100 * (1 - 1) - 10 = -10, so the shape moves up by 10 on the
    // surface.
    cairo_matrix_init(&matrix, m[0], -m[1], -m[4], m[5], m[4] * h + m[12], h * (1 - m[5]) - m[13]);
    for (double value : {matrix.xx, matrix.yx, matrix.xy, matrix.yy, matrix.x0, matrix.y0})
        if (!isFinite(value)) return false;
    // The inversion overwrites its argument, so it tests a copy. Handing a singular matrix to
    // cairo_transform would put the context into a lasting error state.
    cairo_matrix_t inverse = matrix;
    if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return false;
    cairo_transform(cr_, &matrix);
    return true;
}

// ---- paths

void YBitmapCairo::appendArc(std::vector<PathElement>& path, bool clockwise, double x, double y, double radius,
                             double startAngle, double endAngle)
{
    // Counter-clockwise angles of the bottom-up space are clockwise ones here, negated.
    path.push_back(
        PathElement{clockwise ? PathElement::Arc : PathElement::ArcNegative, x, y, radius, -startAngle, -endAngle});
}

void YBitmapCairo::appendRect(std::vector<PathElement>& path, YRect rect) const
{
    double x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    path.push_back(PathElement{PathElement::Move, x, y, 0, 0, 0});
    path.push_back(PathElement{PathElement::Line, x + w, y, 0, 0, 0});
    path.push_back(PathElement{PathElement::Line, x + w, y + h, 0, 0, 0});
    path.push_back(PathElement{PathElement::Line, x, y + h, 0, 0, 0});
    path.push_back(PathElement{PathElement::Close, 0, 0, 0, 0, 0});
}

void YBitmapCairo::appendCircle(std::vector<PathElement>& path, double x, double y, double radius) const
{
    // Starts at angle 0, where the arc begins, so that no line joins the circle to whatever was in
    // the path before.
    path.push_back(PathElement{PathElement::Move, x + radius, y, 0, 0, 0});
    appendArc(path, false, x, y, radius, 0, 2 * kPi);
    path.push_back(PathElement{PathElement::Close, 0, 0, 0, 0, 0});
}

// Built in the bottom-up space of the original: coordinates rounded to whole pixels, plus half a
// pixel when the line width is odd so that strokes cover whole pixels; then flipped.
void YBitmapCairo::appendRoundedRect(std::vector<PathElement>& path, YRect rect, double r) const
{
    // A plain rectangle keeps its exact coordinates, without the rounding and the half pixel
    // applied below.
    if (r == 0) {
        appendRect(path, rect);
        return;
    }
    double h = static_cast<double>(height_);
    double x = rect.x, w = rect.width, rh = rect.height;
    double y0 = h - rect.y - rh;
    // The width is truncated first: 1 and 1.5 give half a pixel, 2 and 2.5 give none. With height
    // 100 and width 1, a rectangle at 10, 10 of size 20 by 20 gets its left edge at 10.5, and its
    // top edge at 100 - 90.5 = 9.5.
    double o = (static_cast<int64_t>(lineWidth_) % 2 != 0) ? 0.5 : 0.0;
    // A radius such as 0.4 rounds to 0; playPath then skips the arcs and the lines alone form the
    // corners.
    double R = std::round(r);
    auto px = [o](double value) { return std::round(value) + o; };
    auto flipY = [h, &px](double value) { return h - px(value); };
    auto line = [&](PathElement::Kind kind, double ux, double uy) {
        path.push_back(PathElement{kind, px(ux), flipY(uy), 0, 0, 0});
    };
    auto arc = [&](double cx, double cy, double a1, double a2) { appendArc(path, true, px(cx), flipY(cy), R, a1, a2); };
    // Runs up the left side and then through the top, right and bottom sides. Where no line leads
    // to an arc, Cairo itself joins the current point to the arc's start.
    line(PathElement::Move, x, y0 + r);
    line(PathElement::Line, x, y0 + rh - r);
    arc(x + r, y0 + rh - r, -kPi, kPi / 2);
    line(PathElement::Line, x + w - r, y0 + rh);
    arc(x + w - r, y0 + rh - r, kPi / 2, 0);
    line(PathElement::Line, x + w, y0 + r);
    arc(x + w - r, y0 + r, 0, -kPi / 2);
    line(PathElement::Line, x + r, y0);
    arc(x + r, y0 + r, -kPi / 2, kPi);
    path.push_back(PathElement{PathElement::Close, 0, 0, 0, 0, 0});
}

void YBitmapCairo::playPath(const std::vector<PathElement>& path) const
{
    // Cairo adds to whatever path it already holds, so leftovers have to go first.
    cairo_new_path(cr_);
    for (const PathElement& e : path) {
        switch (e.kind) {
        case PathElement::Move:
            cairo_move_to(cr_, e.x, e.y);
            break;
        case PathElement::Line:
            if (cairo_has_current_point(cr_))
                cairo_line_to(cr_, e.x, e.y);
            else
                cairo_move_to(cr_, e.x, e.y);
            break;
        case PathElement::Arc:
            // An arc whose radius is zero or negative adds nothing, not even a point at its
            // centre.
            if (e.radius > 0) cairo_arc(cr_, e.x, e.y, e.radius, e.angle1, e.angle2);
            break;
        case PathElement::ArcNegative:
            if (e.radius > 0) cairo_arc_negative(cr_, e.x, e.y, e.radius, e.angle1, e.angle2);
            break;
        case PathElement::Close:
            cairo_close_path(cr_);
            break;
        }
    }
}

void YBitmapCairo::paintShape(const std::vector<PathElement>& path, bool fill, bool stroke)
{
    // One bad number drops the whole shape before any pixel is converted or Cairo sees the path.
    for (const PathElement& e : path)
        for (double value : {e.x, e.y, e.radius, e.angle1, e.angle2})
            if (!isFinite(value)) return; // nothing sensible to draw
    if (!beginOperation()) return;
    // The restore takes back the transform and the source colour, so the matrices of successive
    // shapes do not multiply. It also runs when the transform was refused, and endOperation
    // follows in both cases.
    cairo_save(cr_);
    if (applyShapeTransform()) {
        // The transform is still in force when the stroke is made, so it scales the line width
        // along with the shape.
        playPath(path);
        if (fill) {
            cairo_set_source_rgba(cr_, fill_.r, fill_.g, fill_.b, fill_.a);
            // Keeps the path, which the stroke below may still need.
            cairo_fill_preserve(cr_);
        }
        if (stroke) {
            cairo_set_source_rgba(cr_, stroke_.r, stroke_.g, stroke_.b, stroke_.a);
            cairo_stroke_preserve(cr_);
        }
        // The path is not part of what cairo_save and cairo_restore handle, so it is cleared by
        // hand.
        cairo_new_path(cr_);
    }
    cairo_restore(cr_);
    endOperation();
}

// ---- shapes

void YBitmapCairo::drawCircle(double x, double y, double radius)
{
    std::vector<PathElement> path;
    appendCircle(path, x, y, radius);
    paintShape(path, true, true); // the outline over the fill
}

void YBitmapCairo::fillCircle(double x, double y, double radius)
{
    std::vector<PathElement> path;
    appendCircle(path, x, y, radius);
    paintShape(path, true, false);
}

void YBitmapCairo::strokeCircle(double x, double y, double radius)
{
    std::vector<PathElement> path;
    appendCircle(path, x, y, radius);
    paintShape(path, false, true);
}

void YBitmapCairo::drawLine(double x1, double y1, double x2, double y2)
{
    std::vector<PathElement> path{PathElement{PathElement::Move, x1, y1, 0, 0, 0},
                                  PathElement{PathElement::Line, x2, y2, 0, 0, 0}};
    paintShape(path, false, true);
}

void YBitmapCairo::strokeArc(bool clockwise, double x, double y, double radius, double startAngle,
                             double endAngle)
{
    std::vector<PathElement> path;
    appendArc(path, clockwise, x, y, radius, startAngle, endAngle);
    paintShape(path, false, true);
}

void YBitmapCairo::drawRect(YRect rect)
{
    // Two separate operations, so an RGB555 bitmap is converted in and out twice; drawCircle does
    // both in one.
    fillRect(rect);
    strokeRect(rect);
}

void YBitmapCairo::fillRect(YRect rect)
{
    std::vector<PathElement> path;
    appendRect(path, rect);
    paintShape(path, true, false);
}

void YBitmapCairo::strokeRect(YRect rect)
{
    std::vector<PathElement> path;
    appendRect(path, rect);
    paintShape(path, false, true);
}

void YBitmapCairo::fillRoundedRect(YRect rect, double radius)
{
    std::vector<PathElement> path;
    appendRoundedRect(path, rect, radius);
    paintShape(path, true, false);
}

void YBitmapCairo::strokeRoundedRect(YRect rect, double radius)
{
    std::vector<PathElement> path;
    appendRoundedRect(path, rect, radius);
    paintShape(path, false, true);
}

// ---- the current path

void YBitmapCairo::moveTo(double x, double y)
{
    // Only recorded here: Cairo sees the element, and its numbers are checked, when the path is
    // painted.
    path_.push_back(PathElement{PathElement::Move, x, y, 0, 0, 0});
}

void YBitmapCairo::lineTo(double x, double y)
{
    path_.push_back(PathElement{PathElement::Line, x, y, 0, 0, 0});
}

void YBitmapCairo::addCircle(double x, double y, double radius)
{
    appendCircle(path_, x, y, radius);
}

void YBitmapCairo::addRect(YRect rect)
{
    appendRect(path_, rect);
}

void YBitmapCairo::addRoundedRect(YRect rect, double radius)
{
    appendRoundedRect(path_, rect, radius);
}

void YBitmapCairo::addArc(bool clockwise, double x, double y, double radius, double startAngle, double endAngle)
{
    appendArc(path_, clockwise, x, y, radius, startAngle, endAngle);
}

void YBitmapCairo::closePath()
{
    path_.push_back(PathElement{PathElement::Close, 0, 0, 0, 0, 0});
}

void YBitmapCairo::beginPath()
{
    path_.clear();
}

void YBitmapCairo::fillPath()
{
    // path_ is kept, so strokePath can follow and outline the same figure.
    paintShape(path_, true, false);
}

void YBitmapCairo::strokePath()
{
    paintShape(path_, false, true);
}

// The gradient spans the path's bounding box; its points are fractions of the box measured, as
// in the original bottom-up space, from the box's lower-left corner. No transform, no extension.
void YBitmapCairo::fillPathWithGradient(YPoint start, YPoint end, const YArray* colors,
                                        const YTRawArray<float>& locations)
{
    if (!colors || colors->count() == 0) return;
    for (const PathElement& e : path_)
        for (double value : {e.x, e.y, e.radius, e.angle1, e.angle2})
            if (!isFinite(value)) return;
    if (!isFinite(start.x) || !isFinite(start.y) || !isFinite(end.x) || !isFinite(end.y)) return;
    if (!beginOperation()) return;
    cairo_save(cr_);
    playPath(path_);
    double x1, y1, x2, y2;
    cairo_path_extents(cr_, &x1, &y1, &x2, &y2);
    double bw = x2 - x1, bh = y2 - y1;
    // Since y runs downwards here, start.y is taken from 1. In a box from y 20 to 60, a start.y of
    // 1 lands on 20, the top edge, and an end.y of 0 on 60, the bottom edge.
    cairo_pattern_t* pattern = cairo_pattern_create_linear(x1 + start.x * bw, y1 + (1 - start.y) * bh,
                                                           x1 + end.x * bw, y1 + (1 - end.y) * bh);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
    uint64_t n = colors->count();
    for (uint64_t i = 0; i < n; ++i) {
        const YColor* color = YCastPtr<YColor>(colors->objectAtIndex(i));
        if (!color) continue;
        double c[4];
        components(color, c);
        // Given locations count only if there is one for each colour; otherwise the stops are
        // spread evenly, 0, 0.5 and 1 for three colours. An entry that is skipped still holds its
        // index, so the other stops do not move.
        double offset = locations.count >= n ? locations[i] : (n > 1 ? double(i) / double(n - 1) : 0.0);
        if (!isFinite(offset)) continue;
        cairo_pattern_add_color_stop_rgba(pattern, offset, c[0], c[1], c[2], c[3]);
    }
    // The path becomes the clip and is used up, so the paint below fills just its inside. The
    // restore lifts the clip again.
    cairo_clip(cr_);
    cairo_set_source(cr_, pattern);
    cairo_paint(cr_);
    // Gives up this method's own reference; the context holds another one from cairo_set_source.
    cairo_pattern_destroy(pattern);
    cairo_restore(cr_);
    endOperation();
}
