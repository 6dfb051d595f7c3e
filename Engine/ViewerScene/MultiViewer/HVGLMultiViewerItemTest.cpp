// One thumbnail: the picture scaled into the area above the footer (never enlarged) and centred,
// drawn where the read-back shows it; the placeholder without a picture; the footer's texts and
// the hint; the reported scale; the reload spinner; and the fade that also stops taps.

#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerTestSupport.h"

#include "Engine/ViewerScene/Layers/HVGLLayerHolder.h"
#include "Engine/ViewerScene/Layers/HVGLShadowSprite.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerFooter.h"
#include "Engine/ViewerScene/Widgets/HVGLDimmer.h"
#include "Engine/ViewerScene/Widgets/HVGLSpinner.h"

#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"

#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

// The framebuffer keeps red in the low byte while viewPixel reports 0xRRGGBB, so a kRed area is
// expected back as 0xFF0000.
constexpr uint32_t kRed = 0xFF0000FFu, kGreen = 0xFF00FF00u, kBlue = 0xFFFF0000u, kWhite = 0xFFFFFFFFu;

// Four quadrants: red, green on top, blue, white below (0xAABBGGRR).
YSmartPtr<RFBFramebuffer> quadrantDesktop(int64_t width, int64_t height, bool complete = true)
{
    YSmartPtr<RFBFramebuffer> framebuffer = YMake<RFBFramebuffer>(0);
    framebuffer->setInternalFormat(kYBitmapFormatRGBA32);
    framebuffer->setPhysicalSize(width, height);
    // The right and lower quadrants take the remainder, so an odd size is still filled: a width of
    // 5 splits into 2 and 3.
    int64_t w = width / 2, h = height / 2;
    framebuffer->fillRectRGBA(kRed, {0, 0, w, h});
    framebuffer->fillRectRGBA(kGreen, {w, 0, width - w, h});
    framebuffer->fillRectRGBA(kBlue, {0, h, w, height - h});
    framebuffer->fillRectRGBA(kWhite, {w, h, width - w, height - h});
    framebuffer->setComplete(complete);
    return framebuffer;
}

YSmartPtr<YString> text(const char* utf8) { return YString::stringWithUTF8String(utf8); }

class HVGLMultiViewerItemTest : public MultiViewerFixture {
protected:
    // One item in a tall view whose fitted tile is 300 × 260 with the 35-point footer, at (14, 57).
    void startOneTile()
    {
        start(328, 367, 1);
        settle();
        // A fatal assertion only leaves this helper, so each test calls it inside
        // ASSERT_NO_FATAL_FAILURE to stop as well. The exact frame matters because the tests work
        // out their pixel positions from 14, 57 and the footer's 35.
        ASSERT_TRUE(sameRect(item(0)->appliedFrame(), {14, 57, 300, 260}));
    }
    const YGLMatrix4& holderTransform() { return item(0)->layerHolder()->appliedTransform(); }
    std::string hint()
    {
        // A missing hint becomes "(none)", so that a comparison can tell it from an empty one.
        YSmartPtr<YString> text = item(0)->hintText();
        return text ? text->UTF8String() : "(none)";
    }
};

TEST_F(HVGLMultiViewerItemTest, AWideDesktopIsScaledIntoThePictureAreaAndCentredAboveTheFooter)
{
    ASSERT_NO_FATAL_FAILURE(startOneTile());
    showDesktop(0, quadrantDesktop(1920, 1080).get());
    settle();
    // The area above the footer is 300 × 225; min(300 / 1920, 225 / 1080) = 0.15625 draws the
    // desktop 300 × 168.75, 28.125 above the footer.
    EXPECT_FLOAT_EQ(holderTransform().m[0], 0.15625f);
    EXPECT_FLOAT_EQ(holderTransform().m[5], 0.15625f);
    EXPECT_TRUE(item(0)->layerHolder()->isShownApplied());
    EXPECT_TRUE(item(0)->shadow()->isShownApplied());
    EXPECT_FALSE(item(0)->placeholder()->isVisibleApplied());
    // The scale counts as 1 before the first picture, so the drop to 0.15625 is large enough to be
    // reported; the recorder writes it with four decimals.
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"scale 0 0.1562"}));

    std::vector<uint8_t> pixels = readBack();
    writeReadBack("multiviewer-item-wide-desktop", pixels, viewWidth, viewHeight);
    // In view pixels from the top: the picture spans x 14 to 314 and y 78.1 to 246.9.
    struct Probe {
        int32_t x, y;
        uint32_t rgb;
    };
    // The first four probes hit one quadrant each. The next two lie inside the tile just above and
    // below the picture, the last two left and right of the tile, and all four must stay black.
    for (Probe p : {Probe{50, 100, 0xFF0000}, Probe{250, 100, 0x00FF00}, Probe{50, 220, 0x0000FF},
                    Probe{250, 220, 0xFFFFFF}, Probe{150, 72, 0}, Probe{150, 252, 0}, Probe{8, 160, 0},
                    Probe{320, 160, 0}})
        EXPECT_EQ(viewPixel(pixels, p.x, p.y), p.rgb) << "at " << p.x << ", " << p.y;

    // Other desktops: a change of the drawn scale under 0.1 is not reported.
    struct Change {
        YIntRect desktop;
        float scale;
        bool reported;
    };
    // 1600 x 900 moves the scale by 0.03 and stays quiet. 640 x 360 gives min(300 / 640, 225 /
    // 360) = 0.46875, a step of about 0.3, and 600 x 400 is again only 0.03 away.
    for (Change c : {Change{{0, 0, 1600, 900}, 0.1875f, false}, Change{{0, 0, 640, 360}, 0.46875f, true},
                     Change{{0, 0, 600, 400}, 0.5f, false}}) {
        SCOPED_TRACE(testing::Message() << c.desktop.width << " x " << c.desktop.height);
        renderer->rendererForItem(0)->setDesktopRect(c.desktop);
        settle();
        EXPECT_FLOAT_EQ(holderTransform().m[0], c.scale);
        // Taking the records also empties the recorder, so each round counts only its own reports.
        EXPECT_EQ(recorder->take().size(), c.reported ? 1u : 0u);
    }
}

TEST_F(HVGLMultiViewerItemTest, ADesktopSmallerThanThePictureAreaIsNeverEnlarged)
{
    ASSERT_NO_FATAL_FAILURE(startOneTile());
    showDesktop(0, quadrantDesktop(200, 100).get());
    settle();
    const YGLMatrix4& m = holderTransform();
    EXPECT_FLOAT_EQ(m.m[0], 1.0f);
    // Centred in the 300 × 225 area above the footer: 50 in from the sides, 62.5 above the footer.
    YRect f = item(0)->appliedFrame();
    // m[12] and m[13] hold the translation from the item's own corner: 97.5 is the footer's 35
    // plus (225 - 100) / 2. The item's 14 and 57 come in only with the pixel positions below.
    EXPECT_FLOAT_EQ(m.m[12], float(50));
    EXPECT_FLOAT_EQ(m.m[13], float(35 + 62.5));
    EXPECT_FLOAT_EQ(float(f.x), 14.0f);
    // Drawn at scale 1 from the start: nothing to report.
    EXPECT_TRUE(recorder->take().empty());
    std::vector<uint8_t> pixels = readBack();
    writeReadBack("multiviewer-item-small-desktop", pixels, viewWidth, viewHeight);
    // View rows count from the top and frames from the bottom, hence 367 minus the height. A point
    // 80 up in a picture 100 high is in its top half, so row 367 - 234 = 133 must be red.
    EXPECT_EQ(viewPixel(pixels, 14 + 50 + 20, 367 - int32_t(57 + 97.5 + 80)), 0xFF0000u);
    EXPECT_EQ(viewPixel(pixels, 14 + 50 + 180, 367 - int32_t(57 + 97.5 + 20)), 0xFFFFFFu);
    // This point is 20 to the left of the picture but still inside the tile, where nothing may be
    // drawn.
    EXPECT_EQ(viewPixel(pixels, 14 + 30, 367 - int32_t(57 + 97.5 + 50)), 0u);
}

TEST_F(HVGLMultiViewerItemTest, WithoutLayersThePlaceholderFillsThePictureAreaAndTheTextsCentreUnderTheTile)
{
    ASSERT_NO_FATAL_FAILURE(startOneTile());
    renderer->setTitle(0, text("Alpha").get());
    settle();
    HVGLMultiViewerItem* tile = item(0);
    EXPECT_TRUE(tile->placeholder()->isVisibleApplied());
    EXPECT_FALSE(tile->placeholder()->isDimmed());
    EXPECT_TRUE(sameRect(tile->placeholder()->appliedFrame(), {0, 35, 300, 225}));
    EXPECT_FALSE(tile->shadow()->isVisibleApplied());
    EXPECT_FALSE(tile->layerHolder()->isVisibleApplied());
    YRect title = tile->titleLabel()->appliedFrame();
    EXPECT_GT(title.width, 0);
    EXPECT_DOUBLE_EQ(title.x, (300 - title.width) / 2);
    // The title's top edge sits at 28, which is 7 points under the picture area that begins at 35.
    // The text height depends on the font, so only the edge is fixed.
    EXPECT_DOUBLE_EQ(title.y, 28 - title.height);
    std::vector<uint8_t> pixels = readBack();
    writeReadBack("multiviewer-item-placeholder", pixels, viewWidth, viewHeight);
    EXPECT_EQ(viewPixel(pixels, 150, 367 - (57 + 35 + 100)), 0x303030u);
}

TEST_F(HVGLMultiViewerItemTest, ASubtitleWiderThanThePictureIsCutAndBecomesTheHint)
{
    ASSERT_NO_FATAL_FAILURE(startOneTile());
    showDesktop(0, quadrantDesktop(200, 100).get());
    renderer->setTitle(0, text("Mac mini").get());
    renderer->setSubtitle(0, text("192.168.1.23").get());
    settle();
    // Both texts fit into the picture's 200 points, so there is nothing left for a hint to reveal.
    EXPECT_EQ(hint(), "(none)");

    renderer->setSubtitle(0, text("a subtitle that is much wider than the two hundred points of the picture").get());
    settle();
    // The limit is the width of the drawn picture, 200, and not the tile's 300.
    EXPECT_DOUBLE_EQ(item(0)->subtitleLabel()->appliedFrame().width, 200);
    EXPECT_EQ(hint(), "a subtitle that is much wider than the two hundred points of the picture");

    // With the footer off the hint names both.
    renderer->setSubtitle(0, text("192.168.1.23").get());
    renderer->setServerInfoVisible(false);
    settle();
    EXPECT_FALSE(item(0)->footer()->wantsShown());
    EXPECT_EQ(hint(), "Mac mini: 192.168.1.23");
    EXPECT_DOUBLE_EQ(item(0)->footerHeight(), 0);
}

TEST_F(HVGLMultiViewerItemTest, AReloadShowsTheSpinnerUntilEveryLayerHasContent)
{
    ASSERT_NO_FATAL_FAILURE(startOneTile());
    // Both framebuffers start incomplete, so the spinner cannot go before the test completes them
    // one at a time.
    YSmartPtr<RFBFramebuffer> first = quadrantDesktop(200, 100, false), second = quadrantDesktop(200, 100, false);
    showDesktop(0, first.get());
    showDesktop(0, second.get());
    renderer->startFramebufferReload(0);
    settle();
    EXPECT_TRUE(item(0)->spinner()->isVisibleApplied());
    first->setComplete(true);
    settle();
    EXPECT_TRUE(item(0)->spinner()->isVisibleApplied()) << "one layer still waits";
    second->setComplete(true);
    settle();
    EXPECT_FALSE(item(0)->spinner()->isVisibleApplied());
    EXPECT_FALSE(item(0)->reloadPending());
}

TEST_F(HVGLMultiViewerItemTest, HidingFadesTheLayersAndDecorationsAndStopsTaps)
{
    ASSERT_NO_FATAL_FAILURE(startOneTile());
    HVGLFrameBufferLayer* top = showDesktop(0, quadrantDesktop(200, 100).get());
    HVGLFrameBufferLayer* bottom = showDesktop(0, quadrantDesktop(200, 100).get());
    settle();
    HVGLMultiViewerItem* tile = item(0);
    YGLRenderManager* manager = renderer->renderManager();
    // The sprites of both layers stand beside the item's decorations, so a part that misses the
    // fade is named in the failure.
    std::vector<YGLSprite*> faded = {top->createSprite(manager).get(), bottom->createSprite(manager).get(),
                                     tile->titleLabel(), tile->subtitleLabel(), tile->userIcon(), tile->spinner(),
                                     tile->errorIcon(), tile->shadow(), tile->highlight(), tile->placeholder()};
    tile->setShown(false, 0.15f);
    // This is half of the 0.15-second fade, so each alpha must lie strictly between 0 and 1. The
    // further 0.1 brings the time to 0.175, past the end, where each must be exactly 0.
    advance(0.075);
    for (YGLSprite* sprite : faded) {
        EXPECT_GT(sprite->appliedAlpha(), 0.0f) << sprite->className();
        EXPECT_LT(sprite->appliedAlpha(), 1.0f) << sprite->className();
    }
    advance(0.1);
    for (YGLSprite* sprite : faded) EXPECT_EQ(sprite->appliedAlpha(), 0.0f) << sprite->className();
    EXPECT_FALSE(tile->appliedShown());
    // The tap comes after the fade-out has ended, and -1 stands for no selection. The same tap
    // selects the item once it is shown again, which proves that the spot was right.
    tap(centreOf(0));
    EXPECT_EQ(renderer->selectedIndex(), -1) << "a hidden item takes no tap";

    tile->setShown(true, 0.15f);
    settle();
    for (YGLSprite* sprite : faded) EXPECT_EQ(sprite->appliedAlpha(), 1.0f) << sprite->className();
    tap(centreOf(0));
    EXPECT_EQ(renderer->selectedIndex(), 0);
}

} // namespace
