// RLGR against a Python coder written from the document's pseudo-code (Tests/RDPCodec/rlgr.py):
// its streams decode exactly here and ours decode exactly there, in both modes, for sparse,
// dense, large and all-zero coefficient sets; and the decoder's limits: a stream that ends early,
// a run longer than the room, an encoder output that would pass its capacity.

#include "RDP/codec/RfxRlgr.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using halvane::test::fromHex;
using halvane::test::hex;
// Runs the encoder and decoder on seeded coefficient lists, first against a Python process and
// then alone at their limits. encode() trims a stream to the bytes used, and python() sends a
// batch of requests and returns the answer lines. The two Python tests queue requests and read
// answers in the same order, mode first and then set, so a running index pairs them; this relies
// on sets() building equal lists at each call. The other tests prefill the output and check that
// the part out of bounds is unchanged.
typedef std::vector<int16_t> Coefficients;
typedef std::vector<uint8_t> Bytes;

// Each value takes three bytes: two form a 16-bit number, low byte first, and the third makes it
// zero when its remainder by 100 is below zeroPercent. A limit of 0 keeps the full 16-bit range;
// otherwise the value stays strictly inside the limit and may still come out as zero.
Coefficients pattern(size_t n, uint32_t seed, int zeroPercent, int limit)
{
    Bytes r = halvane::test::patternBytes(n * 3, seed);
    Coefficients c(n);
    for (size_t i = 0; i < n; i++) {
        int v = int16_t(uint16_t(r[3 * i] | (r[3 * i + 1] << 8)));
        c[i] = int16_t(r[3 * i + 2] % 100 < zeroPercent ? 0 : limit ? v % limit : v);
    }
    return c;
}

struct Set {
    const char* name;
    Coefficients values;
};

std::vector<Set> sets()
{
    Coefficients runs(4096, 0);
    // Runs of 299 zeros between single values. Where i % 7 - 3 is 0, as at i = 1200, a 9 stands
    // in, since a zero there would merge two runs.
    for (int i = 0; i < 4096; i += 300) runs[i] = int16_t(i % 7 - 3 ? i % 7 - 3 : 9);
    Coefficients extremes = pattern(4096, 9, 20, 0);
    // The magnitude 32768 does not fit in int16_t, so the coder has to widen this value before
    // negating it.
    extremes[5] = -32768;
    extremes[6] = 32767;
    // With an odd count RLGR3 can be left with a last value that has no partner; the encoder pairs
    // it with 0 and the decoder drops the surplus for lack of room.
    return {
        {"picture-like", pattern(4096, 1, 85, 40)},
        {"long runs", runs},
        {"dense small", pattern(4096, 2, 10, 6)},
        {"large values", extremes},
        {"all zero", Coefficients(4096, 0)},
        {"odd count", pattern(4095, 3, 50, 300)},
        {"ends in a run", [] {
             // The last 1096 values are zero, so the encoder reaches the count with no value to
             // end its run.
             Coefficients c = pattern(4096, 4, 60, 20);
             std::fill(c.begin() + 3000, c.end(), 0);
             return c;
         }()},
    };
}

// Where two coefficient lists first differ, for a short failure message.
std::string difference(const Coefficients& a, const Coefficients& b)
{
    // Lengths are compared only when the common part agrees; an empty result means the lists are
    // equal.
    for (size_t i = 0; i < std::min(a.size(), b.size()); i++)
        if (a[i] != b[i]) return "at " + std::to_string(i) + ": " + std::to_string(a[i]) + " vs " + std::to_string(b[i]);
    return a.size() == b.size() ? "" : "sizes " + std::to_string(a.size()) + " vs " + std::to_string(b.size());
}

Coefficients fromHex16(const std::string& text)
{
    Bytes b = fromHex(text);
    Coefficients c(b.size() / 2);
    std::memcpy(c.data(), b.data(), c.size() * 2);
    return c;
}

// Runs the Python coder on the lines, one answer per line.
std::vector<std::string> python(const std::vector<std::string>& lines)
{
    std::string input;
    for (const std::string& l : lines) input += l + "\n";
    std::string script = halvane::test::sourcePath("Tests/RDPCodec/rlgr.py").string();
    // A missing answer shows only as a shorter list, so callers check the size before they index
    // it.
    std::istringstream out(halvane::test::runOnBytes("/usr/bin/python3 " + script, Bytes(input.begin(), input.end())));
    std::vector<std::string> answers;
    for (std::string line; std::getline(out, line);) answers.push_back(line);
    return answers;
}

Bytes encode(int mode, const Coefficients& c)
{
    // The encoder ORs bits in, so the buffer starts zeroed. kr begins at 1: a first value of 30000
    // is coded as 29999, whose unary part is 14999 ones, about 1875 bytes. That one code lifts kr
    // to 10, and later ones are far shorter, so 32 bytes per value serve for the list as a whole.
    Bytes out(c.size() * 32 + 16, 0); // room for the slow start of very large values
    int n = rlgr_encode_coefficients(mode, c.data(), int(c.size()), out.data(), int(out.size()));
    out.resize(size_t(n));
    return out;
}

TEST(RfxRlgr, PythonStreamsDecodeExactly)
{
    HALVANE_REQUIRE_TOOL("python3");
    std::vector<std::string> lines;
    for (int mode : {1, 3})
        for (const Set& s : sets()) lines.push_back("enc " + std::to_string(mode) + " " + hex(s.values.data(), s.values.size() * 2));
    std::vector<std::string> streams = python(lines);
    ASSERT_EQ(streams.size(), lines.size());
    // The requests name the modes 1 and 3 while the constants are 0 and 1; both loops take RLGR1
    // first, which keeps i in step.
    size_t i = 0;
    for (int mode : {RLGR1, RLGR3})
        for (const Set& s : sets()) {
            SCOPED_TRACE(std::string(s.name) + (mode == RLGR1 ? " RLGR1" : " RLGR3"));
            Bytes stream = fromHex(streams[i++]);
            // The filler exposes a value the decoder counted but did not write; a zero fill would
            // hide it among the real zeros.
            Coefficients out(s.values.size(), 0x5a5a);
            EXPECT_EQ(rfx_rlgr_decode(mode, stream.data(), int(stream.size()), out.data(), int(out.size())),
                      int(out.size()));
            EXPECT_EQ(difference(out, s.values), "");
            // The same bytes from our encoder.
            EXPECT_TRUE(encode(mode, s.values) == stream);
        }
}

TEST(RfxRlgr, OurStreamsDecodeExactlyInPython)
{
    HALVANE_REQUIRE_TOOL("python3");
    std::vector<std::string> lines;
    for (int mode : {RLGR1, RLGR3})
        for (const Set& s : sets()) {
            Bytes stream = encode(mode, s.values);
            // The count goes along because the stream does not carry it.
            lines.push_back("dec " + std::string(mode == RLGR1 ? "1 " : "3 ") + std::to_string(s.values.size()) + " " +
                            hex(stream.data(), stream.size()));
        }
    std::vector<std::string> decoded = python(lines);
    ASSERT_EQ(decoded.size(), lines.size());
    size_t i = 0;
    for (int mode : {RLGR1, RLGR3})
        for (const Set& s : sets()) {
            SCOPED_TRACE(std::string(s.name) + (mode == RLGR1 ? " RLGR1" : " RLGR3"));
            EXPECT_EQ(difference(fromHex16(decoded[i++]), s.values), "");
        }
}

TEST(RfxRlgr, StreamEndingEarlyGivesFewerValuesAndLeavesTheRest)
{
    for (int mode : {RLGR1, RLGR3}) {
        Coefficients c = pattern(4096, 5, 5, 100);
        Bytes stream = encode(mode, c);
        Coefficients out(4096, 0x7777);
        int n = rfx_rlgr_decode(mode, stream.data(), int(stream.size() / 2), out.data(), 4096);
        EXPECT_GT(n, 0);
        EXPECT_LT(n, 4096);
        // What was decoded before the cut must be exact. The rest keeps its filler, because
        // clearing it is left to the caller, as decodeComponent does.
        EXPECT_EQ(Coefficients(out.begin(), out.begin() + n), Coefficients(c.begin(), c.begin() + n));
        EXPECT_EQ(Coefficients(out.begin() + n, out.end()), Coefficients(size_t(4096 - n), 0x7777));
    }
    // Null input and a size of 0 are each refused before anything is written.
    int16_t untouched = 1;
    EXPECT_EQ(rfx_rlgr_decode(RLGR1, nullptr, 4, &untouched, 1), 0);
    EXPECT_EQ(rfx_rlgr_decode(RLGR1, reinterpret_cast<const uint8_t*>("\x80"), 0, &untouched, 1), 0);
    EXPECT_EQ(untouched, 1);
}

TEST(RfxRlgr, RunsAndPairsStopAtTheRequestedCount)
{
    struct Case {
        const char* name;
        int mode;
        Coefficients values;
        int room;
    };
    Coefficients longRun(200, 0);
    longRun[199] = 5;
    // With room for 50, the complete runs grow as 2, 2, 4, 4, 8, 8, 16, 16; the eighth would reach
    // 60 and is cut. With room for 199, the zeros fit exactly and the 5 is read but dropped.
    Case cases[] = {
        {"run longer than the room", RLGR1, longRun, 50},
        {"value ending a run just past the room", RLGR1, longRun, 199},
        {"second value of a pair", RLGR3, pattern(9, 6, 0, 30), 7},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        Bytes stream = encode(t.mode, t.values);
        // Eight spare values keep the filler visible past the room even when the room is nearly
        // the whole list.
        Coefficients out(t.values.size() + 8, 0x7777);
        EXPECT_EQ(rfx_rlgr_decode(t.mode, stream.data(), int(stream.size()), out.data(), t.room), t.room);
        EXPECT_EQ(Coefficients(out.begin(), out.begin() + t.room),
                  Coefficients(t.values.begin(), t.values.begin() + t.room));
        EXPECT_EQ(Coefficients(out.begin() + t.room, out.end()), Coefficients(out.size() - size_t(t.room), 0x7777));
    }
    // Zero padding in run mode reads as complete runs: one zero byte fills a small room with zeros.
    Coefficients out(8, 0x7777);
    // Decoding starts with k = 1: the first 0 bit gives two zeros and the second is cut to one,
    // which fills the room of 3.
    EXPECT_EQ(rfx_rlgr_decode(RLGR3, reinterpret_cast<const uint8_t*>("\0"), 1, out.data(), 3), 3);
    EXPECT_EQ(out, (Coefficients{0, 0, 0, 0x7777, 0x7777, 0x7777, 0x7777, 0x7777}));
}

TEST(RfxRlgr, EncoderNeverWritesPastItsCapacity)
{
    Coefficients c = pattern(4096, 7, 0, 0);
    Bytes full = encode(RLGR1, c);
    // The full stream must be longer than 100 bytes, or the capacity below would not cut anything.
    ASSERT_GT(full.size(), 100u);
    Bytes out(164, 0);
    // Coding carries on past the capacity with its bytes dropped, so the first 100 match the full
    // stream and the result is held at 100.
    EXPECT_EQ(rlgr_encode_coefficients(RLGR1, c.data(), 4096, out.data(), 100), 100);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 100), Bytes(full.begin(), full.begin() + 100));
    EXPECT_EQ(Bytes(out.begin() + 100, out.end()), Bytes(64, 0));
}

} // namespace
