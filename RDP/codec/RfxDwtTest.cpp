// The RemoteFX wavelet: the worked examples of a flat component and of one high-pass value, both
// directions against a Python model of the transform on random coefficients whose sums wrap at
// 16 bits (Tests/RDPCodec/rfx_dwt.py), and the lowest band's differential coding.

#include "RDP/codec/RfxDwt.h"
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
typedef std::vector<int16_t> Coefficients;

TEST(RfxDwt, FlatLowestBandGivesAFlatComponent)
{
    Coefficients c(4096, 0), scratch(4096, 0x5555);
    for (int i = 0; i < 64; i++) c[RFX_BAND_LL3 + i] = 16;
    rfx_dwt_2d_inverse(c.data(), scratch.data());
    EXPECT_EQ(c, Coefficients(4096, 16));
}

TEST(RfxDwt, OneHighPassValueOfTheFirstLevel)
{
    // LL all 0 and HL[0] = 1: the low rows of the horizontal pass, and with no vertical high
    // band the first output row is that row.
    Coefficients block(256, 0), scratch(4096, 0);
    block[0] = 1;
    rfx_dwt_inverse_level(block.data(), scratch.data(), 8);
    EXPECT_EQ(Coefficients(scratch.begin(), scratch.begin() + 16),
              (Coefficients{-1, 1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Coefficients(block.begin(), block.begin() + 16), Coefficients(scratch.begin(), scratch.begin() + 16));
}

Coefficients randomCoefficients(uint32_t seed, int16_t limit)
{
    std::vector<uint8_t> bytes = halvane::test::patternBytes(8192, seed);
    Coefficients c(4096);
    std::memcpy(c.data(), bytes.data(), 8192);
    if (limit != 0)
        for (int16_t& v : c) v = int16_t(v % limit);
    return c;
}

// Small values as a picture gives them, full 16-bit values whose sums wrap, and a sparse set of
// the extremes.
std::vector<Coefficients> modelCases()
{
    std::vector<Coefficients> cases = {randomCoefficients(1, 64), randomCoefficients(2, 2048),
                                       randomCoefficients(3, 0), randomCoefficients(4, 0)};
    Coefficients sparse(4096, 0);
    for (int i = 0; i < 4096; i += 37) sparse[i] = int16_t(i % 5 == 0 ? 32767 : -32768);
    cases.push_back(sparse);
    return cases;
}

// Each case through the transform and through the Python model run with `option`.
void expectModel(void (*transform)(int16_t*, int16_t*), const std::string& option)
{
    std::vector<Coefficients> cases = modelCases();
    std::string input;
    for (const Coefficients& c : cases) input += hex(c.data(), c.size() * 2) + "\n";
    std::string script = halvane::test::sourcePath("Tests/RDPCodec/rfx_dwt.py").string();
    std::istringstream model(halvane::test::runOnBytes("/usr/bin/python3 " + script + option,
                                                       std::vector<uint8_t>(input.begin(), input.end())));
    for (size_t i = 0; i < cases.size(); i++) {
        SCOPED_TRACE("case " + std::to_string(i));
        Coefficients c = cases[i], scratch(4096, 0);
        transform(c.data(), scratch.data());
        std::string expected;
        ASSERT_TRUE(std::getline(model, expected));
        EXPECT_EQ(hex(c.data(), c.size() * 2), expected);
    }
}

TEST(RfxDwt, InverseAgreesWithThePythonModel)
{
    HALVANE_REQUIRE_TOOL("python3");
    expectModel(rfx_dwt_2d_inverse, "");
}

TEST(RfxDwt, ForwardAgreesWithThePythonModel)
{
    HALVANE_REQUIRE_TOOL("python3");
    expectModel(rfx_dwt_2d_forward, " --forward");
}

TEST(RfxDwt, ForwardThenInverseComesClose)
{
    // Not exact by design; a smooth 64 x 64 ramp comes back within a few steps.
    Coefficients c(4096), scratch(4096, 0);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) c[y * 64 + x] = int16_t(x * 20 + y * 12 - 1000);
    Coefficients original = c;
    rfx_dwt_2d_forward(c.data(), scratch.data());
    EXPECT_NE(c, original);
    rfx_dwt_2d_inverse(c.data(), scratch.data());
    for (int i = 0; i < 4096; i++) ASSERT_NEAR(c[i], original[i], 8) << i;
}

TEST(RfxDwt, LowestBandDeltaCoding)
{
    Coefficients v = {1, 2, 3};
    rfx_ll3_delta_decode(v.data(), 3);
    EXPECT_EQ(v, (Coefficients{1, 3, 6}));
    rfx_ll3_delta_encode(v.data(), 3);
    EXPECT_EQ(v, (Coefficients{1, 2, 3}));
    Coefficients one = {7};
    rfx_ll3_delta_decode(one.data(), 1);
    rfx_ll3_delta_encode(one.data(), 1);
    EXPECT_EQ(one, Coefficients{7});
    // Running sums wrap at 16 bits, and the encoding undoes them.
    Coefficients wrapping = {32767, 1, -2};
    rfx_ll3_delta_decode(wrapping.data(), 3);
    EXPECT_EQ(wrapping, (Coefficients{32767, -32768, 32766}));
    rfx_ll3_delta_encode(wrapping.data(), 3);
    EXPECT_EQ(wrapping, (Coefficients{32767, 1, -2}));
}

} // namespace
