#pragma once
// The plane layer shared by the RDP 6.0 planar decoders: reading raw or RLE planes and writing
// them into the 32-bit pixels of a rectangle.

#include <cstddef>
#include <cstdint>

// The rows of the planes of one picture, read one plane after the other from its stream: raw
// planes stay where they are, RLE planes are decoded (checked as they go) into storage the
// calling thread keeps, so that nothing is written to the pixels before the whole stream has been
// read. One reader per thread at a time; its rows last until the thread's next reader reads.
class PlanarPlaneReader {
public:
    // Planes of width × height bytes.
    PlanarPlaneReader(uint32_t width, uint32_t height);
    PlanarPlaneReader(const PlanarPlaneReader&) = delete;
    PlanarPlaneReader& operator=(const PlanarPlaneReader&) = delete;

    // Plane p (0 alpha, 1 red, 2 green, 3 blue) from the bytes at src, at most `available` of
    // them: the count it takes, or -1 when they are not all there or (RLE) a row's runs do not
    // add up to exactly the width.
    int64_t readRaw(int p, const uint8_t* src, size_t available);
    int64_t readRle(int p, const uint8_t* src, size_t available);

    // Plane p goes to byte channels[p] of every pixel, row by row. Without an alpha plane every
    // alpha byte becomes 0xFF when `opaque`, else it keeps its value. `row0` is the pixel row the
    // planes' first row goes to; `step` (negative for bottom-up) leads to the next. Planes 1 to 3
    // must have been read.
    void write(const int channels[4], bool opaque, uint8_t* row0, ptrdiff_t step) const;

private:
    uint32_t width_;
    uint32_t height_;
    // Per plane read, where its rows lie: row y at base + offsets[y] (rows that repeat the one
    // above share its offset). Null for a plane not read.
    const uint8_t* base_[4] = {};
    const size_t* offsets_[4] = {};
};
