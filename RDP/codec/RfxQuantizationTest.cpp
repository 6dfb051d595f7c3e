// RemoteFX quantisation: the identities of factor 1 and factor 6, and both directions against a
// Python model of the band shifts (Tests/RDPCodec/rfx_quant.py) on random coefficients and
// factors.

#include "RDP/codec/Rfx.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

using halvane::test::hex;
// Checks rfx_dequantise and rfx_quantise, which work in place, on whole sets of 4096 coefficients.
// Seeded byte patterns make the input, so a failure repeats. The first test needs plain arithmetic
// only; the second sends one text line per case to a single Python process and compares the
// answers as hex, in the order sent.
typedef std::vector<int16_t> Coefficients;

// The remainder keeps its sign, so values lie strictly between -limit and limit.
Coefficients random(uint32_t seed, int limit)
{
    std::vector<uint8_t> bytes = halvane::test::patternBytes(8192, seed);
    Coefficients c(4096);
    std::memcpy(c.data(), bytes.data(), 8192);
    for (int16_t& v : c) v = int16_t(v % limit);
    return c;
}

TEST(RfxQuantization, FactorOneAndFactorSix)
{
    Coefficients c = random(1, 30000), d = c;
    const uint32_t ones[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    rfx_dequantise(d.data(), ones);
    EXPECT_EQ(d, c);
    // Factor 6 skips the band shift, leaving only the final rounding one: 47 gives 63 >> 5 = 1, 48
    // gives 2. d still equals c here because factor 1 shifts by 0.
    const uint32_t sixes[10] = {6, 6, 6, 6, 6, 6, 6, 6, 6, 6};
    rfx_quantise(d.data(), sixes);
    for (int i = 0; i < 4096; i++) ASSERT_EQ(d[i], int16_t((c[i] + 16) >> 5)) << i;
}

TEST(RfxQuantization, BothDirectionsAgreeWithThePythonModel)
{
    HALVANE_REQUIRE_TOOL("python3");
    struct Case {
        const char* op;
        std::vector<uint32_t> factors;
        Coefficients values;
    };
    // The 0 in ninth place belongs to HL1 and becomes a shift of 16, which clears that band.
    std::vector<Case> cases = {
        {"dequant", {6, 6, 6, 6, 7, 7, 8, 8, 8, 9}, random(2, 200)},
        {"dequant", {1, 2, 3, 4, 5, 10, 12, 15, 0, 9}, random(3, 32767)}, // shifts that wrap
        {"quant", {6, 6, 6, 6, 7, 7, 8, 8, 8, 9}, random(4, 8000)},
        {"quant", {15, 14, 13, 12, 11, 10, 9, 5, 3, 1}, random(5, 4000)},
    };
    std::string input;
    for (const Case& c : cases) {
        input += c.op;
        for (uint32_t f : c.factors) input += " " + std::to_string(f);
        input += " " + hex(c.values.data(), 8192) + "\n";
    }
    std::string script = halvane::test::sourcePath("Tests/RDPCodec/rfx_quant.py").string();
    std::istringstream model(
        halvane::test::runOnBytes("/usr/bin/python3 " + script, std::vector<uint8_t>(input.begin(), input.end())));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.factors[0]));
        Coefficients v = c.values;
        (std::string(c.op) == "quant" ? rfx_quantise : rfx_dequantise)(v.data(), c.factors.data());
        std::string expected;
        ASSERT_TRUE(std::getline(model, expected));
        // Compared as a bool, so a failure does not print both long strings.
        EXPECT_TRUE(hex(v.data(), 8192) == expected);
    }
}

} // namespace
