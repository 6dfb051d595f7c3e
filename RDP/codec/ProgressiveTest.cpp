// The progressive codec against a sender and a separate coefficient-level receiver written in
// Python from the graphics pipeline's description (Tests/RDPCodec/progressive.py): after every
// message of a first pass and two upgrades the listed tiles equal the receiver's pixel for pixel,
// in both pixel orders, and end equal to the tiles decoded at full quality in one pass; the inverse
// wavelet alone equals the receiver's on loud coefficients. Then one
// table of hand-built streams: the blocks' lengths and values, the region's tables and the tile
// blocks to refuse.

#include "RDP/codec/Progressive.h"
#include "RDP/codec/ImageCopy.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Ownership sits in a unique_ptr because a failing ASSERT returns from the test at once; the
// context is still freed on that path.
struct ProgressiveDeleter {
    void operator()(PROGRESSIVE_CONTEXT* c) const { progressive_context_free(c); }
};
using Progressive = std::unique_ptr<PROGRESSIVE_CONTEXT, ProgressiveDeleter>;

// The stream is taken by value, so a test can pass a temporary and keep its own copy of a message
// for the next pixel order. The decoder's result comes back unchanged: 1 for success, a negative
// number for a refusal.
int progressiveDecode(PROGRESSIVE_CONTEXT* context, Bytes stream, uint16_t surface = 0,
                      unsigned format = HRDP_PIXEL_FORMAT_XRGB32)
{
    // No destination picture is given, so the tests read the decoded pixels from the tiles in
    // context->region instead.
    return progressive_decompress(context, stream.data(), unsigned(stream.size()), nullptr, format, 0, 0, 0,
                                  0, 0, surface);
}

// Appends the low `bytes` bytes of the value, lowest first; higher bits are dropped without
// notice. For example 0x0100 in 2 bytes becomes 00 01.
void putLE(Bytes& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back(uint8_t(value >> (8 * i)));
}

Bytes progressiveBlock(uint16_t type, const Bytes& body)
{
    Bytes out;
    putLE(out, type, 2);
    // The length field counts the 6 bytes of type and length as well as the body, so a body of 6
    // bytes is written as 12.
    putLE(out, 6 + body.size(), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Builds the valid 12-byte block that RefusedStreams damages by offset: after the 6-byte header
// the magic starts at byte 6 and the version at byte 10. Moving a field here means changing those
// offsets too.
Bytes progressiveSync()
{
    Bytes body;
    putLE(body, 0xCACCACCA, 4);
    putLE(body, 0x0100, 2);
    return progressiveBlock(PROGRESSIVE_WBT_SYNC, body);
}

// A first-pass tile block with empty component streams (every coefficient 0).
Bytes progressiveFirstTile(uint16_t column, uint16_t row, uint8_t quality = 0, uint8_t quantIndex = 0)
{
    Bytes body = {quantIndex, quantIndex, quantIndex};
    putLE(body, column, 2), putLE(body, row, 2);
    body.insert(body.end(), {0, quality});
    // The fields so far take 3 + 2 + 2 + 2 = 9 bytes; eight zero length bytes make 17, and with
    // the header the block is 23 bytes. That is the smallest first tile, which is why a block of
    // 22 is refused below.
    body.resize(body.size() + 8, 0);
    return progressiveBlock(PROGRESSIVE_WBT_TILE_FIRST, body);
}

// The parts must be six, in the order SRL then raw for Y, Cb and Cr. With all of them empty the
// block is 6 + 8 + 12 = 26 bytes, one more than the refused upgrade tile of 25.
Bytes progressiveUpgradeTile(uint16_t column, uint16_t row, uint8_t quality, const std::vector<Bytes>& parts)
{
    Bytes body = {0, 0, 0};
    putLE(body, column, 2), putLE(body, row, 2);
    body.push_back(quality);
    // All six lengths stand before the first byte of data, so the parts are walked twice.
    for (const Bytes& p : parts)
        putLE(body, p.size(), 2);
    for (const Bytes& p : parts)
        body.insert(body.end(), p.begin(), p.end());
    return progressiveBlock(PROGRESSIVE_WBT_TILE_UPGRADE, body);
}

// The defaults describe a region with valid tables and no tiles, so a test changes just the field
// it is about and the result can be put down to that change.
struct RegionSpec {
    std::vector<std::array<uint16_t, 4>> rects = {{0, 0, 64, 64}};
    // Five bytes hold ten 4-bit values, one for each band, here all 6.
    std::vector<Bytes> quants = {Bytes(5, 0x66)};
    // Each set is one leading byte and three groups of five bytes, one group per component.
    // Quality 0 adds 1 to every band and quality 1 adds 0, so the bit positions are 6 + 1 = 7 and
    // then 6 + 0 = 6: an upgrade from 0 to 1 carries one more bit for each coefficient.
    std::vector<Bytes> progs = {
        Bytes{20, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11},
        Bytes(16, 0)};
    std::vector<Bytes> tiles;
    uint8_t tileSize = 64;
    // A negative value writes the real number of tile blocks; zero or more is written as it
    // stands, so the header can disagree with the blocks that follow.
    int tileCount = -1;
    Bytes tail; // bytes after the tile data, inside the block
};

// Lays out 12 fixed body bytes, then rectangles, quantisation sets, progressive sets and tile
// blocks. With the header the fixed part is 18 bytes, so a region block of 17 is one byte too
// short.
Bytes progressiveRegion(const RegionSpec& s)
{
    Bytes tileData;
    for (const Bytes& t : s.tiles)
        tileData.insert(tileData.end(), t.begin(), t.end());
    Bytes body = {s.tileSize};
    putLE(body, s.rects.size(), 2);
    body.push_back(uint8_t(s.quants.size()));
    body.push_back(uint8_t(s.progs.size()));
    body.push_back(0);
    putLE(body, s.tileCount >= 0 ? unsigned(s.tileCount) : s.tiles.size(), 2);
    // The size covers the tile blocks but not `tail`, so tail bytes lie inside the block's length
    // yet outside the tile data.
    putLE(body, tileData.size(), 4);
    for (const auto& r : s.rects)
        for (uint16_t v : r)
            putLE(body, v, 2);
    for (const Bytes& q : s.quants)
        body.insert(body.end(), q.begin(), q.end());
    for (const Bytes& p : s.progs)
        body.insert(body.end(), p.begin(), p.end());
    body.insert(body.end(), tileData.begin(), tileData.end());
    body.insert(body.end(), s.tail.begin(), s.tail.end());
    return progressiveBlock(PROGRESSIVE_WBT_REGION, body);
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// A block of the type whose whole length is `length`, its fields all zero.
Bytes progressiveBlockOfLength(uint16_t type, size_t length)
{
    // The length includes the 6-byte header, so it must be at least 6; a smaller one would wrap in
    // the unsigned subtraction.
    return progressiveBlock(type, Bytes(length - 6, 0));
}

// The block cut by `drop` bytes at its end, its length field saying `length`.
Bytes progressiveTruncatedBlock(Bytes block, size_t drop, uint32_t length)
{
    // The bytes go first and the length field, at offsets 2 to 5, is then overwritten. A 23-byte
    // tile cut by 1 with length 23 leaves 22 bytes that claim one more than is there.
    block.resize(block.size() - drop);
    for (int i = 0; i < 4; i++)
        block[2 + i] = uint8_t(length >> (8 * i));
    return block;
}

TEST(Progressive, PassesMatchTheCoefficientDecoder)
{
    HALVANE_REQUIRE_TOOL("python3");
    std::string script = halvane::test::sourcePath("Tests/RDPCodec/progressive.py").string();
    std::istringstream lines(halvane::test::runOnBytes("/usr/bin/python3 " + script + " passes", {}));
    std::string word;
    unsigned width = 0, height = 0;
    ASSERT_TRUE(lines >> word >> width >> height) << "no output from " << script;
    struct Tile {
        int column, row;
        Bytes pixels;
    };
    struct Message {
        Bytes stream;
        std::vector<Tile> tiles;
    };
    std::vector<Message> messages;
    std::map<std::pair<int, int>, Bytes> full;
    // A `tile` line belongs to the latest `msg` line, so the script has to print each message
    // before its tiles. Any word other than these two is taken as a full-quality tile.
    while (lines >> word) {
        std::string hex;
        if (word == "msg") {
            lines >> hex;
            messages.push_back({halvane::test::fromHex(hex), {}});
            continue;
        }
        Tile t;
        lines >> t.column >> t.row >> hex;
        t.pixels = halvane::test::fromHex(hex);
        if (word == "tile")
            messages.back().tiles.push_back(std::move(t));
        else
            full[{t.column, t.row}] = std::move(t.pixels);
    }
    ASSERT_EQ(messages.size(), 3u);
    ASSERT_EQ(full.size(), 2u);
    for (unsigned format : {HRDP_PIXEL_FORMAT_XRGB32, HRDP_PIXEL_FORMAT_XBGR32}) {
        // Each pixel order starts from a new context, since an upgrade builds on the coefficients
        // and signs left by the passes before it and the three messages must be replayed from the
        // first.
        Progressive context(progressive_context_new(0));
        ASSERT_EQ(progressive_create_surface_context(context.get(), 3, width, height), 1);
        std::map<std::pair<int, int>, std::vector<long>> errors;
        for (size_t m = 0; m < messages.size(); m++) {
            ASSERT_EQ(progressiveDecode(context.get(), messages[m].stream, 3, format), 1) << "message " << m;
            const PROGRESSIVE_BLOCK_REGION& region = context->region;
            ASSERT_EQ(region.numTiles, messages[m].tiles.size()) << "message " << m;
            for (size_t i = 0; i < messages[m].tiles.size(); i++) {
                const Tile& expected = messages[m].tiles[i];
                const RFX_PROGRESSIVE_TILE* tile = region.tiles[i];
                ASSERT_EQ(tile->xIdx, expected.column);
                ASSERT_EQ(tile->yIdx, expected.row);
                EXPECT_EQ(tile->x, unsigned(expected.column) * 64);
                // A tile is 64 rows of 64 pixels at 4 bytes, 256 bytes a row and 16384 in all.
                Bytes pixels(tile->data, tile->data + 64 * 256);
                // Swapping the first and third byte of each pixel brings the second order back to
                // the first, so one set of expected pixels serves both.
                if (format == HRDP_PIXEL_FORMAT_XBGR32)
                    for (size_t p = 0; p < pixels.size(); p += 4)
                        std::swap(pixels[p], pixels[p + 2]);
                ASSERT_EQ(pixels, expected.pixels)
                    << "message " << m << " tile " << expected.column << "," << expected.row;
                auto f = full.find({expected.column, expected.row});
                if (f == full.end()) continue;
                long error = 0;
                for (size_t p = 0; p < pixels.size(); p++)
                    error += std::abs(int(pixels[p]) - int(f->second[p]));
                errors[f->first].push_back(error);
            }
        }
        // Each pass comes closer to the full-quality picture and the last one reaches it.
        for (const auto& [where, e] : errors) {
            // Three errors mean the tile was listed in all three messages; the check also guards
            // the indexing below it.
            ASSERT_EQ(e.size(), 3u);
            EXPECT_GT(e[0], e[1]);
            EXPECT_GT(e[1], e[2]);
            EXPECT_EQ(e[2], 0);
        }
    }
}

// The inverse wavelet alone on loud coefficients, among them ones whose sums leave 16 bits in one
// level or all, against the receiver's exact arithmetic, where every stored sample wraps.
TEST(Progressive, WaveletOfLoudCoefficients)
{
    HALVANE_REQUIRE_TOOL("python3");
    std::string script = halvane::test::sourcePath("Tests/RDPCodec/progressive.py").string();
    std::istringstream lines(halvane::test::runOnBytes("/usr/bin/python3 " + script + " idwt", {}));
    // Turns hex into 16-bit samples, low byte first: the bytes 00 80 give 0x8000, which is -32768.
    auto samples = [](const std::string& hex) {
        Bytes b = halvane::test::fromHex(hex);
        std::vector<int16_t> v(b.size() / 2);
        for (size_t i = 0; i < v.size(); i++)
            v[i] = int16_t(b[2 * i] | b[2 * i + 1] << 8);
        return v;
    };
    std::string word, name, coefficients, expected;
    int sets = 0;
    while (lines >> word >> name >> coefficients >> expected) {
        std::vector<int16_t> in = samples(coefficients), out(4096), scratch(5500);
        // The transform gets bare pointers without lengths, so a short set has to stop the test
        // before the call.
        ASSERT_EQ(in.size(), 4096u) << name;
        const std::vector<int16_t> before = in;
        progressive_rfx_dwt_2d_inverse(in.data(), out.data(), scratch.data());
        EXPECT_EQ(out, samples(expected)) << name;
        // A tile's coefficients are transformed after every pass and the next upgrade adds to the
        // same ones, so a transform that worked in place would spoil the later passes.
        EXPECT_EQ(in, before) << name << ": the coefficients are kept";
        sets++;
    }
    // Without this count a script that printed nothing would skip the loop and the test would
    // pass.
    EXPECT_EQ(sets, 6) << "sets from " << script;
}

TEST(Progressive, SurfacesAndGrid)
{
    Progressive context(progressive_context_new(0));
    EXPECT_EQ(progressiveDecode(context.get(), {0xFF}, 1), -1001); // no surface: refused before parsing
    // A surface of 128 by 64 pixels fills 2 columns and 1 row, but the grid reaches one further
    // each way: the tile at column 2, row 1 is decoded below, while column 3 is refused.
    ASSERT_EQ(progressive_create_surface_context(context.get(), 1, 128, 64), 1);
    ASSERT_EQ(progressive_create_surface_context(context.get(), 1, 64, 64), 1); // kept as it was
    RegionSpec column2;
    column2.rects = {{128, 0, 64, 64}};
    column2.tiles = {progressiveFirstTile(2, 1)};
    EXPECT_EQ(progressiveDecode(context.get(), progressiveRegion(column2), 1), 1);
    EXPECT_EQ(context->region.numTiles, 1);
    column2.tiles = {progressiveFirstTile(3, 0)};
    EXPECT_EQ(progressiveDecode(context.get(), progressiveRegion(column2), 1), -1);
    EXPECT_EQ(progressive_delete_surface_context(context.get(), 1), 1);
    // Deleting a surface that is already gone also reports success.
    EXPECT_EQ(progressive_delete_surface_context(context.get(), 1), 1);
    EXPECT_EQ(progressiveDecode(context.get(), progressiveSync(), 1), -1001);
    EXPECT_EQ(progressive_context_reset(context.get()), 1);
    EXPECT_EQ(progressive_context_reset(nullptr), 0);
}

TEST(Progressive, RefusedStreams)
{
    // Starts from a region with one valid first tile at 0,0 and applies a single change. Cases
    // that push a tile keep that first pass before their own block; cases that assign `tiles`
    // replace it.
    auto region = [](auto change) {
        RegionSpec s;
        s.tiles = {progressiveFirstTile(0, 0)};
        change(s);
        return progressiveRegion(s);
    };
    Bytes badMagic = progressiveSync();
    badMagic[6] ^= 1;
    Bytes badVersion = progressiveSync();
    // Byte 10 is the version's low byte, so 0x0100 becomes 0x0102.
    badVersion[10] = 2;
    // The tile size is the two bytes after the first one, 64 here and 32 in the refused block.
    Bytes contextBlock = progressiveBlock(PROGRESSIVE_WBT_CONTEXT, {0, 64, 0, 0});
    Bytes badTileSize = progressiveBlock(PROGRESSIVE_WBT_CONTEXT, {0, 32, 0, 0});
    // A first pass at quality 0 (bit positions 7), then one whose positions would rise to 8.
    Bytes upgradeUp = region([](RegionSpec& s) {
        s.progs[1] = Bytes(16, 0x22);
        // The parts can stay empty because the bit positions are compared before any bit is read.
        s.tiles.push_back(progressiveUpgradeTile(0, 0, 1, {{}, {}, {}, {}, {}, {}}));
    });
    struct Case {
        const char* what;
        Bytes stream;
        int result;
    };
    const std::vector<Case> cases = {
        {"sync only", progressiveSync(), 1},
        {"sync, context, frame begin and end",
         concat({progressiveSync(), contextBlock, progressiveBlockOfLength(PROGRESSIVE_WBT_FRAME_BEGIN, 12),
                 progressiveBlockOfLength(PROGRESSIVE_WBT_FRAME_END, 6)}),
         1},
        {"block past the end", Bytes{0xC0, 0xCC, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -1003},
        {"sync of 13", progressiveBlockOfLength(PROGRESSIVE_WBT_SYNC, 13), -1004},
        {"sync magic", badMagic, -1005},
        {"sync version", badVersion, -1006},
        {"frame begin of 6", progressiveBlockOfLength(PROGRESSIVE_WBT_FRAME_BEGIN, 6), -1007},
        {"frame begin of 11", progressiveBlockOfLength(PROGRESSIVE_WBT_FRAME_BEGIN, 11), -1007},
        {"frame begin of 13", progressiveBlockOfLength(PROGRESSIVE_WBT_FRAME_BEGIN, 13), -1040},
        {"frame end of 7", progressiveBlockOfLength(PROGRESSIVE_WBT_FRAME_END, 7), -1008},
        {"context of 11", progressiveBlockOfLength(PROGRESSIVE_WBT_CONTEXT, 11), -1009},
        {"context tile size", badTileSize, -1010},
        {"unknown block", progressiveBlockOfLength(0xCCC8, 6), -1039},
        {"one trailing byte", concat({progressiveSync(), Bytes(1, 0)}), -1041},
        {"five trailing bytes", concat({progressiveSync(), Bytes(5, 0)}), -1041},
        {"region of 17", progressiveBlockOfLength(PROGRESSIVE_WBT_REGION, 17), -1011},
        {"region tile size", region([](RegionSpec& s) { s.tileSize = 32; }), -1012},
        {"region without rectangles", region([](RegionSpec& s) { s.rects.clear(); }), -1013},
        {"eight quantisation sets", region([](RegionSpec& s) { s.quants.resize(8, Bytes(5, 0x66)); }), -1014},
        {"quantisation value 5", region([](RegionSpec& s) { s.quants[0][2] = 0x56; }), -1},
        {"rectangle outside the grid", region([](RegionSpec& s) {
             // The right edge is 64 + 65 = 129, one pixel past the 128 covered by the two grid
             // columns of a 64-pixel surface.
             s.rects = {{64, 0, 65, 64}};
         }),
         -1},
        {"tile data trailing bytes", region([](RegionSpec& s) { s.tiles.push_back(Bytes(3, 0)); }), -1041},
        {"bytes after the tile data", region([](RegionSpec& s) { s.tail = {0}; }), -1040},
        {"unknown tile block",
         region([](RegionSpec& s) { s.tiles = {progressiveBlockOfLength(0xCCC8, 23)}; }), -1039},
        {"tile block past the tile data", region([](RegionSpec& s) {
             s.tiles = {progressiveTruncatedBlock(progressiveFirstTile(0, 0), 1, 23)};
         }),
         -1003},
        {"simple tile of 21",
         region([](RegionSpec& s) { s.tiles = {progressiveBlockOfLength(PROGRESSIVE_WBT_TILE_SIMPLE, 21)}; }),
         -1022},
        {"first tile of 22",
         region([](RegionSpec& s) { s.tiles = {progressiveBlockOfLength(PROGRESSIVE_WBT_TILE_FIRST, 22)}; }),
         -1027},
        {"upgrade tile of 25", region([](RegionSpec& s) {
             s.tiles = {progressiveBlockOfLength(PROGRESSIVE_WBT_TILE_UPGRADE, 25)};
         }),
         -1032},
        {"first tile Y data cut", region([](RegionSpec& s) {
             Bytes t = progressiveFirstTile(0, 0);
             // Offset 15 is the 6-byte header plus the 9 bytes of indices, position, flags and
             // quality.
             t[6 + 9] = 1; // Y length 1, no byte
             s.tiles = {t};
         }),
         -1028},
        {"first tile longer than its parts", region([](RegionSpec& s) {
             Bytes t = progressiveFirstTile(0, 0);
             t.push_back(0);
             // The length field is raised to 24 along with the data, so the block itself is
             // consistent and the surplus byte after its parts is the sole reason to refuse it.
             t[2] = uint8_t(t.size());
             s.tiles = {t};
         }),
         -1040},
        {"quantisation index outside",
         region([](RegionSpec& s) { s.tiles = {progressiveFirstTile(0, 0, 0, 1)}; }), -1},
        {"quality outside", region([](RegionSpec& s) { s.tiles = {progressiveFirstTile(0, 0, 2)}; }), -1},
        {"more tile blocks than tiles",
         region([](RegionSpec& s) { s.tiles.assign(5, progressiveFirstTile(0, 0)); }), -1},
        {"upgrade of a tile never decoded", region([](RegionSpec& s) {
             // Column 1, row 1 lies inside the grid, so the refusal comes from the missing first
             // pass: there are no coefficients to add bits to.
             s.tiles = {progressiveUpgradeTile(1, 1, 1, {{}, {}, {}, {}, {}, {}})};
         }),
         -1},
        {"upgrade raising a bit position", upgradeUp, -1},
        {"upgrade with its SRL missing", region([](RegionSpec& s) {
             // Each raw part is exactly right: one new bit for the 81 LL3 values is 81 bits, or 11
             // bytes with padding. The other coefficients are still zero and need SRL bits, so the
             // first read from the empty SRL part overruns and fails the tile.
             s.tiles.push_back(
                 progressiveUpgradeTile(0, 0, 1, {{}, Bytes(11, 0), {}, Bytes(11, 0), {}, Bytes(11, 0)}));
         }),
         -1},
    };
    for (const Case& c : cases) {
        // A new context for each case keeps tiles and tables left by one stream from changing the
        // result of the next.
        Progressive context(progressive_context_new(0));
        ASSERT_EQ(progressive_create_surface_context(context.get(), 0, 64, 64), 1);
        EXPECT_EQ(progressiveDecode(context.get(), c.stream), c.result) << c.what;
        // The accepted streams carry no region block, so no tile may be reported.
        if (c.result == 1) EXPECT_EQ(context->region.numTiles, 0) << c.what;
    }
}

TEST(Progressive, FullQualityTileAndTileCount)
{
    Progressive context(progressive_context_new(0));
    ASSERT_EQ(progressive_create_surface_context(context.get(), 0, 64, 64), 1);
    // Quality 0xFF reads the full-quality entry even when the region has none.
    RegionSpec s;
    s.progs.clear();
    s.tiles = {progressiveFirstTile(0, 0, 0xFF), progressiveFirstTile(1, 0, 0xFF)};
    s.rects = {{0, 0, 128, 64}};
    s.tileCount = 1; // only the first is decoded
    ASSERT_EQ(progressiveDecode(context.get(), progressiveRegion(s)), 1);
    ASSERT_EQ(context->region.numTiles, 1);
    const RFX_PROGRESSIVE_TILE* tile = context->region.tiles[0];
    EXPECT_EQ(tile->xIdx, 0);
    // The region's value 6 plus 0 from the full-quality entry gives bit position 6.
    EXPECT_EQ(tile->yBitPos.LL3, 6);
    EXPECT_EQ(tile->pass, 1u);
    // All coefficients 0 make mid grey: (4096 + 16) >> 5 in every channel.
    EXPECT_EQ(tile->data[0], 128);
    // The last pixel starts at 16380, so this is its third byte; together with the first byte of
    // the tile it checks both ends of the picture.
    EXPECT_EQ(tile->data[64 * 256 - 2], 128);
}

} // namespace
