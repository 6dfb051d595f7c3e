#pragma once
// Helpers of the Cairo bitmap tests: making bitmaps, reading pixels, the painted area, and
// writing the picture as a PNG for a person to look at.

#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/Drawing/Platform/Linux/YBitmapCairo.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <string>

namespace drawingtest {

inline YSmartPtr<YBitmapCairo> makeBitmap(int64_t width, int64_t height,
                                          YBitmapPixelFormat format = kYBitmapFormatBGRA32)
{
    YSmartPtr<YBitmapCairo> bitmap = YMake<YBitmapCairo>();
    bitmap->setPixelFormat(format);
    EXPECT_EQ(bitmap->setSize(width, height), kYResultOK);
    return bitmap;
}

struct Pixel {
    uint8_t b, g, r, a;
};

inline Pixel pixelAt(const YBitmap* bitmap, int64_t x, int64_t y)
{
    Pixel p;
    std::memcpy(&p, bitmap->pixelsOfRow(y) + x * 4, 4);
    return p;
}

// The box of pixels whose alpha passes the threshold; empty (left > right) when none does.
struct Box {
    int64_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < left; }
};

inline Box paintedBox(const YBitmap* bitmap, uint8_t threshold = 0)
{
    Box box;
    YIntSize size = bitmap->size();
    for (int64_t y = 0; y < size.height; ++y)
        for (int64_t x = 0; x < size.width; ++x)
            if (pixelAt(bitmap, x, y).a > threshold) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
    return box;
}

// Writes the BGRA32 picture for a person to look at: into $HALVANE_TEST_PICTURES when set, else
// into "test-pictures" below the working folder (the build folder under ctest).
inline void writePicture(const YBitmap* bitmap, const std::string& name)
{
    YIntSize size = bitmap->size();
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        bitmap->pixels(), CAIRO_FORMAT_ARGB32, static_cast<int>(size.width), static_cast<int>(size.height),
        static_cast<int>(bitmap->bytesPerRow()));
    const char* folder = std::getenv("HALVANE_TEST_PICTURES");
    std::string directory = folder && *folder ? folder : "test-pictures";
    mkdir(directory.c_str(), 0755);
    std::string path = directory + "/YBitmapCairo-" + name + ".png";
    if (cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS)
        testing::Test::RecordProperty("picture-" + name, path);
    cairo_surface_destroy(surface);
}

inline YSmartPtr<YColor> rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255)
{
    return YColor::colorWithRGBA(r, g, b, a);
}

} // namespace drawingtest
