// The encoding half of the planar codec: plane split, delta coding, plane RLE and the stream.

#include "RDP/codec/ImageCopy.h"
#include "RDP/codec/Planar.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// Writes bytes at the cursor while they fit; `ok` turns false for good once they do not.
struct RleOut {
    uint8_t* at;
    uint8_t* end;
    // Later writes may still fit and go in after a failure, so the output counts only if this is
    // true at the end.
    bool ok = true;

    void byte(uint8_t b)
    {
        if (at >= end) {
            ok = false;
            return;
        }
        *at++ = b;
    }
    void bytes(const uint8_t* p, uint32_t n)
    {
        // Tested as a whole before copying, so a block that does not fit leaves no partial bytes.
        if (uint32_t(end - at) < n) {
            ok = false;
            return;
        }
        std::memcpy(at, p, n);
        at += n;
    }
};

// One segment: raw bytes, then a run of the last value. Long raw counts go 15 at a time; a run
// longer than a control byte's nibble goes on in control bytes without raw bytes.
void writeSegment(RleOut& out, const uint8_t* raw, uint32_t rawCount, uint32_t run)
{
    // Twenty raw bytes become 0xF0 with 15 bytes, then a control byte with a raw count of 5. Only
    // that last one carries the run.
    while (rawCount > 15) {
        out.byte(PLANAR_CONTROL_BYTE(0, 15));
        out.bytes(raw, 15);
        raw += 15;
        rawCount -= 15;
    }
    // Low nibbles 1 and 2 mean long runs, so a remainder of 1 or 2 could not be written. Runs of
    // 16 and 17 therefore start with 13, leaving 3 or 4, and 18 starts with 15, leaving 3.
    uint32_t first = run <= 15 ? run : run < 18 ? 13 : 15;
    out.byte(PLANAR_CONTROL_BYTE(first, rawCount));
    out.bytes(raw, rawCount);
    run -= first;
    // What is left is at least 3 on each pass. A run of 100 takes 15 above, then 0xF2 for 47, then
    // 0x62 for the last 38.
    while (run) {
        if (run >= 50) {
            out.byte(0xF2); // a run of 47
            run -= 47;
        } else if (run >= 48) {
            out.byte(0xD2); // a run of 45, leaving 3 or 4
            run -= 45;
        } else if (run >= 32) {
            out.byte(PLANAR_CONTROL_BYTE(2, run - 32));
            run = 0;
        } else if (run >= 16) {
            out.byte(PLANAR_CONTROL_BYTE(1, run - 16));
            run = 0;
        } else {
            out.byte(PLANAR_CONTROL_BYTE(run, 0));
            run = 0;
        }
    }
}

// A row as segments; a run counts from 3 bytes equal to the one before (0 before the row).
void writeRow(RleOut& out, const uint8_t* row, uint32_t width)
{
    // rawStart marks the first byte not yet written; bytes from there to x wait as raw until a run
    // or the end of the row closes the segment. The row 5 5 5 5 gives one raw byte and a run of 3:
    // 0x13 0x05.
    uint32_t x = 0, rawStart = 0;
    uint8_t last = 0;
    while (x < width) {
        uint32_t run = 0;
        while (x + run < width && row[x + run] == last) run++;
        if (run >= 3) {
            writeSegment(out, row + rawStart, x - rawStart, run);
            x += run;
            rawStart = x;
            continue;
        }
        // Repeats of one or two bytes stay raw, as a run that short has no control byte.
        last = row[x++];
    }
    if (rawStart < width) writeSegment(out, row + rawStart, width - rawStart, 0);
}

// 0 marks a format the splitter refuses.
uint32_t bytesPerPixelOf(uint32_t format)
{
    uint32_t bpp = hrdp_format_bpp(format);
    return bpp == 32 ? 4 : bpp == 24 ? 3 : 0;
}

} // namespace

int hrdp_split_color_planes(const uint8_t* data, uint32_t format, uint32_t width, uint32_t height, int32_t scanline,
                            uint8_t* planes[4])
{
    uint32_t pixelBytes = bytesPerPixelOf(format);
    if (!data || !pixelBytes) return -1;
    if (scanline <= 0) scanline = int32_t(width * pixelBytes);
    size_t k = 0;
    for (uint32_t i = 0; i < height; i++) {
        // Source rows are taken last to first while k only grows, which gives the bottom-up plane
        // order.
        const uint8_t* p = data + ptrdiff_t(height - 1 - i) * scanline;
        for (uint32_t x = 0; x < width; x++, k++, p += pixelBytes) {
            planes[0][k] = pixelBytes == 4 ? p[3] : 0xFF;
            planes[1][k] = p[2];
            planes[2][k] = p[1];
            planes[3][k] = p[0];
        }
    }
    return 0;
}

// The first row is copied as it stands and later rows hold the difference from the row before.
// inPlane must not be outPlane, because each difference needs the unchanged row above.
uint8_t* hrdp_bitmap_planar_delta_encode_plane(const uint8_t* inPlane, uint32_t width, uint32_t height,
                                               uint8_t* outPlane)
{
    if (!outPlane) outPlane = static_cast<uint8_t*>(std::malloc(size_t(width) * height + 1));
    if (!outPlane) return nullptr;
    std::memcpy(outPlane, inPlane, width);
    for (size_t k = width; k < size_t(width) * height; k++) {
        // The difference wraps to a signed byte, then folds so that small changes of either sign
        // give small values: 0, -1, 1, -2 become 0, 1, 2, 3. A pixel of 7 under a 10 gives -3,
        // stored as 5, which the decoder's deltaOf turns back into -3.
        int d = int8_t(uint8_t(inPlane[k] - inPlane[k - width]));
        outPlane[k] = uint8_t(d >= 0 ? 2 * d : -2 * d - 1);
    }
    return outPlane;
}

// Each outPlanes entry must already point to a plane-sized buffer, since the returned pointer is
// only tested for null.
bool hrdp_bitmap_planar_delta_encode_planes(uint8_t* const inPlanes[4], uint32_t width, uint32_t height,
                                            uint8_t* outPlanes[4])
{
    for (int i = 0; i < 4; i++)
        if (!hrdp_bitmap_planar_delta_encode_plane(inPlanes[i], width, height, outPlanes[i])) return false;
    return true;
}

uint8_t* hrdp_bitmap_planar_compress_plane_rle(const uint8_t* plane, uint32_t width, uint32_t height,
                                               uint8_t* outPlane, uint32_t* dstSize)
{
    if (!plane || !dstSize) return nullptr;
    bool owned = !outPlane;
    if (owned) {
        // Every 15 bytes of a row cost at most 16, and each row one control byte more.
        *dstSize = uint32_t((size_t(width) / 15 + 2) * 16 * height);
        outPlane = static_cast<uint8_t*>(std::malloc(*dstSize));
        if (!outPlane) return nullptr;
    }
    RleOut out{outPlane, outPlane + *dstSize};
    // Rows are coded separately, so no run crosses into the next row and each starts again from a
    // last value of 0.
    for (uint32_t y = 0; y < height && out.ok; y++) writeRow(out, plane + size_t(y) * width, width);
    if (!out.ok) {
        // Only a buffer made here is freed; the caller's keeps whatever was written before the
        // room ran out.
        if (owned) std::free(outPlane);
        return nullptr;
    }
    *dstSize = uint32_t(out.at - outPlane);
    return outPlane;
}

uint8_t* hrdp_bitmap_compress_planar(BITMAP_PLANAR_CONTEXT* context, const uint8_t* data, uint32_t format,
                                     uint32_t width, uint32_t height, int32_t scanline, uint8_t* dstData,
                                     uint32_t* pDstSize)
{
    // The limit is on the pixel count, not on each side: a context made for 64 × 64 also takes 128
    // × 32.
    if (!context || !pDstSize || uint64_t(width) * height > context->maxPlaneSize) return nullptr;
    size_t planeSize = size_t(width) * height;
    if (hrdp_split_color_planes(data, format, width, height, scanline, context->planes) < 0) return nullptr;
    uint8_t header = context->AllowSkipAlpha ? PLANAR_FORMAT_HEADER_NA : 0;
    int firstPlane = context->AllowSkipAlpha ? 1 : 0;

    uint32_t rleSizes[4] = {};
    bool rle = false;
    if (context->AllowRunLengthEncoding &&
        hrdp_bitmap_planar_delta_encode_planes(context->planes, width, height, context->deltaPlanes)) {
        // All planes share one budget of four raw planes.
        uint8_t* at = context->rlePlanesBuffer;
        uint32_t budget = uint32_t(planeSize * 4);
        rle = true;
        for (int p = firstPlane; p < 4 && rle; p++) {
            // Goes in as the room left and comes back as the bytes used. With a budget of 400, a
            // first plane of 120 bytes leaves 280 for the next, which starts right behind it.
            uint32_t size = budget;
            rle = hrdp_bitmap_planar_compress_plane_rle(context->deltaPlanes[p], width, height, at, &size);
            // Replaces the even slices set when the context was made, as the compressed planes lie
            // back to back. If one does not fit, the loop ends and the stream is written raw.
            context->rlePlanes[p] = at;
            rleSizes[p] = size;
            at += size;
            budget -= size;
        }
    }
    size_t total = 1;
    for (int p = firstPlane; p < 4; p++) total += rle ? rleSizes[p] : planeSize;
    if (!rle) total++;
    // A caller's buffer must hold the whole stream, up to 4 × planeSize + 2 bytes; its size is not
    // passed in, and pDstSize is only written.
    if (!dstData) dstData = static_cast<uint8_t*>(std::malloc(total));
    if (!dstData) return nullptr;
    uint8_t* out = dstData;
    *out++ = uint8_t(header | (rle ? PLANAR_FORMAT_HEADER_RLE : 0));
    for (int p = firstPlane; p < 4; p++) {
        size_t n = rle ? rleSizes[p] : planeSize;
        // Raw streams carry the plain planes, because only the RLE form is delta coded.
        std::memcpy(out, rle ? context->rlePlanes[p] : context->planes[p], n);
        out += n;
    }
    if (!rle) *out++ = 0;
    *pDstSize = uint32_t(total);
    return dstData;
}
