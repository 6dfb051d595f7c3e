/*
 * Paints small icons pixel by pixel into a 32-bit bitmap and wraps the result in an image. Every
 * shape ends in the single-pixel writer, which does the clipping, so the shapes may run over the
 * edges. A drawing function receives the canvas after the bitmap has been sized and cleared.
 * Existing bitmaps take another path, where their alpha is kept and their colours are replaced by
 * the template ink.
 */
#include "Client/Desktop/Sources/Models/UI/HVIconCanvas.h"

#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <cmath>
#include <cstring>
#include <string_view>

void HVIconCanvas::dot(int x, int y, uint32_t rgba) const
{
    if (x < 0 || y < 0 || x >= side || y >= side) return;
    // The pixel is overwritten, not blended, with red from the top byte: 0x3A3A3AFF stores 3A, 3A,
    // 3A, FF.
    uint8_t* pixel = bitmap->pixelsOfRow(y) + x * 4;
    pixel[0] = uint8_t(rgba >> 24);
    pixel[1] = uint8_t(rgba >> 16);
    pixel[2] = uint8_t(rgba >> 8);
    pixel[3] = uint8_t(rgba);
}

void HVIconCanvas::fill(int x, int y, int width, int height, uint32_t rgba) const
{
    for (int row = y; row < y + height; ++row)
        for (int column = x; column < x + width; ++column)
            dot(column, row, rgba);
}

void HVIconCanvas::frame(int x, int y, int width, int height) const
{
    fill(x, y, width, 1);
    fill(x, y + height - 1, width, 1);
    fill(x, y, 1, height);
    fill(x + width - 1, y, 1, height);
}

void HVIconCanvas::circle(double cx, double cy, double radius, bool filled, uint32_t rgba) const
{
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column) {
            // Distances are taken from pixel centres, hence the 0.5. For a ring of radius 5 around
            // 8.5, 8.5, the pixel at column 13 of row 8 is exactly 5 away and painted; its
            // neighbours in that row miss by 1 and stay clear.
            const double distance = std::hypot(column + 0.5 - cx, row + 0.5 - cy);
            if (filled ? distance <= radius : std::fabs(distance - radius) < 0.6) dot(column, row, rgba);
        }
}

YSmartPtr<HVImage> HVIconCanvas::image(const char* name, int side, bool isTemplate,
                                       const std::function<void(const HVIconCanvas&)>& draw)
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    if (!bitmap || bitmap->setSize(side, side) != kYResultOK) return nullptr;
    // Clearing goes row by row, so nothing is assumed about how the rows lie in memory.
    for (int row = 0; row < side; ++row)
        std::memset(bitmap->pixelsOfRow(row), 0, size_t(side) * 4);
    // Without a template the ink is fully transparent, so such a drawing has to pass its colours
    // itself.
    const uint32_t ink = isTemplate ? templateInk() : 0;
    draw(HVIconCanvas{bitmap.get(), side, ink});
    YSmartPtr<HVImage> image = HVImage::imageWithBitmap(bitmap.get(), YSize{double(side), double(side)});
    if (image && name) image->setName(YString::stringWithUTF8String(name).get());
    return image;
}

uint32_t HVIconCanvas::templateInk() { return HVAppearance::isDark() ? 0xE6E6E6FF : 0x3A3A3AFF; }

YSmartPtr<HVImage> HVIconCanvas::templateImage(const char* name, YBitmap* shape)
{
    if (!shape) return nullptr;
    const YBitmapPixelFormat format = shape->pixelFormat();
    if (format != kYBitmapFormatRGBA32 && format != kYBitmapFormatBGRA32) return nullptr;
    const uint32_t ink = templateInk();
    const bool premultiplied = shape->holdsPremultipliedAlpha();
    // Red and blue swap places between the two formats, while green and alpha stay at bytes 1 and
    // 3.
    const int first = format == kYBitmapFormatRGBA32 ? 0 : 2, last = 2 - first;
    const YIntSize size = shape->size();
    for (int64_t row = 0; row < size.height; ++row) {
        uint8_t* pixel = shape->pixelsOfRow(row);
        for (int64_t column = 0; column < size.width; ++column, pixel += 4) {
            auto inked = [&](int shift) {
                const unsigned value = ink >> shift & 0xFF;
                // Premultiplied colours are scaled by the pixel's alpha and rounded: ink 0x3A (58)
                // at alpha 128 gives (7424 + 127) / 255 = 29.
                return uint8_t(premultiplied ? (value * pixel[3] + 127) / 255 : value);
            };
            pixel[first] = inked(24);
            pixel[1] = inked(16);
            pixel[last] = inked(8);
        }
    }
    YSmartPtr<HVImage> image = HVImage::imageWithBitmap(shape);
    if (image && name) image->setName(YString::stringWithUTF8String(name).get());
    return image;
}

YSmartPtr<HVImage> HVIconDrawing::imageNamed(const char* name, int side,
                                             std::span<const HVIconDrawing> drawings)
{
    // A string_view must not be built from null, so this comes before the search, in which the
    // first match wins.
    if (!name) return nullptr;
    for (const HVIconDrawing& drawing : drawings)
        if (std::string_view(name) == drawing.name)
            return HVIconCanvas::image(name, side, drawing.isTemplate, drawing.draw);
    return nullptr;
}
