#include "ZoduDideruz/GLToolkit/YGLMosaicSprite.h"

#include <gtest/gtest.h>

namespace {

TEST(YGLMosaicSpriteTest, ThePictureRepeatsFromTheBottomLeftWithTheLastColumnAndBottomRowCut)
{
    // 100 × 50 of a 32 × 32 texture: 4 × 2 cells, the last column 4 wide, the bottom row 18 high.
    std::vector<float> v = YGLMosaicSprite::mosaicVertices(100, 50, 32, 32);
    ASSERT_EQ(v.size(), 8u * 4 * 5);
    auto cell = [&](size_t k) { return &v[k * 20]; };
    struct Case {
        size_t cell;
        float left, bottom, right, top, s, t;
    };
    const Case cases[] = {
        {0, 0, 0, 32, 18, 1, 18.0f / 32}, // bottom row, first column
        {3, 96, 0, 100, 18, 4.0f / 32, 18.0f / 32},
        {4, 0, 18, 32, 50, 1, 1},
        {7, 96, 18, 100, 50, 4.0f / 32, 1},
    };
    for (const Case& c : cases) {
        const float* q = cell(c.cell);
        // (left, bottom; 0, t), (right, bottom; s, t), (right, top; s, 0), (left, top; 0, 0)
        const float expected[20] = {c.left,  c.bottom, 0, 0,   c.t, c.right, c.bottom, 0, c.s, c.t,
                                    c.right, c.top,    0, c.s, 0,   c.left,  c.top,    0, 0,   0};
        for (int i = 0; i < 20; ++i)
            EXPECT_FLOAT_EQ(q[i], expected[i]) << "cell " << c.cell << " float " << i;
    }
    // An empty frame or picture gives no cells.
    EXPECT_TRUE(YGLMosaicSprite::mosaicVertices(0, 50, 32, 32).empty());
    EXPECT_TRUE(YGLMosaicSprite::mosaicVertices(100, 50, 0, 32).empty());
}

} // namespace
