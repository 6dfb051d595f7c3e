#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListImages.h"

#include "RizuDuvadudova/YData.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Image/YImageDecoder.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

namespace {

struct HVServerListCanvas {
    YBitmapGeneric* bitmap;
    int width;
    int height;
    // Rows count from the top.
    void dot(int x, int y, HVColorValue c) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        uint8_t* pixel = bitmap->pixelsOfRow(y) + x * 4;
        pixel[0] = HVColorValue::component(c.red);
        pixel[1] = HVColorValue::component(c.green);
        pixel[2] = HVColorValue::component(c.blue);
        pixel[3] = HVColorValue::component(c.alpha);
    }
    void fill(int x, int y, int w, int h, HVColorValue c) const
    {
        for (int row = y; row < y + h; ++row)
            for (int column = x; column < x + w; ++column) dot(column, row, c);
    }
    void disc(double cx, double cy, double radius, HVColorValue c) const
    {
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                if (std::hypot(column + 0.5 - cx, row + 0.5 - cy) <= radius) dot(column, row, c);
    }
    // A point inside the star of five points round the centre (the top tip up): the polygon of
    // its ten corners, by the even-odd rule.
    static bool inStar(double x, double y, double outer, double inner)
    {
        double px[10], py[10];
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? inner : outer;
            const double a = -M_PI / 2 + i * M_PI / 5;
            px[i] = r * std::cos(a);
            py[i] = r * std::sin(a);
        }
        bool inside = false;
        for (int i = 0, j = 9; i < 10; j = i++)
            if ((py[i] > y) != (py[j] > y) && x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i]) inside = !inside;
        return inside;
    }
};

using HVServerListDrawing = std::function<void(const HVServerListCanvas&, HVColorValue tint)>;

void HVServerListPreview(const HVServerListCanvas& c, HVColorValue screen, HVColorValue mark)
{
    c.fill(0, 0, c.width, c.height, HVColorValue{0.86, 0.87, 0.89, 1});
    // A monitor: its frame, its screen and its foot.
    c.fill(30, 18, 100, 68, HVColorValue{0.32, 0.33, 0.36, 1});
    c.fill(34, 22, 92, 60, screen);
    c.fill(72, 86, 16, 10, HVColorValue{0.32, 0.33, 0.36, 1});
    c.fill(58, 96, 44, 4, HVColorValue{0.32, 0.33, 0.36, 1});
    c.disc(80, 52, 12, mark);
}

struct HVServerListImageEntry {
    const char* name;
    int width;
    int height;
    HVServerListDrawing draw;
};

const HVServerListImageEntry kHVServerListImageEntries[] = {
    {"SLPreviewMac", 160, 120,
     [](const HVServerListCanvas& c, HVColorValue) {
         HVServerListPreview(c, HVColorValue{0.36, 0.55, 0.85, 1}, HVColorValue{0.95, 0.95, 0.97, 1});
     }},
    {"SLPreviewLinux", 160, 120,
     [](const HVServerListCanvas& c, HVColorValue) {
         HVServerListPreview(c, HVColorValue{0.2, 0.22, 0.25, 1}, HVColorValue{0.96, 0.77, 0.2, 1});
     }},
    {"SLPreviewWin", 160, 120,
     [](const HVServerListCanvas& c, HVColorValue) {
         HVServerListPreview(c, HVColorValue{0.1, 0.45, 0.75, 1}, HVColorValue{0.85, 0.93, 1, 1});
     }},
    {"SLPreviewDefault", 160, 120,
     [](const HVServerListCanvas& c, HVColorValue) {
         HVServerListPreview(c, HVColorValue{0.55, 0.57, 0.6, 1}, HVColorValue{0.8, 0.81, 0.83, 1});
     }},
    {"SLOnlineLarge", 10, 10,
     [](const HVServerListCanvas& c, HVColorValue) { c.disc(5, 5, 4.5, HVColorValue{0.2, 0.78, 0.35, 1}); }},
    {"SLStarLargeTemplate", 18, 18,
     [](const HVServerListCanvas& c, HVColorValue tint) {
         for (int row = 0; row < c.height; ++row)
             for (int column = 0; column < c.width; ++column)
                 if (HVServerListCanvas::inStar(column + 0.5 - 9, row + 0.5 - 9.5, 8.5, 3.6)) c.dot(column, row, tint);
     }},
    {"SLGearTemplate", 18, 18,
     [](const HVServerListCanvas& c, HVColorValue tint) {
         c.disc(9, 9, 6, tint);
         for (int i = 0; i < 8; ++i) c.disc(9 + 6.5 * std::cos(i * M_PI / 4), 9 + 6.5 * std::sin(i * M_PI / 4), 1.8, tint);
         c.disc(9, 9, 2.5, HVColorValue{0, 0, 0, 0});
     }},
    {"SLCloudTemplate", 12, 8,
     [](const HVServerListCanvas& c, HVColorValue tint) {
         c.disc(4, 5, 3, tint);
         c.disc(7, 3.5, 3.4, tint);
         c.disc(9.5, 5.5, 2.5, tint);
         c.fill(3, 5, 7, 3, tint);
     }},
    {"welcome_splash", 180, 120,
     [](const HVServerListCanvas& c, HVColorValue) {
         // Three screens in a row, fading out to the left.
         for (int i = 0; i < 3; ++i) {
             const double a = 0.25 + 0.25 * i;
             c.fill(10 + i * 56, 40, 48, 34, HVColorValue{0.45, 0.55, 0.7, a});
             c.fill(13 + i * 56, 43, 42, 28, HVColorValue{0.75, 0.82, 0.92, a});
             c.fill(30 + i * 56, 74, 8, 6, HVColorValue{0.45, 0.55, 0.7, a});
         }
     }},
};

} // namespace

YSmartPtr<HVImage> HVServerListImages::imageNamed(const char* name, HVColorValue tint)
{
    if (!name) return nullptr;
    for (const HVServerListImageEntry& entry : kHVServerListImageEntries) {
        if (std::string_view(name) != entry.name) continue;
        YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
        if (!bitmap || bitmap->setSize(entry.width, entry.height) != kYResultOK) return nullptr;
        for (int row = 0; row < entry.height; ++row) std::memset(bitmap->pixelsOfRow(row), 0, size_t(entry.width) * 4);
        entry.draw(HVServerListCanvas{bitmap.get(), entry.width, entry.height}, tint);
        YSmartPtr<HVImage> image = HVImage::imageWithBitmap(bitmap.get(), YSize{double(entry.width), double(entry.height)});
        if (image) image->setName(YString::stringWithUTF8String(name).get());
        return image;
    }
    return nullptr;
}

YSmartPtr<HVImage> HVServerListImages::imageWithData(const YData* data)
{
    if (!data || data->length() == 0) return nullptr;
    YSmartPtr<YBitmap> bitmap = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32);
    if (!bitmap || YImageDecoder::decodeImage(data, bitmap.get()) != kYResultOK) return nullptr;
    return HVImage::imageWithBitmap(bitmap.get());
}
