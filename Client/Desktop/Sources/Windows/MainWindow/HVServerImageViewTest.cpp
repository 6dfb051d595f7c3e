// The thumbnail view: the picture only ever scaled down and placed by the alignment, inset by
// half a point; the border only with a colour and the flag; the overlay by appearance; the
// spinner on the picture's centre in a grid tile; nothing at all without a picture.

#include "Client/Desktop/Sources/Windows/MainWindow/HVServerImageView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListImages.h"
#include "Client/Desktop/Sources/Windows/MainWindow/ServerListRecordSupport.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVProgressIndicator.h"

#include <gtest/gtest.h>

namespace {

class ServerImageViewTest : public testing::Test {
protected:
    void SetUp() override { fake_ = HVFakeBackend::install(); }
    void TearDown() override { HVAppearance::setDark(false); }
    static YSmartPtr<HVImage> picture(int width, int height)
    {
        return HVServerListImages::imageWithData(halvane::test::serverlist::pngOfSize(width, height).get());
    }
    static std::vector<std::string> ops(const std::vector<HVFakeDrawing>& drawings)
    {
        std::vector<std::string> names;
        for (const HVFakeDrawing& d : drawings) names.push_back(d.op);
        return names;
    }
    YSmartPtr<HVFakeBackend> fake_;
};

void ExpectRect(YRect actual, YRect expected)
{
    EXPECT_DOUBLE_EQ(actual.x, expected.x);
    EXPECT_DOUBLE_EQ(actual.y, expected.y);
    EXPECT_DOUBLE_EQ(actual.width, expected.width);
    EXPECT_DOUBLE_EQ(actual.height, expected.height);
}

TEST_F(ServerImageViewTest, ThePictureIsScaledDownOnlyAndPlacedByTheAlignment)
{
    struct Case {
        HVImageAlignment alignment;
        int width, height;
        YRect expected;
    } cases[] = {
        // Smaller than the 200 x 100 view: its own size, in the middle.
        {HVImageAlignment::center, 80, 40, {60 + 0.5, 30 + 0.5, 79, 39}},
        // Twice as wide and not taller: half its size.
        {HVImageAlignment::center, 400, 100, {0.5, 25 + 0.5, 199, 49}},
        // Bottom: centred across, on the bottom edge.
        {HVImageAlignment::bottom, 100, 200, {75 + 0.5, 0.5, 49, 99}},
        // Any other alignment: at the origin.
        {HVImageAlignment::bottomLeft, 80, 40, {0.5, 0.5, 79, 39}},
    };
    for (const Case& c : cases) {
        YSmartPtr<HVServerImageView> view = YMake<HVServerImageView>(YRect{0, 0, 200, 100}, false);
        view->setImageAlignment(c.alignment);
        YSmartPtr<HVImage> image = picture(c.width, c.height);
        ASSERT_TRUE(image);
        view->setImage(image);
        ExpectRect(view->imageRect(), c.expected);
        std::vector<HVFakeDrawing> drawn = HVFakeBackend::draw(view);
        ASSERT_GE(drawn.size(), 2u);
        EXPECT_EQ(drawn[1].op, "image");
        ExpectRect(drawn[1].rect, c.expected);
    }
}

TEST_F(ServerImageViewTest, TheBorderNeedsAColourAndTheFlagAndTheOverlayFollowsTheAppearance)
{
    YSmartPtr<HVServerImageView> view = YMake<HVServerImageView>(YRect{0, 0, 200, 100}, false);
    view->setImage(picture(80, 40));
    EXPECT_TRUE(view->drawBorder());
    EXPECT_EQ(ops(HVFakeBackend::draw(view)), (std::vector<std::string>{"fill", "image"}));
    view->setBorderColor(HVColorValue{0.5, 0.5, 0.5, 1});
    view->setDrawBorder(false);
    EXPECT_EQ(ops(HVFakeBackend::draw(view)), (std::vector<std::string>{"fill", "image"}));
    view->setDrawBorder(true);
    std::vector<HVFakeDrawing> drawn = HVFakeBackend::draw(view);
    ASSERT_EQ(ops(drawn), (std::vector<std::string>{"fill", "image", "stroke"}));
    EXPECT_EQ(drawn[2].lineWidth, 1);
    ExpectRect(drawn[2].rect, view->imageRect());

    view->setDrawOverlay(true);
    for (bool dark : {false, true}) {
        HVAppearance::setDark(dark);
        drawn = HVFakeBackend::draw(view);
        ASSERT_EQ(ops(drawn), (std::vector<std::string>{"fill", "image", "stroke", "fill"}));
        const double white = dark ? 0.1 : 1.0;
        EXPECT_EQ(drawn[3].color, (HVColorValue{white, white, white, 0.9})) << dark;
        ExpectRect(drawn[3].rect, view->imageRect());
    }
}

TEST_F(ServerImageViewTest, WithoutAPictureNothingIsDrawnButTheSpinnerStillShows)
{
    YSmartPtr<HVServerImageView> view = YMake<HVServerImageView>(YRect{0, 0, 200, 100}, false);
    view->setBorderColor(HVColorValue{0.5, 0.5, 0.5, 1});
    view->setDrawOverlay(true);
    // Only the clearing of the dirty area.
    EXPECT_EQ(ops(HVFakeBackend::draw(view)), (std::vector<std::string>{"fill"}));
    EXPECT_EQ(HVFakeBackend::draw(view)[0].color.alpha, 0);
    EXPECT_TRUE(view->progressIndicator()->isHidden());
    view->progressIndicator()->startAnimation();
    EXPECT_FALSE(view->progressIndicator()->isHidden());
    view->progressIndicator()->stopAnimation();
    EXPECT_TRUE(view->progressIndicator()->isHidden());
}

TEST_F(ServerImageViewTest, TheSpinnerFollowsTheBottomAlignedPictureInAGridTileAndTheMiddleElsewhere)
{
    YSmartPtr<HVServerImageView> tile = YMake<HVServerImageView>(YRect{0, 0, 160, 100}, true);
    tile->setImageAlignment(HVImageAlignment::bottom);
    tile->setImage(picture(160, 120));
    YSmartPtr<HVServerImageView> row = YMake<HVServerImageView>(YRect{0, 0, 160, 100}, false);
    row->setImage(picture(160, 120));
    for (double height : {100.0, 140.0, 300.0}) {
        tile->setFrame(YRect{0, 0, 160, height});
        tile->layoutSubtreeIfNeeded();
        const YRect picture = tile->imageRect();
        const YRect spinner = tile->progressIndicator()->frame();
        EXPECT_DOUBLE_EQ(spinner.y + spinner.height / 2, std::round(picture.height / 2)) << height;
        EXPECT_DOUBLE_EQ(spinner.x + spinner.width / 2, 80) << height;
        EXPECT_NEAR(spinner.y + spinner.height / 2, picture.y + picture.height / 2, 1) << height;

        row->setFrame(YRect{0, 0, 160, height});
        row->layoutSubtreeIfNeeded();
        const YRect centred = row->progressIndicator()->frame();
        EXPECT_DOUBLE_EQ(centred.y + centred.height / 2, height / 2) << height;
    }
}

} // namespace
