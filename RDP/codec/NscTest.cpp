// NSCodec: hand-built messages for the decoder's plane rules, the messages it must refuse, and
// the encoder against a Python model of the AYCoCg conversion (Tests/RDPCodec/nsc.py).

#include "RDP/codec/Nsc.h"
#include "RDP/portability/wStream.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using halvane::test::hex;

// Lets a unique_ptr own the context, so it is released even when a failed ASSERT leaves the test
// early.
struct NscDeleter {
    void operator()(NSC_CONTEXT* c) const { nsc_context_free(c); }
};
using Nsc = std::unique_ptr<NSC_CONTEXT, NscDeleter>;

// Brace lists of plane bytes convert to this directly, which keeps the case tables below short.
typedef std::vector<uint8_t> Bytes;

// A message: four planes as given, each with its own byte count.
Bytes message(const Bytes planes[4], uint8_t colorLoss, uint8_t subsampling)
{
    Bytes m;
    // The counts come first, each as four bytes with the lowest first. They state the size of the
    // bytes given, so a test wanting a false count must patch the result.
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 4; k++) m.push_back(uint8_t(planes[i].size() >> (8 * k)));
    // These four bytes complete the 20-byte header: the two levels and two zero bytes.
    m.insert(m.end(), {colorLoss, subsampling, 0, 0});
    for (int i = 0; i < 4; i++) m.insert(m.end(), planes[i].begin(), planes[i].end());
    return m;
}

// Returns the decoder's result unchanged; the tests expect 1 for a decoded picture and a negative
// value for a refused one.
int process(NSC_CONTEXT* c, int w, int h, const Bytes& m)
{
    // An exact copy, so that ASan sees a read past the message.
    auto* copy = static_cast<uint8_t*>(std::malloc(m.size() ? m.size() : 1));
    if (!m.empty()) std::memcpy(copy, m.data(), m.size());
    int r = nsc_process_message(c, 32, uint16_t(w), uint16_t(h), copy, unsigned(m.size()));
    std::free(copy);
    return r;
}

// The length comes from the context's current width and height, so these must describe the picture
// that is meant to be in BitmapData.
std::string bitmap(const NSC_CONTEXT* c)
{
    return hex(c->BitmapData, size_t(c->width) * c->height * 4);
}

TEST(NscDecoder, PlaneRulesAndChromaShifts)
{
    // Expected pixels are B, G, R, A. With luma 100 and Co 0x10, level 1 gives R = 100 + 16 = 0x74
    // and B = 100 - 16 = 0x54. Level 3 first shifts Co left by 2 to 64, giving 0xa4 and 0x24. In
    // the subsampled case one chroma value serves 2 x 2 pixels, so the last pixel, at column 2 of
    // row 2, uses the 4.
    struct Case {
        const char* name;
        int w, h;
        Bytes planes[4];
        uint8_t cll, cs;
        const char* expected;
    } cases[] = {
        {"byte count 0 is all 0xFF", 2, 1, {{10, 20}, {0, 0}, {0, 0}, {}}, 1, 0, "0a0a0aff141414ff"},
        // As RLE these bytes would be a run past the plane.
        {"count equal to the size is raw", 3, 1, {{3, 3, 3}, {0, 0, 0}, {0, 0, 0}, {1, 2, 3}}, 1, 0,
         "030303010303030203030303"},
        // Luma: a run of 4, then a literal equal to the raw byte after it (5 bytes left), then 4 raw.
        {"RLE with a literal at five left", 9, 1,
         {{7, 7, 2, 0x42, 0x42, 8, 9, 10}, Bytes(9, 0), Bytes(9, 0), Bytes(9, 0xEE)}, 1, 0,
         "070707ee070707ee070707ee070707ee424242ee424242ee080808ee090909ee0a0a0aee"},
        {"colour loss 1 leaves chroma unshifted", 1, 1, {{100}, {0x10}, {0}, {0xFF}}, 1, 0, "546474ff"},
        {"colour loss 3 shifts it by 2", 1, 1, {{100}, {0x10}, {0}, {0xFF}}, 3, 0, "2464a4ff"},
        // 3 x 3 subsampled: luma rows of 8, chroma rows of 4 (the padded width halved), 2 of them.
        {"odd sizes under subsampling", 3, 3,
         {Bytes(24, 50), {1, 2, 0, 0, 3, 4, 0, 0}, Bytes(8, 0), Bytes(9, 0xAA)}, 1, 1,
         "313233aa313233aa303234aa313233aa313233aa303234aa2f3235aa2f3235aa2e3236aa"},
    };
    // One context serves all cases, so each also runs over whatever sizes and planes the case
    // before left behind.
    Nsc c(nsc_context_new());
    ASSERT_TRUE(c);
    // The encoder tests that leave the levels alone depend on these defaults.
    EXPECT_EQ(c->ColorLossLevel, 3u);
    EXPECT_EQ(c->ChromaSubsamplingLevel, 1u);
    for (const Case& k : cases) {
        ASSERT_EQ(process(c.get(), k.w, k.h, message(k.planes, k.cll, k.cs)), 1) << k.name;
        EXPECT_EQ(bitmap(c.get()), k.expected) << k.name;
    }
}

// A luma plane's RLE built token by token beside the bytes it stands for: literal stretches
// shorter and longer than sixteen bytes, runs of every short length and long ones in both length
// forms, and at five bytes left a literal equal to the raw bytes after it.
TEST(NscDecoder, LiteralStretchesAndRunsOfEveryLength)
{
    // Both sides grow together: every helper below adds tokens to rle and the bytes they stand for
    // to luma.
    Bytes rle, luma;
    auto literals = [&](int n, uint8_t from) {
        for (int i = 0; i < n; i++) {
            rle.push_back(uint8_t(from + i));
            luma.push_back(uint8_t(from + i));
        }
    };
    auto run = [&](uint32_t n, uint8_t v) {
        rle.insert(rle.end(), {v, v});
        // The length byte holds n - 2, so 256 is stored as 254, the largest short value, because
        // 255 announces the long form. The long form holds n itself: 300 becomes 2c 01 00 00.
        if (n <= 256) {
            rle.push_back(uint8_t(n - 2));
        } else {
            rle.push_back(0xFF);
            for (int k = 0; k < 4; k++) rle.push_back(uint8_t(n >> (8 * k)));
        }
        luma.insert(luma.end(), n, v);
    };
    // Rising values keep neighbours different; two equal literals in a row would be read as the
    // start of a run.
    literals(40, 1);
    for (uint32_t n = 2; n <= 40; n++) {
        run(n, uint8_t(0x80 + n));
        // Between 1 and 19 literals, from 0x20 to at most 0x32, well away from the run values 0x82
        // to 0xa8. No token can therefore merge with the next.
        literals(int(n % 19) + 1, 0x20);
    }
    run(256, 0xF0);
    run(300, 0xF1);
    literals(20, 0x40);
    // The first 0x60 is the literal at five bytes left and the other four are the raw tail.
    // Anywhere earlier, the equal pair would begin a run.
    rle.insert(rle.end(), 5, 0x60);
    luma.insert(luma.end(), 5, 0x60);
    // A count equal to the plane size would mean raw data, so the tokens have to be shorter for
    // the RLE path to be taken. Here they take 575 bytes for a plane of 1823.
    ASSERT_LT(rle.size(), luma.size());
    const int w = int(luma.size());
    std::string expected;
    // With both chroma planes zero, B, G and R all equal the luma byte, and the empty alpha plane
    // reads as 0xFF.
    for (uint8_t l : luma) expected += hex(Bytes{l, l, l, 0xFF}.data(), 4);
    Nsc c(nsc_context_new());
    Bytes planes[4] = {rle, Bytes(luma.size(), 0), Bytes(luma.size(), 0), {}};
    ASSERT_EQ(process(c.get(), w, 1, message(planes, 1, 0)), 1);
    EXPECT_EQ(bitmap(c.get()), expected);
    // Cut inside the first stretch of literals.
    planes[0].resize(30);
    // The first 30 bytes are all literals, so the input ends long before the plane is full. The
    // count in the header agrees with the shortened data, which leaves the plane decoding itself
    // to refuse it.
    EXPECT_LT(process(c.get(), w, 1, message(planes, 1, 0)), 0);
}

TEST(NscDecoder, ALargerMessageGrowsTheBuffersAndASmallerOneReusesThem)
{
    Nsc c(nsc_context_new());
    Bytes small[4] = {Bytes(4, 9), Bytes(4, 0), Bytes(4, 0), {}};
    ASSERT_EQ(process(c.get(), 2, 2, message(small, 1, 0)), 1);
    EXPECT_EQ(c->BitmapDataLength, 16u);
    // A width of 33 is padded to 40 for luma and halved to 20 for chroma, and 3 rows of luma go
    // with 2 rows of chroma.
    Bytes large[4] = {Bytes(40 * 3, 9), Bytes(20 * 2, 0), Bytes(20 * 2, 0), {}};
    ASSERT_EQ(process(c.get(), 33, 3, message(large, 1, 1)), 1);
    EXPECT_EQ(c->BitmapDataLength, 33u * 3 * 4);
    // The height is rounded up to even, so the buffers hold 4 rows although the picture has 3.
    EXPECT_EQ(c->priv->PlaneBuffersLength, 40u * 4);
    // The addresses are kept to show that the smaller picture is decoded into the same memory
    // instead of a new allocation.
    uint8_t* bitmapBuffer = c->BitmapData;
    uint8_t* luma = c->priv->PlaneBuffers[0];
    ASSERT_EQ(process(c.get(), 2, 2, message(small, 1, 0)), 1);
    EXPECT_EQ(c->BitmapData, bitmapBuffer);
    EXPECT_EQ(c->priv->PlaneBuffers[0], luma);
    EXPECT_EQ(bitmap(c.get()), "090909ff090909ff090909ff090909ff");
}

TEST(NscDecoder, RefusedMessagesLeaveTheLastPictureAndReadNothingOutside)
{
    Nsc c(nsc_context_new());
    Bytes good[4] = {Bytes(4, 9), Bytes(4, 0), Bytes(4, 0), {}};
    ASSERT_EQ(process(c.get(), 2, 2, message(good, 1, 0)), 1);
    std::string before = bitmap(c.get());
    // A complete valid message of 20 + 12 bytes, from which the cases below cut their truncated
    // ones. One byte short of the header and one byte short of the planes are the two nearest
    // failures.
    Bytes header = message(good, 1, 0);
    struct Case {
        const char* name;
        Bytes bytes;
        int w = 2;
    } cases[] = {
        {"empty", {}},
        {"19 bytes", Bytes(header.begin(), header.begin() + 19)},
        {"plane counts past the message", Bytes(header.begin(), header.end() - 1)},
        {"counts whose sum wraps", [] {
             Bytes p[4] = {Bytes(4, 9), {}, {}, {}};
             Bytes m = message(p, 1, 0);
             m[4] = m[5] = m[6] = m[7] = 0xFF; // 0xFFFFFFFF + 4 would wrap a 32-bit sum
             // The third count becomes 1, so the sum is 4 + 0xFFFFFFFF + 1. In 32 bits that is 4,
             // exactly the plane bytes present, and only a wider sum notices the difference.
             m[8] = 1;
             return m;
         }()},
        {"run past the plane", [] {
             Bytes p[4] = {{9, 9, 3, 1, 2, 3, 4}, {}, {}, {}}; // a run of 5 into 8 bytes leaves 3
             return message(p, 1, 0);
         }(), 4},
        {"32-bit run past the plane", [] {
             Bytes p[4] = {{9, 9, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4}, {}, {}, {}};
             // The length bytes read 0x7FFFFFFF, for a plane of 8 x 2 = 16 bytes.
             return message(p, 1, 0);
         }(), 8},
        {"RLE cut before its raw bytes", [] {
             Bytes p[4] = {{9, 9, 2, 1, 2, 3}, {}, {}, {}};
             // The run of 4 leaves 4 of the 8 bytes to come, but only three raw bytes follow.
             return message(p, 1, 0);
         }(), 4},
        {"colour loss 0", message(good, 0, 0)},
        {"colour loss 8", message(good, 8, 0)},
    };
    for (const Case& k : cases) {
        EXPECT_LT(process(c.get(), k.w, 2, k.bytes), 0)
            << k.name;
        // Some cases pass another width, and bitmap() measures by the context's size. Setting 2 x
        // 2 again compares the same 16 bytes as before, whatever size the refused call left.
        c->width = 2, c->height = 2;
        EXPECT_EQ(bitmap(c.get()), before) << k.name;
    }
}

// Of every seven pixels the first four are one fixed colour and the rest come from the pattern, so
// planes mix short runs with literals. A 1 x 1 image is just the fixed colour.
Bytes image(uint32_t w, uint32_t h, uint32_t seed)
{
    Bytes px = halvane::test::patternBytes(size_t(w) * h * 4, seed);
    // Flat stretches, so that the planes compress.
    for (size_t i = 0; i + 4 <= px.size(); i += 4)
        if ((i / 4) % 7 < 4) std::memcpy(&px[i], "\x30\x60\x90\xff", 4);
    return px;
}

// Hands the model the two sizes, the two levels and the pixels in hex, separated by spaces. Its
// answer is compared with bitmap() as text, so both must use the same hex form and row order.
std::string modelOf(uint32_t w, uint32_t h, uint32_t cll, uint32_t cs, const Bytes& px)
{
    std::string script = halvane::test::sourcePath("Tests/RDPCodec/nsc.py").string();
    std::string input = std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(cll) + " " +
                        std::to_string(cs) + " " + hex(px.data(), px.size());
    return halvane::test::trimmed(
        halvane::test::runOnBytes("/usr/bin/python3 " + script, Bytes(input.begin(), input.end())));
}

TEST(NscEncoder, EncoderToDecoderGivesWhatThePythonModelPredicts)
{
    HALVANE_REQUIRE_TOOL("python3");
    // The sizes cover odd and even heights, widths that need padding to 8 and one that does not,
    // and a single pixel, at every level from 1 to 7 with and without subsampling.
    for (uint32_t cs : {0u, 1u})
        for (uint32_t cll = 1; cll <= 7; cll++)
            for (auto [w, h] : {std::pair{13u, 7u}, std::pair{1u, 1u}, std::pair{16u, 4u}, std::pair{5u, 6u},
                                std::pair{37u, 5u}}) {
                SCOPED_TRACE("cll " + std::to_string(cll) + " cs " + std::to_string(cs) + " " + std::to_string(w) +
                             "x" + std::to_string(h));
                Bytes px = image(w, h, cll * 10 + cs + w);
                Nsc enc(nsc_context_new());
                nsc_context_set_pixel_format(enc.get(), RDP_PIXEL_FORMAT_B8G8R8A8);
                enc->ColorLossLevel = cll;
                enc->ChromaSubsamplingLevel = cs;
                wStream s;
                // Less than the 20-byte header, so composing has to enlarge the stream.
                ASSERT_TRUE(s.initWithCapacity(16));
                ws_set_length(&s, 0);
                nsc_compose_message(enc.get(), &s, px.data(), int(w), int(h), int(w * 4));
                Bytes m(s.data, s.cursor);
                // A second context makes sure the decoder gets its levels and planes from the
                // message, not from what the encoder left in memory.
                Nsc dec(nsc_context_new());
                ASSERT_EQ(process(dec.get(), int(w), int(h), m), 1);
                EXPECT_EQ(bitmap(dec.get()), modelOf(w, h, cll, cs, px));
            }
}

TEST(NscEncoder, PlaneRunsRawPlanesAndSubsampledRows)
{
    Nsc enc(nsc_context_new());
    nsc_context_set_pixel_format(enc.get(), RDP_PIXEL_FORMAT_B8G8R8A8);
    // Without subsampling there is no padding, and each plane has one byte per pixel.
    enc->ChromaSubsamplingLevel = 0;
    auto compose = [&](const Bytes& px, int w, int h) {
        wStream s;
        s.initWithCapacity(16);
        ws_set_length(&s, 0);
        nsc_compose_message(enc.get(), &s, px.data(), w, h, w * 4);
        return Bytes(s.data, s.cursor);
    };
    // Ten equal pixels: every plane is 10 equal bytes, sent as the byte twice, 4 and 4 raw bytes.
    Bytes flat(10 * 4);
    for (size_t i = 0; i < flat.size(); i += 4) std::memcpy(&flat[i], "\x10\x20\x30\x40", 4);
    Bytes m = compose(flat, 10, 1);
    ASSERT_EQ(m.size(), 20u + 4 * 7);
    EXPECT_EQ(hex(m.data(), 16), "07000000070000000700000007000000");
    // B, G, R are 0x10, 0x20, 0x30, so y is 12 + 16 + 4 = 32, each term divided before adding as
    // nsc_encode does.
    uint8_t y = 0x30 / 4 + 0x20 / 2 + 0x10 / 4;
    // The last four of ten bytes are raw, which leaves a run of 6, stored as 4.
    EXPECT_EQ(hex(m.data() + 20, 7), hex(Bytes{y, y, 4, y, y, y, y}.data(), 7));

    // Four bytes a plane, and planes that do not shrink, go raw with their sizes.
    m = compose(Bytes(2 * 2 * 4, 0x55), 2, 2);
    EXPECT_EQ(hex(m.data(), 16), "04000000040000000400000004000000");
    Bytes noise = halvane::test::patternBytes(9 * 4, 3);
    // Nine bytes leave a body of 5, and the tokens must stay under 5 bytes to be worth sending, so
    // five single bytes already make the encoder give up.
    m = compose(noise, 9, 1);
    EXPECT_EQ(hex(m.data(), 16), "09000000090000000900000009000000");

    // Three pixels wide under subsampling: luma rows of 8 whose fourth byte repeats the third.
    enc->ChromaSubsamplingLevel = 1;
    // encode is called directly here, so the test does what nsc_compose_message would: it sets the
    // size and grows the planes, to 8 * 2 + 16 bytes for 3 x 2 pixels.
    enc->width = 3, enc->height = 2;
    ASSERT_TRUE(nsc_grow_plane_buffers(enc.get(), 8 * 2 + 16));
    Bytes three = {0, 0, 40, 255, 0, 80, 0, 255, 200, 0, 0, 255, 9, 9, 9, 255, 9, 9, 9, 255, 9, 9, 9, 255};
    enc->encode(enc.get(), three.data(), 12);
    const uint8_t* luma = enc->priv->PlaneBuffers[0];
    // The planes start from the image's bottom row.
    EXPECT_EQ(hex(luma, 3), "080808");
    EXPECT_EQ(luma[8 + 3], luma[8 + 2]);
    // The coloured top row of the image lands in the second plane row, which starts at 8 since
    // rows are padded. Each pixel has a single channel set, which shows the three weights
    // separately.
    EXPECT_EQ(hex(luma + 8, 3), hex(Bytes{40 / 4, 80 / 2, 200 / 4}.data(), 3));
}

TEST(NscEncoder, MessagesCoverTheRectangleInCellsAndDecodeLikeTheWholePicture)
{
    HALVANE_REQUIRE_TOOL("python3");
    const int W = 300, H = 100;
    Bytes px = image(W, H, 11);
    Nsc enc(nsc_context_new());
    nsc_context_set_pixel_format(enc.get(), RDP_PIXEL_FORMAT_B8G8R8A8);
    int count = 0;
    NSC_MESSAGE* messages = nsc_encode_messages(enc.get(), px.data(), 0, 0, W, H, W * 4, &count, 0);
    // The loop below indexes two messages, so a null array or another count has to stop the test
    // here.
    ASSERT_NE(messages, nullptr);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(messages[0].width, 256u);
    EXPECT_EQ(messages[1].width, 44u);
    EXPECT_EQ(messages[1].x, 256u);
    EXPECT_EQ(messages[0].height, 100u);
    EXPECT_EQ(messages[1].height, 100u);
    for (int i = 0; i < count; i++) {
        NSC_MESSAGE& msg = messages[i];
        wStream s;
        s.initWithCapacity(16);
        ws_set_length(&s, 0);
        nsc_write_message(enc.get(), &s, &msg);
        Bytes m(s.data, s.cursor);
        Nsc dec(nsc_context_new());
        ASSERT_EQ(process(dec.get(), int(msg.width), int(msg.height), m), 1);
        // The matching pixels are cut out of the source so that the model sees the cell as a
        // picture of its own. msg.y is left out because a height of 100 gives a single row of
        // cells at y = 0.
        Bytes cell;
        for (uint32_t y = 0; y < msg.height; y++)
            cell.insert(cell.end(), px.begin() + (y * W + msg.x) * 4, px.begin() + (y * W + msg.x + msg.width) * 4);
        // Levels 3 and 1 are the context's defaults, which this test does not change.
        EXPECT_EQ(bitmap(dec.get()), modelOf(msg.width, msg.height, 3, 1, cell)) << "cell " << i;
        // The plane block goes back to the pool of the context that encoded it, so this must
        // happen while enc is alive and before the array is freed.
        EXPECT_EQ(nsc_message_free(enc.get(), &msg), 0);
    }
    std::free(messages);
    // The context's own buffers are back in place.
    EXPECT_EQ(enc->priv->PlaneBuffersLength, 0u);
}

} // namespace
