// MPPC decoding against sequences made by a Python encoder written from the protocol's code
// tables (Tests/RDPCodec/mppc.py), the flag cases and the payloads that must be refused.

#include "RDP/codec/BitWriterForTests.h"
#include "RDP/codec/BulkDecompression.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"

#include "RizuDuvadudova/YLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using halvane::test::MsbBits;

// bulk_context_free also releases the history and the offset cache, which the context holds as
// separate allocations.
struct DecDeleter {
    void operator()(rdp_mppc_dec* d) const { bulk_context_free(d); }
};
using Dec = std::unique_ptr<rdp_mppc_dec, DecDeleter>;

// The script writes "." for an empty field, since reading by whitespace would otherwise skip it
// and shift the fields after it.
std::vector<uint8_t> fromField(const std::string& field)
{
    return field == "." ? std::vector<uint8_t>() : halvane::test::fromHex(field);
}

// Copies the window out, because a later call may overwrite the history it lies in.
std::vector<uint8_t> outputOf(const rdp_mppc_dec* dec, uint32_t offset, uint32_t length)
{
    return std::vector<uint8_t>(dec->history_buf + offset, dec->history_buf + offset + length);
}

struct Result {
    int ok;
    uint32_t offset, length;
};

// Offset and length start at 0xFFFFFFFF so that values the decoder never set can't pass for real
// ones; a type 3 payload, for example, fails before either is written.
Result decompress(rdp_mppc_dec* dec, const std::vector<uint8_t>& data, int flags)
{
    Result r{0, 0xFFFFFFFF, 0xFFFFFFFF};
    r.ok = mppc_decompress(dec, data.data(), int(data.size()), flags, &r.offset, &r.length);
    return r;
}

// The parameter is the compression type from the flags byte: 0 for RDP 4.0, 1 for RDP 5.0.
class BulkDecompressionPython : public testing::TestWithParam<int> {};

// History, position and output carry over a sequence exactly as the encoder's model of the receiver.
TEST_P(BulkDecompressionPython, SequencesOfTheEncoderDecode)
{
    HALVANE_REQUIRE_TOOL("python3");
    const int type = GetParam();
    std::string script = halvane::test::sourcePath("Tests/RDPCodec/mppc.py").string();
    for (int seed = 1; seed <= 4; seed++) {
        std::string spec = "encode " + std::to_string(type) + " " + std::to_string(seed) + " 25";
        std::istringstream lines(
            halvane::test::runOnBytes("/usr/bin/python3 " + script, std::vector<uint8_t>(spec.begin(), spec.end())));
        // One context serves the whole sequence of a seed, as later payloads may copy from the
        // output of earlier ones.
        Dec dec(bulk_context_new());
        int payloads = 0;
        for (std::string line; std::getline(lines, line); payloads++) {
            std::istringstream fields(line);
            int flags = 0;
            uint32_t offset = 0;
            std::string payload, output;
            // Each line holds the flags, the payload, the expected offset and the expected output.
            fields >> flags >> payload >> offset >> output;
            Result r = decompress(dec.get(), fromField(payload), flags);
            ASSERT_EQ(r.ok, 1) << "seed " << seed << " payload " << payloads;
            ASSERT_EQ(r.offset, offset) << "seed " << seed << " payload " << payloads;
            ASSERT_EQ(outputOf(dec.get(), r.offset, r.length), fromField(output))
                << "seed " << seed << " payload " << payloads;
        }
        // Without this count a script that printed nothing would pass, as the loop would check
        // nothing.
        EXPECT_EQ(payloads, 25);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, BulkDecompressionPython, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) { return info.param ? "RDP5" : "RDP4"; });

// Steps of 13 alone would repeat every 256 bytes; i >> 8 shifts each block by one, so with seed 3
// byte 0 is 3 and byte 256 is 4, and a window misplaced by 256 shows.
std::vector<uint8_t> pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; i++) v[i] = uint8_t(seed + i * 13 + (i >> 8));
    return v;
}

// RDP 5.0 items: a literal below 0x80, a copy with an offset below 64.
MsbBits& literal(MsbBits& w, uint8_t b)
{
    return b < 0x80 ? w.put(0, 1).put(b, 7) : w.put(2, 2).put(b & 0x7F, 7);
}

// Needs an offset from 1 to 63, as offset 0 carries no length, and a length of at least 3.
MsbBits& shortCopy(MsbBits& w, uint32_t offset, uint32_t length)
{
    w.put(0x1F, 5).put(offset, 6);
    if (length == 3) return w.put(0, 1);
    unsigned k = 0;
    while ((2u << (k + 1)) <= length) k++;
    // Length 10 gives k = 2: bits 11, 0, then 10 - 8 = 2 in three bits, 010. readLength turns them
    // back into 8 + 2.
    return w.put((1u << k) - 1, k).put(0, 1).put(length - (2u << k), k + 1);
}

TEST(BulkDecompression, FlagCases)
{
    Dec dec(bulk_context_new());
    // Uncompressed, type 1: appended and handed back at the previous position.
    std::vector<uint8_t> first = pattern(100, 1), second = pattern(50, 2);
    Result r = decompress(dec.get(), first, PACKET_COMPR_TYPE_64K);
    EXPECT_EQ(r.ok, 1);
    EXPECT_EQ(r.offset, 0u);
    r = decompress(dec.get(), second, PACKET_COMPR_TYPE_64K);
    EXPECT_EQ(r.offset, 100u);
    EXPECT_EQ(outputOf(dec.get(), r.offset, r.length), second);

    // A copy of length 10 at offset 1 repeats the byte before it.
    MsbBits w;
    literal(w, 0x41);
    shortCopy(w, 1, 10);
    // The 25 bits are padded to 32. The seven spare zeros are fewer than the 8 bits decodeMppc
    // needs to go on, so they don't become a literal.
    r = decompress(dec.get(), w.bytes(), PACKET_COMPR_TYPE_64K | PACKET_COMPRESSED);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(outputOf(dec.get(), r.offset, r.length), std::vector<uint8_t>(11, 0x41));

    // Fill the whole history, then at front: a copy reaching before the start reads its end.
    Dec full(bulk_context_new());
    std::vector<uint8_t> all = pattern(RDP_MPPC_HISTORY_SIZE, 3);
    for (size_t at = 0; at < all.size(); at += 16384)
        decompress(full.get(), std::vector<uint8_t>(all.begin() + ptrdiff_t(at), all.begin() + ptrdiff_t(at + 16384)),
                   PACKET_COMPR_TYPE_64K);
    MsbBits back;
    // At position 0 offset 5 wraps to 65531, so the copy takes the last five bytes. At front moves
    // the position but leaves the contents for this type.
    shortCopy(back, 5, 5);
    r = decompress(full.get(), back.bytes(), PACKET_COMPR_TYPE_64K | PACKET_COMPRESSED | PACKET_AT_FRONT);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.offset, 0u);
    EXPECT_EQ(outputOf(full.get(), 0, 5), std::vector<uint8_t>(all.end() - 5, all.end()));

    // Flushed with at front: offset 0, the history zeroed, and the RDP 6.0 offset cache cleared.
    dec->offset_cache[0] = 7, dec->offset_cache[3] = 9;
    // 161 bytes were written by now (100 + 50 + 11). At front alone would report offset 161; the
    // flush is handled after it and sets 0.
    r = decompress(dec.get(), {}, PACKET_COMPR_TYPE_RDP6 | PACKET_FLUSHED | PACKET_AT_FRONT);
    EXPECT_EQ(r.ok, 1);
    EXPECT_EQ(r.offset, 0u);
    EXPECT_EQ(dec->offset_cache[0], 0);
    EXPECT_EQ(dec->offset_cache[3], 0);
    // This byte held 66 from the first pattern, so zero proves the clearing.
    EXPECT_EQ(dec->history_buf[5], 0);
}

TEST(BulkDecompression, Rdp6AtFrontKeepsTheLast32768Bytes)
{
    Dec dec(bulk_context_new());
    std::vector<uint8_t> bytes = pattern(40000, 4);
    decompress(dec.get(), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20000), PACKET_COMPR_TYPE_RDP6);
    decompress(dec.get(), std::vector<uint8_t>(bytes.begin() + 20000, bytes.end()), PACKET_COMPR_TYPE_RDP6);
    Result r = decompress(dec.get(), {1, 2, 3}, PACKET_COMPR_TYPE_RDP6 | PACKET_AT_FRONT);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.offset, 32768u);
    // Of the 40000 bytes the first 7232 are dropped and the rest move to the start.
    EXPECT_EQ(outputOf(dec.get(), 0, 32768), std::vector<uint8_t>(bytes.end() - 32768, bytes.end()));
    EXPECT_EQ(outputOf(dec.get(), r.offset, r.length), (std::vector<uint8_t>{1, 2, 3}));

    // With fewer bytes written, all of them stay and nothing before the start is read.
    Dec young(bulk_context_new());
    std::vector<uint8_t> few = pattern(100, 5);
    decompress(young.get(), few, PACKET_COMPR_TYPE_RDP6);
    r = decompress(young.get(), {}, PACKET_COMPR_TYPE_RDP6 | PACKET_AT_FRONT);
    EXPECT_EQ(r.offset, 100u);
    EXPECT_EQ(outputOf(young.get(), 0, 100), few);
}

TEST(BulkDecompression, TypesAndTheirLogLines)
{
    Dec dec(bulk_context_new());
    halvane::test::LogCapture log;
    // Type 3 is refused silently, while the undefined type 5 leaves a log line.
    EXPECT_EQ(decompress(dec.get(), {1}, 3).ok, 0);
    EXPECT_TRUE(log.records().empty());
    EXPECT_EQ(decompress(dec.get(), {1}, 5).ok, 0);
    EXPECT_TRUE(log.contains("mmpc_dec", kYLogLevelDebug, "invalid RDP compression code 0x05"));
    // A zeroed context has no history buffer and must be refused before any pointer arithmetic on
    // it.
    rdp_mppc_dec none{};
    uint32_t offset = 0, length = 0;
    EXPECT_EQ(mppc_decompress(&none, nullptr, 0, PACKET_COMPR_TYPE_64K, &offset, &length), 0);
    EXPECT_TRUE(log.contains("mmpc_dec", kYLogLevelDebug, "decompress_rdp_5: null"));
    // A null payload is accepted when its length is 0.
    EXPECT_EQ(decompress_rdp(dec.get(), nullptr, 0, PACKET_COMPR_TYPE_8K, &offset, &length), 1);
    EXPECT_TRUE(log.contains("mmpc_dec", kYLogLevelDebug, "decompress_rdp_4:"));
}

TEST(BulkDecompression, CorruptPayloadsFailWithoutWritingPastTheHistory)
{
    const int compressed5 = PACKET_COMPR_TYPE_64K | PACKET_COMPRESSED;
    struct Case {
        const char* name;
        size_t fill; // bytes written before the payload
        int flags;
        MsbBits bits;
    };
    std::vector<Case> cases;
    {
        // Ten literals at 6 bytes before the end: the seventh would pass it.
        Case c{"output past the end", RDP_MPPC_HISTORY_SIZE - 6, compressed5, {}};
        for (int i = 0; i < 10; i++) literal(c.bits, uint8_t(i));
        cases.push_back(c);
    }
    {
        Case c{"copy past the end", RDP_MPPC_HISTORY_SIZE - 6, compressed5, {}};
        // Only 6 bytes are left for a copy of 10. The whole length is checked first, so no part of
        // it is written.
        shortCopy(c.bits, 1, 10);
        cases.push_back(c);
    }
    {
        // 110 and 16 bits: 2368 + 65535 reaches further back than the history holds.
        Case c{"offset beyond the history", 100, compressed5, {}};
        // The closing zero bit supplies a valid length of 3, so the refusal comes from the offset
        // and not from a cut payload.
        c.bits.put(0x6, 3).put(0xFFFF, 16).put(0, 1);
        cases.push_back(c);
    }
    {
        Case c{"cut inside an offset", 100, compressed5, {}};
        // Padding to two bytes leaves 13 bits after the prefix, still short of 16.
        c.bits.put(0x6, 3).put(0x12, 6); // 16 value bits announced, 6 there
        cases.push_back(c);
    }
    {
        Case c{"cut inside a length", 100, compressed5, {}};
        // These are exactly 24 bits, so no padding adds to the length's value bits.
        c.bits.put(0x1F, 5).put(4, 6).put(0x7FF, 11).put(0, 1).put(1, 1); // 12 length bits announced, 1 there
        cases.push_back(c);
    }
    {
        // RDP 4.0 lengths stop at 11 one bits; 12 is a corrupt payload, not a copy of nothing.
        Case c{"length run too long", 100, PACKET_COMPR_TYPE_8K | PACKET_COMPRESSED, {}};
        // The 13 value bits are all there, and the length they would give, 8192, would fit the
        // history: only the limit on one bits can refuse it.
        c.bits.put(0xF, 4).put(4, 6).put(0xFFF, 12).put(0, 1).put(0, 13);
        cases.push_back(c);
    }
    {
        Case c{"uncompressed past the end", RDP_MPPC_HISTORY_SIZE - 2, PACKET_COMPR_TYPE_64K, {}};
        // Three bytes for the two that are left: an uncompressed payload is appended whole or not
        // at all.
        c.bits.put(0xABCDEF, 24);
        cases.push_back(c);
    }
    {
        Case c{"RDP 6.0 compressed", 0, PACKET_COMPR_TYPE_RDP6 | PACKET_COMPRESSED, {}};
        c.bits.put(0x1234, 16);
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        Dec dec(bulk_context_new());
        std::vector<uint8_t> before = pattern(c.fill, 9);
        for (size_t at = 0; at < c.fill; at += 16384) {
            size_t n = std::min<size_t>(16384, c.fill - at);
            // Only the type bits are passed, so the filling is appended uncompressed.
            decompress(dec.get(), std::vector<uint8_t>(before.begin() + ptrdiff_t(at), before.begin() + ptrdiff_t(at + n)),
                       c.flags & PACKET_COMPR_TYPE_MASK);
        }
        Result r = decompress(dec.get(), c.bits.bytes(), c.flags);
        EXPECT_EQ(r.ok, 0) << c.name;
        // What was stored before stays, and the position does not move.
        EXPECT_EQ(outputOf(dec.get(), 0, uint32_t(c.fill)), before) << c.name;
        // The first case does write six literals beyond the fill before it fails, but
        // decompressMppc stores the new position only on success.
        EXPECT_EQ(size_t(dec->history_ptr - dec->history_buf), c.fill) << c.name;
    }
}

} // namespace
