/*
 * Checks the arguments of a compressed bitmap and picks the decoder by depth: interleaved RLE up
 * to 24 bits, planes at 32. The planar path gathers the planes in a reader and writes the
 * destination only once the stream's length has proved exact, so a refused 32-bit stream leaves
 * the destination as it was. The RLE path hands the destination straight to its decoder.
 */
#include "RDP/codec/BitmapDecompress.h"

#include "RDP/codec/InterleavedRle.h"
#include "RDP/codec/PlanarPlanes.h"

#include "RizuDuvadudova/YLog.h"

#include <cstring>

namespace {

const char* const kBitmapDecompressTag = "hrdpbitmap";

// The RDP 6.0 planar stream of a 32-bit bitmap: alpha (unless the header omits it), red, green
// and blue planes, raw or RLE; the stream's first row is the bitmap's last.
bool planarBitmap(const uint8_t* src, uint32_t size, uint8_t* dst, uint32_t width, uint32_t height, bool redFirst)
{
    if (size < 1) return false;
    uint8_t header = src[0];
    if (header & 0x07) {
        YLog(kBitmapDecompressTag, nullptr, kYLogLevelDebug, "non RGBA, failing\n");
        return false;
    }
    if (header & 0x08) return false;
    bool rle = header & 0x10, alpha = !(header & 0x20);
    // Indexed by plane (alpha, red, green, blue), giving each one's byte in the pixel: with
    // redFirst red goes to byte 0 and blue to byte 2, otherwise they swap.
    const int channels[4] = {3, redFirst ? 0 : 2, 1, redFirst ? 2 : 0};
    PlanarPlaneReader planes(width, height);
    size_t at = 1;
    for (int p = alpha ? 0 : 1; p < 4; p++) {
        int64_t n = rle ? planes.readRle(p, src + at, size - at) : planes.readRaw(p, src + at, size - at);
        if (n < 0) return false;
        at += size_t(n);
    }
    // Raw planes are followed by one pad byte: 3 × 2 pixels without alpha take 1 + 18 + 1 = 20
    // bytes.
    if (!rle) at++;
    if (at != size) {
        YLog(kBitmapDecompressTag, nullptr, kYLogLevelDebug, "epic\n");
        return false;
    }
    ptrdiff_t step = ptrdiff_t(width) * 4;
    uint8_t* bottom = dst + (ptrdiff_t(height) - 1) * step;
    planes.write(channels, false, bottom, -step);
    return true;
}

bool rleBitmap(const uint8_t* src, uint32_t size, uint8_t* dst, uint32_t width, uint32_t height, int bpp)
{
    // 15-bit pixels take two bytes like 16-bit ones, but their white has only 15 bits set.
    int bytes = bpp == 8 ? 1 : bpp == 24 ? 3 : 2;
    uint32_t white = bpp == 8 ? 0xFF : bpp == 15 ? 0x7FFF : bpp == 16 ? 0xFFFF : 0xFFFFFF;
    return interleaved_rle_decode_top_down(src, size, dst, width, height, bytes, white);
}

} // namespace

bool bitmap_decompress(const uint8_t* srcData, uint8_t* dstData, int width, int height, uint32_t size, int srcBpp,
                       int dstBpp, bool redFirst)
{
    if (!srcData || !dstData || width <= 0 || height <= 0 || srcBpp != dstBpp) return false;
    // Bitmap updates carry 16-bit sizes; anything whose rows overflow an int is not a bitmap.
    if (uint64_t(width) * uint64_t(height) * 4 > uint64_t(INT32_MAX)) return false;
    switch (srcBpp) {
    case 8:
    case 15:
    case 16:
    case 24:
        return rleBitmap(srcData, size, dstData, uint32_t(width), uint32_t(height), srcBpp);
    case 32:
        return planarBitmap(srcData, size, dstData, uint32_t(width), uint32_t(height), redFirst);
    default:
        return false;
    }
}

bool jpeg_decompress(const uint8_t*, uint8_t*, int, int, int, int)
{
    return false;
}
