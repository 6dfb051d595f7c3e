#pragma once
// How the raw planes of a picture in memory lie: the format, the size, and each plane's pitch
// and offset, as the sample's media type states them. The media type comes from outside (a
// decoder, a peer), so a layout is checked against the sample's bytes before any plane is read.

#include <cstdint>

class YMediaSample;

struct YGLVideoSpriteVideoInfo {
    // Packed 4:2:2 (Cb Y0 Cr Y1, one plane) and bi-planar 4:2:0 (luma, interleaved chroma).
    static constexpr int32_t kPacked422 = 0;
    static constexpr int32_t kBiPlanar420 = 2;
    // The largest side a picture may have.
    static constexpr int64_t kMaximumSide = 16384;

    int32_t format = -1;
    int64_t width = 0;
    int64_t height = 0;
    // Bytes per row of the first plane.
    int64_t pitch0 = 0;
    int64_t offset0 = 0;
    // Row length of the chroma plane in chroma pairs (two bytes each).
    int64_t pitch1 = 0;
    int64_t offset1 = 0;

    // From an in-memory sample of media code 304 (bi-planar) or 301 (packed); false for any
    // other code, a sample without bytes, or planes that do not fit in the sample's bytes.
    static bool fromSample(const YMediaSample* sample, YGLVideoSpriteVideoInfo& info);
    // Every plane's rows (offset + pitch × rows) inside `length` bytes, each pitch at least one
    // row, sizes positive and within kMaximumSide, a packed width even.
    bool fitsIn(uint64_t length) const;
    int64_t chromaWidth() const { return width / 2; }
    int64_t chromaHeight() const { return height / 2; }
};
