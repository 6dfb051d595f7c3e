#pragma once
// The RFB PIXEL_FORMAT record: 16 bytes on the wire, multi-byte fields big-endian.

#include <cstdint>

struct RFBPixelFormat {
    uint8_t bitsPerPixel = 32;
    uint8_t depth = 24;
    uint8_t bigEndian = 0;
    uint8_t trueColour = 1;
    uint16_t redMax = 255;
    uint16_t greenMax = 255;
    uint16_t blueMax = 255;
    uint8_t redShift = 0;
    uint8_t greenShift = 8;
    uint8_t blueShift = 16;
    uint8_t padding[3] = {0, 0, 0};
};
