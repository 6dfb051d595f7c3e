/*
 * Paints the sidebar's pictures pixel by pixel, with hard edges and no smoothing. `imageNamed`
 * finds the entry by name, clears a bitmap, lets the entry's function draw on it through an
 * HVSidebarCanvas and wraps the result as an image of one pixel per point. `tinted` works on a
 * finished picture: it reads only the alpha and writes the colour into a second bitmap. Nothing is
 * cached, so each successful call makes a new image.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVSidebarImages.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

namespace {

struct HVSidebarCanvas {
    YBitmapGeneric* bitmap;
    int side;
    HVColorValue ink;
    void dot(int x, int y) const
    {
        // A pixel outside the square is dropped, so a shape that reaches past an edge is cut off
        // instead of writing outside its row.
        if (x < 0 || y < 0 || x >= side || y >= side) return;
        uint8_t* pixel = bitmap->pixelsOfRow(y) + x * 4;
        pixel[0] = HVColorValue::component(ink.red);
        pixel[1] = HVColorValue::component(ink.green);
        pixel[2] = HVColorValue::component(ink.blue);
        pixel[3] = HVColorValue::component(ink.alpha);
    }
    // Rows count from the top.
    void fill(int x, int y, int w, int h) const
    {
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column)
                dot(column, row);
    }
    // A distance is never negative, so an inner radius of -1 excludes nothing. With 0 the pixel at
    // the very centre would be lost: for `disc(5.5, 9.5, 3.5)` that is pixel (5, 9), at distance
    // 0.
    void disc(double cx, double cy, double radius) const { ring(cx, cy, -1, radius); }
    void ring(double cx, double cy, double inner, double outer) const
    {
        for (int row = 0; row < side; ++row)
            for (int column = 0; column < side; ++column) {
                // Measured from the pixel's centre: for `disc(7, 7, 2)`, pixel (8, 6) lies at 1.58
                // and is painted, pixel (8, 8) at 2.12 and is not.
                const double d = std::hypot(column + 0.5 - cx, row + 0.5 - cy);
                if (d <= outer && d > inner) dot(column, row);
            }
    }
};

using HVSidebarDrawing = std::function<void(const HVSidebarCanvas&)>;

// Only the alpha matters once a template goes through `tinted`, which replaces the three zeros.
const HVColorValue kHVSidebarTemplateInk{0, 0, 0, 1};

struct HVSidebarImageEntry {
    const char* name;
    int side;
    HVSidebarDrawing draw;
    HVColorValue ink = kHVSidebarTemplateInk;
};

void HVSidebarMonitor(const HVSidebarCanvas& c)
{
    c.fill(1, 2, 12, 8);
    c.fill(6, 10, 2, 2);
    c.fill(4, 12, 6, 1);
}

void HVSidebarFolder(const HVSidebarCanvas& c)
{
    c.fill(1, 2, 5, 2);
    c.fill(1, 4, 12, 8);
}

const HVSidebarImageEntry kHVSidebarImageEntries[] = {
    {"SBQuickConnectTemplate", 14,
     [](const HVSidebarCanvas& c) {
         // A bolt: two offset wedges.
         for (int row = 0; row < 7; ++row)
             c.fill(7 - row / 2, row, 3 + row / 3, 1);
         // Joins the wedges: row 6 above covers x 4 to 8, this bar x 3 to 10, row 8 below x 6 to
         // 8.
         c.fill(3, 7, 8, 1);
         for (int row = 8; row < 14; ++row)
             c.fill(6 - (row - 8) / 3, row, 3 - (row - 8) / 3, 1);
     }},
    {"SBNearbyTemplate", 14,
     [](const HVSidebarCanvas& c) {
         c.disc(7, 7, 2);
         c.ring(7, 7, 3.5, 5);
         c.ring(7, 7, 6, 7);
     }},
    {"SBBonjourTemplate", 14,
     [](const HVSidebarCanvas& c) {
         c.ring(7, 7, 4.5, 6.5);
         c.disc(7, 7, 2.5);
     }},
    {"SBGroupTemplate", 14, HVSidebarFolder},
    {"SBAllComputersTemplate", 14, HVSidebarMonitor},
    {"SBNetworkRangeTemplate", 14,
     [](const HVSidebarCanvas& c) {
         for (int x : {1, 6, 11})
             c.fill(x, 5, 2, 4);
         c.fill(1, 6, 12, 2);
     }},
    {"SBMaskTemplate", 14,
     [](const HVSidebarCanvas& c) {
         for (int y : {2, 6, 10})
             c.fill(1, y, 12, 2);
     }},
    {"SBHVCloudTemplate", 14,
     [](const HVSidebarCanvas& c) {
         c.disc(5, 8, 3);
         c.disc(9, 6.5, 3.5);
         c.fill(2, 8, 10, 3);
     }},
    {"SBCloud", 16,
     [](const HVSidebarCanvas& c) {
         c.disc(5.5, 9.5, 3.5);
         c.disc(10, 7.5, 4.5);
         c.fill(2, 10, 12, 3);
     },
     HVColorValue{0.35, 0.62, 0.95, 1}},
};

YSmartPtr<YBitmapGeneric> HVSidebarClearBitmap(int width, int height)
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    if (!bitmap || bitmap->setSize(width, height) != kYResultOK) return nullptr;
    // A drawing writes only the pixels it covers, so the others must start at alpha 0. Clearing by
    // row makes no assumption about padding between rows.
    for (int row = 0; row < height; ++row)
        std::memset(bitmap->pixelsOfRow(row), 0, size_t(width) * 4);
    return bitmap;
}

} // namespace

YSmartPtr<HVImage> HVSidebarImages::imageNamed(const char* name)
{
    // A string_view can't be built from null, so this test has to come first.
    if (!name) return nullptr;
    for (const HVSidebarImageEntry& entry : kHVSidebarImageEntries) {
        if (std::string_view(name) != entry.name) continue;
        YSmartPtr<YBitmapGeneric> bitmap = HVSidebarClearBitmap(entry.side, entry.side);
        if (!bitmap) return nullptr;
        entry.draw(HVSidebarCanvas{bitmap.get(), entry.side, entry.ink});
        YSmartPtr<HVImage> image =
            HVImage::imageWithBitmap(bitmap.get(), YSize{double(entry.side), double(entry.side)});
        if (image) image->setName(YString::stringWithUTF8String(name).get());
        return image;
    }
    return nullptr;
}

YSmartPtr<HVImage> HVSidebarImages::tinted(const HVImage* image, HVColorValue color)
{
    YBitmap* source = image ? image->bitmap() : nullptr;
    // The loop steps four bytes a pixel and takes the fourth as alpha, so other pixel sizes are
    // refused.
    if (!source || source->bytesPerPixel() != 4) return nullptr;
    const YIntSize size = source->size();
    YSmartPtr<YBitmapGeneric> bitmap = HVSidebarClearBitmap(int(size.width), int(size.height));
    if (!bitmap) return nullptr;
    for (int64_t row = 0; row < size.height; ++row) {
        const uint8_t* from = source->pixelsOfRow(row);
        uint8_t* to = bitmap->pixelsOfRow(row);
        for (int64_t column = 0; column < size.width; ++column) {
            // Alpha is the last byte in both 32-bit formats.
            const double coverage = from[column * 4 + 3] / 255.0;
            to[column * 4 + 0] = HVColorValue::component(color.red);
            to[column * 4 + 1] = HVColorValue::component(color.green);
            to[column * 4 + 2] = HVColorValue::component(color.blue);
            // The two alphas multiply: a source byte of 128 under a colour alpha of 0.5 gives
            // 0.502 * 0.5, about 0.25.
            to[column * 4 + 3] = HVColorValue::component(coverage * color.alpha);
        }
    }
    // The size in points comes from the source image, not from the pixel count, so the copy takes
    // the same room on screen.
    return HVImage::imageWithBitmap(bitmap.get(), image->size());
}
