// RDP 8.0 decoding: blocks made by a Python compressor written from the protocol's token table
// (Tests/RDPCodec/zgfx.py), the token cases by hand, and the blocks that must be refused.

#include "RDP/codec/BitWriterForTests.h"
#include "RDP/codec/Zgfx.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using halvane::test::MsbBits;

struct ZgfxDeleter {
    void operator()(ZGFX_CONTEXT* z) const { zgfx_context_free(z); }
};
using Zgfx = std::unique_ptr<ZGFX_CONTEXT, ZgfxDeleter>;

struct Decoded {
    int result;
    std::vector<uint8_t> bytes;
};

Decoded decode(ZGFX_CONTEXT* z, const std::vector<uint8_t>& block)
{
    unsigned char* out = nullptr;
    unsigned int size = 0;
    Decoded d;
    d.result = zgfx_decompress(z, block.data(), unsigned(block.size()), &out, &size, 0);
    if (d.result == 1) {
        d.bytes.assign(out, out + size);
        std::free(out);
    } else {
        EXPECT_EQ(out, nullptr) << "a failed block handed out a buffer";
    }
    return d;
}

// A compressed single-segment block of the bits: header 0x24, the payload, its spare-bit count.
std::vector<uint8_t> compressedBlock(const MsbBits& bits)
{
    std::vector<uint8_t> block = {ZGFX_SEGMENTED_SINGLE, 0x24};
    std::vector<uint8_t> payload = bits.bytes();
    block.insert(block.end(), payload.begin(), payload.end());
    block.push_back(uint8_t(payload.size() * 8 - bits.count()));
    return block;
}

std::vector<uint8_t> plainBlock(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> block = {ZGFX_SEGMENTED_SINGLE, 0x04};
    block.insert(block.end(), bytes.begin(), bytes.end());
    return block;
}

void putLE(std::vector<uint8_t>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++) out.push_back(uint8_t(v >> (8 * i)));
}

std::vector<uint8_t> multipart(const std::vector<std::vector<uint8_t>>& segments, uint32_t total,
                               uint32_t count = UINT32_MAX)
{
    std::vector<uint8_t> block = {ZGFX_SEGMENTED_MULTIPART};
    putLE(block, count == UINT32_MAX ? uint32_t(segments.size()) : count, 2);
    putLE(block, total, 4);
    for (const auto& s : segments) {
        putLE(block, uint32_t(s.size()), 4);
        block.insert(block.end(), s.begin(), s.end());
    }
    return block;
}

std::vector<uint8_t> plainSegment(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> s = {0x04};
    s.insert(s.end(), bytes.begin(), bytes.end());
    return s;
}

void runScenario(const std::string& scenario, int seed)
{
    std::string script = halvane::test::sourcePath("Tests/RDPCodec/zgfx.py").string();
    std::string spec = scenario + " " + std::to_string(seed);
    std::istringstream lines(
        halvane::test::runOnBytes("/usr/bin/python3 " + script, std::vector<uint8_t>(spec.begin(), spec.end())));
    Zgfx z(zgfx_context_new(0));
    int blocks = 0;
    for (std::string line; std::getline(lines, line); blocks++) {
        if (line == "RESET") {
            zgfx_context_reset(z.get(), 0);
            continue;
        }
        std::istringstream fields(line);
        std::string block, expected;
        fields >> block >> expected;
        Decoded d = decode(z.get(), halvane::test::fromHex(block));
        ASSERT_EQ(d.result, 1) << scenario << " seed " << seed << " block " << blocks;
        ASSERT_EQ(halvane::test::hex(d.bytes.data(), d.bytes.size()), expected)
            << scenario << " seed " << seed << " block " << blocks;
    }
    EXPECT_GT(blocks, 3) << "the encoder gave too few blocks";
}

TEST(Zgfx, BlocksOfThePythonCompressorRoundTrip)
{
    HALVANE_REQUIRE_TOOL("python3");
    for (int seed = 1; seed <= 4; seed++) runScenario("roundtrip", seed);
}

TEST(Zgfx, HistoryReachesAcrossTheRingsEnd)
{
    HALVANE_REQUIRE_TOOL("python3");
    runScenario("wrap", 7);
}

TEST(Zgfx, TokenCases)
{
    Zgfx z(zgfx_context_new(0));
    // A plain segment comes back unchanged and becomes history.
    Decoded d = decode(z.get(), plainBlock({'a', 'b', 'c', 'd'}));
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.bytes, (std::vector<uint8_t>{'a', 'b', 'c', 'd'}));

    // Distance 1, count 100: 100 copies of the byte behind the write index ('d').
    // Distance token 10001 + 5 bits (1); count 100 = 64 + 36: 1, four 1 bits, 0, six extra bits.
    MsbBits match;
    match.put(17, 5).put(1, 5).put(1, 1).put(0xF, 4).put(0, 1).put(100 - 64, 6);
    d = decode(z.get(), compressedBlock(match));
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.bytes, std::vector<uint8_t>(100, 'd'));

    // A literal by its short prefix (11000 = 0x00) and by 0 + 8 bits, then distance 4 count 3
    // reaching back into the previous blocks, then an unencoded run of 2 raw bytes.
    MsbBits mixed;
    mixed.put(24, 5).put(0, 1).put('Z', 8);
    mixed.put(17, 5).put(4, 5).put(0, 1); // the history ends d, d, 0x00, 'Z': 4 back starts at a 'd' 
    mixed.put(17, 5).put(0, 5).put(2, 15);
    std::vector<uint8_t> bytes = mixed.bytes();
    // The raw run starts at the next whole byte.
    std::vector<uint8_t> block = {ZGFX_SEGMENTED_SINGLE, 0x24};
    block.insert(block.end(), bytes.begin(), bytes.end());
    block.push_back('x');
    block.push_back('y');
    block.push_back(0); // no spare bits: the run was the last thing
    d = decode(z.get(), block);
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.bytes, (std::vector<uint8_t>{0x00, 'Z', 'd', 'd', 0x00, 'x', 'y'}));

    // Bits past the payload read as zeros: payload 0x40 (0100 0000) holds a literal prefix 0 and
    // seven of its eight value bits; the eighth comes in as 0, so the literal is 0x80.
    d = decode(z.get(), {ZGFX_SEGMENTED_SINGLE, 0x24, 0x40, 0x00});
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.bytes, (std::vector<uint8_t>{0x80}));
    // Spare bits end the segment early: 0x00 0x00 with 7 spare bits holds one literal of 9 bits.
    d = decode(z.get(), {ZGFX_SEGMENTED_SINGLE, 0x24, 0x00, 0x00, 0x07});
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.bytes, (std::vector<uint8_t>{0x00}));

    // Reset rewinds the write index and keeps the bytes: distance 3 now reads the ring's end.
    zgfx_context_reset(z.get(), 0);
    EXPECT_EQ(z->HistoryIndex, 0u);
    EXPECT_EQ(z->HistoryBuffer[0], 'a');
    unsigned char* untouched = reinterpret_cast<unsigned char*>(&z);
    unsigned int size = 77, flags = 5;
    EXPECT_EQ(zgfx_compress(z.get(), block.data(), unsigned(block.size()), &untouched, &size, &flags), 1);
    EXPECT_EQ(size, 77u);
}

TEST(Zgfx, MultipartBlocks)
{
    Zgfx z(zgfx_context_new(0));
    Decoded d = decode(z.get(), multipart({plainSegment({1, 2, 3}), plainSegment({4, 5})}, 5));
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.bytes, (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    d = decode(z.get(), multipart({}, 0));
    EXPECT_EQ(d.result, 1);
    EXPECT_TRUE(d.bytes.empty());
}

TEST(Zgfx, RefusedBlocksLeaveNothingAndTheNextBlockDecodes)
{
    std::vector<uint8_t> tooLong(ZGFX_SEGMENT_OUTPUT_SIZE + 1, 7);
    MsbBits longMatch; // distance 1, count 4 << 15 (16 extra bits): past 65,536 bytes
    longMatch.put(0, 1).put('q', 8).put(17, 5).put(1, 5).put(1, 1).put(0x7FFF, 15).put(0, 1).put(0, 17);
    MsbBits shortRun; // an unencoded run of 50 bytes with 3 there
    shortRun.put(17, 5).put(0, 5).put(50, 15);
    std::vector<uint8_t> runBlock = {ZGFX_SEGMENTED_SINGLE, 0x24};
    for (uint8_t b : shortRun.bytes()) runBlock.push_back(b);
    runBlock.insert(runBlock.end(), {1, 2, 3, 0});
    const struct {
        const char* name;
        std::vector<uint8_t> block;
    } cases[] = {
        {"empty block", {}},
        {"descriptor 0xE2", {0xE2, 0x04, 1}},
        {"descriptor 0x00", {0x00, 0x04, 1}},
        {"empty segment", {ZGFX_SEGMENTED_SINGLE}},
        {"plain segment past 65,536 bytes", plainBlock(tooLong)},
        {"match past 65,536 bytes", compressedBlock(longMatch)},
        {"raw run past the segment", runBlock},
        {"multipart above the cap", multipart({plainSegment({1})}, ZGFX_MAX_UNCOMPRESSED_SIZE + 1)},
        {"multipart short of its size", multipart({plainSegment({1, 2})}, 5)},
        {"multipart past its size", multipart({plainSegment({1, 2, 3, 4, 5, 6})}, 5)},
        {"multipart count 0xFFFF", multipart({plainSegment({1, 2, 3, 4, 5})}, 5, 0xFFFF)},
        {"multipart header cut", {ZGFX_SEGMENTED_MULTIPART, 1, 0, 5}},
        {"multipart segment length past the block", {ZGFX_SEGMENTED_MULTIPART, 1, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0x04}},
    };
    Zgfx z(zgfx_context_new(0));
    for (const auto& c : cases) {
        EXPECT_EQ(decode(z.get(), c.block).result, -1) << c.name;
        Decoded next = decode(z.get(), plainBlock({9, 8, 7}));
        EXPECT_EQ(next.result, 1) << "after " << c.name;
        EXPECT_EQ(next.bytes, (std::vector<uint8_t>{9, 8, 7})) << "after " << c.name;
    }
}

} // namespace
