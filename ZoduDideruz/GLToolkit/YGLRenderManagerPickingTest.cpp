/*
 * Checks picking through a whole render manager, and its font scaling helpers on their own. The
 * picking tests allocate identifiers, run a frame so that the registrations take effect, and look
 * objects up by identifier or by pixel bytes. The font tests need no manager, as they call static
 * functions with fonts that hold nothing but a name, a style and a size.
 */
#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLRenderersHolder.h"

#include "ZoduDideruz/Bitmap/YFont.h"

#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Ranges = std::vector<YGLColorIdRanges::Range>;
// 16777214 is 0xFFFFFE, so neither 0 nor 0xFFFFFF is ever handed out.
const Ranges kAllFree = {{1, 16777214}};

class YGLRenderManagerPickingTest : public halvane::test::RenderManagerFixture {
protected:
    YGLRenderersHolder* holder() { return manager->renderersHolder(); }
};

TEST_F(YGLRenderManagerPickingTest, IdentifiersComeFromTheTopAndGoBackMerged)
{
    EXPECT_EQ(manager->freeColorIdRanges(), kAllFree);
    YSmartPtr<YGLSceneObject> a = YMake<YGLSceneObject>();
    std::vector<uint32_t> ids;
    manager->allocateColorIds(a.get(), 3, ids);
    // Taken from the top end of the range but listed in ascending order, which leaves 1 to
    // 16777211 free.
    EXPECT_EQ(ids, (std::vector<uint32_t>{16777212, 16777213, 16777214}));
    EXPECT_EQ(manager->freeColorIdRanges(), (Ranges{{1, 16777211}}));
    frame();
    for (uint32_t id : ids)
        EXPECT_EQ(holder()->objectForLookupColor(id), a.get());
    manager->freeColorIds(ids);
    // The ranges merge back into one at once, while the holder's lookups lag until a frame.
    EXPECT_EQ(manager->freeColorIdRanges(), kAllFree);
    // The registrations go with the next frame, not before.
    EXPECT_EQ(holder()->objectForLookupColor(16777213), a.get());
    frame();
    EXPECT_EQ(holder()->objectForLookupColor(16777213), nullptr);
    // Nothing asked, nothing taken.
    manager->allocateColorIds(a.get(), 0, ids);
    EXPECT_EQ(manager->freeColorIdRanges(), kAllFree);
}

TEST_F(YGLRenderManagerPickingTest, APixelNamesTheObjectRegisteredForItsColour)
{
    const uint8_t pixel[3] = {1, 2, 3};
    uint32_t id = 0;
    EXPECT_EQ(manager->objectForColorPixel(pixel, id), nullptr);
    // 1 + 512 + 196608 = 197121; the identifier is reported even though no object is registered
    // for it.
    EXPECT_EQ(id, 1u + 2u * 256u + 3u * 65536u);
    float rgba[4];
    YGLRenderManager::colorForId(id, rgba);
    EXPECT_FLOAT_EQ(rgba[0], 1 / 255.0f);
    EXPECT_FLOAT_EQ(rgba[1], 2 / 255.0f);
    EXPECT_FLOAT_EQ(rgba[2], 3 / 255.0f);
    EXPECT_FLOAT_EQ(rgba[3], 1.0f);

    YSmartPtr<YGLSceneObject> a = YMake<YGLSceneObject>();
    std::vector<uint32_t> ids;
    manager->allocateColorIds(a.get(), 1, ids);
    // Splits the identifier the way a drawn pixel would carry it, red first: 16777214 becomes
    // 0xFE, 0xFF, 0xFF.
    const uint8_t bytes[3] = {uint8_t(ids[0]), uint8_t(ids[0] >> 8), uint8_t(ids[0] >> 16)};
    EXPECT_EQ(manager->objectForColorPixel(bytes, id), nullptr) << "registered only at the frame";
    frame();
    EXPECT_EQ(manager->objectForColorPixel(bytes, id), a.get());
    EXPECT_EQ(id, ids[0]);
}

TEST_F(YGLRenderManagerPickingTest, AStoppedManagerFreesNothing)
{
    YSmartPtr<YGLSceneObject> a = YMake<YGLSceneObject>();
    std::vector<uint32_t> ids;
    manager->allocateColorIds(a.get(), 2, ids);
    manager->stop();
    manager->freeColorIds(ids);
    // 16777213 and 16777214 stay taken, because the call after stop returns nothing to the ranges.
    EXPECT_EQ(manager->freeColorIdRanges(), (Ranges{{1, 16777212}}));
    // These bytes spell 16777214, one of the two identifiers allocated above, yet the lookup finds
    // no object.
    const uint8_t pixel[3] = {0xFE, 0xFF, 0xFF};
    uint32_t id = 0;
    EXPECT_EQ(manager->objectForColorPixel(pixel, id), nullptr);
}

// A face that only carries its attributes, for comparing fonts without a font back end.
class PlainFont : public YFont {
public:
    // The attributes are set here directly, so initWithName has nothing to load and just returns
    // 0.
    PlainFont(const char* name, int32_t style, float size)
    {
        setFontName(YString::stringWithUTF8String(name).get());
        setAttributes(style, false, size);
    }
    YResult initWithName(const YString*, int32_t, bool, float) override { return 0; }
    YSmartPtr<YString> systemFontName() const override { return YString::stringWithUTF8String("Plain"); }
    YSmartPtr<YString> boldSystemFontName() const override { return YString::stringWithUTF8String("Plain Bold"); }
};

TEST(YGLRenderManagerFontTest, AScaleProductOfOneKeepsTheFontAndMatchesCompareNameStyleAndSize)
{
    YSmartPtr<YFont> font = YMake<PlainFont>("DejaVu Sans", kYFontStyleRegular, 12);
    EXPECT_EQ(YGLRenderManager::scaledFont(font.get(), 1, 1).get(), font.get());
    // 2 × 0.5 = 1, so the very same font object comes back, just as with two scales of 1.
    EXPECT_EQ(YGLRenderManager::scaledFont(font.get(), 2, 0.5f).get(), font.get());
    EXPECT_EQ(YGLRenderManager::scaledFont(nullptr, 2, 1).get(), nullptr);

    // The wanted size is 12 × 2 = 24; 24.05 still matches, so sizes are compared with some
    // tolerance.
    YSmartPtr<YFont> doubled = YMake<PlainFont>("DejaVu Sans", kYFontStyleRegular, 24.05f);
    // Exactly 24 in size, so that only the style, or the name in the next font, can cause the
    // mismatch.
    YSmartPtr<YFont> bold = YMake<PlainFont>("DejaVu Sans", kYFontStyleBold, 24);
    YSmartPtr<YFont> other = YMake<PlainFont>("DejaVu Serif", kYFontStyleRegular, 24);
    EXPECT_TRUE(YGLRenderManager::fontMatchesScale(doubled.get(), font.get(), 2, 1));
    EXPECT_TRUE(YGLRenderManager::fontMatchesScale(doubled.get(), font.get(), 1, 2));
    // 12 × 2 × 1.5 = 36, far from 24.05.
    EXPECT_FALSE(YGLRenderManager::fontMatchesScale(doubled.get(), font.get(), 2, 1.5f));
    EXPECT_FALSE(YGLRenderManager::fontMatchesScale(bold.get(), font.get(), 2, 1));
    EXPECT_FALSE(YGLRenderManager::fontMatchesScale(other.get(), font.get(), 2, 1));
    // Two missing fonts match, while one missing on either side does not.
    EXPECT_TRUE(YGLRenderManager::fontMatchesScale(nullptr, nullptr, 2, 1));
    EXPECT_FALSE(YGLRenderManager::fontMatchesScale(nullptr, font.get(), 2, 1));
    EXPECT_FALSE(YGLRenderManager::fontMatchesScale(font.get(), nullptr, 2, 1));
}

} // namespace
