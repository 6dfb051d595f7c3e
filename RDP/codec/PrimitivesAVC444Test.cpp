// The AVC444 combination and split against a Python model of the YUV444 layout written from the
// protocol's description (Tests/RDPCodec/yuv444_layout.py).

#include "RDP/codec/Primitives.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using halvane::test::hex;

// A plane without padding: its step is its width, and every byte belongs to the picture, so whole
// planes can be compared.
struct Plane {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bytes;

    Plane(uint32_t w, uint32_t h) : width(w), height(h), bytes(size_t(w) * h) {}
    void randomise(std::mt19937& rng)
    {
        for (uint8_t& b : bytes) b = uint8_t(rng());
    }
};

// Three planes, with one size for Y and another shared by U and V. Giving the same size twice
// makes a YUV444 frame, half the size rounded up a YUV420 one.
struct Frame {
    Plane y, u, v;
    Frame(uint32_t yw, uint32_t yh, uint32_t cw, uint32_t ch) : y(yw, yh), u(cw, ch), v(cw, ch) {}
    void randomise(std::mt19937& rng)
    {
        y.randomise(rng), u.randomise(rng), v.randomise(rng);
    }
    // Both arrays hold nothing useful until pointers() fills them, so it must have been called
    // before a routine reads steps. They point into this frame's own vectors; a copied frame needs
    // its own call.
    uint8_t* planes[3];
    uint32_t steps[3];
    uint8_t* const* pointers()
    {
        planes[0] = y.bytes.data(), planes[1] = u.bytes.data(), planes[2] = v.bytes.data();
        steps[0] = y.width, steps[1] = u.width, steps[2] = v.width;
        return planes;
    }
};

void append(std::vector<uint8_t>& out, const Plane& p)
{
    out.insert(out.end(), p.bytes.begin(), p.bytes.end());
}

// Least significant byte first: 36 becomes 24 00 00 00.
void appendU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
}

// The script answers with one line of hex for each plane, and the callers check the number of
// lines before they index them.
std::vector<std::string> pythonPlanes(const std::vector<uint8_t>& input)
{
    std::string script = halvane::test::sourcePath("Tests/RDPCodec/yuv444_layout.py").string();
    std::istringstream lines(halvane::test::runOnBytes("/usr/bin/python3 " + script, input));
    std::vector<std::string> planes;
    for (std::string line; std::getline(lines, line);) planes.push_back(line);
    return planes;
}

struct Size {
    uint32_t width, height;
};

class PrimitivesAVC444 : public testing::TestWithParam<Size> {};

TEST_P(PrimitivesAVC444, CombineAgreesWithTheLayoutModel)
{
    HALVANE_REQUIRE_TOOL("python3");
    const uint32_t w = GetParam().width, h = GetParam().height;
    // Chroma sides are halved and rounded up, and the auxiliary Y plane is as high as the next
    // multiple of 16. For 35x27 that gives 18x14 chroma and 32 auxiliary rows.
    const uint32_t cw = (w + 1) / 2, ch = (h + 1) / 2, h16 = (h + 15) / 16 * 16;
    // The seed depends on the size alone, so a failure comes back with the same bytes on the next
    // run.
    std::mt19937 rng(w * 1000 + h);
    // Main and auxiliary together, then the auxiliary frame alone over what the first left.
    for (bool withMain : {true, false}) {
        Frame main(w, h, cw, ch), aux(w, h16, cw, ch), dst(w, h, w, h);
        // The destination starts as noise too: bytes that a combination must leave alone can then
        // be told from bytes it should have written.
        main.randomise(rng), aux.randomise(rng), dst.randomise(rng);
        std::vector<uint8_t> input;
        // The model's input: width, height, 0 for combining, a byte telling whether main counts,
        // the main planes (sent in either case), 1 and the auxiliary planes, then the old
        // destination. It has to be gathered before the call below overwrites that destination.
        appendU32(input, w), appendU32(input, h), input.push_back(0);
        input.push_back(withMain), append(input, main.y), append(input, main.u), append(input, main.v);
        input.push_back(1), append(input, aux.y), append(input, aux.u), append(input, aux.v);
        append(input, dst.y), append(input, dst.u), append(input, dst.v);

        prim_size_t roi{w, h};
        uint8_t* const* mainPlanes = main.pointers();
        uint8_t* const* auxPlanes = aux.pointers();
        uint8_t* const* dstPlanes = dst.pointers();
        // A null main source means that only the auxiliary frame has arrived.
        primitives_get()->yuv420_combine_to_yuv444(
            withMain ? const_cast<const uint8_t* const*>(mainPlanes) : nullptr, main.steps,
            const_cast<const uint8_t* const*>(auxPlanes), aux.steps, dstPlanes, dst.steps, &roi);

        std::vector<std::string> expected = pythonPlanes(input);
        ASSERT_EQ(expected.size(), 3u);
        EXPECT_EQ(hex(dst.y.bytes.data(), dst.y.bytes.size()), expected[0]) << "Y, main " << withMain;
        EXPECT_EQ(hex(dst.u.bytes.data(), dst.u.bytes.size()), expected[1]) << "U, main " << withMain;
        EXPECT_EQ(hex(dst.v.bytes.data(), dst.v.bytes.size()), expected[2]) << "V, main " << withMain;
    }
}

TEST_P(PrimitivesAVC444, SplitAgreesWithTheLayoutModel)
{
    HALVANE_REQUIRE_TOOL("python3");
    const uint32_t w = GetParam().width, h = GetParam().height;
    const uint32_t cw = (w + 1) / 2, ch = (h + 1) / 2, h16 = (h + 15) / 16 * 16;
    std::mt19937 rng(w * 7 + h);
    // main and aux start as zeros and are compared whole, so the rows that pad the auxiliary Y
    // plane to a multiple of 16 must match the model as well.
    Frame full(w, h, w, h), main(w, h, cw, ch), aux(w, h16, cw, ch);
    full.randomise(rng);
    std::vector<uint8_t> input;
    // The 1 asks the model for a split; only the full frame follows, and six planes come back.
    appendU32(input, w), appendU32(input, h), input.push_back(1);
    append(input, full.y), append(input, full.u), append(input, full.v);

    prim_size_t roi{w, h};
    uint8_t* const* src = full.pointers();
    // steps is passed as an address, so it is filled by the time the routine reads it, whichever
    // argument is evaluated first.
    primitives_get()->yuv444_split_to_yuv420(const_cast<const uint8_t* const*>(src), full.steps, main.pointers(),
                                             main.steps, aux.pointers(), aux.steps, &roi);
    std::vector<std::string> expected = pythonPlanes(input);
    ASSERT_EQ(expected.size(), 6u);
    // The order in which the model prints its planes: main first, then auxiliary, each as Y, U, V.
    const Plane* got[6] = {&main.y, &main.u, &main.v, &aux.y, &aux.u, &aux.v};
    for (int i = 0; i < 6; i++) EXPECT_EQ(hex(got[i]->bytes.data(), got[i]->bytes.size()), expected[size_t(i)]) << i;
}

// Heights that are not multiples of 16 (one odd, with an odd width), and one that is.
INSTANTIATE_TEST_SUITE_P(Sizes, PrimitivesAVC444,
                         testing::Values(Size{36, 40}, Size{35, 27}, Size{8, 5}, Size{20, 32}),
                         [](const testing::TestParamInfo<Size>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // sides are joined by an x, as in 35x27.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

} // namespace
