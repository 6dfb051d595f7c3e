/*
 * Draws the two session pictures pixel by pixel into a 64 by 64 RGBA bitmap and wraps it in an
 * image. imageNamed checks the name, clears the bitmap and paints through a small canvas whose
 * shapes all come down to filled rectangles. Each fill overwrites what is below it without
 * blending, so the order of the calls decides what lies in front.
 */
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogImages.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <cstring>

namespace {

constexpr int kHVInitDialogImageSide = 64;

// Borrows the bitmap, which imageNamed keeps alive while it draws.
struct HVInitDialogCanvas {
    YBitmapGeneric* bitmap;
    void fill(int x, int y, int width, int height, uint32_t rgba) const
    {
        for (int row = y; row < y + height; ++row) {
            // Rows and columns outside the picture are skipped, so a shape may reach over the edge
            // without writing beyond the pixels.
            if (row < 0 || row >= kHVInitDialogImageSide) continue;
            uint8_t* pixels = bitmap->pixelsOfRow(row);
            for (int column = x; column < x + width; ++column) {
                if (column < 0 || column >= kHVInitDialogImageSide) continue;
                uint8_t* pixel = pixels + column * 4;
                // The colour's highest byte is red: 0x8FA3B8FF is stored as 8F, A3, B8, FF.
                pixel[0] = static_cast<uint8_t>(rgba >> 24);
                pixel[1] = static_cast<uint8_t>(rgba >> 16);
                pixel[2] = static_cast<uint8_t>(rgba >> 8);
                pixel[3] = static_cast<uint8_t>(rgba);
            }
        }
    }
    // A screen: frame, picture and stand.
    void screen(int x, int y, int width, int height, uint32_t picture) const
    {
        fill(x, y, width, height, 0x3C3C3CFF);
        // The frame is 3 pixels wide on each side, so a screen of 36 by 26 shows a picture of 30
        // by 20. The stand adds 8 rows below the given height.
        fill(x + 3, y + 3, width - 6, height - 6, picture);
        fill(x + width / 2 - 3, y + height, 6, 5, 0x5A5A5AFF);
        fill(x + width / 2 - 10, y + height + 5, 20, 3, 0x5A5A5AFF);
    }
};

} // namespace

YSmartPtr<HVImage> HVInitDialogImages::imageNamed(const char* name)
{
    bool login = name && std::strcmp(name, "IDSessionSelectVirtualLogin") == 0;
    if (!login && !(name && std::strcmp(name, "IDSessionSelectVirtual") == 0)) return nullptr;
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    if (!bitmap || bitmap->setSize(kHVInitDialogImageSide, kHVInitDialogImageSide) != kYResultOK) return nullptr;
    // Zero alpha makes everything that is not painted transparent.
    for (int row = 0; row < kHVInitDialogImageSide; ++row)
        std::memset(bitmap->pixelsOfRow(row), 0, kHVInitDialogImageSide * 4);
    HVInitDialogCanvas canvas{bitmap.get()};
    // Rows count from the top: the console's screen behind, the virtual session's in front.
    canvas.screen(4, 6, 36, 26, 0x8FA3B8FF);
    canvas.screen(22, 20, 38, 28, 0x2F7FD6FF);
    if (login) {
        // The head covers rows 30 to 39 and the shoulders rows 41 to 47, both centred on column
        // 39, with one row between them.
        canvas.fill(34, 30, 10, 10, 0xF2F2F2FF);
        canvas.fill(30, 41, 18, 7, 0xF2F2F2FF);
    }
    return HVImage::imageWithBitmap(bitmap.get(), YSize{kHVInitDialogImageSide, kHVInitDialogImageSide});
}
