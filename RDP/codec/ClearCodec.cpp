/*
 * Decodes ClearCodec messages into a rectangle of a caller's 32-bit pixel buffer. clear_decompress
 * checks the arguments and sequence number, then either copies a cached glyph or has
 * clearComposite run the residual, band and subcodec parts in that order, so later parts draw over
 * earlier ones. Readers are bounded to their part's bytes, and ClearTarget turns held pixels into
 * the destination's byte order. The context carries the bar caches, their cursors, the glyphs and
 * the scratch buffer between messages, so messages must be decoded in order. Decoding steps return
 * 1, or a negative code that is passed up unchanged.
 */
#include "RDP/codec/ClearCodec.h"

#include "RDP/codec/CodecByteReader.h"
#include "RDP/codec/Nsc.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint8_t kClearFlagGlyphIndex = 0x01;
constexpr uint8_t kClearFlagGlyphHit = 0x02;
constexpr uint8_t kClearFlagCacheReset = 0x04;
// Checked for every message that names a glyph, before a hit or a store, so one cached glyph takes
// at most 4 MiB. A 1024 × 1024 rectangle passes and 1025 × 1024 gives -1007; messages without a
// glyph are not held to it.
constexpr uint32_t kClearGlyphMaxPixels = 1024 * 1024;
// Room for 262144 pixels, such as a 512 × 512 subcodec rectangle, before clearGrowTemp has to
// enlarge the buffer.
constexpr uint32_t kClearInitialTempBytes = 1024 * 1024;
// Bounds both the height of a band and the pixel count of a short bar sent in the message.
constexpr uint32_t kClearMaxBandHeight = 52;

// Codes for geometry that would reach outside the destination rectangle.
constexpr int kClearBandOutside = -1059;
constexpr int kClearSubcodecOutside = -1060;

// Pixels are held as blue | green << 8 | red << 16 (the bytes B, G, R, 0 in memory).
uint32_t clearWireColour(const uint8_t* bgr)
{
    return uint32_t(bgr[0]) | uint32_t(bgr[1]) << 8 | uint32_t(bgr[2]) << 16;
}

// Where a message draws: the rectangle of the destination and the byte order of its pixels.
struct ClearTarget {
    uint8_t* pixels;
    int step;
    uint32_t x, y, width, height;
    bool redFirst;

    uint8_t* at(uint32_t column, uint32_t row) const
    {
        return pixels + size_t(y + row) * size_t(step) + size_t(x + column) * 4;
    }
    // Swaps the lowest and third bytes and keeps the other two when red comes first: 0x00112233
    // becomes 0x00332211. Applying it twice gives the pixel back.
    uint32_t converted(uint32_t pixel) const
    {
        return redFirst ? (pixel & 0xFF00FF00u) | (pixel & 0xFF) << 16 | (pixel >> 16 & 0xFF) : pixel;
    }
    void put(uint32_t column, uint32_t row, uint32_t pixel) const
    {
        pixel = converted(pixel);
        std::memcpy(at(column, row), &pixel, 4);
    }
    // count held pixels down the column from (column, row).
    void putColumn(uint32_t column, uint32_t row, const uint32_t* source, uint32_t count) const
    {
        uint8_t* out = at(column, row);
        const size_t rowBytes = size_t(step);
        // The byte order is tested once, outside the loops, so the common copy does no work per
        // pixel beyond the store.
        if (!redFirst) {
            for (uint32_t i = 0; i < count; i++, out += rowBytes)
                std::memcpy(out, source + i, 4);
            return;
        }
        for (uint32_t i = 0; i < count; i++, out += rowBytes) {
            uint32_t pixel = converted(source[i]);
            std::memcpy(out, &pixel, 4);
        }
    }
    // count pixels of one colour from the rectangle's pixel `start` on, row by row.
    void fill(uint64_t start, uint64_t count, uint32_t pixel) const
    {
        pixel = converted(pixel);
        // The start is a position counted along the rows, and a run may wrap over several of them.
        // With width 10, start 7 and count 15 it begins at column 7 of row 0 and fills spans of 3,
        // 10 and 2 pixels.
        uint32_t column = uint32_t(start % width), row = uint32_t(start / width);
        while (count > 0) {
            uint32_t span = uint32_t(std::min<uint64_t>(count, width - column));
            auto* out = reinterpret_cast<uint32_t*>(at(column, row));
            std::fill(out, out + span, pixel);
            count -= span;
            column = 0, row++;
        }
    }
    // A block of width × height held pixels (rows packed) to (column, row) of the rectangle.
    void putBlock(uint32_t column, uint32_t row, uint32_t w, uint32_t h, const uint32_t* source) const
    {
        for (uint32_t j = 0; j < h; j++)
            for (uint32_t i = 0; i < w; i++)
                put(column + i, row + j, source[size_t(j) * w + i]);
    }
};

// Makes room for count pixels and leaves entry.count alone, which the caller sets once the pixels
// are written. Buffers never shrink, so an entry reused for a smaller bar keeps its allocation. A
// count of 0 still allocates one pixel, so pixels is non-null after success.
bool clearGrowEntry(CLEAR_PIXEL_ENTRY& entry, uint32_t count)
{
    if (entry.pixels && entry.size >= count) return true;
    auto* grown = static_cast<uint32_t*>(std::realloc(entry.pixels, size_t(count ? count : 1) * 4));
    // On failure realloc leaves the old block valid, and the entry still points to it with its old
    // size, so it can still be used and freed.
    if (!grown) return false;
    entry.pixels = grown;
    entry.size = count;
    return true;
}

// Takes a count of pixels while TempSize is in bytes. The product is formed in 64 bits and refused
// above UINT32_MAX, since TempSize could not hold it. Growing may move the buffer, so no pointer
// to it may be kept across this call.
bool clearGrowTemp(CLEAR_CONTEXT* context, uint64_t pixels)
{
    if (pixels * 4 <= context->TempSize) return true;
    if (pixels * 4 > UINT32_MAX) return false;
    auto* grown = static_cast<uint32_t*>(std::realloc(context->TempBuffer, size_t(pixels * 4)));
    if (!grown) return false;
    context->TempBuffer = grown;
    context->TempSize = uint32_t(pixels * 4);
    return true;
}

// Entries that were never grown hold null, which free accepts. The pointers are not cleared
// afterwards, so the entries must not be used again.
void clearFreeEntries(CLEAR_PIXEL_ENTRY* entries, size_t count)
{
    for (size_t i = 0; i < count; i++)
        std::free(entries[i].pixels);
}

// The runs are checked whole before any is drawn, then filled straight into the rectangle.
int clearResidual(CLEAR_CONTEXT*, CodecByteReader data, const ClearTarget& target)
{
    const uint64_t pixels = uint64_t(target.width) * target.height;
    uint64_t filled = 0;
    // This pass walks a copy of the reader, leaving data at the start for the drawing pass. A run
    // that is cut short or goes too far is therefore found before a single pixel changes.
    for (CodecByteReader runs = data; runs.remaining() > 0;) {
        const uint8_t* colour = runs.bytes(3);
        uint32_t run = 0;
        // A missing colour counts as cut 1 and gives -1015; a non-zero result of runLength moves
        // the code further down from -1014.
        int cut = colour ? runs.runLength(run) : 1;
        if (cut) return -1014 - cut;
        if (filled + run > pixels) return -1018;
        filled += run;
    }
    // The runs must cover the rectangle exactly: for 10 × 4 pixels their lengths must add up to
    // 40.
    if (filled != pixels) return -1019;
    for (filled = 0; data.remaining() > 0;) {
        const uint8_t* colour = data.bytes(3);
        uint32_t run = 0;
        // The result needs no test here, because the first pass has already read these same bytes
        // successfully.
        data.runLength(run);
        target.fill(filled, run, clearWireColour(colour));
        filled += run;
    }
    return 1;
}

// Both ends are inclusive, so yStart 4 with yEnd 4 is a band of height 1. height() is meaningful
// only once clearBand has found yEnd not below yStart.
struct ClearBand {
    uint16_t xStart, xEnd, yStart, yEnd;
    uint32_t background;
    uint32_t height() const { return uint32_t(yEnd - yStart) + 1; }
};

// A full bar of the band's height at the bar cursor: yOn background pixels, the short bar's
// pixels as far as they fit, background to the end.
int clearStoreFullBar(CLEAR_CONTEXT* context, const ClearBand& band, const CLEAR_PIXEL_ENTRY& shortBar,
                      uint32_t yOn, const CLEAR_PIXEL_ENTRY** stored)
{
    CLEAR_PIXEL_ENTRY& bar = context->VBarStorage[context->VBarStorageCursor];
    uint32_t height = band.height();
    if (!clearGrowEntry(bar, height)) return -1;
    for (uint32_t i = 0; i < height; i++) {
        // The test i >= yOn comes first because i - yOn is unsigned and would wrap. Short pixels
        // past the band's end are dropped, and a short bar with count 0, such as one never stored,
        // gives a bar of pure background without touching its pixels.
        bool inShort = i >= yOn && i - yOn < shortBar.count;
        bar.pixels[i] = inShort ? shortBar.pixels[i - yOn] : band.background;
    }
    bar.count = height;
    // The cursor moves on for each bar stored and wraps after the last entry, so the oldest bar is
    // the next to be overwritten. Later messages refer to bars by these positions, so storing one
    // bar more or less would shift every later reference.
    context->VBarStorageCursor = (context->VBarStorageCursor + 1) % CLEARCODEC_VBAR_ENTRIES;
    *stored = &bar;
    return 1;
}

int clearShortBarMiss(CLEAR_CONTEXT* context, CodecByteReader& data, uint16_t header, const ClearBand& band,
                      const CLEAR_PIXEL_ENTRY** bar)
{
    // The low byte is the first row and the next six bits the row after the last. Header 0x0A03
    // gives yOn 3, yOff 10 and so 7 pixels, or 21 bytes; in a band of height 12, rows 0 to 2 and
    // 10 to 11 then get the background.
    uint32_t yOn = header & 0xFF, yOff = (header >> 8) & 0x3F;
    if (yOff < yOn) return -1029;
    uint32_t count = yOff - yOn;
    if (count > kClearMaxBandHeight) return -1030;
    const uint8_t* colours = data.bytes(size_t(count) * 3);
    if (!colours) return -1031;
    CLEAR_PIXEL_ENTRY& shortBar = context->ShortVBarStorage[context->ShortVBarStorageCursor];
    if (!clearGrowEntry(shortBar, count)) return -1;
    for (uint32_t i = 0; i < count; i++)
        shortBar.pixels[i] = clearWireColour(colours + i * 3);
    shortBar.count = count;
    context->ShortVBarStorageCursor = (context->ShortVBarStorageCursor + 1) % CLEARCODEC_SHORT_VBAR_ENTRIES;
    // A miss fills two caches: the short bar just read and the full bar built from it, each at its
    // own cursor.
    return clearStoreFullBar(context, band, shortBar, yOn, bar);
}

// Reads one bar of the band: a short bar (missed or hit) made full and stored, or a stored bar.
int clearReadBar(CLEAR_CONTEXT* context, CodecByteReader& data, const ClearBand& band,
                 const CLEAR_PIXEL_ENTRY** bar)
{
    uint16_t header = 0;
    if (!data.u16(header)) return -1024;
    if (header < 0x4000) return clearShortBarMiss(context, data, header, band, bar);
    if (header < 0x8000) {
        // The first row travels with the reference and is not kept in the cache, so the same short
        // bar can be placed at different heights.
        uint8_t yOn = 0;
        if (!data.u8(yOn)) return -1027;
        return clearStoreFullBar(context, band, context->ShortVBarStorage[header & 0x3FFF], yOn, bar);
    }
    *bar = &context->VBarStorage[header & 0x7FFF];
    return 1;
}

// The columns of a band, drawn four at a time: their bars are turned into rows of four pixels,
// a quarter of the stores of drawing each column down. The columns drawn are always the first
// ones read, whole, as when each is drawn as soon as it is read.
class ClearColumnGroup {
public:
    ClearColumnGroup(const ClearTarget& target, uint32_t column, uint32_t row, uint32_t height)
        : target_(target), column_(column), row_(row), height_(height)
    {
    }

    // Tells whether a waiting column still needs this entry, which must then be drawn before the
    // entry is overwritten.
    bool shows(const CLEAR_PIXEL_ENTRY* entry) const
    {
        for (int i = 0; i < count_; i++)
            if (bars_[i] == entry) return true;
        return false;
    }
    void add(const CLEAR_PIXEL_ENTRY* bar)
    {
        bars_[count_++] = bar;
        if (count_ == 4) flush();
    }
    // Draws the waiting columns.
    void flush()
    {
#if defined(__SSE2__)
        // Groups of fewer than four, and destinations with red first, take the column by column
        // path, which gives the same pixels and does the byte swap that drawFour lacks.
        if (count_ == 4 && !target_.redFirst) {
            drawFour();
        } else
#endif
        {
            for (int i = 0; i < count_; i++)
                target_.putColumn(column_ + uint32_t(i), row_, bars_[i]->pixels, height_);
        }
        // The next group starts just right of the columns drawn. With no columns waiting the whole
        // call changes nothing, so flushing twice does no harm.
        column_ += uint32_t(count_);
        count_ = 0;
    }

private:
#if defined(__SSE2__)
    void drawFour() const
    {
        const uint32_t* a = bars_[0]->pixels;
        const uint32_t* b = bars_[1]->pixels;
        const uint32_t* c = bars_[2]->pixels;
        const uint32_t* d = bars_[3]->pixels;
        // The row pointer kept in a local: the pixel stores could alias the target's fields.
        uint8_t* out = target_.at(column_, row_);
        const size_t step = size_t(target_.step);
        uint32_t i = 0;
        // Turns a 4 × 4 block of pixels per pass. For height 10 two passes draw rows 0 to 7, and
        // the loop after them draws rows 8 and 9.
        for (; i + 4 <= height_; i += 4, out += 4 * step) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            const __m128i vc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
            const __m128i vd = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            // Interleaving gives a0 b0 a1 b1 and c0 d0 c1 d1; joining their low halves makes row
            // 0, a0 b0 c0 d0, and their high halves row 1. The unpackhi pair does the same for
            // rows 2 and 3.
            const __m128i ab01 = _mm_unpacklo_epi32(va, vb), cd01 = _mm_unpacklo_epi32(vc, vd);
            const __m128i ab23 = _mm_unpackhi_epi32(va, vb), cd23 = _mm_unpackhi_epi32(vc, vd);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi64(ab01, cd01));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + step), _mm_unpackhi_epi64(ab01, cd01));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * step), _mm_unpacklo_epi64(ab23, cd23));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 3 * step), _mm_unpackhi_epi64(ab23, cd23));
        }
        for (; i < height_; i++, out += step) {
            const uint32_t rowPixels[4] = {a[i], b[i], c[i], d[i]};
            std::memcpy(out, rowPixels, sizeof(rowPixels));
        }
    }
#endif

    // Held by reference, so the target must outlive the group.
    const ClearTarget& target_;
    uint32_t column_, row_, height_;
    // Pointers to entries of VBarStorage, not copies of their pixels: an entry must stay unchanged
    // until the group has been flushed.
    const CLEAR_PIXEL_ENTRY* bars_[4] = {};
    // Between calls this is 0 to 3, because add flushes as soon as the fourth column arrives.
    int count_ = 0;
};

// Decodes one band and leaves data at the start of the next. The header is checked in full before
// any column is drawn.
int clearBand(CLEAR_CONTEXT* context, CodecByteReader& data, const ClearTarget& target)
{
    ClearBand band{};
    const uint8_t* colour = nullptr;
    if (!data.u16(band.xStart) || !data.u16(band.xEnd) || !data.u16(band.yStart) || !data.u16(band.yEnd) ||
        !(colour = data.bytes(3)))
        return -1021;
    band.background = clearWireColour(colour);
    if (band.xEnd < band.xStart) return -1022;
    if (band.yEnd < band.yStart) return -1023;
    if (band.height() > kClearMaxBandHeight) return -1025;
    // With this passed, each column from xStart to xEnd and each row of the band lies inside the
    // rectangle, so the group can draw without further tests.
    if (band.xEnd >= target.width || band.yEnd >= target.height) return kClearBandOutside;
    ClearColumnGroup group(target, band.xStart, band.yStart, band.height());
    const uint32_t height = band.height();
    for (uint32_t column = band.xStart; column <= band.xEnd; column++) {
        if (data.remaining() >= 2) {
            // Looks at the header without consuming it. If the quick path does not apply,
            // clearReadBar reads the same two bytes again; with fewer than two bytes left, it is
            // what reports the error.
            const uint32_t header = uint32_t(data.cursor()[0] | data.cursor()[1] << 8);
            if (header >= 0x8000) {
                // A stored bar (the most common kind), read here without the general path.
                const CLEAR_PIXEL_ENTRY* bar = &context->VBarStorage[header & 0x7FFF];
                // A bar of another height falls through to the general path, which ends in -1038.
                // An entry never stored has count 0, and since a band is at least one row high,
                // its null pixels are never drawn.
                if (bar->count == height) {
                    data.skip(2);
                    group.add(bar);
                    continue;
                }
            } else if (group.shows(&context->VBarStorage[context->VBarStorageCursor])) {
                // A bar stored over an entry that a waiting column still shows: those columns first.
                group.flush();
            }
        }
        const CLEAR_PIXEL_ENTRY* bar = nullptr;
        int status = clearReadBar(context, data, band, &bar);
        if (status >= 0 && bar->count != band.height()) status = -1038;
        if (status < 0) {
            // Columns read before the failing one are still drawn, so grouping does not change
            // what a failed message leaves in the destination.
            group.flush();
            return status;
        }
        group.add(bar);
    }
    group.flush();
    return 1;
}

int clearBands(CLEAR_CONTEXT* context, CodecByteReader data, const ClearTarget& target)
{
    while (data.remaining() > 0) {
        int status = clearBand(context, data, target);
        if (status < 0) return status;
    }
    return 1;
}

struct ClearSubcodec {
    uint16_t xStart, yStart, width, height;
    uint8_t id;
    CodecByteReader data;
};

// TempBuffer is written without a check of its size; clearSubcodec has grown it to the rectangle's
// area beforehand.
int clearRaw(CLEAR_CONTEXT* context, const ClearSubcodec& sub, const ClearTarget& target)
{
    size_t pixels = size_t(sub.width) * sub.height;
    if (sub.data.remaining() != pixels * 3) return -1045;
    const uint8_t* colours = sub.data.cursor();
    for (size_t i = 0; i < pixels; i++)
        context->TempBuffer[i] = clearWireColour(colours + i * 3);
    target.putBlock(sub.xStart, sub.yStart, sub.width, sub.height, context->TempBuffer);
    return 1;
}

int clearNsc(CLEAR_CONTEXT* context, const ClearSubcodec& sub, const ClearTarget& target)
{
    if (nsc_process_message(context->nsc, 32, sub.width, sub.height, sub.data.cursor(),
                            unsigned(sub.data.remaining())) != 1)
        return -1046;
    // The decoded rows are packed, width × 4 bytes each, and taken as blue first: copied unchanged
    // to a blue-first destination, with bytes 0 and 2 exchanged for a red-first one.
    const uint8_t* source = context->nsc->BitmapData;
    for (uint32_t row = 0; row < sub.height; row++) {
        uint8_t* out = target.at(sub.xStart, sub.yStart + row);
        const uint8_t* in = source + size_t(row) * sub.width * 4;
        if (!target.redFirst) {
            std::memcpy(out, in, size_t(sub.width) * 4);
            continue;
        }
        for (uint32_t i = 0; i < sub.width; i++, in += 4, out += 4)
            out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = 0xFF;
    }
    return 1;
}

// Decodes one segment: a run of the start colour, then each palette colour from start to stop
// once. With 3 index bits, packed byte 0x14 has stop 4 and depth 2, so start is 2; a run of 5 then
// writes five pixels of entry 2 followed by entries 2, 3 and 4, eight pixels in all.
int clearRlexSegment(CodecByteReader& data, const uint32_t* palette, uint32_t paletteCount,
                     uint32_t indexBits, uint32_t* pixels, uint64_t capacity, uint64_t& filled)
{
    uint8_t packed = 0;
    uint32_t run = 0;
    if (!data.u8(packed)) return -1048;
    if (int cut = data.runLength(run)) return -1047 - cut;
    uint8_t stopIndex = uint8_t(packed & ((1u << indexBits) - 1));
    uint8_t suiteDepth = uint8_t(packed >> indexBits);
    // A depth greater than the stop index wraps round in 8 bits: stop 1 with depth 3 gives 254.
    // The depth is at most 127, so a wrapped value is at least 129 and fails the next test, as the
    // palette has fewer than 128 colours. Past both tests, start is never above stop.
    uint8_t startIndex = uint8_t(stopIndex - suiteDepth);
    if (startIndex >= paletteCount) return -1051;
    if (stopIndex >= paletteCount) return -1052;
    if (filled + run > capacity) return -1053;
    for (uint32_t i = 0; i < run; i++)
        pixels[filled++] = palette[startIndex];
    // The closing suite holds depth + 1 pixels, counted on top of the run already written, so the
    // capacity has to be tested a second time.
    if (filled + (uint32_t(suiteDepth) + 1) > capacity) return -1054;
    for (uint32_t i = startIndex; i <= stopIndex; i++)
        pixels[filled++] = palette[i];
    return 1;
}

int clearRlex(CLEAR_CONTEXT* context, ClearSubcodec sub, const ClearTarget& target)
{
    uint8_t paletteCount = 0;
    uint32_t palette[128];
    // The limit keeps the count inside the palette array and lets 7 bits reach every index.
    if (!sub.data.u8(paletteCount) || paletteCount >= 128) return -1047;
    const uint8_t* colours = sub.data.bytes(size_t(paletteCount) * 3);
    if (!colours) return -1047;
    for (uint32_t i = 0; i < paletteCount; i++)
        palette[i] = clearWireColour(colours + i * 3);
    // The smallest width that can number all the colours, from 1 to 7 bits: 4 colours need 2 bits
    // and 5 colours need 3. It decides where the packed byte of each segment is split.
    uint32_t indexBits = 1;
    while (indexBits < 7 && (1u << indexBits) < paletteCount)
        indexBits++;
    uint64_t capacity = uint64_t(sub.width) * sub.height, filled = 0;
    while (sub.data.remaining() > 0) {
        int status = clearRlexSegment(sub.data, palette, paletteCount, indexBits, context->TempBuffer,
                                      capacity, filled);
        if (status < 0) return status;
    }
    // The segments must fill the rectangle exactly. Drawing waits until then, so a faulty palette
    // subcodec leaves the destination as it was.
    if (filled != capacity) return -1055;
    target.putBlock(sub.xStart, sub.yStart, sub.width, sub.height, context->TempBuffer);
    return 1;
}

int clearSubcodec(CLEAR_CONTEXT* context, CodecByteReader& data, const ClearTarget& target)
{
    ClearSubcodec sub{0, 0, 0, 0, 0, CodecByteReader(nullptr, 0)};
    uint32_t length = 0;
    if (!data.u16(sub.xStart) || !data.u16(sub.yStart) || !data.u16(sub.width) || !data.u16(sub.height) ||
        !data.u32(length) || !data.u8(sub.id))
        return -1040;
    // Taking the bytes moves data past this subcodec whatever its decoder does with them, so the
    // next header is found by length alone.
    const uint8_t* bytes = data.bytes(length);
    if (!bytes) return -1041;
    sub.data = CodecByteReader(bytes, length);
    if (sub.width > target.width) return -1042;
    if (sub.height > target.height) return -1043;
    // The sums are made in 32 bits, since two 16-bit values can add up to more than 65535.
    if (uint32_t(sub.xStart) + sub.width > target.width || uint32_t(sub.yStart) + sub.height > target.height)
        return kClearSubcodecOutside;
    // Must come before the decoders run, because clearRaw and clearRlex rely on this room.
    if (!clearGrowTemp(context, uint64_t(sub.width) * sub.height)) return -1044;
    switch (sub.id) {
    case 0:
        return clearRaw(context, sub, target);
    case 1:
        return clearNsc(context, sub, target);
    case 2:
        return clearRlex(context, sub, target);
    default:
        return -1056;
    }
}

int clearSubcodecs(CLEAR_CONTEXT* context, CodecByteReader data, const ClearTarget& target)
{
    while (data.remaining() > 0) {
        int status = clearSubcodec(context, data, target);
        if (status < 0) return status;
    }
    return 1;
}

int clearComposite(CLEAR_CONTEXT* context, CodecByteReader& data, const ClearTarget& target)
{
    uint32_t residualBytes = 0, bandsBytes = 0, subcodecBytes = 0;
    // All three lengths come first, followed by the parts' bytes in the same order.
    if (!data.u32(residualBytes) || !data.u32(bandsBytes) || !data.u32(subcodecBytes)) return -1012;
    struct Part {
        uint32_t bytes;
        int missing;
        int (*decode)(CLEAR_CONTEXT*, CodecByteReader, const ClearTarget&);
    };
    const Part parts[] = {{residualBytes, -1013, clearResidual},
                          {bandsBytes, -1020, clearBands},
                          {subcodecBytes, -1039, clearSubcodecs}};
    for (const Part& part : parts) {
        // A part of length 0 is absent and its decoder is not called; without this an empty
        // residual would fail with -1019 for any rectangle that has pixels.
        if (!part.bytes) continue;
        const uint8_t* bytes = data.bytes(part.bytes);
        if (!bytes) return part.missing;
        int status = part.decode(context, CodecByteReader(bytes, part.bytes), target);
        if (status < 0) return status;
    }
    return 1;
}

int clearGlyphHit(const CLEAR_PIXEL_ENTRY& glyph, const ClearTarget& target)
{
    if (!glyph.pixels) return -1010;
    // A glyph larger than the rectangle is accepted, and its first pixels are then read as rows of
    // the rectangle's width.
    if (glyph.count < uint64_t(target.width) * target.height) return -1011;
    // Copied without conversion, because clearStoreGlyph took the pixels from a destination
    // already in its final byte order.
    for (uint32_t row = 0; row < target.height; row++)
        std::memcpy(target.at(0, row), glyph.pixels + size_t(row) * target.width, size_t(target.width) * 4);
    return 1;
}

// Saves the rectangle as it stands in the destination after all parts are drawn, including pixels
// that this message did not touch.
int clearStoreGlyph(CLEAR_PIXEL_ENTRY& glyph, const ClearTarget& target)
{
    uint32_t pixels = target.width * target.height;
    if (!clearGrowEntry(glyph, pixels)) return -1;
    if (!glyph.pixels) return -1057;
    for (uint32_t row = 0; row < target.height; row++)
        std::memcpy(glyph.pixels + size_t(row) * target.width, target.at(0, row), size_t(target.width) * 4);
    glyph.count = pixels;
    return 1;
}

// Sequence numbers follow one another, except while the expected one is 0.
bool clearAcceptSequence(CLEAR_CONTEXT* context, uint8_t number)
{
    if (context->seqNumber != 0 && number != context->seqNumber) return false;
    // The number wraps at 256: after 7 the next must be 8, while after 255 the expected value
    // becomes 0 and any number is taken.
    context->seqNumber = (number + 1u) % 256;
    return true;
}

} // namespace

CLEAR_CONTEXT* clear_context_new(signed char compressor)
{
    // Zeroed memory is the valid empty state: null pixels with size and count 0 in each entry,
    // cursors at the start, and an expected number of 0. It also lets clear_context_free work on a
    // half-built context.
    auto* context = static_cast<CLEAR_CONTEXT*>(std::calloc(1, sizeof(CLEAR_CONTEXT)));
    if (!context) return nullptr;
    context->Compressor = compressor != 0;
    context->nsc = nsc_context_new();
    context->TempBuffer = static_cast<uint32_t*>(std::malloc(kClearInitialTempBytes));
    if (!context->nsc || !context->TempBuffer) {
        clear_context_free(context);
        return nullptr;
    }
    nsc_context_set_pixel_format(context->nsc, RDP_PIXEL_FORMAT_R8G8B8);
    context->TempSize = kClearInitialTempBytes;
    return context;
}

int clear_context_reset(CLEAR_CONTEXT* context)
{
    if (!context) return 0;
    context->seqNumber = 0;
    context->VBarStorageCursor = 0;
    context->ShortVBarStorageCursor = 0;
    return 1;
}

void clear_context_free(CLEAR_CONTEXT* context)
{
    if (!context) return;
    nsc_context_free(context->nsc);
    std::free(context->TempBuffer);
    clearFreeEntries(context->GlyphCache, CLEARCODEC_GLYPH_ENTRIES);
    clearFreeEntries(context->VBarStorage, CLEARCODEC_VBAR_ENTRIES);
    clearFreeEntries(context->ShortVBarStorage, CLEARCODEC_SHORT_VBAR_ENTRIES);
    std::free(context);
}

int clear_decompress(CLEAR_CONTEXT* context, unsigned char* bitmap, unsigned int length,
                     unsigned char** destination, unsigned int format, int step, int x, int y, int width,
                     int height)
{
    if (!destination) return -1001;
    if (!*destination || !context) return -1002;
    if (length < 2 || !bitmap) return -1003;
    // The limit of 65535 also keeps the 32-bit sums and products of width and height used later
    // from overflowing.
    if (width < 0 || height < 0 || width > 0xFFFF || height > 0xFFFF || x < 0 || y < 0 || step < 0)
        return -1004;
    ClearTarget target{*destination,
                       step,
                       uint32_t(x),
                       uint32_t(y),
                       uint32_t(width),
                       uint32_t(height),
                       ((format >> 16) & 0xFF) == 2};
    CodecByteReader data(bitmap, length);
    uint8_t flags = 0, sequence = 0;
    // These two reads cannot fail, because a length below 2 has already been refused.
    data.u8(flags);
    data.u8(sequence);
    // The expected number moves on here, before the rest is decoded, so a message that fails
    // further down has still used up its number.
    if (!clearAcceptSequence(context, sequence)) return -1005;
    // Moves only the cursors: stored bars remain readable until new ones overwrite them from entry
    // 0 on.
    if (flags & kClearFlagCacheReset) context->VBarStorageCursor = context->ShortVBarStorageCursor = 0;
    if ((flags & kClearFlagGlyphHit) && !(flags & kClearFlagGlyphIndex)) return -1006;
    CLEAR_PIXEL_ENTRY* glyph = nullptr;
    if (flags & kClearFlagGlyphIndex) {
        uint16_t index = 0;
        if (uint64_t(width) * height > kClearGlyphMaxPixels) return -1007;
        if (!data.u16(index)) return -1008;
        if (index >= CLEARCODEC_GLYPH_ENTRIES) return -1009;
        glyph = &context->GlyphCache[index];
        // A hit ends here, so bytes after the glyph index are not examined.
        if (flags & kClearFlagGlyphHit) return clearGlyphHit(*glyph, target);
    }
    int status = clearComposite(context, data, target);
    if (status < 0) return status;
    // The glyph is stored only after every part has succeeded, so a message that fails in a part
    // leaves the cached glyph as it was. Left-over bytes are tested last and give -1058 even
    // though the pixels and the glyph are already in place.
    if (glyph && (status = clearStoreGlyph(*glyph, target)) < 0) return status;
    return data.remaining() == 0 ? 1 : -1058;
}

int clear_compress(CLEAR_CONTEXT*, const unsigned char*, unsigned int, unsigned int, unsigned char**,
                   unsigned int*)
{
    return 1;
}
