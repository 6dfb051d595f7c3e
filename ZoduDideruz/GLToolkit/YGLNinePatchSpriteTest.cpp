/*
 * Checks the nine-patch sprite in two parts: the layout arithmetic of patchRects by itself, and
 * then, with a render manager, how a patch list becomes a texture list.
 */
#include "ZoduDideruz/GLToolkit/YGLNinePatchSprite.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"

#include "RizuDuvadudova/YNull.h"

#include <gtest/gtest.h>

namespace {

TEST(YGLNinePatchSpriteTest, CornersKeepTheirSizeAndEachEdgeSpansBetweenTheCornersAtItsEnds)
{
    // Corners of different heights on the right: the right edge runs from the bottom-right
    // corner's top to the top-right corner's bottom.
    const std::array<YSize, 9> sizes = {{{4, 5}, {1, 5}, {6, 7}, {4, 1}, {1, 1}, {6, 1}, {4, 3}, {1, 3}, {6, 9}}};
    // The right edge starts on the 9 high bottom-right corner, at 20 + 9 = 29, and ends under the
    // 7 high top-right one, at 70 - 7 = 63, so it is 34 high. The left corners, 5 and 3 high, give
    // the left edge 42 instead.
    std::array<YRect, 9> r = YGLNinePatchSprite::patchRects({10, 20, 100, 50}, sizes);
    struct Case {
        int patch;
        YRect rect;
    };
    const Case cases[] = {
        {0, {10, 65, 4, 5}},  {2, {104, 63, 6, 7}}, {6, {10, 20, 4, 3}},  {8, {104, 20, 6, 9}},
        {1, {14, 65, 90, 5}}, {3, {10, 23, 4, 42}}, {4, {14, 23, 90, 42}}, {5, {104, 29, 6, 34}},
        {7, {14, 20, 90, 3}},
    };
    for (const Case& c : cases) {
        const YRect& got = r[size_t(c.patch)];
        EXPECT_EQ(got.x, c.rect.x) << "patch " << c.patch;
        EXPECT_EQ(got.y, c.rect.y) << "patch " << c.patch;
        EXPECT_EQ(got.width, c.rect.width) << "patch " << c.patch;
        EXPECT_EQ(got.height, c.rect.height) << "patch " << c.patch;
    }
    // Missing corners count as nothing: the edges reach the frame's own corners.
    std::array<YSize, 9> edgesOnly{};
    // Only the top and right edges have a size. With no corners to subtract, they run the full 100
    // and 50.
    edgesOnly[1] = {1, 5};
    edgesOnly[5] = {6, 1};
    r = YGLNinePatchSprite::patchRects({0, 0, 100, 50}, edgesOnly);
    EXPECT_EQ(r[1].width, 100);
    EXPECT_EQ(r[5].height, 50);
    EXPECT_EQ(r[5].y, 0);
}

class YGLNinePatchSpriteListTest : public halvane::test::RenderManagerFixture {};

// The list has two entries, a bitmap and a null object, yet nine texture entries must come out.
TEST_F(YGLNinePatchSpriteListTest, AShortOrMixedListKeepsOneEntryPerPatch)
{
    YSmartPtr<YGLNinePatchSprite> sprite = YGLNinePatchSprite::create(manager.get());
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    list->addObject(halvane::test::sizedBitmap(4, 4, kYBitmapFormatRGBA32).get());
    list->addObject(YNull::null().get());
    sprite->setPatches(list.get());
    frame();
    ASSERT_TRUE(sprite->patchTextures());
    EXPECT_EQ(sprite->patchTextures()->count(), 9u);
    EXPECT_EQ(sprite->patches().get(), list.get());
    // Taking the patches away must drop the texture list altogether, not leave nine placeholders.
    sprite->setPatches(nullptr);
    frame();
    EXPECT_FALSE(sprite->patchTextures());
}

} // namespace
