#pragma once
// Fills of wire pixels straight into the rows of a framebuffer's bitmap, for a decoder that puts
// many small fills into one area (a Hextile tile and its sub-rectangles): the framebuffer's lock
// is taken and the bitmap looked at once for all of them, where each of the framebuffer's own
// fills takes the lock, looks the bitmap up and clips again.
//
// It writes only where the framebuffer's fills would store the pixel as it comes (4-byte pixels
// on a 32-bit bitmap, 2-byte ones on a 16-bit bitmap) and only when the area lies wholly inside
// the bitmap; otherwise ready() is false and the caller goes through the framebuffer's fills,
// which convert and clip. Either way the pixels written are the same.

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "RizuDuvadudova/YIntRect.h"

#include <cstdint>
#include <cstring>
#include <mutex>

class RFBDirectFill {
public:
    // Holds the framebuffer's lock until destroyed.
    RFBDirectFill(RFBFramebuffer* framebuffer, YIntRect area, int32_t pixelSize);
    RFBDirectFill(const RFBDirectFill&) = delete;
    RFBDirectFill& operator=(const RFBDirectFill&) = delete;

    bool ready() const { return origin_ != nullptr; }

    // The pixel (its low pixelSize bytes) over a rectangle inside the area; ready() only.
    void fill(uint32_t pixel, YIntRect rect) const
    {
        uint8_t* first = origin_ + rect.y * rowBytes_ + rect.x * pixelSize_;
        if (pixelSize_ == 4)
            fillRows(first, rect.width, rect.height, pixel);
        else
            fillRows(first, rect.width, rect.height, static_cast<uint16_t>(pixel));
    }

private:
    template <class Pixel> void fillRows(uint8_t* row, int64_t width, int64_t height, Pixel pixel) const
    {
        for (int64_t y = 0; y < height; ++y, row += rowBytes_) {
            // A whole tile's row in a fixed number of stores; other widths pixel by pixel.
            if (width == 16)
                fillRow<16>(row, pixel);
            else
                for (int64_t x = 0; x < width; ++x)
                    std::memcpy(row + x * static_cast<int64_t>(sizeof pixel), &pixel, sizeof pixel);
        }
    }

    template <int kWidth, class Pixel> static void fillRow(uint8_t* row, Pixel pixel)
    {
        for (int x = 0; x < kWidth; ++x)
            std::memcpy(row + x * static_cast<int>(sizeof pixel), &pixel, sizeof pixel);
    }

    std::lock_guard<YMutexInline> hold_;
    uint8_t* origin_ = nullptr; // pixel (0, 0) of the bitmap
    int64_t rowBytes_ = 0;
    int32_t pixelSize_ = 0;
};
