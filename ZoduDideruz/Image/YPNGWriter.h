#pragma once
// Opaque pictures (screenshots) as PNG files, written with zlib directly and quickly: 8-bit RGB,
// each row converted once from the bitmap's pixel format straight into the row the filter reads,
// one filter a row chosen from None, Sub and Up by the smallest sum of filtered bytes, and zlib's
// fastest level, which on filtered screen pictures costs little in size against the default.
// Rows that filter to noise are stored without a search for matches (they have none to find).
// 16-bit pixels widen as the bitmap code widens them (RGB565 with its top bits repeated).
// The file is handed on as it is encoded, a megabyte or so at a time, so writing a large screen
// to a file holds little more than the screen; its bytes do not depend on where they go.

#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"

#include <cstdint>

class YMutableData;

class YPNGWriter {
public:
    // zlib's level, measured on a 1920 x 1080 desktop of text windows: 1 gives twice the size of
    // ImageMagick's PNG of it, 4 one and a half times, 5 within a sixth of it for about 15 ms
    // more than 1, and 6 and up add time for little.
    static constexpr int kCompressionLevel = 5;

    // Rows top down in one of the four bitmap formats; the fourth byte of 32-bit pixels is
    // padding and not read.
    struct Pixels {
        const uint8_t* bytes = nullptr;
        int64_t width = 0;
        int64_t height = 0;
        int64_t bytesPerRow = 0;
        YBitmapPixelFormat format = kYBitmapFormatBGRA32;
    };

    // Where the file goes as it is encoded: its bytes in order, then once, at the end, the image
    // data's length into the four bytes held for it (a PNG chunk names its length first).
    class Output {
    public:
        virtual ~Output() = default;
        virtual YResult append(const uint8_t* bytes, uint64_t length) = 0;
        // Replaces bytes appended before; `offset` counts from the first byte of the file.
        virtual YResult overwrite(uint64_t offset, const uint8_t* bytes, uint64_t length) = 0;
    };

    // Appends the PNG file to data: 0, or -1 for no pixels, a side of 0 or above 2^31 - 1, rows
    // shorter than the width, an unknown format or no memory (data is then as it was).
    static YResult writeOpaque(const Pixels& pixels, YMutableData* data);
    // The same file written to an open, seekable file from its current offset on: 0, -1 as
    // above, or the error of the write that failed (the file then holds part of it).
    static YResult writeOpaque(const Pixels& pixels, int fd);
    // The same file to any output: 0, -1 as above, or the first failure of the output.
    static YResult writeOpaque(const Pixels& pixels, Output* output);
};
