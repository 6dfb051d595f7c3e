#include "RDP/codec/InterleavedRle.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>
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

// Wide: runs and images are written in 8- and 16-byte pieces that may run past the order's
// last pixel (never past the buffer): later orders overwrite those bytes, the zeroing of what the
// stream leaves unset clears the rest, and nothing reads ahead of the order being written.
template <int N, bool Wide> class RleDecoder {
public:
    // The picture is decoded into `window` (windowBytes long, at least windowBytesFor() when less
    // than the picture); with `topDown` each finished row is copied there, rows top down.
    RleDecoder(const uint8_t* src, uint32_t srcSize, uint8_t* window, size_t windowBytes, size_t pixels,
               size_t rowPixels, uint32_t white, uint8_t* topDown)
        : src_(src), srcEnd_(src + srcSize), base_(window), dst_(window),
          dstEnd_(window + std::min(windowBytes, pixels * N)), rowDelta_(rowPixels * N), white_(white),
          fg_(white), topDown_(topDown), total_(pixels * N), windowBytes_(windowBytes),
          sliding_(topDown && windowBytes < total_),
          slideAt_(sliding_ ? window + windowBytes - kReserve : dstEnd_)
    {
    }

    // The smallest window that decodes a picture of rows of rowBytes in pieces.
    static size_t windowBytesFor(size_t rowBytes)
    {
        return 2 * rowBytes + kReserve + std::max(kSpare, 2 * rowBytes);
    }

    bool run()
    {
        while (src_ < srcEnd_) {
            if constexpr (Wide && kHasShortColorOrders) {
                shortColorOrders();
                if (src_ >= srcEnd_) break;
            }
            if (firstLine_ && position() >= rowDelta_) {
                firstLine_ = false;
                insertFgPel_ = false;
            }
            if (sliding_ && dst_ >= slideAt_) slide();
            uint8_t header = *src_;
            if constexpr (Wide) {
                if (uint8_t(header - 0x60) < 0x40 && size_t(srcEnd_ - src_) >= 2 + N) {
                    if (!colorOrder(header)) return false;
                    continue;
                }
            }
            uint8_t order = kOrderTable.order[header];
            if (order == kUnknown) return false;
            src_++;
            if (!decodeOrder(header, order)) return false;
        }
        return true;
    }

    // Zeroes the pixels the stream left unwritten, and copies the rows not yet copied top down.
    void finish()
    {
        for (;;) {
            std::memset(dst_, 0, size_t(dstEnd_ - dst_));
            dst_ = dstEnd_;
            if (!sliding_ || position() >= total_) break;
            slide();
        }
        if (topDown_) copyRowsBefore(total_ / rowDelta_);
    }

private:
    // Room for the longest order (a dithered run of twice 65535 pixels) and the wide stores past
    // its end: the window slides before an order that starts closer than this to its end.
    static constexpr size_t kReserve = 2 * 65535 * N + 128;
    // What the window holds beyond two rows and the reserve; each slide moves two rows at most.
    static constexpr size_t kSpare = 128 * 1024;

    // Bytes of the picture before dst_.
    size_t position() const { return done_ + size_t(dst_ - base_); }

    // Every byte before dst_ is final (no order writes behind its start): the rows before `row`
    // go to the top-down copy.
    void copyRowsBefore(size_t row)
    {
        const size_t rows = total_ / rowDelta_;
        for (; copiedRows_ < row; copiedRows_++) {
            uint8_t* to = topDown_ + (rows - 1 - copiedRows_) * rowDelta_;
            const uint8_t* from = base_ + (copiedRows_ * rowDelta_ - done_);
            std::memcpy(to, from, rowDelta_);
        }
    }

    // Copies the finished rows out and moves the last of them (the row above the current one) and
    // the current row's pixels to the window's start.
    void slide()
    {
        const size_t row = position() / rowDelta_;
        copyRowsBefore(row);
        const size_t keep = (row ? row - 1 : 0) * rowDelta_;
        const size_t offset = keep - done_;
        std::memmove(base_, base_ + offset, size_t(dst_ - base_) - offset);
        done_ = keep;
        dst_ -= offset;
        dstEnd_ = base_ + std::min(windowBytes_, total_ - done_);
        slideAt_ = base_ + windowBytes_ - kReserve;
    }

#if defined(__SSE2__)
    static constexpr bool kHasShortColorOrders = N == 1 || N == 2;
#else
    static constexpr bool kHasShortColorOrders = false;
#endif
    // A short colour run or image (at most 31 pixels) fits this many bytes.
    static constexpr size_t kShortOrderStore = N == 1 ? 32 : 64;

    // The regular colour runs and images of 1 to 31 pixels in a row (most orders of a desktop
    // picture), while the stream holds kShortOrderStore bytes past the header and the buffer
    // that much room: each is written in 16-byte stores that may run past its last pixel (the
    // next order writes those bytes again). Neither order depends on the first line or leaves a
    // foreground pixel to insert, so the order loop checks those after.
    void shortColorOrders()
    {
#if defined(__SSE2__)
        // In locals, which the stores cannot alias.
        const uint8_t* src = src_;
        uint8_t* dst = dst_;
        const uint8_t* const srcEnd = srcEnd_;
        const uint8_t* const dstEnd = dstEnd_;
        const uint8_t* const slideAt = slideAt_;
        while (size_t(srcEnd - src) > kShortOrderStore && size_t(dstEnd - dst) >= kShortOrderStore &&
               dst < slideAt) {
            const uint8_t header = *src;
            const size_t n = header & 0x1F;
            if (uint8_t(header - 0x60) >= 0x40 || n == 0) break;
            const size_t bytes = n * N;
            // A branch and not a select: the next header's place is then known before the
            // length is, so orders do not wait on each other.
            if (header < 0x80) {
                const __m128i colour = N == 1 ? _mm_set1_epi8(char(src[1])) : _mm_set1_epi16(short(src[1] | src[2] << 8));
                for (size_t i = 0; i < kShortOrderStore; i += 16) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), colour);
                    if (bytes <= i + 16) break;
                }
                src += 1 + N;
            } else {
                for (size_t i = 0; i < kShortOrderStore; i += 16) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 1 + i)));
                    if (bytes <= i + 16) break;
                }
                src += 1 + bytes;
            }
            dst += bytes;
        }
        if (dst != dst_) insertFgPel_ = false;
        src_ = src;
        dst_ = dst;
#endif
    }

    bool take(size_t n) const { return size_t(srcEnd_ - src_) >= n; }
    bool room(size_t pixels) const { return size_t(dstEnd_ - dst_) / N >= pixels; }
    uint32_t above() const { return Pixels<N>::read(dst_ - rowDelta_); }
    void put(uint32_t v)
    {
        Pixels<N>::write(dst_, v);
        dst_ += N;
    }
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

    bool decodeOrder(uint8_t header, uint8_t order)
    {
        size_t n = 0;
        if (!length(header, order, n)) return false;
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
        case kMegaDitheredRun: {
            if (!take(2 * N) || n > SIZE_MAX / 2 || !room(2 * n)) return false;
            uint32_t a = readPixel(), b = readPixel();
            for (size_t i = 0; i < n; i++) {
                put(a);
                put(b);
            }
            return true;
        }
        case kRegularColorRun:
        case kMegaColorRun: {
            if (!take(N) || !room(n)) return false;
            colorRun(readPixel(), n);
            return true;
        }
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
            if (n > SIZE_MAX / N || !take(n * N) || !room(n)) return false;
            copyPixels(n * N);
            return true;
        case kSpecialFgBg1:
            return room(8) && (writeFgBgBits(0x03, 8), true);
        case kSpecialFgBg2:
            return room(8) && (writeFgBgBits(0x05, 8), true);
        case kWhite:
            if (!room(1)) return false;
            put(white_);
            return true;
        case kBlack:
            if (!room(1)) return false;
            put(0);
            return true;
        default:
            return false;
        }
    }

    void backgroundRun(size_t n)
    {
        if (n && insertFgPel_) {
            put(firstLine_ ? fg_ : above() ^ fg_);
            n--;
        }
        if (firstLine_) {
            std::memset(dst_, 0, n * N);
            dst_ += n * N;
            return;
        }
        // The row above lies wholly behind the output, so the copy never reads what it writes.
        for (; n >= size_t(rowDelta_ / N) && n; n -= rowDelta_ / N) {
            std::memcpy(dst_, dst_ - rowDelta_, rowDelta_);
            dst_ += rowDelta_;
        }
        std::memcpy(dst_, dst_ - rowDelta_, n * N);
        dst_ += n * N;
    }

    void foregroundRun(size_t n)
    {
        if (firstLine_) {
            colorRun(fg_, n);
            return;
        }
        if constexpr (Wide && N == 2) {
            // Eight bytes a step; the row above lies wholly behind each step once it is 8 bytes
            // or longer.
            const size_t bytes = n * N;
            if (rowDelta_ >= 8 && size_t(dstEnd_ - dst_) >= roundUp8(bytes)) {
                const uint64_t pattern = uint64_t(fg_ & 0xFFFF) * 0x0001000100010001ull;
                for (size_t i = 0; i < bytes; i += 8) {
                    uint64_t v;
                    std::memcpy(&v, dst_ + i - rowDelta_, 8);
                    v ^= pattern;
                    std::memcpy(dst_ + i, &v, 8);
                }
                dst_ += bytes;
                return;
            }
        }
        for (size_t i = 0; i < n; i++) put(above() ^ fg_);
    }

    static size_t roundUp8(size_t bytes) { return (bytes + 7) & ~size_t(7); }

    // A regular colour run or colour image (0x60 to 0x9F: most orders of a desktop picture),
    // with the bytes for its header, length and one pixel known to be there.
    bool colorOrder(uint8_t header)
    {
        const uint8_t* p = src_ + 1;
        size_t n = header & 0x1F;
        if (n == 0) n = size_t(*p++) + 32;
        insertFgPel_ = false;
        if (size_t(dstEnd_ - dst_) / N < n) return false;
        if (header < 0x80) {
            src_ = p;
            colorRun(readPixel(), n);
            return true;
        }
        if (size_t(srcEnd_ - p) < n * N) return false;
        src_ = p;
        copyPixels(n * N);
        return true;
    }

    // n pixels of one colour (room checked).
    void colorRun(uint32_t c, size_t n)
    {
        if constexpr (Wide && N == 1) {
            std::memset(dst_, int(c & 0xFF), n);
            dst_ += n;
            return;
        }
        if constexpr (Wide && N == 2) {
            const size_t bytes = n * N;
            const size_t room = size_t(dstEnd_ - dst_);
            if (bytes <= 64 && room >= 64) {
                // Short runs (most are) in a fixed number of stores.
                const uint64_t pattern = uint64_t(c & 0xFFFF) * 0x0001000100010001ull;
                for (size_t i = 0; i < 64; i += 8) std::memcpy(dst_ + i, &pattern, 8);
                dst_ += bytes;
                return;
            }
            if (bytes >= 16) {
                fill16(dst_, uint16_t(c), bytes);
                dst_ += bytes;
                return;
            }
        }
        for (size_t i = 0; i < n; i++) put(c);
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

    // Pixel bytes straight from the stream (both lengths checked).
    void copyPixels(size_t bytes)
    {
        if constexpr (Wide) {
            // Short images (most are) in one fixed-size copy when both sides have the room.
            if (bytes <= 32 && size_t(srcEnd_ - src_) >= 32 && size_t(dstEnd_ - dst_) >= 32) {
                std::memcpy(dst_, src_, 32);
                src_ += bytes;
                dst_ += bytes;
                return;
            }
        }
        std::memcpy(dst_, src_, bytes);
        src_ += bytes;
        dst_ += bytes;
    }

    bool bitmaskImage(size_t n)
    {
        size_t maskBytes = (n + 7) / 8;
        if (!take(maskBytes) || !room(n)) return false;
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

    const uint8_t* src_;
    const uint8_t* srcEnd_;
    uint8_t* base_;
    uint8_t* dst_;
    uint8_t* dstEnd_;
    size_t rowDelta_;
    uint32_t white_;
    uint32_t fg_;
    bool firstLine_ = true;
    bool insertFgPel_ = false;
    uint8_t* topDown_;
    size_t total_;
    size_t windowBytes_;
    bool sliding_;
    uint8_t* slideAt_;
    size_t done_ = 0;       // bytes of the picture slid out of the window
    size_t copiedRows_ = 0; // rows copied top down
};

template <int N, bool Wide>
bool decodeWith(const uint8_t* src, uint32_t srcSize, uint8_t* dst, uint32_t width, uint32_t height,
                uint32_t white, uint8_t* topDown)
{
    const size_t pixels = size_t(width) * height;
    uint8_t* window = dst;
    size_t windowBytes = pixels * N;
    if (topDown) {
        // One window per thread, kept between bitmaps: a fresh one each time costs more than the
        // decoding, and one that fits the processor's cache makes the top-down copy the only
        // pass over memory.
        thread_local std::vector<uint8_t> kept;
        windowBytes = std::min(windowBytes, RleDecoder<N, Wide>::windowBytesFor(size_t(width) * N));
        if (kept.size() < windowBytes) kept.resize(windowBytes);
        window = kept.data();
    }
    RleDecoder<N, Wide> decoder(src, srcSize, window, windowBytes, pixels, width, white, topDown);
    if (!decoder.run()) return false;
    decoder.finish();
    return true;
}

template <bool Wide>
bool decodeAtDepth(const uint8_t* src, uint32_t srcSize, uint8_t* dst, uint32_t width, uint32_t height,
                   int bytesPerPixel, uint32_t whitePixel, uint8_t* topDown = nullptr)
{
    if (!src || !dst || width == 0 || height == 0) return false;
    switch (bytesPerPixel) {
    case 1: return decodeWith<1, Wide>(src, srcSize, dst, width, height, whitePixel, topDown);
    case 2: return decodeWith<2, Wide>(src, srcSize, dst, width, height, whitePixel, topDown);
    case 3: return decodeWith<3, Wide>(src, srcSize, dst, width, height, whitePixel, topDown);
    default: return false;
    }
}

} // namespace

bool interleaved_rle_decode(const uint8_t* src, uint32_t srcSize, uint8_t* dst, uint32_t width, uint32_t height,
                            int bytesPerPixel, uint32_t whitePixel)
{
    return decodeAtDepth<true>(src, srcSize, dst, width, height, bytesPerPixel, whitePixel);
}

bool interleaved_rle_decode_top_down(const uint8_t* src, uint32_t srcSize, uint8_t* dst, uint32_t width,
                                     uint32_t height, int bytesPerPixel, uint32_t whitePixel)
{
    return decodeAtDepth<true>(src, srcSize, dst, width, height, bytesPerPixel, whitePixel, dst);
}

bool interleaved_rle_decode_portable(const uint8_t* src, uint32_t srcSize, uint8_t* dst, uint32_t width,
                                     uint32_t height, int bytesPerPixel, uint32_t whitePixel)
{
    return decodeAtDepth<false>(src, srcSize, dst, width, height, bytesPerPixel, whitePixel);
}
