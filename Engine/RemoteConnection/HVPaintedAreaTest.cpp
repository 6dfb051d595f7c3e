#include "Engine/RemoteConnection/HVPaintedArea.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct CoverCase {
    const char* what;
    std::vector<YIntRect> paints;
    int64_t width, height;
    bool covered;
};

TEST(HVPaintedArea, CoversAScreenOnlyWhenEveryPixelWasPainted)
{
    const std::vector<CoverCase> cases = {
        {"nothing painted", {}, 4, 4, false},
        {"one paint of the whole screen", {{0, 0, 4, 4}}, 4, 4, true},
        {"a paint larger than the screen", {{-3, -3, 10, 10}}, 4, 4, true},
        {"two halves side by side", {{0, 0, 2, 4}, {2, 0, 2, 4}}, 4, 4, true},
        {"two halves one above the other", {{0, 2, 4, 2}, {0, 0, 4, 2}}, 4, 4, true},
        {"overlapping quarters and a middle", {{0, 0, 3, 3}, {2, 0, 2, 3}, {0, 2, 4, 2}}, 4, 4, true},
        {"spans joined out of order", {{3, 0, 1, 1}, {0, 0, 1, 1}, {1, 0, 2, 1}}, 4, 1, true},
        {"a gap of one pixel", {{0, 0, 4, 4}, {0, 0, 0, 0}}, 5, 4, false},
        {"one pixel left out in the middle", {{0, 0, 4, 1}, {0, 1, 1, 1}, {2, 1, 2, 1}, {0, 2, 4, 2}}, 4, 4, false},
        {"the same area twice is not the screen", {{0, 0, 2, 2}, {0, 0, 2, 2}}, 2, 4, false},
        {"the last row left out", {{0, 0, 4, 3}}, 4, 4, false},
        {"an empty screen is never covered", {{0, 0, 4, 4}}, 0, 0, false},
        {"far-off paints add nothing", {{1LL << 40, 0, 4, 4}, {0, -(1LL << 40), 4, 4}, {INT64_MAX, INT64_MAX, INT64_MAX, 4}}, 4, 4, false},
        {"a paint whose end overflows", {{0, 0, INT64_MAX, 4}}, 4, 4, true},
        {"a screen larger than the limit", {{0, 0, INT64_MAX, 4}}, HVPaintedArea::kLimit + 1, 4, false},
    };
    for (const CoverCase& c : cases) {
        SCOPED_TRACE(c.what);
        HVPaintedArea area;
        for (const YIntRect& paint : c.paints) area.add(paint);
        EXPECT_EQ(area.covers(c.width, c.height), c.covered);
    }
}

TEST(HVPaintedArea, ClearStartsOver)
{
    HVPaintedArea area;
    area.add({0, 0, 8, 8});
    ASSERT_TRUE(area.covers(8, 8));
    area.clear();
    EXPECT_FALSE(area.covers(8, 8));
    area.add({0, 0, 8, 4});
    area.add({0, 4, 8, 4});
    EXPECT_TRUE(area.covers(8, 8));
}

TEST(HVPaintedArea, ManyThinPaintsMergeIntoOneSpanARow)
{
    // A server that paints a 1920-wide row one pixel at a time, in a scattered order.
    HVPaintedArea area;
    for (int64_t i = 0; i < 1920; ++i) area.add({(i * 7) % 1920, 0, 1, 2});
    EXPECT_TRUE(area.covers(1920, 2));
    EXPECT_FALSE(area.covers(1921, 2));
}

} // namespace
