/*
 * Checks where a ticked slider puts its marks, first as the numbers markPositions returns and then
 * as pixels. ticked() builds a slider with its thumb and tick strip, and drawMarks() runs the
 * slider's pass before the strip's, an order the strip's layout depends on. columnAlpha() then
 * reads one row of the strip's bitmap, which compareMarks() holds against coverage computed
 * separately in numpy. Property changes need a step() before their effect on the strip is read,
 * except those made through setValueForProperty.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/GLControlTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"
#include "ZoduDideruz/GLToolkit/YGLTickedSlider.h"

#include "RizuDuvadudova/YNumber.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace halvane::test;

namespace {

class YGLTickedSliderOpenGLTest : public ControlSceneFixture {
protected:
    // A ticked slider of the width with five positions, a 24 x 8 track and a thumb of the given
    // points at the scale; its marks drawn once.
    YSmartPtr<YGLTickedSlider> ticked(double width, float scale, int thumbPoints)
    {
        YSmartPtr<YGLTickedSlider> slider = YGLTickedSlider::create(manager.get());
        // The slider has no parent here, so the scale is given by hand to each of the three
        // objects that draw or lay out in pixels.
        for (YGLSceneObject* object : {(YGLSceneObject*)slider.get(), (YGLSceneObject*)slider->thumb(),
                                       (YGLSceneObject*)slider->ticks()})
            object->applyContentsScale(scale);
        slider->setBitmap(stripedBitmap({{90, 90, 90, 255}}, {24}, 8).get());
        const int thumbPixels = int(float(thumbPoints) * scale);
        slider->thumb()->setImageBitmap(stripedBitmap({{250, 250, 250, 255}}, {thumbPixels}, thumbPixels).get(),
                                        false);
        slider->setNumberOfSteps(5);
        slider->setFrame({2, 2, width, 30});
        step();
        drawMarks(slider.get());
        return slider;
    }
    // The slider's pass lays out the strip; the strip's own pass draws the marks.
    void drawMarks(YGLTickedSlider* slider)
    {
        draw(slider);
        draw(slider->ticks());
    }
    // The alpha of every column of the marks' middle row.
    static std::vector<uint8_t> columnAlpha(YGLTickedSlider* slider)
    {
        YBitmap* bitmap = slider->ticks()->appliedBitmap();
        std::vector<uint8_t> alpha;
        if (!bitmap) return alpha;
        // The marks are upright lines, so a single row tells the coverage of each column. The
        // middle one keeps clear of the strip's top and bottom edges.
        const uint8_t* row = bitmap->pixelsOfRow(bitmap->size().height / 2);
        for (int64_t x = 0; x < bitmap->size().width; ++x)
            alpha.push_back(row[x * 4 + 3]);
        return alpha;
    }
    // numpy: the area each column has of lines `lineWidth` pixels wide at the marks the
    // description gives, against the alpha read from the bitmap (within 1).
    static std::string compareMarks(const std::vector<uint8_t>& alpha, double scale, double thumb, double lineWidth,
                                    int positions)
    {
        // Each column gets the part of it that a line covers. With 60 columns, scale 1, thumb 10,
        // width 1.5 and 5 positions, the track is 50 and starts at 5; mark 1 is 12.5 rounded to
        // 13, plus 5 and 0.5, so 18.5. Its line runs from 17.75 to 19.25: column 18 is 255,
        // columns 17 and 19 are 64. Needs at least two positions, since it divides by n - 1.
        std::string script = R"(
import sys
import math
import numpy as np
got = np.frombuffer(open(sys.argv[1], "rb").read(), dtype=np.uint8).astype(int)
W = len(got)
s, T, w, n = )" + std::to_string(scale) + ", " + std::to_string(thumb) + ", " + std::to_string(lineWidth) + ", " +
                             std::to_string(positions) + R"(
half = 0.5 if int(w) % 2 == 1 else 0.0
track, start = W - s * T, math.trunc(s * T / 2)
def rounded(v):
    return math.floor(v + 0.5) if v >= 0 else -math.floor(-v + 0.5)
marks = [rounded(track * i / (n - 1)) + start + half for i in range(n)]
left = np.arange(W)
cover = np.zeros(W)
for x in marks:
    cover += np.clip(np.minimum(left + 1, x + w / 2) - np.maximum(left, x - w / 2), 0, 1)
expected = np.round(np.clip(cover, 0, 1) * 255).astype(int)
bad = np.nonzero(np.abs(expected - got) > 1)[0]
print("ok" if len(bad) == 0 else "columns %s: got %s, numpy %s" % (list(bad[:6]), list(got[bad[:6]]), list(expected[bad[:6]])))
)";
        return trimmed(runPython(script, alpha));
    }
};

TEST_F(YGLTickedSliderOpenGLTest, FivePositionsAtScaleTwoFallOnTheDescribedPixels)
{
    HALVANE_REQUIRE_TOOL("python3");
    // The thumb takes 20 x 2 = 40 of the 300 pixels, half of it at each end. That leaves a track
    // of 260 starting at 20, with a mark every 260 / 4 = 65 pixels.
    EXPECT_EQ(YGLSliderTicks::markPositions(300, 5, 2, 20, 2), (std::vector<double>{20, 85, 150, 215, 280}));
    YSmartPtr<YGLTickedSlider> slider = ticked(150, 2, 20);
    std::vector<uint8_t> alpha = columnAlpha(slider.get());
    ASSERT_EQ(alpha.size(), 300u);
    // The first mark is at 20 and 2 pixels wide, so it covers 19 to 21: columns 19 and 20 in full,
    // column 21 not at all.
    EXPECT_EQ(alpha[19], 255);
    EXPECT_EQ(alpha[20], 255);
    EXPECT_EQ(alpha[21], 0);
    EXPECT_EQ(compareMarks(alpha, 2, 20, 2, 5), "ok");
}

TEST_F(YGLTickedSliderOpenGLTest, AnOddLineWidthPutsTheMarksOnPixelCentres)
{
    HALVANE_REQUIRE_TOOL("python3");
    // The steps are 50 / 4 = 12.5 pixels. Halves round up before the 5.5 is added, so the gaps
    // alternate between 13 and 12 instead of blurring the marks.
    EXPECT_EQ(YGLSliderTicks::markPositions(60, 5, 1, 10, 1.5), (std::vector<double>{5.5, 18.5, 30.5, 43.5, 55.5}));
    YSmartPtr<YGLTickedSlider> slider = ticked(60, 1, 10);
    slider->setTickWidth(1.5f);
    step();
    EXPECT_TRUE(slider->ticks()->isDirty());
    drawMarks(slider.get());
    EXPECT_EQ(compareMarks(columnAlpha(slider.get()), 1, 10, 1.5, 5), "ok");
    // The same width again draws nothing new.
    slider->setTickWidth(1.5f);
    step();
    EXPECT_FALSE(slider->ticks()->isDirty());
    // This path needs no step() before the check. The count is already 5, so the marks stay valid;
    // going to 4 moves them and makes the strip dirty.
    slider->setValueForProperty(YNumber::numberWithInt(5).get(), YGLDiscreteSlider::kNumberOfStepsKey);
    EXPECT_FALSE(slider->ticks()->isDirty());
    slider->setValueForProperty(YNumber::numberWithInt(4).get(), YGLDiscreteSlider::kNumberOfStepsKey);
    EXPECT_TRUE(slider->ticks()->isDirty());
}

TEST_F(YGLTickedSliderOpenGLTest, TheStripHangsFromTheTopByTheOffsetAndOnePositionMarksTheStart)
{
    YSmartPtr<YGLTickedSlider> slider = ticked(60, 1, 10);
    EXPECT_EQ(slider->ticks()->appliedFrame().y, 20); // 30 - 10
    // The offset lifts the strip from its place at the top edge: 20 - 4 = 16.
    slider->setTickOffset(4);
    step();
    EXPECT_EQ(slider->ticks()->appliedFrame().y, 16);
    EXPECT_EQ(slider->ticks()->appliedFrame().width, 60);

    slider->setNumberOfSteps(1);
    step();
    drawMarks(slider.get());
    std::vector<uint8_t> alpha = columnAlpha(slider.get());
    ASSERT_EQ(alpha.size(), 60u);
    EXPECT_GT(alpha[5], 0); // half the thumb in
    for (size_t x = 8; x < alpha.size(); ++x)
        EXPECT_EQ(alpha[x], 0) << x;
    // No positions give an empty list, with no mark at the start as there is for one position.
    EXPECT_EQ(YGLSliderTicks::markPositions(60, 0, 1, 10, 1), std::vector<double>{});
}

TEST_F(YGLTickedSliderOpenGLTest, TheTickedSliderIsDrawnWithItsMarks)
{
    YSmartPtr<YGLRenderTree> tree = YGLRenderTree::create(manager.get());
    tree->setFrame({0, 0, kWidth, kHeight});
    tree->setClearMask(0);
    manager->addRenderer(tree.get());
    YSmartPtr<YGLTickedSlider> slider = ticked(60, 1, 10);
    slider->setTickColor(YColor::colorWithRGBA(255, 255, 0, 255).get());
    slider->submitValue(0.5f);
    tree->addChild(slider.get());
    frame();
    frame();
    std::vector<uint8_t> pixels = draw(tree.get());
    writeReadBack("ticked-slider", pixels, kWidth, kHeight);
    // A mark above the track at x = 2 + 30.5, in the strip from y 22 to 32.
    Pixel mark = pixelAt(pixels, 32, 27);
    // Yellow is high red and green with low blue. The wide margins allow for a mark that is
    // blended at its edges, yet still tell it from the grey track and the near-white thumb.
    EXPECT_GT(mark[0], 200);
    EXPECT_GT(mark[1], 200);
    EXPECT_LT(mark[2], 60);
    tree = nullptr;
}

} // namespace
