/*
 * Checks fitsIn against a table of plane layouts and sample lengths. Most cases start from one
 * tight bi-planar layout and change a few of its fields; the packed and unknown formats are
 * spelled out in full. Each row names the length offered and whether the planes must fit it, so a
 * limit can be tested from both sides.
 */
#include "ZoduDideruz/GLToolkit/YGLVideoSpriteVideoInfo.h"

#include <gtest/gtest.h>

namespace {

using Info = YGLVideoSpriteVideoInfo;

TEST(YGLVideoSpriteVideoInfo, APlaneLayoutFitsOnlyInsideTheSamplesBytes)
{
    struct Case {
        const char* what;
        Info info;
        uint64_t length;
        bool fits;
    };
    // 64 × 48 NV12: 3072 luma bytes, then 24 rows of 32 pairs.
    const Info nv12{Info::kBiPlanar420, 64, 48, 64, 0, 32, 3072};
    // Takes the layout by value, so each change works on a copy and the shared base stays tight
    // for the other rows.
    auto with = [](Info info, auto change) {
        change(info);
        return info;
    };
    // The padded case ends with the last chroma row's own 64 bytes, not its 80-byte pitch: 3840 +
    // 80 × 23 + 64 = 5744, where full rows would need 5760.
    const Case cases[] = {
        {"tight NV12", nv12, 4608, true},
        {"one byte short", nv12, 4607, false},
        {"padded rows, last row unpadded", with(nv12, [](Info& i) { i.pitch0 = 80, i.offset1 = 80 * 48, i.pitch1 = 40; }),
         80 * 48 + 40 * 2 * 23 + 64, true},
        {"luma pitch below a row", with(nv12, [](Info& i) { i.pitch0 = 63; }), 4608, false},
        {"chroma pitch below a row", with(nv12, [](Info& i) { i.pitch1 = 31; }), 4608, false},
        {"negative offset", with(nv12, [](Info& i) { i.offset0 = -1; }), 4608, false},
        {"huge pitch", with(nv12, [](Info& i) { i.pitch0 = int64_t(1) << 50; }), 4608, false},
        {"odd width, chroma 31 wide", with(nv12, [](Info& i) { i.width = 63, i.pitch0 = 63, i.pitch1 = 31, i.offset1 = 63 * 48; }),
         63 * 48 + 31 * 2 * 24, true},
        {"one pixel wide: no chroma", with(nv12, [](Info& i) { i.width = 1, i.pitch0 = 1, i.pitch1 = 0; }), 4608, false},
        {"zero height", with(nv12, [](Info& i) { i.height = 0; }), 4608, false},
        {"beyond the largest side", with(nv12, [](Info& i) { i.width = 20000, i.pitch0 = 20000; }), 1ull << 40, false},
        {"packed", Info{Info::kPacked422, 64, 48, 128}, 6144, true},
        {"packed, odd width", Info{Info::kPacked422, 63, 48, 128}, 6144, false},
        {"packed pitch not whole texels", Info{Info::kPacked422, 64, 48, 130}, 7000, false},
        {"packed, cut short", Info{Info::kPacked422, 64, 48, 128}, 6143, false},
        {"unknown format", Info{1, 64, 48, 128}, 6144, false},
    };
    // The case's name is printed on failure, since the loop gives each row the same source line.
    for (const Case& c : cases)
        EXPECT_EQ(c.info.fitsIn(c.length), c.fits) << c.what;
}

} // namespace
