// The RemoteFX encoder and message writer: tiling of the changed area, clipping, the header blocks
// and frame indices, the split by data size, the block bytes of the document's annotated example,
// the encoder's pixel formats and edge repetition, and the way back through the decoder, whose
// PSNR on a full-HD screen and photograph must stay at 40 dB or above.

#include "RDP/codec/Rfx.h"
#include "RDP/codec/RfxMessageForTests.h"
#include "RDP/codec/RfxPrivate.h"
#include "RDP/portability/wStream.h"
#include "Tests/Support/ExternalCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace rfx = halvane::test::rfx;
using halvane::test::hex;
using rfx::Bytes;

using rfx::Context;
using rfx::Message;
// The mode is set ahead of the reset, which returns the context to sending headers with frame
// index 0; the reset test below relies on that.
Context encoder(int width, int height, uint32_t mode = RLGR3)
{
    Context c(rfx_context_new(true));
    c->mode = mode;
    rfx_context_reset(c.get(), uint32_t(width), uint32_t(height));
    return c;
}

// Four bytes a pixel, all equal, the fourth included, so the tiles of such a picture have
// identical content.
Bytes flat(int width, int height, uint8_t value)
{
    return Bytes(size_t(width) * height * 4, value);
}

// The stream starts with room for 8 bytes, less than a frame begin block, so the writer has to
// grow it. The position after writing marks the end of the message. Writing the first message also
// moves the context on from its header state, so the order of calls matters to the tests.
Bytes written(RFX_CONTEXT* c, const RFX_MESSAGE* m)
{
    wStream s;
    EXPECT_TRUE(s.initWithCapacity(8));
    ws_set_length(&s, 0);
    EXPECT_TRUE(rfx_write_message(c, &s, m));
    return Bytes(s.data, s.data + ws_position(&s));
}

// As a vector, a rectangle can be compared whole with the expected numbers.
std::vector<int> rect(const RFX_RECT& r)
{
    return {r.x, r.y, r.width, r.height};
}

// Contexts read the registry when they are made, so the test's own file has to be in place first.
// Pointing back to the usual folder afterwards keeps one test's settings out of the next.
class RfxEncoder : public testing::Test {
protected:
    void SetUp() override { rfx::useRegistry(""); }
    void TearDown() override { rfx::forgetRegistry(); }
};

TEST_F(RfxEncoder, TilingOfTheChangedArea)
{
    struct Case {
        const char* name;
        int width, height;
        std::vector<RFX_RECT> rects;
        std::vector<std::vector<int>> messageRects;
        std::vector<std::vector<int>> tiles; // x, y, width, height of the covered part
    };
    // Expected tiles come row by row within a rectangle. For the 100 x 70 frame the second column
    // is 100 - 64 = 36 wide and the second row 70 - 64 = 6 high. In the last case the second
    // rectangle spans x 60 to 70, thus columns 0 and 1, both taken already by the first.
    const Case cases[] = {
        {"two rectangles in one tile", 64, 64, {{2, 2, 10, 10}, {30, 40, 5, 5}},
         {{2, 2, 10, 10}, {30, 40, 5, 5}}, {{0, 0, 64, 64}}},
        {"a frame 100 pixels wide", 100, 70, {{0, 0, 100, 70}}, {{0, 0, 100, 70}},
         {{0, 0, 64, 64}, {64, 0, 36, 64}, {0, 64, 64, 6}, {64, 64, 36, 6}}},
        {"partly outside the frame", 100, 80, {{90, 50, 100, 100}, {200, 10, 5, 5}}, {{90, 50, 10, 30}},
         {{64, 0, 36, 64}, {64, 64, 36, 16}}},
        {"a tile shared by rectangles is coded once", 128, 64, {{0, 0, 70, 10}, {60, 20, 10, 10}},
         {{0, 0, 70, 10}, {60, 20, 10, 10}}, {{0, 0, 64, 64}, {64, 0, 64, 64}}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        Context c = encoder(t.width, t.height);
        Bytes px = flat(t.width, t.height, 0x55);
        // Declared after the context, so it is destroyed first and its tiles go back to a context
        // that still exists.
        Message m{c.get(), rfx_encode_message(c.get(), t.rects.data(), int(t.rects.size()), px.data(), t.width,
                                              t.height, t.width * 4)};
        ASSERT_TRUE(m.message);
        std::vector<std::vector<int>> rects, tiles;
        for (int i = 0; i < m.message->numRects; i++) rects.push_back(rect(m.message->rects[i]));
        uint32_t dataSize = 0;
        for (int i = 0; i < m.message->numTiles; i++) {
            const RFX_TILE* tile = m.message->tiles[i];
            tiles.push_back({tile->x, tile->y, int(tile->width), int(tile->height)});
            EXPECT_EQ(tile->xIdx * 64, tile->x);
            // The tile must point into the caller's picture at its own corner, not at a copy.
            EXPECT_EQ(tile->data, px.data() + size_t(tile->y) * t.width * 4 + tile->x * 4);
            // Recomputed from the stream lengths, independently of the total that the encoder
            // keeps and the split depends on.
            dataSize += 19u + tile->YLen + tile->CbLen + tile->CrLen;
        }
        EXPECT_EQ(rects, t.messageRects);
        EXPECT_EQ(tiles, t.tiles);
        EXPECT_EQ(m.message->tilesDataSize, dataSize);
        EXPECT_EQ(m.message->numQuant, 1u);
    }
    // Nothing of the frame: refused (a region of no rectangles would read as the whole channel).
    Context c = encoder(64, 64);
    Bytes px = flat(64, 64, 0);
    // The first rectangle starts exactly at the right edge, the second has no width; both are
    // dropped, which leaves an empty region.
    RFX_RECT outside[] = {{64, 0, 10, 10}, {0, 0, 0, 5}};
    EXPECT_EQ(rfx_encode_message(c.get(), outside, 2, px.data(), 64, 64, 256), nullptr);
}

TEST_F(RfxEncoder, HeaderBlocksFirstAndAgainAfterReset)
{
    Context c = encoder(64, 64);
    Bytes px = flat(64, 64, 0x20);
    RFX_RECT all = {0, 0, 64, 64};
    // Encodes and writes one frame, then frees it; whether headers precede it depends only on the
    // state of the context.
    auto next = [&] {
        Message m{c.get(), rfx_encode_message(c.get(), &all, 1, px.data(), 64, 64, 256)};
        return written(c.get(), m.message);
    };
    // In a frame begin block the index follows 2 bytes of type, 4 of length, the codec id and the
    // channel id, thus at offset 8, low byte first.
    auto frameIndexAt = [](const Bytes& b, size_t at) {
        EXPECT_EQ(b[at] | (b[at + 1] << 8), WBT_FRAME_BEGIN);
        return uint32_t(b[at + 8] | (b[at + 9] << 8) | (b[at + 10] << 16) | (b[at + 11] << 24));
    };
    Bytes first = next(), second = next();
    EXPECT_EQ(hex(first.data(), 2), "c0cc");
    // The headers take 47 bytes: sync 12, context 13, codec versions 10 and channels 12. The
    // second message has none, so its frame begin is at 0.
    EXPECT_EQ(frameIndexAt(first, 47), 0u);
    EXPECT_EQ(frameIndexAt(second, 0), 1u);
    EXPECT_EQ(c->state, uint32_t(RFX_STATE_SEND_FRAME_DATA));
    // Must bring the headers back and restart the numbering, otherwise a newly connected decoder
    // could not read the stream.
    rfx_context_reset(c.get(), 64, 64);
    Bytes afterReset = next();
    EXPECT_EQ(hex(afterReset.data(), 2), "c0cc");
    EXPECT_EQ(frameIndexAt(afterReset, 47), 0u);
    // The frame after the headers is the same frame.
    EXPECT_EQ(Bytes(afterReset.begin() + 47 + 12, afterReset.end()), Bytes(first.begin() + 47 + 12, first.end()));

    // And what the decoder makes of them.
    Context d(rfx_context_new(false));
    // The second message carries no headers and decodes only because the same context has seen the
    // first, so the order of the two matters.
    for (const Bytes& m : {first, second}) {
        Message decoded{d.get(), rfx_process_message(d.get(), m.data(), uint32_t(m.size()))};
        ASSERT_TRUE(decoded.message);
        EXPECT_EQ(decoded.message->numTiles, 1);
    }
}

TEST_F(RfxEncoder, BlocksOfTheAnnotatedExample)
{
    // The document's example session: 1024 x 768, RLGR3, one rectangle over the frame, the
    // default quantisation values.
    Context c = encoder(1024, 768, RLGR3);
    Bytes px = flat(1024, 768, 0x40);
    RFX_RECT all = {0, 0, 1024, 768};
    Message m{c.get(), rfx_encode_message(c.get(), &all, 1, px.data(), 1024, 768, 4096)};
    ASSERT_TRUE(m.message);
    Bytes b = written(c.get(), m.message);
    // Two characters a byte, so the offsets below are twice the byte offsets: the sync block of 12
    // bytes fills characters 0 to 23.
    std::string h = hex(b.data(), b.size());
    EXPECT_EQ(h.substr(0, 24), "c0cc0c000000caacccca0001");       // sync
    EXPECT_EQ(h.substr(24, 26), "c3cc0d00000001ff0040002828");    // context
    EXPECT_EQ(h.substr(50, 20), "c1cc0a00000001010001");          // codec versions
    EXPECT_EQ(h.substr(70, 24), "c2cc0c000000010000040003");      // channels
    EXPECT_EQ(h.substr(94, 28), "c4cc0e0000000100000000000100");  // frame begin
    EXPECT_EQ(h.substr(122, 46), "c6cc1700000001000101000000000000040003c1ca0100"); // region
    // The four length bytes after the type are skipped here, since they depend on the size of the
    // coded tiles.
    EXPECT_EQ(h.substr(168, 4), "c7cc");                            // tile set, 192 tiles
    // Codec and channel ids, subtype 0xCAC2, index 0, properties 0x5051, one quantisation set,
    // tile size 64 and 0x00C0 = 192 tiles, from 1024 / 64 = 16 columns by 768 / 64 = 12 rows. The
    // tile data size that follows, characters 36 to 43, is left unchecked for the same reason as
    // the length.
    EXPECT_EQ(h.substr(168 + 12, 24), "0100c2ca000051500140c000");
    EXPECT_EQ(h.substr(168 + 44, 10), "6666778898");                 // the quantisation set
    EXPECT_EQ(h.substr(h.size() - 16), "c5cc080000000100");          // frame end
}

TEST_F(RfxEncoder, SplitPutsEachTileOfSizeSInAMessageOfItsOwn)
{
    Context c = encoder(256, 128);
    Bytes px = flat(256, 128, 0x90); // eight identical tiles
    RFX_RECT all = {0, 0, 256, 128};
    // A start other than 0 shows that the messages are numbered from the context's index.
    c->frameIdx = 5;
    uint32_t size;
    {
        // A separate context measures the tile size, so the frame index of the one under test
        // stays at 5. Equal tiles code to equal sizes, which makes an eighth of the total exact.
        Context probe = encoder(256, 128);
        Message m{probe.get(), rfx_encode_message(probe.get(), &all, 1, px.data(), 256, 128, 1024)};
        ASSERT_EQ(m.message->numTiles, 8);
        size = m.message->tilesDataSize / 8;
    }
    int n = 0;
    // The limit becomes 1024 + size - 1024 = size: one tile just fits, and a second would make 2 *
    // size.
    RFX_MESSAGE* messages = rfx_encode_messages(c.get(), &all, 1, px.data(), 256, 128, 1024, &n, int(1024 + size));
    ASSERT_TRUE(messages);
    ASSERT_EQ(n, 8);
    Context d(rfx_context_new(false));
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(messages[i].numTiles, 1);
        EXPECT_EQ(messages[i].frameIdx, uint32_t(5 + i));
        EXPECT_EQ(messages[i].tilesDataSize, size);
        // Tiles keep their row by row order over the split, with 256 / 64 = 4 to a row.
        EXPECT_EQ(messages[i].tiles[0]->xIdx, i % 4);
        ASSERT_EQ(messages[i].numRects, 1);
        // Written in order into one decoder: only the first message brings the headers, and the
        // decoder keeps them for the other seven.
        Bytes b = written(c.get(), &messages[i]);
        Message decoded{d.get(), rfx_process_message(d.get(), b.data(), uint32_t(b.size()))};
        ASSERT_TRUE(decoded.message);
        EXPECT_EQ(decoded.message->tiles[0]->x, (i % 4) * 64);
    }
    // Eight messages used the indices 5 to 12.
    EXPECT_EQ(c->frameIdx, 13u);
    // Twice the room: two tiles a message.
    int pairs = 0;
    RFX_MESSAGE* twice = rfx_encode_messages(c.get(), &all, 1, px.data(), 256, 128, 1024, &pairs, int(1024 + 2 * size));
    ASSERT_TRUE(twice);
    EXPECT_EQ(pairs, 4);
    // Freed only now that all are written, as messages[0] owns the rectangles the others point to.
    // rfx_message_free releases what an element holds; the array itself is the caller's to free.
    for (int i = 0; i < n; i++) rfx_message_free(c.get(), &messages[i]);
    for (int i = 0; i < pairs; i++) rfx_message_free(c.get(), &twice[i]);
    std::free(messages);
    std::free(twice);
}

// The three streams of the single tile of a message.
std::string streamsOf(const RFX_MESSAGE* m)
{
    // The slashes keep the stream boundaries in the result, so bytes moving from one stream to the
    // next still show up as a difference.
    const RFX_TILE* t = m->tiles[0];
    return hex(t->YData, t->YLen) + "/" + hex(t->CbData, t->CbLen) + "/" + hex(t->CrData, t->CrLen);
}

TEST_F(RfxEncoder, EdgesAreRepeatedToTheTileSize)
{
    // A 10 x 3 picture codes as the 64 x 64 one that repeats its column 9 and its row 2.
    Bytes small(10 * 3 * 4), big(64 * 64 * 4);
    // Neighbouring columns differ by 25 and rows by 70, modulo 256, so repeating the wrong column
    // or row would change the coded streams.
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 10; x++)
            for (int k = 0; k < 4; k++) small[size_t(y * 10 + x) * 4 + k] = uint8_t(x * 25 + y * 70 + k * 9);
    // Pixel (20, 5), for example, is taken from (9, 2) of the small picture.
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            std::memcpy(&big[size_t(y * 64 + x) * 4], &small[size_t(std::min(y, 2) * 10 + std::min(x, 9)) * 4], 4);
    Context c = encoder(10, 3);
    RFX_RECT a = {0, 0, 10, 3}, b = {0, 0, 64, 64};
    Message ms{c.get(), rfx_encode_message(c.get(), &a, 1, small.data(), 10, 3, 40)};
    // The context was reset for 10 x 3, yet this works: tiling goes by the frame size passed with
    // the call.
    Message mb{c.get(), rfx_encode_message(c.get(), &b, 1, big.data(), 64, 64, 256)};
    ASSERT_TRUE(ms.message && mb.message);
    EXPECT_EQ(streamsOf(ms.message), streamsOf(mb.message));
}

TEST_F(RfxEncoder, PixelFormatsOfTheInput)
{
    // Colours every format holds exactly: 5-bit values widen to (v << 3) | (v >> 2), green to v << 2.
    const uint8_t palette[4][3] = {{0, 0, 0}, {255, 132, 8}, {66, 252, 255}, {132, 64, 33}};
    const int w = 24, h = 5;
    // The planar picture has 24 / 8 = 3 groups of 4 plane bytes, thus 12 bytes a row. It starts
    // zeroed because the loop only sets bits.
    Bytes bgra(w * h * 4), rgba(w * h * 4), bgr(w * h * 3), rgb(w * h * 3), p8(w * h), p4(3 * 4 * h, 0);
    Bytes b565(w * h * 2), r565(w * h * 2);
    auto five = [](uint8_t v) { return uint32_t(v >> 3); };
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // The colour changes every 3 pixels and shifts by one each row, so a wrong stride or
            // swapped channels alter the picture.
            int i = y * w + x, index = (x / 3 + y) % 4;
            const uint8_t* c = palette[index];
            auto put = [](Bytes& out, size_t at, std::initializer_list<uint8_t> v) {
                std::copy(v.begin(), v.end(), out.begin() + ptrdiff_t(at));
            };
            // The fourth byte differs between the two 32-bit pictures, yet their streams must
            // match: it must have no influence on the coding.
            put(bgra, size_t(i) * 4, {c[2], c[1], c[0], 0x11});
            put(rgba, size_t(i) * 4, {c[0], c[1], c[2], 0x22});
            put(bgr, size_t(i) * 3, {c[2], c[1], c[0]});
            put(rgb, size_t(i) * 3, {c[0], c[1], c[2]});
            p8[size_t(i)] = uint8_t(index);
            // The leftmost pixel of a group is the top bit. Pixel 10 of row 0 has index 3, which
            // sets bit 0x20 in bytes 4 and 5, planes 0 and 1 of the second group.
            for (int plane = 0; plane < 4; plane++)
                if (index >> plane & 1) p4[size_t(y * 12 + (x / 8) * 4 + plane)] |= uint8_t(0x80 >> (x % 8));
            uint32_t g6 = uint32_t(c[1] >> 2);
            // Blue takes the top five bits here and red the low five; vr has them the other way
            // round. Both are stored low byte first.
            uint16_t vb = uint16_t(five(c[2]) << 11 | g6 << 5 | five(c[0]));
            uint16_t vr = uint16_t(five(c[0]) << 11 | g6 << 5 | five(c[2]));
            b565[size_t(i) * 2] = uint8_t(vb), b565[size_t(i) * 2 + 1] = uint8_t(vb >> 8);
            r565[size_t(i) * 2] = uint8_t(vr), r565[size_t(i) * 2 + 1] = uint8_t(vr >> 8);
        }
    struct Case {
        RDP_PIXEL_FORMAT format;
        const Bytes* data;
        int scanline;
    };
    const Case cases[] = {{RDP_PIXEL_FORMAT_R8G8B8A8, &rgba, w * 4}, {RDP_PIXEL_FORMAT_B8G8R8, &bgr, w * 3},
                          {RDP_PIXEL_FORMAT_R8G8B8, &rgb, w * 3},    {RDP_PIXEL_FORMAT_B5G6R5_LE, &b565, w * 2},
                          {RDP_PIXEL_FORMAT_R5G6B5_LE, &r565, w * 2}, {RDP_PIXEL_FORMAT_P8, &p8, w},
                          {RDP_PIXEL_FORMAT_P4_PLANER, &p4, 12}};
    Context c = encoder(w, h);
    // The context is handed a pointer into the local table, three bytes an entry in red, green,
    // blue order.
    c->palette = &palette[0][0];
    RFX_RECT all = {0, 0, w, h};
    // Coded before any call to rfx_context_set_pixel_format, so it relies on a new context reading
    // blue, green, red and a fourth byte.
    Message reference{c.get(), rfx_encode_message(c.get(), &all, 1, bgra.data(), w, h, w * 4)};
    ASSERT_TRUE(reference.message);
    for (const Case& t : cases) {
        SCOPED_TRACE(int(t.format));
        rfx_context_set_pixel_format(c.get(), t.format);
        Message m{c.get(), rfx_encode_message(c.get(), &all, 1, t.data->data(), w, h, t.scanline)};
        ASSERT_TRUE(m.message);
        EXPECT_EQ(streamsOf(m.message), streamsOf(reference.message));
    }
    // Without a palette the palette formats read nothing: the tile codes as black planes would.
    c->palette = nullptr;
    // The context is still set to the planar format, the last of the cases, which is why p4 and
    // its 12-byte rows fit here.
    Message none{c.get(), rfx_encode_message(c.get(), &all, 1, p4.data(), w, h, 12)};
    ASSERT_TRUE(none.message);
    EXPECT_NE(streamsOf(none.message), streamsOf(reference.message));
}

// The decoded tiles of a message put together into a frame, cut to its rectangles.
Bytes decodeToFrame(const Bytes& stream, int width, int height)
{
    Context d(rfx_context_new(false));
    Message m{d.get(), rfx_process_message(d.get(), stream.data(), uint32_t(stream.size()))};
    Bytes frame(size_t(width) * height * 4, 0);
    EXPECT_TRUE(m.message);
    // A failed decode is recorded above and yields a black frame, so the caller goes on to a poor
    // PSNR instead of reading through null.
    if (!m.message) return frame;
    for (int i = 0; i < m.message->numTiles; i++) {
        const RFX_TILE* t = m.message->tiles[i];
        // Decoded tiles are full 64 x 64 squares with rows of 256 bytes, so those at the edge are
        // cut: at height 1080 the last row of tiles starts at 1024 and gives 56 lines.
        for (int y = 0; y < 64 && t->y + y < height; y++)
            for (int x = 0; x < 64 && t->x + x < width; x++)
                std::memcpy(&frame[(size_t(t->y + y) * width + t->x + x) * 4], &t->data[y * 256 + x * 4], 4);
    }
    return frame;
}

// Both pictures must have the same size, as the loop runs over the first. Equal pictures return
// 99, since the quotient would divide by zero. 40 dB corresponds to a mean squared error of about
// 6.5: 65025 / 6.5 is close to 10^4.
double psnr(const Bytes& a, const Bytes& b)
{
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i++) {
        if (i % 4 == 3) continue; // alpha
        double d = double(a[i]) - double(b[i]);
        sum += d * d;
        n++;
    }
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / (sum / double(n)));
}

TEST_F(RfxEncoder, FullHdPicturesComeBackAtFortyDecibels)
{
    const int w = 1920, h = 1080;
    struct Case {
        const char* name;
        Bytes picture;
        uint32_t mode;
    };
    // The two pictures also divide the entropy modes between them, so both RLGR3 and RLGR1 go
    // through the whole round trip.
    const Case cases[] = {{"screen", rfx::screenLike(w, h, 11), RLGR3}, {"photo", rfx::photoLike(w, h, 12), RLGR1}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        Context c = encoder(w, h, t.mode);
        RFX_RECT all = {0, 0, w, h};
        wStream s;
        ASSERT_TRUE(s.initWithCapacity(8));
        ws_set_length(&s, 0);
        ASSERT_TRUE(rfx_compose_message(c.get(), &s, &all, 1, t.picture.data(), w, h, w * 4));
        Bytes stream(s.data, s.data + ws_position(&s));
        double db = psnr(decodeToFrame(stream, w, h), t.picture);
        EXPECT_GE(db, 40.0);
        // Keeps the measured figure in the test report, where a drop that stays above 40 dB can
        // still be seen.
        RecordProperty(std::string(t.name) + "_psnr", std::to_string(db));
    }
}

// Gives the thread test a suite name to select it by, with the same registry set-up and tear-down.
class RfxEncoderThreads : public RfxEncoder {};

TEST_F(RfxEncoderThreads, PoolAndInlineEncodingWriteTheSameBytes)
{
    const int w = 300, h = 200;
    Bytes px = rfx::screenLike(w, h, 5);
    // The rectangles overlap from x 100 to 150 and y 60 to 90, so they share tiles and the
    // skipping of taken ones is exercised too.
    RFX_RECT rects[] = {{0, 0, 150, 90}, {100, 60, 200, 140}};
    auto encode = [&](RFX_CONTEXT* c) {
        wStream s;
        EXPECT_TRUE(s.initWithCapacity(8));
        ws_set_length(&s, 0);
        // Three frames on one context: the first carries the headers, and the later ones can run
        // on tiles and buffers the pools got back.
        for (int round = 0; round < 3; round++) EXPECT_TRUE(rfx_compose_message(c, &s, rects, 2, px.data(), w, h, w * 4));
        return Bytes(s.data, s.data + ws_position(&s));
    };
    Context pooled = encoder(w, h);
    // Without this check and its counterpart below, two contexts of the same kind could be
    // compared and the test would prove nothing.
    ASSERT_TRUE(pooled->priv->ThreadPool);
    // Changed between the two constructions: the pooled context has already read its settings, and
    // only the next one is made without threads.
    rfx::useRegistry("\"UseThreads\"=dword:0\n");
    Context inlined = encoder(w, h);
    ASSERT_FALSE(inlined->priv->ThreadPool);
    EXPECT_TRUE(encode(pooled.get()) == encode(inlined.get()));
}

} // namespace
