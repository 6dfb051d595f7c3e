#include "Client/Desktop/Sources/Viewer/Window/HVViewerDragImages.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Image/YImageDecoder.h"

#include <cmath>

namespace {

constexpr int kSide = HVViewerDragImages::kInformationImageSide;
constexpr uint8_t kDisc[4] = {0x2F, 0x7C, 0xF6, 0xFF};
constexpr uint8_t kInk[4] = {0xFF, 0xFF, 0xFF, 0xFF};

// Inside the disc: the dot of the "i" above its stem, both on the vertical centre line.
bool isInk(double x, double y)
{
    const double centre = kSide / 2.0;
    if (std::hypot(x - centre, y - 9.5) <= 2.5) return true;
    return std::fabs(x - centre) <= 2.0 && y >= 14 && y <= 25;
}

void paint(uint8_t* pixel, const uint8_t* colour)
{
    for (int channel = 0; channel < 4; ++channel) pixel[channel] = colour[channel];
}

} // namespace

YSmartPtr<HVImage> HVViewerDragImages::informationImage()
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    if (!bitmap || bitmap->setSize(kSide, kSide) != kYResultOK) return nullptr;
    // Rows count from the top.
    for (int row = 0; row < kSide; ++row) {
        uint8_t* pixel = bitmap->pixelsOfRow(row);
        for (int column = 0; column < kSide; ++column, pixel += 4) {
            const double x = column + 0.5, y = row + 0.5;
            static constexpr uint8_t clear[4] = {0, 0, 0, 0};
            if (std::hypot(x - kSide / 2.0, y - kSide / 2.0) > kSide / 2.0 - 1)
                paint(pixel, clear);
            else
                paint(pixel, isInk(x, y) ? kInk : kDisc);
        }
    }
    YSmartPtr<HVImage> image = HVImage::imageWithBitmap(bitmap.get(), YSize{kSide, kSide});
    if (image) image->setName(YStr("NSInfo").get());
    return image;
}

YSmartPtr<HVImage> HVViewerDragImages::imageWithPNG(const YData* data)
{
    if (!data || data->length() == 0) return nullptr;
    YSmartPtr<YBitmap> bitmap = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32);
    if (!bitmap || YImageDecoder::decodeImage(data, bitmap.get()) != kYResultOK) return nullptr;
    return HVImage::imageWithBitmap(bitmap.get());
}
