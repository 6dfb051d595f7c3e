/*
 * Draws three small pictures in code and decodes a fourth from bytes. Each drawing hands drawn() a
 * function that picks the colour of one pixel from its position, and drawn() calls it for the
 * whole square and names the result. A bitmap that cannot be made or decoded gives null, so
 * callers have to check what they get.
 */
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerDragImages.h"

#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Image/YImageDecoder.h"

#include <cmath>

namespace {

// The shapes below use fixed coordinates made for a side of 32, such as the dot at y 9.5 and the
// page's right edge at 26, so another side needs new numbers there.
constexpr int kSide = HVViewerDragImages::kInformationImageSide;
// The bytes run red, green, blue, alpha, which is the order of the RGBA bitmap in drawn().
constexpr uint8_t kDisc[4] = {0x2F, 0x7C, 0xF6, 0xFF};
constexpr uint8_t kInk[4] = {0xFF, 0xFF, 0xFF, 0xFF};
constexpr uint8_t kClear[4] = {0, 0, 0, 0};
// Templates take the appearance's text colour, as the system tints them.
constexpr uint8_t kLightInk[4] = {0x3A, 0x3A, 0x3A, 0xFF};
constexpr uint8_t kDarkInk[4] = {0xE6, 0xE6, 0xE6, 0xFF};

// Inside the disc: the dot of the "i" above its stem, both on the vertical centre line.
bool isInk(double x, double y)
{
    // With the centre at 16, the dot covers y 7 to 12 and the stem x 14 to 18 from y 14 on, which
    // leaves a gap of two between them.
    const double centre = kSide / 2.0;
    if (std::hypot(x - centre, y - 9.5) <= 2.5) return true;
    return std::fabs(x - centre) <= 2.0 && y >= 14 && y <= 25;
}

// The ring and its two diagonals.
bool isCross(double x, double y)
{
    // The ring lies between radius 12 and 15, and the diagonals stop at 9 so that they don't touch
    // it. Comparing the absolute offsets tests both diagonals at once: (5, -4) differs by 1 and is
    // painted, (6, 0) differs by 6 and stays clear.
    const double dx = x - kSide / 2.0, dy = y - kSide / 2.0;
    const double radius = std::hypot(dx, dy);
    if (radius > kSide / 2.0 - 1) return false;
    return radius >= kSide / 2.0 - 4 || (radius <= kSide / 2.0 - 7 && std::fabs(std::fabs(dx) - std::fabs(dy)) <= 2.2);
}

void paint(uint8_t* pixel, const uint8_t* colour)
{
    for (int channel = 0; channel < 4; ++channel) pixel[channel] = colour[channel];
}

// A square bitmap of the pixels the function paints (rows from the top), as a named image.
YSmartPtr<HVImage> drawn(const char* name, void (*colourAt)(double x, double y, uint8_t* pixel))
{
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    if (!bitmap || bitmap->setSize(kSide, kSide) != kYResultOK) return nullptr;
    for (int row = 0; row < kSide; ++row) {
        uint8_t* pixel = bitmap->pixelsOfRow(row);
        // Half a pixel is added to sample at the pixel's centre, which keeps the shapes symmetric:
        // columns 0 and 31 become 0.5 and 31.5, both 15.5 away from the centre.
        for (int column = 0; column < kSide; ++column, pixel += 4) colourAt(column + 0.5, row + 0.5, pixel);
    }
    YSmartPtr<HVImage> image = HVImage::imageWithBitmap(bitmap.get(), YSize{kSide, kSide});
    if (image) image->setName(YStr(name).get());
    return image;
}

} // namespace

YSmartPtr<HVImage> HVViewerDragImages::informationImage()
{
    return drawn("NSInfo", [](double x, double y, uint8_t* pixel) {
        if (std::hypot(x - kSide / 2.0, y - kSide / 2.0) > kSide / 2.0 - 1)
            paint(pixel, kClear);
        else
            paint(pixel, isInk(x, y) ? kInk : kDisc);
    });
}

YSmartPtr<HVImage> HVViewerDragImages::unavailableImage()
{
    // The appearance is read once, while drawing, so an image made earlier keeps its ink after a
    // switch. There are two functions because drawn() takes a plain function pointer, which cannot
    // capture the flag.
    if (HVAppearance::isDark())
        return drawn("NSStopProgressFreestandingTemplate",
                     [](double x, double y, uint8_t* pixel) { paint(pixel, isCross(x, y) ? kDarkInk : kClear); });
    return drawn("NSStopProgressFreestandingTemplate",
                 [](double x, double y, uint8_t* pixel) { paint(pixel, isCross(x, y) ? kLightInk : kClear); });
}

YSmartPtr<HVImage> HVViewerDragImages::documentImage()
{
    return drawn("docu", [](double x, double y, uint8_t* pixel) {
        static constexpr uint8_t kPaper[4] = {0xFF, 0xFF, 0xFF, 0xFF};
        static constexpr uint8_t kEdge[4] = {0x80, 0x80, 0x80, 0xFF};
        constexpr double left = 6, right = 26, top = 2, bottom = 30, fold = 7;
        // The last test cuts the corner along a diagonal from (19, 2) to (26, 9). At (25.5, 2.5)
        // it compares 6.5 with 1 and clears the pixel; at (19.5, 2.5) it compares 0.5 with 1 and
        // keeps it.
        if (x < left || x > right || y < top || y > bottom || x - (right - fold) > y - top + 0.5) return paint(pixel, kClear);
        // Grey are the border one point wide, the diagonal cut, and the flap's lower and left
        // sides at y 9 and x 19.
        const bool edge = x < left + 1 || x > right - 1 || y < top + 1 || y > bottom - 1 ||
                          std::fabs((x - (right - fold)) - (y - top)) <= 0.75 ||
                          (x >= right - fold && std::fabs(y - (top + fold)) <= 0.5) ||
                          (y <= top + fold && std::fabs(x - (right - fold)) <= 0.5);
        paint(pixel, edge ? kEdge : kPaper);
    });
}

YSmartPtr<HVImage> HVViewerDragImages::imageWithPNG(const YData* data)
{
    if (!data || data->length() == 0) return nullptr;
    YSmartPtr<YBitmap> bitmap = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32);
    if (!bitmap || YImageDecoder::decodeImage(data, bitmap.get()) != kYResultOK) return nullptr;
    return HVImage::imageWithBitmap(bitmap.get());
}
