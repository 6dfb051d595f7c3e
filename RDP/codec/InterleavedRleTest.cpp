// The wide writes of the RLE decoder against its one-pixel-at-a-time form: random order streams
// of every kind, at every depth, on bitmaps small enough that runs and images keep ending near
// a row's end (where the wide writes must give way), some cut short or running over.

#include "RDP/codec/InterleavedRle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

class InterleavedRleTestStream {
public:
    // A stream ends after an order with a chance of one in `endOneIn`; with `longOrders` some
    // MEGA_MEGA orders run up to 65535 pixels.
    InterleavedRleTestStream(std::mt19937& rng, int pixelBytes, uint32_t endOneIn = 64,
                             bool longOrders = false)
        : rng_(rng), pixelBytes_(pixelBytes), endOneIn_(endOneIn), longOrders_(longOrders)
    {
    }

    // Orders for about `pixels` pixels; the pixel count of each order is drawn at random.
    std::vector<uint8_t> make(size_t pixels)
    {
        bytes_.clear();
        size_t done = 0;
        while (done < pixels + 3 && rng_() % endOneIn_) done += order();
        // Now and then a stream cut anywhere.
        if (rng_() % 10 == 0 && !bytes_.empty()) bytes_.resize(rng_() % bytes_.size());
        return bytes_;
    }

private:
    void pixel()
    {
        for (int i = 0; i < pixelBytes_; i++) bytes_.push_back(uint8_t(rng_()));
    }
    void maskBytes(size_t n)
    {
        for (size_t i = 0; i < (n + 7) / 8; i++) bytes_.push_back(uint8_t(rng_()));
    }
    // A regular (code < 8, 5 length bits) or lite (4 length bits) header with its length.
    size_t header(uint8_t code, bool lite, bool image, size_t n)
    {
        const size_t bits = lite ? 15 : 31, base = lite ? 16 : 32;
        const int shift = lite ? 4 : 5;
        if (image && n % 8 == 0 && n / 8 <= bits && rng_() % 2) {
            bytes_.push_back(uint8_t(code << shift | n / 8));
            return n;
        }
        if (!image && n <= bits && rng_() % 2) {
            bytes_.push_back(uint8_t(code << shift | n));
            return n;
        }
        const size_t low = image ? 1 : base;
        n = std::min(std::max(n, low), low + 255);
        bytes_.push_back(uint8_t(code << shift));
        bytes_.push_back(uint8_t(n - low));
        return n;
    }
    size_t order()
    {
        size_t n = 1 + rng_() % (rng_() % 4 == 0 ? 300 : 24);
        switch (rng_() % 11) {
        case 0: // background, foreground, fg/bg image, colour run, colour image
        case 1:
        case 2:
        case 3:
        case 4: {
            const uint8_t code = uint8_t(rng_() % 5);
            n = header(code, false, code == 2, n);
            if (code == 2) maskBytes(n);
            if (code == 3) pixel();
            if (code == 4)
                for (size_t i = 0; i < n; i++) pixel();
            return n;
        }
        case 5: // lite set-foreground run, set-foreground image, dithered run
        case 6: {
            const uint8_t code = uint8_t(0xC + rng_() % 3);
            n = header(code, true, code == 0xD, n);
            pixel();
            if (code == 0xD) maskBytes(n);
            if (code == 0xE) pixel();
            return code == 0xE ? 2 * n : n;
        }
        case 7:
        case 8: { // MEGA_MEGA forms
            static const uint8_t mega[] = {0xF0, 0xF1, 0xF2, 0xF3, 0xF4, 0xF6, 0xF7, 0xF8};
            const uint8_t h = mega[rng_() % 8];
            if (longOrders_ && rng_() % 8 == 0) n = 1 + rng_() % 65535;
            bytes_.insert(bytes_.end(), {h, uint8_t(n), uint8_t(n >> 8)});
            if (h == 0xF3 || h == 0xF6 || h == 0xF7) pixel();
            if (h == 0xF2 || h == 0xF7) maskBytes(n);
            if (h == 0xF4)
                for (size_t i = 0; i < n; i++) pixel();
            if (h == 0xF8) {
                pixel();
                pixel();
                return 2 * n;
            }
            return n;
        }
        default: { // the special bitmasks, white and black
            static const uint8_t special[] = {0xF9, 0xFA, 0xFD, 0xFE};
            const uint8_t h = special[rng_() % 4];
            bytes_.push_back(h);
            return h == 0xF9 || h == 0xFA ? 8 : 1;
        }
        }
    }

    std::mt19937& rng_;
    int pixelBytes_;
    uint32_t endOneIn_;
    bool longOrders_;
    std::vector<uint8_t> bytes_;
};

TEST(InterleavedRle, WideWritesDecodeAsPixelByPixelDoes)
{
    std::mt19937 rng(20261216);
    int decoded = 0;
    for (int round = 0; round < 12000; round++) {
        const int pixelBytes = 1 + int(rng() % 3);
        const bool large = rng() % 8 == 0;
        const uint32_t width = 1 + rng() % (large ? 300 : 40), height = 1 + rng() % (large ? 30 : 12);
        const uint32_t white = pixelBytes == 1 ? 0xFF : pixelBytes == 2 ? 0xFFFF : 0xFFFFFF;
        InterleavedRleTestStream maker(rng, pixelBytes);
        const std::vector<uint8_t> stream = maker.make(size_t(width) * height);
        std::vector<uint8_t> wide(size_t(width) * height * pixelBytes, 0xAA), portable(wide);
        const bool wideResult = interleaved_rle_decode(stream.data(), uint32_t(stream.size()), wide.data(), width,
                                                       height, pixelBytes, white);
        const bool portableResult = interleaved_rle_decode_portable(stream.data(), uint32_t(stream.size()),
                                                                    portable.data(), width, height, pixelBytes, white);
        ASSERT_EQ(wideResult, portableResult) << "round " << round;
        if (!wideResult) continue;
        ASSERT_EQ(wide, portable) << "round " << round << ": " << width << " x " << height << " at " << pixelBytes;
        decoded++;
    }
    // Enough of them decode whole for the comparison to mean something.
    EXPECT_GT(decoded, 1000);
}

// The top-down form decodes each row straight into its place, reading the row above in the
// stream's order a row's length on in memory: what it gives is the one-pixel-at-a-time picture
// with its rows in the other order, on small and large pictures, with orders that span many rows,
// streams that end early (the rest zeroed) or fail.
TEST(InterleavedRle, TopDownDecodingIsTheBottomUpPictureFlipped)
{
    std::mt19937 rng(20261217);
    int decoded = 0;
    for (int round = 0; round < 60; round++) {
        const int pixelBytes = 1 + round % 3;
        const bool large = round % 4 != 0;
        const uint32_t width = 1 + rng() % (large ? 3000 : 200), height = 1 + rng() % (large ? 400 : 30);
        const uint32_t white = pixelBytes == 1 ? 0xFF : pixelBytes == 2 ? 0xFFFF : 0xFFFFFF;
        InterleavedRleTestStream maker(rng, pixelBytes, round % 2 ? 100000 : 64, true);
        const std::vector<uint8_t> stream = maker.make(size_t(width) * height);
        const size_t line = size_t(width) * pixelBytes;
        std::vector<uint8_t> topDown(line * height, 0xAA), portable(topDown);
        const bool topDownResult = interleaved_rle_decode_top_down(
            stream.data(), uint32_t(stream.size()), topDown.data(), width, height, pixelBytes, white);
        const bool portableResult = interleaved_rle_decode_portable(
            stream.data(), uint32_t(stream.size()), portable.data(), width, height, pixelBytes, white);
        ASSERT_EQ(topDownResult, portableResult) << "round " << round;
        if (!topDownResult) continue;
        for (uint32_t y = 0; y < height; y++)
            ASSERT_TRUE(std::equal(topDown.begin() + ptrdiff_t(y * line),
                                   topDown.begin() + ptrdiff_t((y + 1) * line),
                                   portable.begin() + ptrdiff_t((height - 1 - y) * line)))
                << "round " << round << ": row " << y << " of " << width << " x " << height << " at "
                << pixelBytes;
        decoded++;
    }
    EXPECT_GT(decoded, 15);
}

// Short colour runs and images (1 to 31 pixels, the orders written in wide stores and, at a row's
// end, byte for byte) back to back on rows of many widths: orders that end exactly at a row's end
// or cross it, one-pixel orders right after a row filled that way, and the stream cut at every
// offset. Stream and bitmap are copies of their exact size, so a read or write past either is
// caught; the top-down picture also shows a write past a row's end, over the row decoded before.
TEST(InterleavedRle, ShortColourOrdersAtRowEndsAndCuts)
{
    std::mt19937 rng(20261219);
    for (int pixelBytes = 1; pixelBytes <= 2; pixelBytes++)
        for (uint32_t width : {1u, 2u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 128u, 129u, 257u}) {
            const uint32_t height = width > 64 ? 3 : 6;
            const size_t pixels = size_t(width) * height;
            std::vector<uint8_t> stream;
            auto pixel = [&] {
                for (int i = 0; i < pixelBytes; i++) stream.push_back(uint8_t(rng()));
            };
            for (size_t done = 0; done < pixels;) {
                const size_t left = width - done % width;
                if (left == width && done && rng() % 4 == 0) { // white or black after a full row
                    stream.push_back(rng() % 2 ? 0xFD : 0xFE);
                    done++;
                    continue;
                }
                // One that fills the row, one that runs a pixel past it, or any length.
                const uint32_t pick = rng() % 4;
                size_t n = 1 + rng() % 31;
                if (pick == 0 && left <= 31) n = left;
                if (pick == 1 && left < 31) n = left + 1;
                const bool run = rng() % 2;
                stream.push_back(uint8_t((run ? 0x60 : 0x80) | n));
                for (size_t i = 0; i < (run ? 1 : n); i++) pixel();
                done += n;
            }
            const uint32_t white = pixelBytes == 1 ? 0xFF : 0xFFFF;
            const size_t line = size_t(width) * pixelBytes;
            for (size_t cut = 1; cut <= stream.size(); cut++) {
                const std::vector<uint8_t> src(stream.begin(), stream.begin() + ptrdiff_t(cut));
                std::vector<uint8_t> topDown(line * height, 0xAA), bottomUp(topDown), portable(topDown);
                const bool expected = interleaved_rle_decode_portable(src.data(), uint32_t(cut), portable.data(),
                                                                      width, height, pixelBytes, white);
                ASSERT_EQ(interleaved_rle_decode_top_down(src.data(), uint32_t(cut), topDown.data(), width, height,
                                                          pixelBytes, white),
                          expected)
                    << width << " px at " << pixelBytes << ", cut at " << cut;
                ASSERT_EQ(interleaved_rle_decode(src.data(), uint32_t(cut), bottomUp.data(), width, height,
                                                 pixelBytes, white),
                          expected)
                    << width << " px at " << pixelBytes << ", cut at " << cut;
                if (!expected) continue;
                ASSERT_EQ(bottomUp, portable) << width << " px at " << pixelBytes << ", cut at " << cut;
                for (uint32_t y = 0; y < height; y++)
                    ASSERT_TRUE(std::equal(topDown.begin() + ptrdiff_t(y * line),
                                           topDown.begin() + ptrdiff_t((y + 1) * line),
                                           portable.begin() + ptrdiff_t((height - 1 - y) * line)))
                        << width << " px at " << pixelBytes << ", cut at " << cut << ": row " << y;
            }
        }
}

} // namespace
