/*
 * Checks when a view asks for its drawing and how the drawn bitmap appears on screen. A view
 * subclass counts its drawRect calls and keeps the last rectangle, while the fixture puts it into
 * a render tree and runs a first frame. The tests then change frame, scale or display request, run
 * frames, and read the counter or the pixels.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/GLControlTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"
#include "ZoduDideruz/GLToolkit/YGLView.h"

#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

// Counts its drawings and paints a left half green over the base's background.
class CountingView : public YGLView {
public:
    void drawRect(YRect rect, YBitmapCanvas* canvas) override
    {
        // The base has to draw first: its background would otherwise cover the green half. The
        // rectangle is in pixels, so the half is measured in pixels too.
        YGLView::drawRect(rect, canvas);
        ++draws;
        lastRect = rect;
        if (paintsHalf) canvas->fillRect32(0xFF00C800u, YIntRect{0, 0, int64_t(rect.width) / 2, int64_t(rect.height)});
    }
    int draws = 0;
    YRect lastRect;
    bool paintsHalf = false;
};

class YGLViewOpenGLTest : public ControlSceneFixture {
protected:
    void SetUp() override
    {
        ControlSceneFixture::SetUp();
        tree = YGLRenderTree::create(manager.get());
        tree->setFrame({0, 0, kWidth, kHeight});
        tree->setClearMask(0);
        manager->addRenderer(tree.get());
        view = YMake<CountingView>();
        // YMake only constructs the view, so its defaults from the manager are set by hand before
        // it joins the tree.
        view->setDefaultsFromRenderManager(manager.get());
        tree->addChild(view.get());
        frame();
    }
    void TearDown() override
    {
        // The test's references to the view and its tree go before the fixture takes down what
        // they were made with.
        view = nullptr;
        tree = nullptr;
        ControlSceneFixture::TearDown();
    }
    YSmartPtr<YGLRenderTree> tree;
    YSmartPtr<CountingView> view;
};

TEST_F(YGLViewOpenGLTest, AViewWithoutWidthKeepsItsRequestUntilItHasASize)
{
    view->setFrame({4, 4, 0, 20});
    frame();
    frame();
    EXPECT_EQ(view->draws, 0);
    EXPECT_TRUE(view->needsDisplay());
    view->setFrame({4, 4, 30, 20});
    frame();
    frame();
    EXPECT_EQ(view->draws, 1);
    EXPECT_FALSE(view->needsDisplay());
    EXPECT_EQ(view->lastRect.width, 30);
    EXPECT_TRUE(view->appliedTexture() && view->appliedTexture()->isFilled());
    // The same size, or only another origin: no drawing.
    view->setFrame({4, 4, 30, 20});
    view->setFrame({10, 8, 30, 20});
    frame();
    frame();
    EXPECT_EQ(view->draws, 1);
    view->setNeedsDisplay();
    frame();
    EXPECT_EQ(view->draws, 2);
}

TEST_F(YGLViewOpenGLTest, TheDrawnBitmapIsShownAtTheFramesPixelSize)
{
    view->setBackgroundColor(YColor::colorWithRGBA(200, 30, 30, 255).get());
    view->paintsHalf = true;
    manager->setContentsScale(2);
    view->applyContentsScale(2);
    view->setFrame({4, 4, 30, 20});
    frame();
    frame();
    EXPECT_EQ(view->lastRect.width, 60); // pixels at scale 2
    EXPECT_EQ(view->appliedTexture()->size().width, 60);
    std::vector<uint8_t> pixels = draw(tree.get());
    writeReadBack("view", pixels, kWidth, kHeight);
    // The view covers x 4 to 34 and its green half ends at 19, as the 60 pixels are shown 30 wide.
    // So x = 8 is green, 28 shows the background and 40 lies outside.
    EXPECT_EQ(pixelAt(pixels, 8, 14), (Pixel{0, 200, 0, 255}));
    EXPECT_EQ(pixelAt(pixels, 28, 14), (Pixel{200, 30, 30, 255}));
    EXPECT_EQ(pixelAt(pixels, 40, 14)[3], 0);
}

} // namespace
