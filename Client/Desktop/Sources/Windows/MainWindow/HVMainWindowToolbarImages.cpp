#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowToolbarImages.h"

#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <cstring>
#include <string_view>

namespace {

constexpr int kHVMainWindowToolbarImageSide = 16;

struct HVMainWindowToolbarCanvas {
    YBitmapGeneric* bitmap;
    uint32_t ink;
    void fill(int x, int y, int width, int height) const
    {
        for (int row = y; row < y + height && row < kHVMainWindowToolbarImageSide; ++row)
            for (int column = x; column < x + width && column < kHVMainWindowToolbarImageSide; ++column) {
                uint8_t* pixel = bitmap->pixelsOfRow(row) + column * 4;
                pixel[0] = uint8_t(ink >> 24);
                pixel[1] = uint8_t(ink >> 16);
                pixel[2] = uint8_t(ink >> 8);
                pixel[3] = uint8_t(ink);
            }
    }
};

} // namespace

YSmartPtr<HVImage> HVMainWindowToolbarImages::imageNamed(const char* name)
{
    if (!name) return nullptr;
    const std::string_view wanted(name);
    const bool table = wanted == "MTViewTableTemplate", list = wanted == "MTViewListTemplate",
               grid = wanted == "MTViewGridTemplate";
    if (!table && !list && !grid) return nullptr;
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    if (!bitmap || bitmap->setSize(kHVMainWindowToolbarImageSide, kHVMainWindowToolbarImageSide) != kYResultOK)
        return nullptr;
    for (int row = 0; row < kHVMainWindowToolbarImageSide; ++row)
        std::memset(bitmap->pixelsOfRow(row), 0, kHVMainWindowToolbarImageSide * 4);
    const HVMainWindowToolbarCanvas canvas{bitmap.get(), HVAppearance::isDark() ? 0xE6E6E6FFu : 0x3A3A3AFFu};
    if (table) {
        canvas.fill(1, 2, 14, 2);
        for (int y : {6, 9, 12}) canvas.fill(1, y, 14, 1);
        canvas.fill(6, 2, 1, 11);
    } else if (list) {
        for (int y : {2, 7, 12}) {
            canvas.fill(1, y, 3, 3);
            canvas.fill(6, y + 1, 9, 1);
        }
    } else {
        for (int y : {2, 9})
            for (int x : {2, 9}) canvas.fill(x, y, 5, 5);
    }
    YSmartPtr<HVImage> image = HVImage::imageWithBitmap(
        bitmap.get(), YSize{kHVMainWindowToolbarImageSide, kHVMainWindowToolbarImageSide});
    if (image) image->setName(YString::stringWithUTF8String(name).get());
    return image;
}
