#include "Client/Desktop/Sources/Settings/ServerSettings/HVServerSettingsImages.h"

#include "Client/Desktop/Sources/UI/HVAppearance.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <cstring>
#include <string_view>

namespace {

constexpr int kHVSSImageSide = 16;

// Rows count from the top.
struct HVSSCanvas {
    YBitmapGeneric* bitmap;
    uint32_t ink;
    void fill(int x, int y, int width, int height, uint32_t rgba) const
    {
        for (int row = y; row < y + height; ++row)
            for (int column = x; column < x + width; ++column) {
                if (column < 0 || row < 0 || column >= kHVSSImageSide || row >= kHVSSImageSide) continue;
                uint8_t* pixel = bitmap->pixelsOfRow(row) + column * 4;
                pixel[0] = uint8_t(rgba >> 24);
                pixel[1] = uint8_t(rgba >> 16);
                pixel[2] = uint8_t(rgba >> 8);
                pixel[3] = uint8_t(rgba);
            }
    }
    void fill(int x, int y, int width, int height) const { fill(x, y, width, height, ink); }
    void frame(int x, int y, int width, int height) const
    {
        fill(x, y, width, 1);
        fill(x, y + height - 1, width, 1);
        fill(x, y, 1, height);
        fill(x + width - 1, y, 1, height);
    }
    // A triangle pointing up (or down) with its base at the row.
    void arrow(bool up) const
    {
        for (int i = 0; i < 6; ++i) fill(8 - i - 1, up ? 4 + i : 11 - i, 2 * i + 2, 1);
    }
};

using HVSSDrawing = void (*)(const HVSSCanvas&);

const struct {
    const char* name;
    bool isTemplate;
    HVSSDrawing draw;
} kHVSSDrawings[] = {
    {"SSComputerTemplate", true, [](const HVSSCanvas& c) {
         c.frame(1, 2, 14, 9);
         c.fill(6, 12, 4, 1);
         c.fill(4, 13, 8, 1);
     }},
    {"SSAuthTemplate", true, [](const HVSSCanvas& c) {
         c.frame(5, 2, 6, 6);
         c.fill(3, 7, 10, 7);
     }},
    {"SSSettingsTemplate", true, [](const HVSSCanvas& c) {
         c.fill(2, 4, 12, 1);
         c.fill(2, 11, 12, 1);
         c.fill(4, 2, 3, 5);
         c.fill(9, 9, 3, 5);
     }},
    {"SSPerformanceTemplate", true, [](const HVSSCanvas& c) {
         c.fill(2, 10, 3, 4);
         c.fill(6, 7, 3, 7);
         c.fill(10, 3, 3, 11);
     }},
    {"SSStartupTemplate", true, [](const HVSSCanvas& c) {
         for (int i = 0; i < 5; ++i) c.fill(4 + i, 3 + i, 1, 10 - 2 * i);
     }},
    {"SSGatewayTemplate", true, [](const HVSSCanvas& c) {
         c.frame(1, 5, 5, 6);
         c.frame(10, 5, 5, 6);
         c.fill(6, 7, 4, 2);
     }},
    {"SSButtonUpTemplate", true, [](const HVSSCanvas& c) { c.arrow(true); }},
    {"SSButtonDownTemplate", true, [](const HVSSCanvas& c) { c.arrow(false); }},
    {"error", false, [](const HVSSCanvas& c) {
         c.fill(2, 2, 12, 12, 0xE0302AFF);
         c.fill(7, 4, 2, 5, 0xFFFFFFFF);
         c.fill(7, 10, 2, 2, 0xFFFFFFFF);
     }},
    {HVServerSettingsImages::kApplicationIconName, false, [](const HVSSCanvas& c) {
         c.fill(1, 1, 14, 14, 0x2F6FD0FF);
         c.fill(4, 4, 8, 6, 0xFFFFFFFF);
         c.fill(6, 11, 4, 2, 0xFFFFFFFF);
     }},
};

} // namespace

YSmartPtr<HVImage> HVServerSettingsImages::imageNamed(const char* name)
{
    if (!name) return nullptr;
    for (const auto& drawing : kHVSSDrawings) {
        if (std::string_view(name) != drawing.name) continue;
        YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
        if (!bitmap || bitmap->setSize(kHVSSImageSide, kHVSSImageSide) != kYResultOK) return nullptr;
        for (int row = 0; row < kHVSSImageSide; ++row) std::memset(bitmap->pixelsOfRow(row), 0, kHVSSImageSide * 4);
        const uint32_t ink = !drawing.isTemplate ? 0 : HVAppearance::isDark() ? 0xE6E6E6FF : 0x3A3A3AFF;
        drawing.draw(HVSSCanvas{bitmap.get(), ink});
        YSmartPtr<HVImage> image = HVImage::imageWithBitmap(bitmap.get(), YSize{kHVSSImageSide, kHVSSImageSide});
        if (image) image->setName(YString::stringWithUTF8String(name).get());
        return image;
    }
    return nullptr;
}
