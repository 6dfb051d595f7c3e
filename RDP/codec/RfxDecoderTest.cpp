// The RemoteFX message parser on hand-built block streams: header blocks kept across messages,
// the order of the data blocks, each refused message with its warning, the region and tile-set
// shapes; the tile pipeline's pixel formats, and its two mended faults (coefficients a short
// stream leaves must not show an earlier tile; a tile without a buffer fails the message); the
// thread pool against inline decoding, sized from a registry file of the test's own.

#include "RDP/codec/Rfx.h"
#include "RDP/codec/RfxMessageForTests.h"
#include "RDP/codec/RfxPrivate.h"
#include "RDP/portability/ArrayList.h"
#include "RDP/portability/BufferPool.h"
#include "RDP/portability/WinSysInfo.h"
#include "RDP/portability/wStream.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace rfx = halvane::test::rfx;
using rfx::Bytes;

using rfx::Context;
using rfx::Message;
// Decodes an exact copy of the bytes, so that AddressSanitizer sees any read past them.
RFX_MESSAGE* process(RFX_CONTEXT* c, const Bytes& m)
{
    // At least one byte is asked for, because malloc(0) may return null and an empty message
    // should reach the parser as a valid pointer with length 0.
    auto* copy = static_cast<uint8_t*>(std::malloc(m.size() ? m.size() : 1));
    if (!m.empty()) std::memcpy(copy, m.data(), m.size());
    RFX_MESSAGE* result = rfx_process_message(c, copy, uint32_t(m.size()));
    // Freed before the result is looked at, so a message that still pointed into its input would
    // show up in the tests.
    std::free(copy);
    return result;
}

// A 64 x 64 picture of four colour fields and a diagonal, bytes B, G, R, A.
Bytes colourfulTile()
{
    Bytes px(64 * 64 * 4);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            uint8_t* p = &px[size_t(y * 64 + x) * 4];
            // Blue changes at x = 32 and green at y = 32, which makes the four fields; red is 255
            // on the diagonal and 90 elsewhere. Pixel (0, 0) is B 200, G 40, R 255.
            p[0] = uint8_t(x < 32 ? 200 : 30), p[1] = uint8_t(y < 32 ? 40 : 220), p[2] = uint8_t(x == y ? 255 : 90);
            p[3] = 0xFF;
        }
    return px;
}

// The block stream our encoder writes for a picture (the header blocks included).
Bytes encoded(const Bytes& px, int width, int height, uint32_t mode = RLGR3)
{
    Context enc(rfx_context_new(true));
    // Set after the context is made, so the caller's choice is the one the stream is composed
    // with.
    enc->mode = mode;
    rfx_context_reset(enc.get(), uint32_t(width), uint32_t(height));
    RFX_RECT all = {0, 0, uint16_t(width), uint16_t(height)};
    wStream s;
    // Deliberately small next to the result: the blocks before the first tile's streams alone take
    // 130 bytes, so composing has to enlarge the stream.
    EXPECT_TRUE(s.initWithCapacity(64));
    ws_set_length(&s, 0);
    EXPECT_TRUE(rfx_compose_message(enc.get(), &s, &all, 1, px.data(), width, height, width * 4));
    // Copies out what was written, up to the stream's position, before the stream goes out of
    // scope.
    return Bytes(s.data, s.data + ws_position(&s));
}

// The tile of the picture above as a tile record: its three streams from our encoder.
rfx::Tile codedTile(uint16_t xIdx, uint16_t yIdx)
{
    Bytes m = encoded(colourfulTile(), 64, 64);
    // After the four header blocks (12 + 13 + 10 + 12), frame begin (14), region (23) and the tile
    // set's own 22 + 5 bytes comes the tile block.
    size_t at = 47 + 14 + 23 + 27;
    // Reads a little-endian 16-bit number out of the encoded bytes.
    auto u16 = [&](size_t i) { return uint16_t(m[i] | (m[i + 1] << 8)); };
    // Guards the fixed offset of 111. If the encoder's block layout changes, this fails before the
    // lengths below are misread.
    EXPECT_EQ(u16(at), CBT_TILE);
    // Within a tile block the lengths follow 6 header bytes, 3 quantisation indexes and 4 bytes of
    // grid position, hence 13, 15 and 17. The streams start at 19.
    uint16_t yLen = u16(at + 13), cbLen = u16(at + 15), crLen = u16(at + 17);
    const uint8_t* streams = &m[at + 19];
    // The quantisation indexes are 0 and the grid position is the caller's, so one encoded picture
    // can stand anywhere in a tile set.
    rfx::Tile t{0, 0, 0, xIdx, yIdx, Bytes(streams, streams + yLen), Bytes(streams + yLen, streams + yLen + cbLen),
                Bytes(streams + yLen + cbLen, streams + yLen + cbLen + crLen)};
    return t;
}

Bytes pixels(const RFX_TILE* tile)
{
    return Bytes(tile->data, tile->data + 64 * 64 * 4);
}

Bytes grey()
{
    // What zero coefficients decode to: 0x80 in blue, green and red, with the alpha byte set to
    // 0xFF below.
    Bytes px(64 * 64 * 4, 0x80);
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 0xFF;
    return px;
}

class RfxDecoder : public testing::Test {
protected:
    // An empty registry makes each context start from its defaults, so settings on the machine
    // running the tests cannot change the result. A test that needs other values calls useRegistry
    // again before it makes its context.
    void SetUp() override { rfx::useRegistry(""); }
    void TearDown() override { rfx::forgetRegistry(); }
};

TEST_F(RfxDecoder, HeaderBlocksAloneThenDataBlocksAlone)
{
    Context c(rfx_context_new(false));
    ASSERT_TRUE(c);
    // Declared after the context, so it is destroyed first. Its tiles have to go back to a pool
    // that still exists.
    Message headers{c.get(), process(c.get(), rfx::headers(128, 64))};
    ASSERT_TRUE(headers.message);
    EXPECT_EQ(rfx_message_get_rect_count(headers.message), 0);
    EXPECT_EQ(rfx_message_get_tile_count(headers.message), 0);
    // All four bits stay in the context, which is what lets the next message consist of data
    // blocks alone.
    EXPECT_EQ(c->decodedHeaderBlocks, uint32_t(RFX_DECODED_HEADERS));
    EXPECT_EQ(c->width, 128);
    EXPECT_EQ(c->mode, uint32_t(RLGR3));

    // Empty component streams: every coefficient 0, which is mid grey.
    Message data{c.get(), process(c.get(), rfx::join({rfx::frameBegin(), rfx::region({{64, 0, 64, 64}}),
                                                      rfx::tileSet({{0, 0, 0, 1, 0, {}, {}, {}}}), rfx::frameEnd()}))};
    ASSERT_TRUE(data.message);
    ASSERT_EQ(rfx_message_get_rect_count(data.message), 1);
    EXPECT_EQ(rfx_message_get_rect(data.message, 0)->x, 64);
    ASSERT_EQ(rfx_message_get_tile_count(data.message), 1);
    RFX_TILE* tile = rfx_message_get_tile(data.message, 0);
    // The tile's grid column is 1, which is pixel 64.
    EXPECT_EQ(tile->x, 64);
    EXPECT_EQ(tile->y, 0);
    EXPECT_EQ(pixels(tile), grey());
    EXPECT_EQ(tile->YData, nullptr); // the caller's bytes are not referred to after the call
}

TEST_F(RfxDecoder, RefusedMessagesWarnAndGiveNothing)
{
    Bytes h = rfx::headers();
    Bytes frame = rfx::frameBegin(), reg = rfx::region({{0, 0, 64, 64}}), end = rfx::frameEnd();
    // Three stream bytes in all: two for Y, one for Cb, none for Cr. The bad tiles below are
    // copies of it with one field changed.
    rfx::Tile good = {0, 0, 0, 0, 0, {1, 2}, {3}, {}};
    auto tiles = [&](std::vector<rfx::Tile> t, uint8_t numQuant = 1) { return rfx::tileSet(t, numQuant); };
    rfx::Tile badQuant = good, longStreams = good, longBlock = good, shortBlock = good;
    // The tile sets here carry one quantisation set, so 0 is the one valid index and 1 is just
    // past it.
    badQuant.quantCr = 1;
    // One byte short: the header's 19 and the 3 stream bytes need 22.
    longStreams.blockLen = 19 + 2; // the three lengths add up to 3
    longBlock.blockLen = 4000;
    // Enough for the 6-byte block header but not for the 19 bytes of the whole tile header.
    shortBlock.blockLen = 12;
    Bytes tileSetWithoutQuant = tiles({good});
    // Offset 14 is the 6-byte block header, codec and channel id, the 2-byte subtype and 4 bytes
    // of idx and properties.
    tileSetWithoutQuant[14] = 0; // numQuant
    Bytes wrongSubtype = tiles({good});
    // The low byte of the subtype, which follows the block header and the two ids.
    wrongSubtype[8] = 0;
    struct Case {
        const char* name;
        Bytes message;
        // Looked for anywhere in the log. Several entries include the step and place number, to
        // pin down which check refused the message.
        const char* warning;
    };
    // Roughly in the order the parser checks things. The two odd lengths show both sides of the
    // length test: 5 wraps when the 6-byte header is subtracted, and 13 asks for 7 content bytes
    // where 6 follow. Cases about data blocks start with a full set of headers, since otherwise
    // the missing-headers check would answer first.
    const Case cases[] = {
        {"data before the headers", rfx::join({frame, reg, tiles({good}), end}),
         "Warning rfx_process_message (3): incomplete header blocks processing"},
        {"headers incomplete", rfx::join({rfx::sync(), rfx::context(), frame}), "incomplete header blocks processing"},
        {"zero blockLen", rfx::block(WBT_SYNC, {0, 0, 0, 0, 0, 0}, 0), "zero blockLen"},
        {"blockLen 5", rfx::block(WBT_SYNC, {0, 0, 0, 0, 0, 0}, 5),
         "rfx_process_message: packet too small for blocklen=5"},
        {"blockLen past the data", rfx::block(WBT_SYNC, {0, 0, 0, 0, 0, 0}, 13), "packet too small for blocklen=13"},
        {"magic", rfx::sync(0xCACCACCB), "Warning rfx_process_message_sync (2): invalid magic number 0xCACCACCB"},
        {"version", rfx::sync(0xCACCACCA, 0x0101), "unknown version number 0x101"},
        {"numCodecs", rfx::codecVersions(2), "numCodecs: 2, expected:1"},
        {"codec id", rfx::codecVersions(1, 3), "invalid codec id (0x03)"},
        {"codec version", rfx::codecVersions(1, 1, 0x0200), "invalid codec version (0x0200)"},
        {"no channels", rfx::block(WBT_CHANNELS, {0}), "numChannels:0, expected:1"},
        {"channels cut short", rfx::block(WBT_CHANNELS, {2, 0, 64, 0, 64, 0}),
         "RfxMessageChannels packet too small for numChannels=2"},
        {"channel id", rfx::channels({{1, 64, 64}}), "channelId:0x01, expected:0x00"},
        {"channel size", rfx::channels({{0, 64, 0}}), "invalid channel with/height: 64x0"},
        {"context codec id", rfx::context(0x2828, 2), "Warning rfx_process_message (4): invalid codecId 0x02"},
        {"context channel id", rfx::context(0x2828, 1, 0), "invalid channelId 0x00 for blockType 0xCCC3"},
        {"entropy", rfx::context(0x2628), "unknown RLGR algorithm."},
        {"context cut short", rfx::block(WBT_CONTEXT, {1, 0xFF, 0, 64}), "RfxMessageContext packet too small"},
        {"data block channel", rfx::join({h, rfx::frameBegin(0, 1)}), "invalid channelId 0x01 for blockType 0xCCC4"},
        {"unknown block", rfx::join({h, rfx::block(0xCCD0, {1, 0})}), "unknown blockType 0xCCD0"},
        {"region before frame begin", rfx::join({h, reg}),
         "Warning rfx_process_message_region (1000): message unexpected"},
        {"tile set before the region", rfx::join({h, frame, tiles({good})}),
         "Warning rfx_process_message_tileset (1000): message unexpected"},
        {"second tile set", rfx::join({h, frame, reg, tiles({good}), tiles({good}), end}),
         "rfx_process_message_tileset (1000): message unexpected"},
        {"frame end first", rfx::join({h, end}), "rfx_process_message_frame_end (1000): message unexpected"},
        {"two frame begins", rfx::join({h, frame, frame}), "rfx_process_message_frame_begin (1000): message unexpected"},
        {"rectangles cut short", rfx::join({h, frame, rfx::block(WBT_REGION, {1, 0, 1, 2, 0, 0, 0, 0, 0, 64, 0})}),
         "packet too small for num_rects=2"},
        {"tile sets", rfx::join({h, frame, rfx::region({{0, 0, 64, 64}}, CBT_REGION, 2)}), "invalid number of tilesets (2)"},
        {"numQuant 0", rfx::join({h, frame, reg, tileSetWithoutQuant}), "no quantization value."},
        {"tile set subtype", rfx::join({h, frame, reg, wrongSubtype}), "invalid subtype, expected CBT_TILESET."},
        {"quantisation index", rfx::join({h, frame, reg, tiles({good, badQuant}, 1)}),
         "tile 1/2: quantization index (0, 0, 1) not below numQuant 1"},
        {"streams past the tile block", rfx::join({h, frame, reg, tiles({longStreams})}),
         "tile 0/1: component lengths 2 + 1 + 0 pass blocklen=21"},
        {"tile block past the data", rfx::join({h, frame, reg, tiles({good, longBlock})}),
         "RfxMessageTileSet not enough bytes to read tile 1/2 with blocklen=4000"},
        {"tile block shorter than its header", rfx::join({h, frame, reg, tiles({shortBlock, good})}),
         "tile 0/2: blockLen 12 leaves no room for the tile header"},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        // A new context for each case, because header bits set by one message would let the next
        // one get further than intended.
        Context c(rfx_context_new(false));
        auto diagnostics = std::make_unique<halvane::test::LogCapture>();
        RFX_MESSAGE* m = process(c.get(), t.message);
        std::string err = diagnostics->messagesOf("hrdp.codec");
        EXPECT_EQ(m, nullptr);
        // Does nothing for the expected null. It releases the message if a case is wrongly
        // accepted.
        rfx_message_free(c.get(), m);
        EXPECT_NE(err.find(t.warning), std::string::npos) << err;
        // The log has to begin with the warning, so nothing else was written to this channel
        // before it.
        EXPECT_EQ(err.rfind("Warning ", 0), 0u) << err;
    }
}

TEST_F(RfxDecoder, HeaderBitsOfAFailedMessage)
{
    // A header block decoded before the failure stays; a failed one is cleared.
    Context c(rfx_context_new(false));
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    // The channel's width is 0, so the third block is refused after the first two have succeeded.
    // The context block is missing altogether and its bit is clear as well.
    EXPECT_EQ(process(c.get(), rfx::join({rfx::sync(), rfx::codecVersions(), rfx::channels({{0, 0, 9}})})), nullptr);
    EXPECT_EQ(c->decodedHeaderBlocks, uint32_t(RFX_DECODED_SYNC | RFX_DECODED_VERSIONS));
}

TEST_F(RfxDecoder, RegionAndTileSetShapes)
{
    Bytes h = rfx::headers(128, 64);
    rfx::Tile tile = {0, 0, 0, 0, 0, {}, {}, {}};
    // The context block comes before the versions and the channels here. Each header block sets
    // its own bit, so their order does not matter. The two extra channels have other sizes, which
    // would show if one of them were used.
    Bytes threeChannels = rfx::join({rfx::sync(), rfx::context(), rfx::codecVersions(),
                                     rfx::channels({{0, 200, 100}, {1, 8, 8}, {2, 9, 9}})});
    struct Case {
        const char* name;
        Bytes message;
        std::vector<RFX_RECT> rects;
        int tiles;
        // An empty text demands a silent log; otherwise the message must succeed and still contain
        // this warning.
        const char* warning; // "" for none
    };
    const Case cases[] = {
        {"no rectangles: the channel's size",
         rfx::join({h, rfx::frameBegin(), rfx::block(WBT_REGION, {1, 0, 1, 0, 0}), rfx::tileSet({tile}), rfx::frameEnd()}),
         {{0, 0, 128, 64}}, 1, ""},
        {"no tiles", rfx::join({h, rfx::frameBegin(), rfx::region({{1, 2, 3, 4}}), rfx::tileSet({}), rfx::frameEnd()}),
         {{1, 2, 3, 4}}, 0, ""},
        {"another region type",
         rfx::join({h, rfx::frameBegin(), rfx::region({{0, 0, 8, 8}}, 0xCAC9), rfx::tileSet({tile}), rfx::frameEnd()}),
         {{0, 0, 8, 8}}, 1, "Warning rfx_process_message_region (4): invalid region type 0xCAC9"},
        {"three channels: the first one's size",
         rfx::join({threeChannels, rfx::frameBegin(), rfx::block(WBT_REGION, {1, 0, 1, 0, 0}), rfx::tileSet({}),
                    rfx::frameEnd()}),
         {{0, 0, 200, 100}}, 0, ""},
        {"a second frame replaces the first",
         rfx::join({h, rfx::frameBegin(), rfx::region({{0, 0, 8, 8}}), rfx::tileSet({tile, tile}), rfx::frameEnd(),
                    rfx::frameBegin(), rfx::region({{9, 9, 9, 9}}), rfx::tileSet({tile}), rfx::frameEnd()}),
         {{9, 9, 9, 9}}, 1, ""},
    };
    for (const Case& t : cases)
        for (size_t trailing : {0, 1, 6}) {
            SCOPED_TRACE(std::string(t.name) + ", trailing bytes " + std::to_string(trailing));
            Context c(rfx_context_new(false));
            Bytes m = t.message;
            m.insert(m.end(), trailing, 0xEE);
            auto diagnostics = std::make_unique<halvane::test::LogCapture>();
            Message result{c.get(), process(c.get(), m)};
            std::string err = diagnostics->messagesOf("hrdp.codec");
            ASSERT_TRUE(result.message) << err;
            // The assertion has to stop the test here, because the loop below indexes the
            // message's rectangles by the expected list.
            ASSERT_EQ(rfx_message_get_rect_count(result.message), t.rects.size());
            for (size_t i = 0; i < t.rects.size(); i++) {
                const RFX_RECT* r = rfx_message_get_rect(result.message, int(i));
                // Compared as plain numbers, so that a failure prints all four values.
                EXPECT_EQ(std::vector<int>({r->x, r->y, r->width, r->height}),
                          std::vector<int>({t.rects[i].x, t.rects[i].y, t.rects[i].width, t.rects[i].height}));
            }
            EXPECT_EQ(rfx_message_get_tile_count(result.message), t.tiles);
            if (*t.warning)
                EXPECT_NE(err.find(t.warning), std::string::npos) << err;
            else
                EXPECT_EQ(err, "");
        }
    Context c(rfx_context_new(false));
    auto diagnostics = std::make_unique<halvane::test::LogCapture>();
    // Input refused before parsing starts leaves no warning, and the log must stay empty for both
    // calls.
    EXPECT_EQ(rfx_process_message(c.get(), nullptr, 10), nullptr);
    EXPECT_EQ(rfx_process_message(c.get(), h.data(), 0), nullptr);
    EXPECT_EQ(diagnostics->messagesOf("hrdp.codec"), "");
}

TEST_F(RfxDecoder, EncodedTileComesBackAndShortStreamsShowNothingOfIt)
{
    // One context for both messages is the point of the test: the second must meet the tile and
    // buffers the first one used.
    Context c(rfx_context_new(false));
    Bytes h = rfx::headers(64, 64);
    Bytes colourful = rfx::join({h, rfx::frameBegin(), rfx::region({{0, 0, 64, 64}}), rfx::tileSet({codedTile(0, 0)}),
                                 rfx::frameEnd()});
    {
        // The inner scope ends this message before the next is decoded, which sends its tile back
        // to the pool for reuse.
        Message m{c.get(), process(c.get(), colourful)};
        ASSERT_TRUE(m.message);
        Bytes px = pixels(rfx_message_get_tile(m.message, 0)), want = colourfulTile();
        int worst = 0;
        // The largest difference over all bytes, alpha included. Averaging could hide one badly
        // wrong area.
        for (size_t i = 0; i < px.size(); i++) worst = std::max(worst, std::abs(px[i] - want[i]));
        EXPECT_LE(worst, 40); // a lossy coding of sharp edges
        // Without this, the grey expected from the second message might prove nothing, since the
        // first could have been grey too.
        EXPECT_NE(px, grey());
    }
    // The pool hands the same buffers out again: the next tile's streams are empty, so all of its
    // coefficients must be zero, not the colourful tile's.
    Message empty{c.get(), process(c.get(), rfx::join({rfx::frameBegin(), rfx::region({{0, 0, 64, 64}}),
                                                       rfx::tileSet({{0, 0, 0, 0, 0, {}, {}, {}}}), rfx::frameEnd()}))};
    ASSERT_TRUE(empty.message);
    EXPECT_EQ(pixels(rfx_message_get_tile(empty.message, 0)), grey());
}

TEST_F(RfxDecoder, PixelFormats)
{
    Context c(rfx_context_new(false));
    Bytes m = encoded(colourfulTile(), 64, 64);
    Message bgra{c.get(), process(c.get(), m)};
    ASSERT_TRUE(bgra.message);
    // Decoded in the context's starting format, B8G8R8A8, and used to derive what the other byte
    // orders should hold.
    Bytes reference = pixels(rfx_message_get_tile(bgra.message, 0));

    // Decodes one tile directly, without the parser, in the given format. It relies on the message
    // decoded above, whose quantisation sets are still in the context.
    auto decodeAs = [&](RDP_PIXEL_FORMAT format) {
        rfx_context_set_pixel_format(c.get(), format);
        rfx::Tile t = codedTile(0, 0);
        RFX_TILE tile = {};
        // The tile points into t's vectors, so t has to live until the decoding is done.
        tile.YData = t.y.data(), tile.CbData = t.cb.data(), tile.CrData = t.cr.data();
        tile.YLen = uint16_t(t.y.size()), tile.CbLen = uint16_t(t.cb.size()), tile.CrLen = uint16_t(t.cr.size());
        // 64 rows of 256 bytes filled with a marker, so bytes the decoder does not write can be
        // recognised.
        Bytes out(64 * 256, 0xAB);
        EXPECT_EQ(rfx_decode_tile(c.get(), &tile, out.data(), 256), 1);
        return out;
    };
    EXPECT_EQ(decodeAs(RDP_PIXEL_FORMAT_B8G8R8A8), reference);
    Bytes rgba = decodeAs(RDP_PIXEL_FORMAT_R8G8B8A8), bgr = decodeAs(RDP_PIXEL_FORMAT_B8G8R8),
          rgb = decodeAs(RDP_PIXEL_FORMAT_R8G8B8);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            const uint8_t* ref = &reference[size_t(y) * 256 + x * 4];
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            ASSERT_EQ(Bytes(&rgba[size_t(y) * 256 + x * 4], &rgba[size_t(y) * 256 + x * 4 + 4]),
                      (Bytes{ref[2], ref[1], ref[0], 0xFF}));
            ASSERT_EQ(Bytes(&bgr[size_t(y) * 256 + x * 3], &bgr[size_t(y) * 256 + x * 3 + 3]),
                      (Bytes{ref[0], ref[1], ref[2]}));
            ASSERT_EQ(Bytes(&rgb[size_t(y) * 256 + x * 3], &rgb[size_t(y) * 256 + x * 3 + 3]),
                      (Bytes{ref[2], ref[1], ref[0]}));
        }
    // Three-byte rows end at 192 bytes; the rest of each row stays as it was.
    EXPECT_EQ(bgr[192], 0xAB);
    // For these formats the call still returns 1, as decodeAs expects, but the output keeps its
    // marker bytes throughout.
    for (RDP_PIXEL_FORMAT untouched : {RDP_PIXEL_FORMAT_R5G6B5_LE, RDP_PIXEL_FORMAT_B5G6R5_LE, RDP_PIXEL_FORMAT_P8})
        EXPECT_EQ(decodeAs(untouched), Bytes(64 * 256, 0xAB));
}

TEST_F(RfxDecoder, TileWithoutABufferFailsTheMessage)
{
    // A pool whose allocations fail: the buffer pool's aligned allocation refuses an odd alignment.
    for (const char* registry : {"", "\"UseThreads\"=dword:0\n"}) {
        SCOPED_TRACE(*registry ? "inline" : "on the pool");
        // Must come before the context is made, because rfx_context_new is where the registry is
        // read.
        rfx::useRegistry(registry);
        Context c(rfx_context_new(false));
        // A buffer already in the pool could be handed out without a new allocation, and the
        // failure would not happen.
        ASSERT_EQ(BufferPool_GetPoolSize(c->priv->BufferPool), 0);
        c->priv->BufferPool->alignment = 3;
        rfx::Tile t = codedTile(0, 0);
        RFX_TILE tile = {};
        tile.YData = t.y.data(), tile.YLen = uint16_t(t.y.size());
        Bytes out(64 * 256, 0xAB);
        // A direct decode reports the missing buffer as -1, and the next check shows that the
        // output was not touched.
        EXPECT_EQ(rfx_decode_tile(c.get(), &tile, out.data(), 256), -1);
        EXPECT_EQ(out, Bytes(64 * 256, 0xAB));
        // The parser accepts these bytes in other tests, so null here comes from the missing
        // buffers.
        EXPECT_EQ(process(c.get(), encoded(colourfulTile(), 64, 64)), nullptr);
    }
}

TEST_F(RfxDecoder, ContextLifecycle)
{
    Context c(rfx_context_new(false));
    EXPECT_EQ(c->state, uint32_t(RFX_STATE_SEND_HEADERS));
    EXPECT_EQ(c->pixel_format, RDP_PIXEL_FORMAT_B8G8R8A8);
    EXPECT_EQ(c->bits_per_pixel, 32);
    // Both fields are moved off their starting values first; otherwise the checks after the reset
    // would pass even if it did nothing.
    c->state = RFX_STATE_SEND_FRAME_DATA;
    c->frameIdx = 7;
    EXPECT_TRUE(rfx_context_reset(c.get(), 300, 200));
    EXPECT_EQ(c->width, 300);
    EXPECT_EQ(c->state, uint32_t(RFX_STATE_SEND_HEADERS));
    EXPECT_EQ(c->frameIdx, 0u);
    EXPECT_FALSE(rfx_context_reset(nullptr, 1, 1));
    // One or more formats for each bit depth in the table: 32, 24, 16, 4 and 8.
    const std::pair<RDP_PIXEL_FORMAT, int> bits[] = {{RDP_PIXEL_FORMAT_R8G8B8A8, 32}, {RDP_PIXEL_FORMAT_R8G8B8, 24},
                                                     {RDP_PIXEL_FORMAT_B5G6R5_LE, 16}, {RDP_PIXEL_FORMAT_P4_PLANER, 4},
                                                     {RDP_PIXEL_FORMAT_P8, 8}};
    for (auto [format, bpp] : bits) {
        rfx_context_set_pixel_format(c.get(), format);
        EXPECT_EQ(c->bits_per_pixel, bpp) << int(format);
    }
    // Both functions accept null, which error paths and the refused-message test depend on.
    rfx_context_free(nullptr);
    rfx_message_free(c.get(), nullptr);
}

// Threads: the pool against inline decoding, and tiles already handed to the pool when a later
// one fails.
class RfxThreads : public RfxDecoder {};

TEST_F(RfxThreads, InlineDecodingGivesThePoolsPixels)
{
    // 320 x 200 needs 5 columns and 4 rows of tiles, the last row partly filled: 200 / 64 is a
    // little over 3. That is the 20 expected below.
    Bytes frame = rfx::screenLike(320, 200, 3);
    Bytes m = encoded(frame, 320, 200);
    Context pooled(rfx_context_new(false));
    ASSERT_TRUE(pooled->priv->UseThreads);
    ASSERT_TRUE(pooled->priv->ThreadPool);
    // Affects only contexts made from now on. The pooled one has already read its settings and
    // keeps its threads.
    rfx::useRegistry("\"UseThreads\"=dword:0\n");
    Context inlined(rfx_context_new(false));
    EXPECT_FALSE(inlined->priv->UseThreads);
    EXPECT_EQ(inlined->priv->ThreadPool, nullptr);
    // From the second round on, both contexts can work with tiles and buffers already used, so
    // leftovers from an earlier round would show as a difference.
    for (int round = 0; round < 3; round++) {
        Message a{pooled.get(), process(pooled.get(), m)}, b{inlined.get(), process(inlined.get(), m)};
        ASSERT_TRUE(a.message && b.message);
        ASSERT_EQ(rfx_message_get_tile_count(a.message), 20);
        ASSERT_EQ(rfx_message_get_tile_count(b.message), 20);
        for (int i = 0; i < 20; i++) {
            RFX_TILE *ta = rfx_message_get_tile(a.message, i), *tb = rfx_message_get_tile(b.message, i);
            // Tiles keep their order in the message whichever worker decodes them, so equal
            // indexes can be compared.
            EXPECT_EQ(ta->x, tb->x);
            EXPECT_EQ(ta->y, tb->y);
            // EXPECT_TRUE on the comparison keeps a failure from printing two buffers of 16384
            // bytes.
            EXPECT_TRUE(pixels(ta) == pixels(tb)) << "tile " << i;
        }
    }
}

TEST_F(RfxThreads, RegistrySizesThePool)
{
    SYSTEM_INFO info = {};
    GetNativeSystemInfo(&info);
    Context byProcessors(rfx_context_new(false));
    // With nothing in the registry the minimum is the processor count itself; the pool's own floor
    // of 4 shows in the thread count below. Two processors are expected to give 4 threads, sixteen
    // to give 16.
    EXPECT_EQ(byProcessors->priv->MinThreadCount, info.dwNumberOfProcessors);
    EXPECT_EQ(ArrayList_Count(byProcessors->priv->ThreadPool->Threads),
              int32_t(std::max<DWORD>(4, info.dwNumberOfProcessors)));
    // The values are hexadecimal: 0c is the 12 threads and 10 the maximum of 16 checked below.
    rfx::useRegistry("\"MinThreadCount\"=dword:0000000c\n\"MaxThreadCount\"=dword:00000010\n");
    Context raised(rfx_context_new(false));
    // The registry's minimum takes the place of the number of processors, also on a machine with
    // more of them than it names.
    EXPECT_EQ(ArrayList_Count(raised->priv->ThreadPool->Threads), 12);
    EXPECT_EQ(raised->priv->ThreadPool->Maximum, 16);
}

TEST_F(RfxThreads, LaterTileFailingWaitsForTheSubmittedOnes)
{
    Bytes h = rfx::headers(512, 64);
    std::vector<rfx::Tile> tiles;
    for (uint16_t i = 0; i < 8; i++) tiles.push_back(codedTile(i, 0));
    rfx::Tile past = codedTile(0, 1);
    // Far more than the bytes that follow, so the length check in readTiles refuses the tile
    // before its header is read.
    past.blockLen = 100000;
    rfx::Tile badIndex = codedTile(1, 1);
    // The tile set carries one quantisation set, so index 4 is refused by readTile after the
    // tile's fields have been read.
    badIndex.quantY = 4;
    for (const rfx::Tile& last : {past, badIndex}) {
        std::vector<rfx::Tile> all = tiles;
        // The bad tile comes last, so eight good ones have already been taken from the pool when
        // it is reached. All tiles are read before decoding starts, so none of the eight is
        // decoded.
        all.push_back(last);
        Bytes m = rfx::join({h, rfx::frameBegin(), rfx::region({{0, 0, 512, 128}}), rfx::tileSet(all), rfx::frameEnd()});
        Context c(rfx_context_new(false));
        auto diagnostics = std::make_unique<halvane::test::LogCapture>();
        EXPECT_EQ(process(c.get(), m), nullptr);
        // The index counts from 0, so the ninth tile is reported as 8/9. Both kinds of failure use
        // this form.
        EXPECT_NE(diagnostics->messagesOf("hrdp.codec").find("tile 8/9"), std::string::npos);
        // The tiles went back to the pool and the context decodes on.
        Message again{c.get(), process(c.get(), rfx::join({rfx::frameBegin(), rfx::region({{0, 0, 512, 64}}),
                                                           rfx::tileSet(tiles), rfx::frameEnd()}))};
        // This message has no header blocks: those of the refused one were decoded before the
        // failure and still count.
        ASSERT_TRUE(again.message);
        EXPECT_EQ(rfx_message_get_tile_count(again.message), 8);
    }
}

} // namespace
