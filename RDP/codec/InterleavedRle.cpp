#include "RDP/codec/InterleavedRle.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum : uint8_t {
    kRegularBgRun = 0x0,
    kRegularFgRun = 0x1,
    kRegularFgBgImage = 0x2,
    kRegularColorRun = 0x3,
    kRegularColorImage = 0x4,
    kLiteSetFgFgRun = 0xC,
    kLiteSetFgFgBgImage = 0xD,
    kLiteDitheredRun = 0xE,
    kMegaBgRun = 0xF0,
    kMegaFgRun = 0xF1,
    kMegaFgBgImage = 0xF2,
    kMegaColorRun = 0xF3,
    kMegaColorImage = 0xF4,
    kMegaSetFgRun = 0xF6,
    kMegaSetFgBgImage = 0xF7,
    kMegaDitheredRun = 0xF8,
    kSpecialFgBg1 = 0xF9,
    kSpecialFgBg2 = 0xFA,
    kWhite = 0xFD,
    kBlack = 0xFE,
    kUnknown = 0xFF,
};

// The order a header byte selects; kUnknown for the bytes no order uses.
constexpr uint8_t orderOf(uint8_t header)
{
    switch (header) {
    case kMegaBgRun: case kMegaFgRun: case kMegaFgBgImage: case kMegaColorRun: case kMegaColorImage:
    case kMegaSetFgRun: case kMegaSetFgBgImage: case kMegaDitheredRun: case kSpecialFgBg1: case kSpecialFgBg2:
    case kWhite: case kBlack:
        return header;
    default:
        break;
    }
    if (header < 0xA0) return header >> 5;
    uint8_t lite = header >> 4;
    return lite >= kLiteSetFgFgRun && lite <= kLiteDitheredRun ? lite : uint8_t(kUnknown);
}

// orderOf for every header byte, looked up once an order.
struct OrderTable {
    uint8_t order[256];
    constexpr OrderTable() : order()
    {
        for (int b = 0; b < 256; b++) order[b] = orderOf(uint8_t(b));
    }
};
constexpr OrderTable kOrderTable;

template <int N> struct Pixels {
    static uint32_t read(const uint8_t* p)
    {
        uint32_t v = p[0];
        if constexpr (N > 1) v |= uint32_t(p[1]) << 8;
        if constexpr (N > 2) v |= uint32_t(p[2]) << 16;
        return v;
    }
    static void write(uint8_t* p, uint32_t v)
    {
        p[0] = uint8_t(v);
        if constexpr (N > 1) p[1] = uint8_t(v >> 8);
        if constexpr (N > 2) p[2] = uint8_t(v >> 16);
    }
};

// The orders of a stream as they are read: each order's length and its pixels.
template <int N> class OrderStream {
protected:
    OrderStream(const uint8_t* src, uint32_t srcSize) : src_(src), srcEnd_(src + srcSize) {}

    bool take(size_t n) const { return size_t(srcEnd_ - src_) >= n; }
    uint32_t readPixel()
    {
        uint32_t v = Pixels<N>::read(src_);
        src_ += N;
        return v;
    }

    // The run length of an order: `mask` bits of the header, scaled; when they are 0 the next
    // byte plus `extra`. MEGA_MEGA orders carry a 16-bit length.
    bool length(uint8_t header, uint8_t order, size_t& out)
    {
        if (header >= 0xF0) {
            if (order >= kSpecialFgBg1) {
                out = order == kSpecialFgBg1 || order == kSpecialFgBg2 ? 8 : 1;
                return true;
            }
            if (!take(2)) return false;
            out = size_t(src_[0]) | (size_t(src_[1]) << 8);
            src_ += 2;
            return true;
        }
        bool lite = order >= kLiteSetFgFgRun;
        bool image = order == kRegularFgBgImage || order == kLiteSetFgFgBgImage;
        size_t bits = header & (lite ? 0x0F : 0x1F);
        if (bits) {
            out = image ? bits * 8 : bits;
            return true;
        }
        if (!take(1)) return false;
        out = size_t(*src_++) + (image ? 1 : lite ? 16 : 32);
        return true;
    }

    const uint8_t* src_;
    const uint8_t* srcEnd_;
};

// One pixel at a time into one run of rows, bottom-up: the plain reading of the orders, which
// the row decoder below is checked against.
template <int N> class PixelByPixelDecoder : OrderStream<N> {
    using OrderStream<N>::src_, OrderStream<N>::srcEnd_, OrderStream<N>::take, OrderStream<N>::readPixel;

public:
    PixelByPixelDecoder(const uint8_t* src, uint32_t srcSize, uint8_t* dst, size_t pixels, size_t rowPixels,
                        uint32_t white)
        : OrderStream<N>(src, srcSize), dst_(dst), dstEnd_(dst + pixels * N), start_(dst), rowDelta_(rowPixels * N),
          white_(white), fg_(white)
    {
    }

    bool run()
    {
        while (src_ < srcEnd_) {
            if (firstLine_ && size_t(dst_ - start_) >= rowDelta_) {
                firstLine_ = false;
                insertFgPel_ = false;
            }
            uint8_t header = *src_;
            uint8_t order = kOrderTable.order[header];
            if (order == kUnknown) return false;
            src_++;
            if (!decodeOrder(header, order)) return false;
        }
        return true;
    }

    // Zeroes the pixels the stream left unwritten.
    void finish() { std::memset(dst_, 0, size_t(dstEnd_ - dst_)); }

private:
    bool room(size_t pixels) const { return size_t(dstEnd_ - dst_) / N >= pixels; }
    uint32_t above() const { return Pixels<N>::read(dst_ - rowDelta_); }
    void put(uint32_t v)
    {
        Pixels<N>::write(dst_, v);
        dst_ += N;
    }
    void putTimes(uint32_t v, size_t n)
    {
        for (size_t i = 0; i < n; i++) put(v);
    }

    bool decodeOrder(uint8_t header, uint8_t order)
    {
        size_t n = 0;
        if (!this->length(header, order, n)) return false;
        if (order == kRegularBgRun || order == kMegaBgRun) {
            if (!room(n)) return false;
            if (n && insertFgPel_) {
                put(firstLine_ ? fg_ : above() ^ fg_);
                n--;
            }
            for (size_t i = 0; i < n; i++) put(firstLine_ ? 0 : above());
            insertFgPel_ = true;
            return true;
        }
        insertFgPel_ = false;
        switch (order) {
        case kLiteSetFgFgRun:
        case kMegaSetFgRun:
            if (!take(N)) return false;
            fg_ = readPixel();
            [[fallthrough]];
        case kRegularFgRun:
        case kMegaFgRun:
            if (!room(n)) return false;
            for (size_t i = 0; i < n; i++) put(firstLine_ ? fg_ : above() ^ fg_);
            return true;
        case kLiteDitheredRun:
        case kMegaDitheredRun: {
            if (!take(2 * N) || !room(2 * n)) return false;
            uint32_t a = readPixel(), b = readPixel();
            for (size_t i = 0; i < n; i++) {
                put(a);
                put(b);
            }
            return true;
        }
        case kRegularColorRun:
        case kMegaColorRun:
            if (!take(N) || !room(n)) return false;
            putTimes(readPixel(), n);
            return true;
        case kLiteSetFgFgBgImage:
        case kMegaSetFgBgImage:
            if (!take(N)) return false;
            fg_ = readPixel();
            [[fallthrough]];
        case kRegularFgBgImage:
        case kMegaFgBgImage:
            return bitmaskImage(n);
        case kRegularColorImage:
        case kMegaColorImage:
            if (!take(n * N) || !room(n)) return false;
            for (size_t i = 0; i < n; i++) put(readPixel());
            return true;
        case kSpecialFgBg1:
            return room(8) && (writeFgBgBits(0x03, 8), true);
        case kSpecialFgBg2:
            return room(8) && (writeFgBgBits(0x05, 8), true);
        case kWhite:
            return room(1) && (put(white_), true);
        case kBlack:
            return room(1) && (put(0), true);
        default:
            return false;
        }
    }

    bool bitmaskImage(size_t n)
    {
        if (!take((n + 7) / 8) || !room(n)) return false;
        while (n) {
            size_t group = n < 8 ? n : 8;
            writeFgBgBits(*src_++, group);
            n -= group;
        }
        return true;
    }

    void writeFgBgBits(uint8_t mask, size_t count)
    {
        for (size_t i = 0; i < count; i++, mask >>= 1) {
            if (firstLine_)
                put(mask & 1 ? fg_ : 0);
            else
                put(mask & 1 ? above() ^ fg_ : above());
        }
    }

    uint8_t* dst_;
    uint8_t* dstEnd_;
    uint8_t* start_;
    size_t rowDelta_;
    uint32_t white_;
    uint32_t fg_;
    bool firstLine_ = true;
    bool insertFgPel_ = false;
};

// Decodes straight into the rows of the picture wherever they lie: the stream's first row at
// `firstRow`, each next row `step` bytes (either sign) after the one before, so a bottom-up
// stream fills top-down rows with a negative step. The row above in the stream's order (which
// the foreground and background runs read) is then `step` bytes back. Orders are written a row
// piece at a time; within a row, runs and images go in 8- to 64-byte stores that may run past
// the order's last pixel but never past the row's end: later orders of the row write those bytes
// again, the zeroing of what the stream leaves unset clears the rest, and nothing reads the
// current row.
template <int N> class RowDecoder : OrderStream<N> {
    using OrderStream<N>::src_, OrderStream<N>::srcEnd_, OrderStream<N>::take, OrderStream<N>::readPixel;

public:
    RowDecoder(const uint8_t* src, uint32_t srcSize, uint8_t* firstRow, size_t width, size_t height,
               ptrdiff_t step, uint32_t white)
        : OrderStream<N>(src, srcSize), dst_(firstRow), rowEnd_(firstRow + width * N), firstRowEnd_(rowEnd_),
          rowBytes_(width * N), step_(step), width_(width), rowsLeft_(height - 1), white_(white), fg_(white)
    {
    }

    bool run()
    {
        while (src_ < srcEnd_) {
            if constexpr (kHasShortColorOrders) {
                shortColorOrders();
                if (src_ >= srcEnd_) break;
            }
            // An order that starts in the first row is decoded as the first row's throughout.
            if (firstLine_ && (rowEnd_ != firstRowEnd_ || dst_ == rowEnd_)) {
                firstLine_ = false;
                insertFgPel_ = false;
            }
            uint8_t header = *src_;
            if (uint8_t(header - 0x60) < 0x40 && size_t(srcEnd_ - src_) >= 2 + N) {
                if (!colorOrder(header)) return false;
                continue;
            }
            uint8_t order = kOrderTable.order[header];
            if (order == kUnknown) return false;
            src_++;
            if (!decodeOrder(header, order)) return false;
        }
        return true;
    }

    // Zeroes the pixels the stream left unwritten: the rest of the current row and the rows after.
    void finish()
    {
        std::memset(dst_, 0, size_t(rowEnd_ - dst_));
        const size_t rest = rowsLeft_ * rowBytes_;
        std::memset(step_ > 0 ? rowEnd_ : rowEnd_ - rowBytes_ - rest, 0, rest);
    }

private:
#if defined(__SSE2__)
    static constexpr bool kHasShortColorOrders = N == 1 || N == 2;
#else
    static constexpr bool kHasShortColorOrders = false;
#endif
    // A short colour run or image (at most 31 pixels) fits this many bytes.
    static constexpr size_t kShortOrderStore = N == 1 ? 32 : 64;

    // Bytes and pixels left in the current row.
    size_t rowRoom() const { return size_t(rowEnd_ - dst_); }
    size_t rowLeft() const { return rowRoom() / N; }
    // Room for `pixels` more in the picture.
    bool room(size_t pixels) const
    {
        const size_t left = rowLeft();
        return pixels <= left || pixels - left <= rowsLeft_ * width_;
    }
    // The pixel of the row above, in the stream's order.
    const uint8_t* above(const uint8_t* at) const { return at - step_; }

    // Moves to the next row once the current one is full (the last row stays full).
    void nextRowIfFull()
    {
        if (dst_ == rowEnd_ && rowsLeft_) {
            rowsLeft_--;
            rowEnd_ += step_;
            dst_ = rowEnd_ - rowBytes_;
        }
    }

    void put(uint32_t v)
    {
        Pixels<N>::write(dst_, v);
        dst_ += N;
        nextRowIfFull();
    }

    // Writes n pixels (room checked) a row piece at a time: piece(m, done) writes the m pixels at
    // dst_ (all in the row), the order's first `done` pixels written before them.
    template <class Piece> void inRows(size_t n, Piece piece)
    {
        size_t done = 0;
        for (;;) {
            const size_t m = std::min(n - done, rowLeft());
            piece(m, done);
            done += m;
            dst_ += m * N;
            nextRowIfFull();
            if (done == n) return;
        }
    }

    // The regular colour runs and images of 1 to 31 pixels in a row (most orders of a desktop
    // picture). While the stream holds kShortOrderStore bytes past the header and the row that
    // much room, each is written in 16-byte stores that may run past its last pixel (the next
    // order writes those bytes again); the row's last ones, which such stores would run past,
    // are written to the byte while they end in the row. Neither order depends on the first line
    // or leaves a foreground pixel to insert, so the order loop checks those after.
    void shortColorOrders()
    {
#if defined(__SSE2__)
        // In locals, which the stores cannot alias.
        const uint8_t* src = src_;
        uint8_t* dst = dst_;
        const uint8_t* const srcEnd = srcEnd_;
        const uint8_t* const rowEnd = rowEnd_;
        // Bounds checked once for four orders where both sides have room for four of the
        // widest, then once an order; an order that is not one of these leaves each loop as it
        // found it.
        constexpr size_t kBlock = 4 * kShortOrderStore;
        while (size_t(srcEnd - src) > kBlock && size_t(rowEnd - dst) >= kBlock && wideColorOrder(src, dst) &&
               wideColorOrder(src, dst) && wideColorOrder(src, dst) && wideColorOrder(src, dst)) {
        }
        while (size_t(srcEnd - src) > kShortOrderStore && size_t(rowEnd - dst) >= kShortOrderStore &&
               wideColorOrder(src, dst)) {
        }
        while (exactColorOrder(src, dst, srcEnd, rowEnd)) {
        }
        if (dst != dst_) insertFgPel_ = false;
        src_ = src;
        dst_ = dst;
        nextRowIfFull();
#endif
    }

#if defined(__SSE2__)
    // One short order at src in wide stores (kShortOrderStore bytes of stream and row known to
    // be there); false, with nothing read, for any other order.
    static bool wideColorOrder(const uint8_t*& src, uint8_t*& dst)
    {
        const uint8_t header = *src;
        const size_t n = header & 0x1F;
        if (uint8_t(header - 0x60) >= 0x40 || n == 0) return false;
        const size_t bytes = n * N;
        // A branch and not a select: a run's next header is then known before its length is, so
        // orders do not wait on each other.
        if (header < 0x80) {
            const __m128i colour = repeated(src + 1);
            store32(dst, colour, colour);
            if (bytes > 32) store32(dst + 32, colour, colour);
            src += 1 + N;
        } else {
            copy32(dst, src + 1);
            if (bytes > 32) copy32(dst + 32, src + 33);
            // 1 + n * N on, n = header - 0x80: one step from the header byte, where going through
            // n takes two, and every image's next header waits on it.
            src += N * size_t(header) - (N * 0x80 - 1);
        }
        dst += bytes;
        return true;
    }

    // One short order at src that ends in the row, written to the byte (both lengths checked);
    // false, with nothing read, for any other.
    static bool exactColorOrder(const uint8_t*& src, uint8_t*& dst, const uint8_t* srcEnd,
                                const uint8_t* rowEnd)
    {
        if (size_t(srcEnd - src) < 1 + N) return false;
        const uint8_t header = *src;
        const size_t n = header & 0x1F;
        if (uint8_t(header - 0x60) >= 0x40 || n == 0) return false;
        const size_t bytes = n * N;
        if (bytes > size_t(rowEnd - dst)) return false;
        if (header < 0x80) {
            fillExactly(dst, repeated(src + 1), bytes);
            src += 1 + N;
        } else {
            if (size_t(srcEnd - src) - 1 < bytes) return false;
            std::memcpy(dst, src + 1, bytes);
            src += 1 + bytes;
        }
        dst += bytes;
        return true;
    }

    // The pixel at p over 16 bytes.
    static __m128i repeated(const uint8_t* p)
    {
        return N == 1 ? _mm_set1_epi8(char(p[0])) : _mm_set1_epi16(short(p[0] | p[1] << 8));
    }

    // `bytes` bytes of the colour pattern: 16-byte stores, the last ending where the run does,
    // or below 16 bytes two stores of the widest size that fits, overlapping in the middle (the
    // pattern repeats every pixel, and each store starts on one).
    static void fillExactly(uint8_t* out, __m128i colour, size_t bytes)
    {
        if (bytes >= 16) {
            for (size_t i = 0; i + 16 < bytes; i += 16)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), colour);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + bytes - 16), colour);
            return;
        }
        uint64_t pattern;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(&pattern), colour);
        if (bytes >= 8)
            storeTwice<8>(out, pattern, bytes);
        else if (bytes >= 4)
            storeTwice<4>(out, pattern, bytes);
        else if (bytes >= 2)
            storeTwice<2>(out, pattern, bytes);
        else
            *out = uint8_t(pattern);
    }

    // The pattern's first kSize bytes at the start and at the end of `bytes` bytes.
    template <size_t kSize> static void storeTwice(uint8_t* out, uint64_t pattern, size_t bytes)
    {
        std::memcpy(out, &pattern, kSize);
        std::memcpy(out + bytes - kSize, &pattern, kSize);
    }
#endif

#if defined(__SSE2__)
    static void store32(uint8_t* out, __m128i a, __m128i b)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), b);
    }
    static void copy32(uint8_t* out, const uint8_t* from)
    {
        store32(out, _mm_loadu_si128(reinterpret_cast<const __m128i*>(from)),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16)));
    }
#endif

    // A regular colour run or colour image (0x60 to 0x9F), with the bytes for its header, length
    // and one pixel known to be there.
    bool colorOrder(uint8_t header)
    {
        const uint8_t* p = src_ + 1;
        size_t n = header & 0x1F;
        if (n == 0) n = size_t(*p++) + 32;
        insertFgPel_ = false;
        if (!room(n)) return false;
        if (header < 0x80) {
            src_ = p;
            colorRun(readPixel(), n);
            return true;
        }
        if (size_t(srcEnd_ - p) < n * N) return false;
        src_ = p;
        copyPixels(n);
        return true;
    }

    bool decodeOrder(uint8_t header, uint8_t order)
    {
        size_t n = 0;
        if (!this->length(header, order, n)) return false;
        if (order == kRegularBgRun || order == kMegaBgRun) {
            if (!room(n)) return false;
            backgroundRun(n);
            insertFgPel_ = true;
            return true;
        }
        insertFgPel_ = false;
        switch (order) {
        case kLiteSetFgFgRun:
        case kMegaSetFgRun:
            if (!take(N)) return false;
            fg_ = readPixel();
            [[fallthrough]];
        case kRegularFgRun:
        case kMegaFgRun:
            if (!room(n)) return false;
            foregroundRun(n);
            return true;
        case kLiteDitheredRun:
        case kMegaDitheredRun:
            if (!take(2 * N) || !room(2 * n)) return false;
            ditheredRun(n);
            return true;
        case kRegularColorRun:
        case kMegaColorRun:
            if (!take(N) || !room(n)) return false;
            colorRun(readPixel(), n);
            return true;
        case kLiteSetFgFgBgImage:
        case kMegaSetFgBgImage:
            if (!take(N)) return false;
            fg_ = readPixel();
            [[fallthrough]];
        case kRegularFgBgImage:
        case kMegaFgBgImage:
        {
            const uint8_t* mask = src_;
            if (!take((n + 7) / 8) || !room(n)) return false;
            src_ += (n + 7) / 8;
            bitmaskImage(mask, n);
            return true;
        }
        case kSpecialFgBg1:
        case kSpecialFgBg2: {
            if (!room(8)) return false;
            const uint8_t mask = order == kSpecialFgBg1 ? 0x03 : 0x05;
            bitmaskImage(&mask, 8);
            return true;
        }
        case kRegularColorImage:
        case kMegaColorImage:
            if (!take(n * N) || !room(n)) return false;
            copyPixels(n);
            return true;
        case kWhite:
        case kBlack:
            if (!room(1)) return false;
            put(order == kWhite ? white_ : 0);
            return true;
        default:
            return false;
        }
    }

    void backgroundRun(size_t n)
    {
        if (n && insertFgPel_) {
            put(firstLine_ ? fg_ : Pixels<N>::read(above(dst_)) ^ fg_);
            n--;
        }
        if (firstLine_)
            inRows(n, [&](size_t m, size_t) { std::memset(dst_, 0, m * N); });
        else
            inRows(n, [&](size_t m, size_t) { std::memcpy(dst_, above(dst_), m * N); });
    }

    void foregroundRun(size_t n)
    {
        if (firstLine_) {
            colorRun(fg_, n);
            return;
        }
        inRows(n, [&](size_t m, size_t) { xorPiece(dst_, m * N, rowRoom()); });
    }

    // The row above's bytes XOR the foreground colour; eight bytes a step when the row has room
    // for the last step (the row above has as much).
    void xorPiece(uint8_t* out, size_t bytes, size_t room)
    {
        if constexpr (N <= 2) {
            if (room >= ((bytes + 7) & ~size_t(7))) {
                const uint64_t pattern = N == 1 ? uint64_t(fg_ & 0xFF) * 0x0101010101010101ull
                                                : uint64_t(fg_ & 0xFFFF) * 0x0001000100010001ull;
                for (size_t i = 0; i < bytes; i += 8) {
                    uint64_t v;
                    std::memcpy(&v, above(out + i), 8);
                    v ^= pattern;
                    std::memcpy(out + i, &v, 8);
                }
                return;
            }
        }
        for (size_t i = 0; i < bytes; i += N) Pixels<N>::write(out + i, Pixels<N>::read(above(out + i)) ^ fg_);
    }

    void ditheredRun(size_t n)
    {
        const uint32_t a = readPixel(), b = readPixel();
        inRows(2 * n, [&](size_t m, size_t done) {
            for (size_t k = 0; k < m; k++) Pixels<N>::write(dst_ + k * N, (done + k) & 1 ? b : a);
        });
    }

    void colorRun(uint32_t c, size_t n)
    {
        inRows(n, [&](size_t m, size_t) { colorPiece(dst_, c, m, rowRoom()); });
    }

    // m pixels of one colour, `room` bytes left in the row.
    static void colorPiece(uint8_t* out, uint32_t c, size_t m, size_t room)
    {
        if constexpr (N == 1) {
            std::memset(out, int(c & 0xFF), m);
            return;
        }
        if constexpr (N == 2) {
            const size_t bytes = m * N;
            if (bytes <= 64 && room >= 64) {
                // Short runs (most are) in a fixed number of stores.
                const uint64_t pattern = uint64_t(c & 0xFFFF) * 0x0001000100010001ull;
                for (size_t i = 0; i < 64; i += 8) std::memcpy(out + i, &pattern, 8);
                return;
            }
            if (bytes >= 16) {
                fill16(out, uint16_t(c), bytes);
                return;
            }
        }
        for (size_t i = 0; i < m; i++) Pixels<N>::write(out + i * N, c);
    }

    // Exactly `bytes` bytes (16 or more, even) of the 16-bit colour, in whole 16-byte stores: the
    // last one ends where the run does, overlapping the one before it.
    static void fill16(uint8_t* out, uint16_t c, size_t bytes)
    {
        // A colour of two equal bytes (white, black) is what memset does best, on long runs.
        if (bytes >= 1024 && (c & 0xFF) == (c >> 8)) {
            std::memset(out, c & 0xFF, bytes);
            return;
        }
#if defined(__SSE2__)
        const __m128i pattern = _mm_set1_epi16(short(c));
        size_t i = 0;
        for (; i + 64 <= bytes; i += 64)
            for (size_t k = 0; k < 64; k += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + k), pattern);
        for (; i + 16 <= bytes; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), pattern);
        if (i < bytes) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + bytes - 16), pattern);
#else
        const uint64_t pattern = uint64_t(c) * 0x0001000100010001ull;
        size_t i = 0;
        for (; i + 8 <= bytes; i += 8) std::memcpy(out + i, &pattern, 8);
        if (i < bytes) std::memcpy(out + bytes - 8, &pattern, 8);
#endif
    }

    // n pixels straight from the stream (both lengths checked).
    void copyPixels(size_t n)
    {
        inRows(n, [&](size_t m, size_t) {
            const size_t bytes = m * N;
            // Short images (most are) in one fixed-size copy when both sides have the room.
            if (bytes <= 32 && size_t(srcEnd_ - src_) >= 32 && rowRoom() >= 32)
                std::memcpy(dst_, src_, 32);
            else
                std::memcpy(dst_, src_, bytes);
            src_ += bytes;
        });
    }

    // n pixels of the foreground colour (mask bit set) or not, over the row above; the mask's
    // bits from the first byte's lowest on.
    void bitmaskImage(const uint8_t* mask, size_t n)
    {
        inRows(n, [&](size_t m, size_t done) {
            for (size_t k = 0; k < m; k++) {
                const size_t i = done + k;
                const bool set = (mask[i >> 3] >> (i & 7)) & 1;
                uint8_t* out = dst_ + k * N;
                const uint32_t under = firstLine_ ? 0 : Pixels<N>::read(above(out));
                Pixels<N>::write(out, set ? under ^ fg_ : under);
            }
        });
    }

    uint8_t* dst_;
    uint8_t* rowEnd_;
    uint8_t* const firstRowEnd_;
    const size_t rowBytes_;
    const ptrdiff_t step_;
    const size_t width_;
    size_t rowsLeft_; // rows after the current one
    uint32_t white_;
    uint32_t fg_;
    bool firstLine_ = true;
    bool insertFgPel_ = false;
};

template <int N>
bool decodeRows(const uint8_t* src, uint32_t srcSize, uint8_t* dst, uint32_t width, uint32_t height, uint32_t white,
                bool topDown)
{
    const size_t rowBytes = size_t(width) * N;
    uint8_t* firstRow = topDown ? dst + (height - 1) * rowBytes : dst;
    const ptrdiff_t step = topDown ? -ptrdiff_t(rowBytes) : ptrdiff_t(rowBytes);
    RowDecoder<N> decoder(src, srcSize, firstRow, width, height, step, white);
    if (!decoder.run()) return false;
    decoder.finish();
    return true;
}

template <int N>
bool decodePixelByPixel(const uint8_t* src, uint32_t srcSize, uint8_t* dst, uint32_t width, uint32_t height,
                        uint32_t white)
{
    PixelByPixelDecoder<N> decoder(src, srcSize, dst, size_t(width) * height, width, white);
    if (!decoder.run()) return false;
    decoder.finish();
    return true;
}

enum class Form { BottomUp, TopDown, PixelByPixel };

bool decodeAtDepth(Form form, const uint8_t* src, uint32_t srcSize, uint8_t* dst, uint32_t width, uint32_t height,
                   int bytesPerPixel, uint32_t white)
{
    if (!src || !dst || width == 0 || height == 0) return false;
    const bool topDown = form == Form::TopDown;
    switch (bytesPerPixel) {
    case 1:
        return form == Form::PixelByPixel ? decodePixelByPixel<1>(src, srcSize, dst, width, height, white)
                                          : decodeRows<1>(src, srcSize, dst, width, height, white, topDown);
    case 2:
        return form == Form::PixelByPixel ? decodePixelByPixel<2>(src, srcSize, dst, width, height, white)
                                          : decodeRows<2>(src, srcSize, dst, width, height, white, topDown);
    case 3:
        return form == Form::PixelByPixel ? decodePixelByPixel<3>(src, srcSize, dst, width, height, white)
                                          : decodeRows<3>(src, srcSize, dst, width, height, white, topDown);
    default:
        return false;
    }
}

} // namespace

bool interleaved_rle_decode(const uint8_t* src, uint32_t srcSize, uint8_t* dst, uint32_t width, uint32_t height,
                            int bytesPerPixel, uint32_t whitePixel)
{
    return decodeAtDepth(Form::BottomUp, src, srcSize, dst, width, height, bytesPerPixel, whitePixel);
}

bool interleaved_rle_decode_top_down(const uint8_t* src, uint32_t srcSize, uint8_t* dst, uint32_t width,
                                     uint32_t height, int bytesPerPixel, uint32_t whitePixel)
{
    return decodeAtDepth(Form::TopDown, src, srcSize, dst, width, height, bytesPerPixel, whitePixel);
}

bool interleaved_rle_decode_portable(const uint8_t* src, uint32_t srcSize, uint8_t* dst, uint32_t width,
                                     uint32_t height, int bytesPerPixel, uint32_t whitePixel)
{
    return decodeAtDepth(Form::PixelByPixel, src, srcSize, dst, width, height, bytesPerPixel, whitePixel);
}
