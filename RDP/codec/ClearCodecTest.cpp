// ClearCodec against a sender written in Python from the graphics pipeline's description
// (Tests/RDPCodec/clear.py): one receiver decodes a sequence of messages that use and reuse the
// bar, short-bar and glyph caches, in both pixel orders, and matches the sender's model of the
// whole surface after each. Then the sequence numbers and one table of the bitmaps to refuse.

#include "RDP/codec/ClearCodec.h"
#include "RDP/codec/ImageCopy.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Ties the context to a scope, so a test that an ASSERT leaves early still frees it and the caches
// it holds.
struct ClearDeleter {
    void operator()(CLEAR_CONTEXT* c) const { clear_context_free(c); }
};
using Clear = std::unique_ptr<CLEAR_CONTEXT, ClearDeleter>;

// A tightly packed image of 4 bytes a pixel. The fill of 0x5A marks pixels that no message has
// drawn, so a test can tell an untouched pixel from one drawn black.
struct ClearSurface {
    int width, height;
    Bytes pixels;
    ClearSurface(int w, int h) : width(w), height(h), pixels(size_t(w) * h * 4, 0x5A) {}
    // Passes the row step but not the surface's height, which the codec therefore cannot check.
    // The caller must choose a rectangle that lies inside the surface, unless the bitmap is one to
    // be refused before anything is drawn.
    int decode(CLEAR_CONTEXT* context, Bytes bitmap, int x, int y, int w, int h,
               unsigned format = HRDP_PIXEL_FORMAT_XRGB32)
    {
        uint8_t* destination = pixels.data();
        return clear_decompress(context, bitmap.data(), unsigned(bitmap.size()), &destination, format,
                                width * 4, x, y, w, h);
    }
};

// Low byte first: 4000 (0x0FA0) in two bytes becomes A0 0F. Bits above the chosen byte count are
// dropped, and a count above 4 would shift a 32-bit value too far.
void appendLE(Bytes& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back(uint8_t(value >> (8 * i)));
}

// A composite bitmap of the three layers, with an optional glyph index.
Bytes clearBitmap(uint8_t flags, uint8_t sequence, const Bytes& residual, const Bytes& bands,
                  const Bytes& subcodecs, int glyphIndex = -1)
{
    // The flags are taken as given, so a caller that passes a glyph index must also set flag 0x01,
    // or the decoder would read the index as part of the first layer size.
    Bytes out = {flags, sequence};
    if (glyphIndex >= 0) appendLE(out, uint32_t(glyphIndex), 2);
    // All three sizes come before any layer data, 12 bytes in total. The refused header of 11
    // bytes has only 9 left after its flags and sequence number.
    appendLE(out, uint32_t(residual.size()), 4);
    appendLE(out, uint32_t(bands.size()), 4);
    appendLE(out, uint32_t(subcodecs.size()), 4);
    out.insert(out.end(), residual.begin(), residual.end());
    out.insert(out.end(), bands.begin(), bands.end());
    out.insert(out.end(), subcodecs.begin(), subcodecs.end());
    return out;
}

// Start and end are both inclusive: yStart 0 with yEnd 11 is a band 12 high. The header takes 11
// bytes, four 16-bit bounds and three colour bytes, which is why 10 bytes count as a cut header
// below.
Bytes clearBand(uint16_t xStart, uint16_t xEnd, uint16_t yStart, uint16_t yEnd, const Bytes& bars)
{
    Bytes out;
    for (uint16_t v : {xStart, xEnd, yStart, yEnd})
        appendLE(out, v, 2);
    // The band's background colour. The bars that the tests below draw fill the whole height of
    // their band, so no expected pixel shows it.
    out.insert(out.end(), {0x10, 0x20, 0x30});
    out.insert(out.end(), bars.begin(), bars.end());
    return out;
}

// The header is 13 bytes: the rectangle, the data size and the id. The size is taken from the
// data, so the cases with short data fail on their content and not on a size that points past the
// end.
Bytes clearSubcodec(uint16_t x, uint16_t y, uint16_t w, uint16_t h, uint8_t id, const Bytes& data)
{
    Bytes out;
    for (uint16_t v : {x, y, w, h})
        appendLE(out, v, 2);
    appendLE(out, uint32_t(data.size()), 4);
    out.push_back(id);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// One colour for all n pixels of a residual.
Bytes clearRun(uint32_t n)
{
    // The three colour bytes reach an XRGB32 surface in this order, followed by a fourth byte of
    // 0.
    Bytes out = {0x01, 0x02, 0x03};
    // 0xFF announces the longer form, so 254 is the last length that fits in one byte; 255 is
    // written as FF FF 00.
    if (n < 0xFF) return out.push_back(uint8_t(n)), out;
    out.push_back(0xFF);
    // In the same way 0xFFFF is the mark for the 32-bit form, so 65535 already needs it. 65536
    // becomes FF FF FF 00 00 01 00.
    if (n < 0xFFFF) return appendLE(out, n, 2), out;
    out.insert(out.end(), {0xFF, 0xFF});
    return appendLE(out, n, 4), out;
}

TEST(ClearCodec, DecodesTheSendersSequenceInBothPixelOrders)
{
    HALVANE_REQUIRE_TOOL("python3");
    std::string script = halvane::test::sourcePath("Tests/RDPCodec/clear.py").string();
    // The script prints a word with the surface's width and height, then for each message a word,
    // its rectangle and three hex strings. Reading is by white space alone, so none of the strings
    // may be empty.
    std::istringstream lines(halvane::test::runOnBytes("/usr/bin/python3 " + script + " sequence", {}));
    std::string word;
    int width = 0, height = 0;
    ASSERT_TRUE(lines >> word >> width >> height) << "no output from " << script;
    // The stream is one message; bgrx and rgbx are the whole surface as it must look after that
    // message, one for each pixel order.
    struct Message {
        int x, y, w, h;
        Bytes stream, bgrx, rgbx;
    };
    std::vector<Message> messages;
    // Ends when no further rectangle can be read. The move empties m's vectors, which is harmless
    // because each round assigns all three again.
    for (Message m; lines >> word >> m.x >> m.y >> m.w >> m.h;) {
        std::string stream, bgrx, rgbx;
        lines >> stream >> bgrx >> rgbx;
        m.stream = halvane::test::fromHex(stream), m.bgrx = halvane::test::fromHex(bgrx);
        m.rgbx = halvane::test::fromHex(rgbx);
        messages.push_back(std::move(m));
    }
    // Without this count, output that stops early would leave fewer messages to compare and the
    // test would still pass.
    ASSERT_EQ(messages.size(), 6u);
    for (unsigned format : {HRDP_PIXEL_FORMAT_XRGB32, HRDP_PIXEL_FORMAT_XBGR32}) {
        // Each pixel order starts with empty caches and an undrawn surface, since the second pass
        // replays the same sequence numbers and cache writes from the beginning.
        Clear context(clear_context_new(0));
        ClearSurface surface(width, height);
        for (size_t i = 0; i < messages.size(); i++) {
            const Message& m = messages[i];
            // An ASSERT, because later messages build on the caches and pixels this one leaves;
            // after a failure their results would mean nothing.
            ASSERT_EQ(surface.decode(context.get(), m.stream, m.x, m.y, m.w, m.h, format), 1)
                << "message " << i;
            const Bytes& expected = format == HRDP_PIXEL_FORMAT_XRGB32 ? m.bgrx : m.rgbx;
            // Compares pixels outside the rectangle too, so a stray write fails, and pixels not
            // yet drawn must be 0x5A in the script's model as well.
            ASSERT_EQ(surface.pixels, expected) << "message " << i << " format " << std::hex << format;
        }
    }
}

TEST(ClearCodec, ResidualRunOfThe32BitForm)
{
    Clear context(clear_context_new(0));
    // One row more than the rectangle, which starts at y 1: row 0 has to keep its fill. 256 x 256
    // is 65536 pixels, just too many for a 16-bit run length.
    ClearSurface surface(256, 257);
    ASSERT_EQ(surface.decode(context.get(), clearBitmap(0, 0, clearRun(65536), {}, {}), 0, 1, 256, 256), 1);
    EXPECT_EQ(surface.pixels[0], 0x5A);
    // Byte 1024 is the start of row 1. The unused fourth byte is expected as 0, not as the 0x5A it
    // held before.
    for (size_t i = 256 * 4; i < surface.pixels.size(); i += 4)
        ASSERT_EQ(Bytes(surface.pixels.begin() + long(i), surface.pixels.begin() + long(i) + 4),
                  (Bytes{0x01, 0x02, 0x03, 0x00}))
            << i;
}

TEST(ClearCodec, SequenceNumbers)
{
    struct Step {
        uint8_t sequence;
        int result;
    };
    // A new context takes any first number and then wants the next one. A refused number does not
    // move it on: after 5, 7 fails and 6 still passes. After 255 it takes any number again, here
    // 17, and then a second 17 fails because 18 is due.
    const std::vector<std::vector<Step>> runs = {
        {{5, 1}, {6, 1}, {7, 1}},
        {{5, 1}, {7, -1005}, {6, 1}},
        {{255, 1}, {17, 1}, {17, -1005}, {18, 1}},
    };
    for (const auto& run : runs) {
        // The expected number lives in the context, so each run needs its own.
        Clear context(clear_context_new(0));
        ClearSurface surface(4, 4);
        for (const Step& step : run)
            EXPECT_EQ(
                surface.decode(context.get(), clearBitmap(0, step.sequence, clearRun(4), {}, {}), 0, 0, 2, 2),
                step.result)
                << int(step.sequence);
    }
    Clear context(clear_context_new(0));
    ClearSurface surface(4, 4);
    // After 9 only 10 would be accepted; that 3 passes below shows that the reset forgets the
    // expected number.
    ASSERT_EQ(surface.decode(context.get(), clearBitmap(0, 9, clearRun(4), {}, {}), 0, 0, 2, 2), 1);
    ASSERT_EQ(clear_context_reset(context.get()), 1);
    EXPECT_EQ(surface.decode(context.get(), clearBitmap(0, 3, clearRun(4), {}, {}), 0, 0, 2, 2), 1);
    EXPECT_EQ(clear_context_reset(nullptr), 0);
}

TEST(ClearCodec, CachesAcrossMessages)
{
    Clear context(clear_context_new(0));
    ClearSurface surface(16, 16);
    // A bar 12 high (stored at 0) cannot fill a band 13 high.
    Bytes miss = {0x00, 0x0C};
    // The header above is yOn 0 and yOff 12, so 12 colours follow. The first byte of each is its
    // row number, which lets a single pixel tell which row of the bar was drawn.
    for (int i = 0; i < 12; i++)
        miss.insert(miss.end(), {uint8_t(i), 0, 0});
    ASSERT_EQ(
        surface.decode(context.get(), clearBitmap(0, 0, {}, clearBand(0, 0, 0, 11, miss), {}), 0, 0, 8, 16),
        1);
    // The bytes 00 80 are a hit on entry 0: the top bit marks a stored bar and the low bits are
    // its index. Rows 0 to 12 make 13, one more than the entry holds. The message fails after its
    // sequence number has been accepted, so the next one must carry 2, not 1.
    EXPECT_EQ(surface.decode(context.get(), clearBitmap(0, 1, {}, clearBand(1, 1, 0, 12, {0x00, 0x80}), {}),
                             0, 0, 8, 16),
              -1038);
    // A failed message keeps what was stored: the bar still fills a band 12 high.
    EXPECT_EQ(surface.decode(context.get(), clearBitmap(0, 2, {}, clearBand(2, 2, 4, 15, {0x00, 0x80}), {}),
                             0, 0, 8, 16),
              1);
    // The band starts at row 4, so surface row 15 shows row 11 of the bar, its last.
    EXPECT_EQ(surface.pixels[(15 * 16 + 2) * 4], 11);
    // A glyph of 2 x 2 cannot serve a 4 x 4 hit; one never stored fails at once.
    ASSERT_EQ(surface.decode(context.get(), clearBitmap(0x01, 3, clearRun(4), {}, {}, 5), 0, 0, 2, 2), 1);
    // Flags 0x03 mean an index and a hit; the message ends after the index, with no layer sizes.
    // The stored glyph has 4 pixels and this rectangle needs 16.
    EXPECT_EQ(surface.decode(context.get(), {0x03, 4, 5, 0}, 0, 0, 4, 4), -1011);
    EXPECT_EQ(surface.decode(context.get(), {0x03, 5, 6, 0}, 0, 0, 2, 2), -1010);
    EXPECT_EQ(surface.decode(context.get(), {0x03, 6, 5, 0}, 8, 8, 2, 2), 1);
    // The last pixel of the 2 x 2 rectangle at (8, 8), so the whole glyph has been copied and not
    // just its start.
    EXPECT_EQ(surface.pixels[(9 * 16 + 9) * 4], 0x01);
}

// Bars are drawn in groups of columns: a column showing a stored bar keeps that bar's pixels when
// a later column of the band stores a new bar over the same entry, and a band that fails part way
// leaves the columns before the failing one drawn.
TEST(ClearCodec, ColumnsShowTheBarsAsTheyWereWhenRead)
{
    auto shortBar = [](uint8_t first) {
        Bytes bar = {0x00, 0x04}; // yOn 0, yOff 4: a bar of the band's 4 rows
        // The first byte counts up from the given value, so 10 gives 10, 11, 12, 13 and one byte
        // identifies both the bar and its row.
        for (uint8_t i = 0; i < 4; i++)
            bar.insert(bar.end(), {uint8_t(first + i), 0, 0});
        return bar;
    };
    auto cat = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // Reads just the first byte of each pixel, the one in which shortBar puts its count.
    auto column = [](const ClearSurface& s, int x) {
        Bytes out;
        for (int y = 0; y < 4; y++)
            out.push_back(s.pixels[size_t(y * s.width + x) * 4]);
        return out;
    };
    Clear context(clear_context_new(0));
    ClearSurface surface(8, 4);
    // Entries 0 and 1 hold the bars 10.. and 20..
    ASSERT_EQ(
        surface.decode(context.get(),
                       clearBitmap(0, 0, {}, clearBand(0, 1, 0, 3, cat({shortBar(10), shortBar(20)})), {}), 0,
                       0, 8, 4),
        1);
    // With the cursors reset, column 1 stores the bar 30.. over entry 0, which column 0 shows.
    const Bytes hit0 = {0x00, 0x80}, hit1 = {0x01, 0x80};
    // Flag 0x04 moves the write positions back to the start but keeps the stored bars, so the hit
    // in column 0 still works. Without it the new bar would go to entry 2, and column 2 would show
    // 10.. again.
    ASSERT_EQ(
        surface.decode(context.get(),
                       clearBitmap(0x04, 1, {}, clearBand(0, 2, 0, 3, cat({hit0, shortBar(30), hit0})), {}),
                       0, 0, 8, 4),
        1);
    // Column 0 was read before the overwrite and column 2 after it. A decoder that only noted the
    // entry numbers and copied the pixels at the end of the band would show 30.. in both.
    EXPECT_EQ(column(surface, 0), (Bytes{10, 11, 12, 13}));
    EXPECT_EQ(column(surface, 1), (Bytes{30, 31, 32, 33}));
    EXPECT_EQ(column(surface, 2), (Bytes{30, 31, 32, 33}));
    EXPECT_EQ(column(surface, 3), (Bytes{0x5A, 0x5A, 0x5A, 0x5A}));
    // Columns 3 to 7, the bars running out after two.
    EXPECT_EQ(surface.decode(context.get(),
                             clearBitmap(0, 2, {}, clearBand(3, 7, 0, 3, cat({hit1, hit0})), {}), 0, 0, 8, 4),
              -1024);
    // Entry 1 was not overwritten and still holds 20.., while entry 0 now holds 30... Column 5 is
    // the first without a bar header and keeps its fill.
    EXPECT_EQ(column(surface, 3), (Bytes{20, 21, 22, 23}));
    EXPECT_EQ(column(surface, 4), (Bytes{30, 31, 32, 33}));
    EXPECT_EQ(column(surface, 5), (Bytes{0x5A, 0x5A, 0x5A, 0x5A}));
}

TEST(ClearCodec, RefusedBitmaps)
{
    // The four plane sizes of 4 fit both a 2 x 2 rectangle and the 16 bytes that follow, so the
    // loss level is left as the reason to refuse.
    const Bytes rawNsc = [] {
        Bytes d;
        for (int i = 0; i < 4; i++)
            appendLE(d, 4, 4);
        d.insert(d.end(), {9, 0, 0, 0}); // colour loss level 9
        d.resize(d.size() + 16, 0x40);
        return d;
    }();
    struct Case {
        const char* what;
        Bytes bitmap;
        int width, height, result;
    };
    // yOn 0 and yOff 53 ask for 53 rows, one above the limit of 52. All 159 colour bytes are
    // present, so the height is refused and not a missing colour.
    const Bytes short53 = [] {
        Bytes b = {0x00, 53};
        b.resize(2 + 53 * 3);
        return b;
    }();
    // Each case is meant to pass the checks before the one it names, as the first failure decides
    // the result. In a palette segment the low bits are the stop index and the bits above them the
    // suite depth; the start is their difference. Three colours need 2 bits, so 2 | 3 << 2 gives
    // stop 2, depth 3 and start -1, while 3 | 1 << 2 gives start 2 but stop 3, one past the
    // palette. With two colours, 1 | 1 << 1 and a run of 1 make 1 + 2 pixels for a rectangle of 2.
    const std::vector<Case> cases = {
        {"one byte", {0x00}, 4, 4, -1003},
        {"width over 65535", clearBitmap(0, 0, {}, {}, {}), 70000, 1, -1004},
        {"negative height", clearBitmap(0, 0, {}, {}, {}), 4, -1, -1004},
        {"glyph hit without index", {0x02, 0, 0, 0}, 4, 4, -1006},
        {"glyph over 1M pixels", clearBitmap(0x01, 0, {}, {}, {}, 1), 2048, 513, -1007},
        {"glyph index cut", {0x01, 0, 1}, 4, 4, -1008},
        {"glyph index 4000", clearBitmap(0x01, 0, {}, {}, {}, 4000), 4, 4, -1009},
        {"glyph never stored", {0x03, 0, 9, 0}, 4, 4, -1010},
        {"composite header cut", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 4, 4, -1012},
        {"residual past the end", Bytes{0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}, 4, 4, -1013},
        {"residual colour cut", clearBitmap(0, 0, {1, 2, 3}, {}, {}), 4, 4, -1015},
        {"residual 16-bit run cut", clearBitmap(0, 0, {1, 2, 3, 0xFF, 1}, {}, {}), 4, 4, -1016},
        {"residual 32-bit run cut", clearBitmap(0, 0, {1, 2, 3, 0xFF, 0xFF, 0xFF, 1, 0}, {}, {}), 4, 4, -1017},
        {"residual too many pixels", clearBitmap(0, 0, clearRun(17), {}, {}), 4, 4, -1018},
        {"residual too few pixels", clearBitmap(0, 0, clearRun(15), {}, {}), 4, 4, -1019},
        {"bands past the end", Bytes{0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 1, 2}, 4, 4, -1020},
        {"band header cut", clearBitmap(0, 0, {}, Bytes(10, 0), {}), 4, 4, -1021},
        {"band xEnd below xStart", clearBitmap(0, 0, {}, clearBand(2, 1, 0, 0, {}), {}), 4, 4, -1022},
        {"band yEnd below yStart", clearBitmap(0, 0, {}, clearBand(0, 0, 2, 1, {}), {}), 4, 4, -1023},
        {"bar header cut", clearBitmap(0, 0, {}, clearBand(0, 0, 0, 0, {0x00}), {}), 4, 4, -1024},
        {"band 53 high", clearBitmap(0, 0, {}, clearBand(0, 0, 0, 52, {}), {}), 4, 60, -1025},
        {"short hit without yOn", clearBitmap(0, 0, {}, clearBand(0, 0, 0, 0, {0x00, 0x40}), {}), 4, 4, -1027},
        {"short yOff below yOn", clearBitmap(0, 0, {}, clearBand(0, 0, 0, 0, {0x02, 0x01}), {}), 4, 4, -1029},
        {"short bar of 53", clearBitmap(0, 0, {}, clearBand(0, 0, 0, 0, short53), {}), 4, 4, -1030},
        {"short colours cut", clearBitmap(0, 0, {}, clearBand(0, 0, 0, 0, {0x00, 0x02, 1, 2, 3}), {}), 4, 4, -1031},
        {"bar never stored", clearBitmap(0, 0, {}, clearBand(0, 0, 0, 0, {0x05, 0x80}), {}), 4, 4, -1038},
        {"band right of the rectangle", clearBitmap(0, 0, {}, clearBand(3, 4, 0, 0, {0, 0, 0, 0}), {}), 4, 4, -1059},
        {"band below the rectangle", clearBitmap(0, 0, {}, clearBand(0, 0, 2, 4, {0, 0}), {}), 4, 4, -1059},
        {"subcodecs past the end", Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 1}, 4, 4, -1039},
        {"subcodec header cut", clearBitmap(0, 0, {}, {}, Bytes(12, 0)), 4, 4, -1040},
        {"subcodec data past the end", clearBitmap(0, 0, {}, {}, Bytes{0, 0, 0, 0, 1, 0, 1, 0, 9, 0, 0, 0, 0, 1}),
         4, 4, -1041},
        {"subcodec wider", clearBitmap(0, 0, {}, {}, clearSubcodec(0, 0, 5, 1, 0, Bytes(15))), 4, 4, -1042},
        {"subcodec higher", clearBitmap(0, 0, {}, {}, clearSubcodec(0, 0, 1, 5, 0, Bytes(15))), 4, 4, -1043},
        {"subcodec right of the rectangle", clearBitmap(0, 0, {}, {}, clearSubcodec(3, 0, 2, 1, 0, Bytes(6))), 4, 4,
         -1060},
        {"subcodec below the rectangle", clearBitmap(0, 0, {}, {}, clearSubcodec(0, 4, 1, 1, 0, Bytes(3))), 4, 4,
         -1060},
        {"raw one byte short", clearBitmap(0, 0, {}, {}, clearSubcodec(0, 0, 2, 2, 0, Bytes(11))), 4, 4, -1045},
        {"NSCodec refused", clearBitmap(0, 0, {}, {}, clearSubcodec(0, 0, 2, 2, 1, rawNsc)), 4, 4, -1046},
        {"palette of 128", clearBitmap(0, 0, {}, {}, clearSubcodec(0, 0, 1, 1, 2, Bytes(1 + 128 * 3, 128))), 4, 4,
         -1047},
        {"palette cut", clearBitmap(0, 0, {}, {}, clearSubcodec(0, 0, 1, 1, 2, {2, 1, 2, 3})), 4, 4, -1047},
        {"segment run cut", clearBitmap(0, 0, {}, {}, clearSubcodec(0, 0, 1, 1, 2, {1, 1, 2, 3, 0})), 4, 4, -1048},
        {"segment 16-bit run cut", clearBitmap(0, 0, {}, {}, clearSubcodec(0, 0, 1, 1, 2, {1, 1, 2, 3, 0, 0xFF, 0})),
         4, 4, -1049},
        {"segment 32-bit run cut",
         clearBitmap(0, 0, {}, {}, clearSubcodec(0, 0, 1, 1, 2, {1, 1, 2, 3, 0, 0xFF, 0xFF, 0xFF, 0, 0})), 4, 4,
         -1050},
        {"start index outside", clearBitmap(0, 0, {}, {}, clearSubcodec(0, 0, 1, 1, 2, {3, 1, 1, 1, 2, 2, 2, 3, 3, 3,
                                                                                         2 | 3 << 2, 0})),
         4, 4, -1051},
        {"stop index outside", clearBitmap(0, 0, {}, {}, clearSubcodec(0, 0, 1, 1, 2, {3, 1, 1, 1, 2, 2, 2, 3, 3, 3,
                                                                                        3 | 1 << 2, 0})),
         4, 4, -1052},
        {"palette of none", clearBitmap(0, 0, {}, {}, clearSubcodec(0, 0, 1, 1, 2, {0, 0, 0})), 4, 4, -1051},
        {"run too long", clearBitmap(0, 0, {}, {}, clearSubcodec(0, 0, 2, 1, 2, {1, 1, 2, 3, 0, 3})), 4, 4, -1053},
        {"suite too long",
         clearBitmap(0, 0, {}, {}, clearSubcodec(0, 0, 2, 1, 2, {2, 1, 2, 3, 4, 5, 6, 1 | 1 << 1, 1})), 4, 4, -1054},
        {"palette runs short", clearBitmap(0, 0, {}, {}, clearSubcodec(0, 0, 2, 2, 2, {1, 1, 2, 3, 0, 2})), 4, 4,
         -1055},
        {"unknown subcodec", clearBitmap(0, 0, {}, {}, clearSubcodec(0, 0, 1, 1, 3, {})), 4, 4, -1056},
        {"a byte after the layers", [] {
             // The 16 pixels fill the 4 x 4 rectangle exactly, so the layers themselves are valid
             // and just the extra byte is wrong.
             Bytes b = clearBitmap(0, 0, clearRun(16), {}, {});
             b.push_back(0);
             return b;
         }(),
         4, 4, -1058},
    };
    for (const Case& c : cases) {
        // A new context for each case, since the bitmaps use sequence number 0 and some rely on
        // empty caches.
        Clear context(clear_context_new(0));
        ClearSurface surface(8, 64);
        EXPECT_EQ(surface.decode(context.get(), c.bitmap, 0, 0, c.width, c.height), c.result) << c.what;
        // The trailing byte is noticed after the layers have been drawn, so that case is exempt.
        // The others must leave the fill untouched, even a residual of 15 good pixels or palette
        // runs that stop half way.
        if (c.result != -1058) EXPECT_EQ(surface.pixels, ClearSurface(8, 64).pixels) << c.what;
    }
    Clear context(clear_context_new(0));
    ClearSurface surface(4, 4);
    // A valid bitmap, so the destination is the only reason to refuse: first no pointer to it at
    // all, then a pointer that holds null. The two have separate results.
    Bytes bitmap = clearBitmap(0, 0, clearRun(4), {}, {});
    EXPECT_EQ(clear_decompress(context.get(), bitmap.data(), unsigned(bitmap.size()), nullptr,
                               HRDP_PIXEL_FORMAT_XRGB32, 16, 0, 0, 2, 2),
              -1001);
    uint8_t* none = nullptr;
    EXPECT_EQ(clear_decompress(context.get(), bitmap.data(), unsigned(bitmap.size()), &none,
                               HRDP_PIXEL_FORMAT_XRGB32, 16, 0, 0, 2, 2),
              -1002);
}

} // namespace
