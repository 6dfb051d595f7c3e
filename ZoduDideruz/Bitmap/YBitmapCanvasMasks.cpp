// The mask draws of the VNC decoders, on the 1-bit primitives of the canvas.

#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"

// The two colours are passed on as whole 32-bit pixel values, so no format conversion happens
// here.
void YBitmapCanvas::drawTwoColorMask32(const uint8_t* mask, uint32_t set, uint32_t clear, int64_t width,
                                       int64_t height, int64_t rowAdvance, YIntPoint point)
{
    drawBits32(mask, set, clear, width, height, rowAdvance, point);
}

void YBitmapCanvas::drawTwoColorMask16(const uint8_t* mask, uint16_t set, uint16_t clear, int64_t width,
                                       int64_t height, int64_t rowAdvance, YIntPoint point)
{
    drawBits16(mask, set, clear, width, height, rowAdvance, point);
}

// The count of colours consumed comes back through the last argument of copyMaskedPixels8 rather
// than as its result.
int64_t YBitmapCanvas::drawMaskedList8(const uint8_t* mask, const uint8_t* colors, int64_t width,
                                       int64_t height, int64_t rowAdvance, YIntPoint point)
{
    // Starting at zero gives the caller a defined count even when the primitive leaves it
    // unwritten.
    int64_t used = 0;
    copyMaskedPixels8(mask, colors, width, height, rowAdvance, point, &used);
    return used;
}

int64_t YBitmapCanvas::drawMaskedList32(const uint8_t* mask, const uint8_t* colors, int64_t width,
                                        int64_t height, int64_t rowAdvance, YIntPoint point)
{
    // Zero is again the result when the primitive writes no count.
    int64_t used = 0;
    copyMaskedPixels32(mask, colors, width, height, rowAdvance, point, &used);
    return used;
}
