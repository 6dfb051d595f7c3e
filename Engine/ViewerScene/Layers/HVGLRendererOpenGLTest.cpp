/*
 * Runs whole frames of the renderer on an OpenGL target and compares the outcome with exact
 * pixels, scene state or recorded events. A test calls start with the view's size, usually shows a
 * desktop with showDesktop, and runs frames so that pending values become applied ones; just then
 * do readBack and the applied getters tell anything. Event tests empty the recorder after this
 * setup, dispatch toolkit events and compare the observer calls as strings. View and scene
 * coordinates have y pointing up, while framebuffer points and the pixels given to viewPixel count
 * y from the top, which explains most of the flipped numbers in the expectations.
 */
#include "Engine/ViewerScene/Layers/HVGLRendererSceneTestSupport.h"

#include "Engine/ViewerScene/Widgets/HVGLCursor.h"
#include "Engine/ViewerScene/Widgets/HVGLDock.h"
#include "Engine/ViewerScene/Widgets/HVGLReconnectScreen.h"
#include "Engine/ViewerScene/Widgets/HVGLSpinner.h"
#include "Engine/ViewerScene/Widgets/HVGLToolbar.h"
#include "Engine/ViewerScene/Widgets/HVGLToolbarHandler.h"
#include "Engine/ViewerScene/Widgets/HVGLNotifier.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/GLToolkit/YGLButton.h"
#include "ZoduDideruz/GLToolkit/YGLLongPressEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPanEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPanRecognizer.h"
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"
#include "ZoduDideruz/GLToolkit/YGLYPointValue.h"
#include "ZoduDideruz/GLToolkit/YGLZoomEvent.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

// Adds pixel comparison, test bitmaps and a look into the scene tree to the shared fixture. The
// helpers read the renderer, so they can be used after start.
class HVGLRendererOpenGLTest : public RendererSceneFixture {
protected:
    // Desktop pixels that the drawn view does not show at the scale (desktop at the view's
    // top-left corner), at most three reported.
    int countWrongPixels(const std::vector<uint8_t>& pixels, int64_t width, int64_t height, int32_t scale)
    {
        // Counts past three although just three are reported: wrong++ runs for a differing pixel
        // alone, since && stops at an equal one, and the caller expects a total of 0.
        int wrong = 0;
        for (int32_t y = 0; y < int32_t(height) * scale; ++y)
            for (int32_t x = 0; x < int32_t(width) * scale; ++x) {
                // Integer division maps each block of scale × scale view pixels to one desktop
                // pixel: at scale 2 the view pixels (2, 3) and (3, 2) both belong to desktop pixel
                // (1, 1). Any smoothing between neighbours would therefore count as wrong.
                uint32_t want = scenePictureRGBA(x / scale, y / scale), got = viewPixel(pixels, x, y);
                if (got != want && wrong++ < 3)
                    ADD_FAILURE() << std::hex << "view pixel " << std::dec << x << ", " << y << " is " << std::hex
                                  << got << ", the desktop has " << want;
            }
        return wrong;
    }
    // Every byte is 0xC0, the alpha included, so the bitmap is not opaque. Tests that need full
    // alpha overwrite it, as opaquePattern does.
    static YSmartPtr<YBitmap> solidBitmap(int64_t width, int64_t height)
    {
        YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
        // Rows are packed at four bytes a pixel, so a row has width * 4 bytes and the loop below
        // fills it without padding.
        bitmap->setSizeWithBytesPerRow(width, height, width * 4);
        for (int64_t y = 0; y < height; ++y)
            for (int64_t x = 0; x < width * 4; ++x) bitmap->pixelsOfRow(y)[x] = 0xC0;
        return bitmap;
    }
    HVGLScrollRenderer* scroll() { return renderer->scrollRenderer(); }
    // 0xC0 grey, opaque.
    static YSmartPtr<YBitmap> opaquePattern()
    {
        YSmartPtr<YBitmap> bitmap = solidBitmap(8, 8);
        // Byte 3 of each four is the alpha in RGBA order; the colour bytes keep 0xC0.
        for (int64_t y = 0; y < 8; ++y)
            for (int64_t x = 0; x < 8; ++x) bitmap->pixelsOfRow(y)[x * 4 + 3] = 0xFF;
        return bitmap;
    }
    // The background tree's one child.
    YGLSceneObject* backgroundPattern()
    {
        // The first renderer of the manager is the background tree. Each step may find nothing, so
        // the result is null before a pattern has been applied, and callers assert it before they
        // use it.
        YSmartPtr<YArray> trees = renderer->renderManager()->renderers();
        const YGLSceneObject* tree = trees->count() ? YCastPtr<YGLSceneObject>(trees->objectAtIndex(0)) : nullptr;
        const YMutableArray* children = tree ? tree->appliedChildren() : nullptr;
        return children && children->count() ? YCastPtr<YGLSceneObject>(children->objectAtIndex(0)) : nullptr;
    }
    // The invalidation bits that wait for the next frame, 0 when no value is pending. It must be
    // read before frames runs, which takes the pending value over.
    uint32_t pendingMask()
    {
        YSmartPtr<YNumber> mask =
            renderer->renderManager()->pendingValueOf<YNumber>(scroll(), HVGLScrollRenderer::kInvalidateKey);
        return mask ? mask->unsignedIntValue() : 0;
    }
};

// The simplest case: desktop and view have the same size, so the fit scale is 1 and each view
// pixel must equal its desktop pixel.
TEST_F(HVGLRendererOpenGLTest, ADesktopTheSizeOfTheViewIsDrawnPixelForPixel)
{
    start(96, 64);
    showDesktop(96, 64);
    frames(3);
    EXPECT_FLOAT_EQ(renderer->zoomScale(), 1.0f);
    std::vector<uint8_t> pixels = readBack();
    writeReadBack("renderer-one-to-one", pixels, pixelsWide, pixelsHigh);
    EXPECT_EQ(countWrongPixels(pixels, 96, 64, 1), 0);
    EXPECT_TRUE(renderer->hasContent());
}

// A desktop stored in BGRA order (as VNC and RDP sessions store theirs) as well as in RGBA, at
// one to one and magnified, on a target that shows its alpha (drawn with the framebuffer effect)
// and on one that does not (a window's, drawn with the plain copy).
struct DesktopColoursCase {
    // The byte order the desktop is stored in. The expected colours are the same for both orders,
    // so red and blue swapped on the way to the view would show up as wrong pixels.
    YBitmapPixelFormat format;
    // Handed to setTargetOpaque before the desktop is shown; it decides which of the two ways of
    // drawing the case goes through.
    bool opaqueTarget;
    // The magnification the fit must reach. The desktop is made smaller by this factor, so it has
    // to divide 96 and 64.
    int32_t scale;
};

// Keeps the fixture's helpers and adds the case as a parameter, so each combination is reported as
// a test of its own.
class HVGLRendererColoursOpenGLTest : public HVGLRendererOpenGLTest,
                                      public testing::WithParamInterface<DesktopColoursCase> {};

TEST_P(HVGLRendererColoursOpenGLTest, ADesktopKeepsItsColoursInEitherByteOrderOnEitherTarget)
{
    const DesktopColoursCase c = GetParam();
    start(96, 64);
    renderer->renderManager()->setTargetOpaque(c.opaqueTarget);
    // The view stays 96 × 64. At scale 2 the desktop is 48 × 32 and the fit enlarges it twofold,
    // back to the whole view.
    showDesktop(96 / c.scale, 64 / c.scale, c.format);
    frames(3);
    // An assertion, since at any other zoom the pixel count below would compare the wrong places
    // and say nothing about colours.
    ASSERT_FLOAT_EQ(renderer->zoomScale(), float(c.scale));
    EXPECT_EQ(countWrongPixels(readBack(), 96 / c.scale, 64 / c.scale, c.scale), 0);
}

// BGRA runs through both targets at both scales; RGBA is covered once, on the target that shows
// its alpha.
INSTANTIATE_TEST_SUITE_P(Targets, HVGLRendererColoursOpenGLTest,
                         testing::Values(DesktopColoursCase{kYBitmapFormatRGBA32, false, 1},
                                         DesktopColoursCase{kYBitmapFormatBGRA32, false, 1},
                                         DesktopColoursCase{kYBitmapFormatBGRA32, true, 1},
                                         DesktopColoursCase{kYBitmapFormatBGRA32, false, 2},
                                         DesktopColoursCase{kYBitmapFormatBGRA32, true, 2}));

// 128 / 64 and 96 / 48 are both 2, so the enlarged desktop fills the view without a border and all
// 128 × 96 pixels are compared.
TEST_F(HVGLRendererOpenGLTest, ASmallerDesktopFitsAtTwiceItsSizeWithEveryPixelDoubled)
{
    start(128, 96);
    showDesktop(64, 48);
    frames(3);
    EXPECT_FLOAT_EQ(renderer->zoomScale(), 2.0f);
    std::vector<uint8_t> pixels = readBack();
    writeReadBack("renderer-fit-at-two", pixels, pixelsWide, pixelsHigh);
    EXPECT_EQ(countWrongPixels(pixels, 64, 48, 2), 0);
}

// The same sizes as in the fit at two, but window mode, which is zoom mode 3, keeps the scale at
// 1. The desktop then covers 64 × 48 pixels at the top left and the rest is background.
TEST_F(HVGLRendererOpenGLTest, WindowModeDrawsAnUnscaledDesktopFromTheTopLeftCorner)
{
    start(128, 96);
    showDesktop(64, 48);
    renderer->setWindowMode();
    EXPECT_EQ(renderer->zoomMode(), 3);
    frames(3);
    EXPECT_FLOAT_EQ(renderer->zoomScale(), 1.0f);
    std::vector<uint8_t> pixels = readBack();
    writeReadBack("renderer-window-mode", pixels, pixelsWide, pixelsHigh);
    EXPECT_EQ(countWrongPixels(pixels, 64, 48, 1), 0);
    // Pixel (100, 80) lies beyond 64 across and beyond 48 down; with no pattern set the background
    // there is opaque black.
    EXPECT_EQ(viewPixel(pixels, 100, 80), 0xFF000000u) << "outside the desktop the background shows";
}

// The background pattern under an opaque desktop that covers the whole view would be drawn
// over to the last pixel: the frame leaves it out and shows the desktop pixel for pixel. A desktop
// that may let anything through (drawn with the alpha effect, or at half alpha) has the pattern
// drawn under it again, and at half alpha it shows.
TEST_F(HVGLRendererOpenGLTest, ThePatternUnderADesktopCoveringTheViewIsLeftOutUntilItCanShowThrough)
{
    start(96, 64);
    renderer->setBackgroundPattern(opaquePattern().get());
    showDesktop(96, 64);
    frames(3);
    YGLSceneObject* pattern = backgroundPattern();
    ASSERT_TRUE(pattern);
    // Leaving the pattern out does not hide it: its shown state stays true and just the prepared
    // flag of this frame is false. That is why it can return in the next frame without anyone
    // showing it again.
    EXPECT_TRUE(pattern->isShownApplied());
    EXPECT_FALSE(pattern->prepared) << "the covered pattern is left out of the frame";
    std::vector<uint8_t> pixels = readBack();
    writeReadBack("renderer-pattern-covered", pixels, pixelsWide, pixelsHigh);
    EXPECT_EQ(countWrongPixels(pixels, 96, 64, 1), 0);

    // One frame must be enough for the pattern to come back, as the choice is made anew for each
    // frame.
    layer->setAlphaMode(true);
    frames(1);
    EXPECT_TRUE(pattern->prepared) << "with the alpha effect";
    pixels = readBack();
    writeReadBack("renderer-pattern-under-alpha-effect", pixels, pixelsWide, pixelsHigh);
    EXPECT_EQ(countWrongPixels(pixels, 96, 64, 1), 0) << "the picture's pixels are opaque";

    // The alpha effect is switched off first, so that half alpha alone is the reason for the
    // pattern being drawn.
    layer->setAlphaMode(false);
    layer->tiledSprite()->applyAlpha(0.5f);
    frames(1);
    EXPECT_TRUE(pattern->prepared) << "at half alpha";
    pixels = readBack();
    writeReadBack("renderer-pattern-through-half-alpha", pixels, pixelsWide, pixelsHigh);
    // Half of the desktop's black corner pixel over the pattern's 0xC0.
    ASSERT_EQ(scenePictureRGBA(0, 0) & 0xFFFFFFu, 0u);
    const uint32_t corner = viewPixel(pixels, 0, 0);
    // 0 × 0.5 + 0xC0 × 0.5 is 192 / 2 = 96, which is 0x60. One step either way is allowed for
    // rounding in the blend.
    EXPECT_NEAR(int(corner & 0xFF), 0x60, 1) << std::hex << corner;
}

// Where the desktop leaves part of the view the pattern is drawn and shows there.
TEST_F(HVGLRendererOpenGLTest, ThePatternIsDrawnWhereTheDesktopLeavesPartOfTheView)
{
    start(96, 64);
    renderer->setBackgroundPattern(opaquePattern().get());
    showDesktop(64, 48);
    renderer->setWindowMode();
    frames(3);
    ASSERT_TRUE(backgroundPattern());
    // The desktop is opaque here too; it covers 64 × 48 of the 96 × 64 view, and the uncovered
    // part is enough to keep the pattern in the frame.
    EXPECT_TRUE(backgroundPattern()->prepared);
    std::vector<uint8_t> pixels = readBack();
    writeReadBack("renderer-pattern-smaller-desktop", pixels, pixelsWide, pixelsHigh);
    EXPECT_EQ(countWrongPixels(pixels, 64, 48, 1), 0);
    EXPECT_EQ(viewPixel(pixels, 90, 60), 0xFFC0C0C0u) << "outside the desktop the pattern shows";
}

// Pins down the order in which the renderers and their children are added, since other helpers and
// tests reach them by index: the background tree is 0, the scroll renderer 1 and the overlay tree
// 2.
TEST_F(HVGLRendererOpenGLTest, AttachBuildsTheSceneInItsOrder)
{
    start(64, 48);
    frames(1);
    YGLRenderManager* manager = renderer->renderManager();
    YSmartPtr<YArray> trees = manager->renderers();
    ASSERT_EQ(trees->count(), 3u);
    EXPECT_EQ(trees->objectAtIndex(1), static_cast<YObject*>(scroll()));
    EXPECT_EQ(trees->objectAtIndex(2), static_cast<YObject*>(renderer->overlayTree()));
    // After the four docks the scroll renderer holds the layers, then the hidden cursor.
    const YMutableArray* children = scroll()->appliedChildren();
    ASSERT_EQ(children->count(), 6u);
    EXPECT_EQ(children->objectAtIndex(4), static_cast<YObject*>(renderer->layerHolder()));
    EXPECT_EQ(children->objectAtIndex(5), static_cast<YObject*>(renderer->cursor()));
    EXPECT_FALSE(renderer->cursor()->isShownApplied());
    // The root's three children are the icon, text and combining notifiers; the other overlays
    // hang in the overlay tree, the cursor in the scroll renderer.
    EXPECT_EQ(manager->root()->appliedChildren()->count(), 3u);
    EXPECT_EQ(renderer->renderContext().get(), context.get());
    EXPECT_FALSE(renderer->attach(context.get())) << "a renderer is attached once";

    // Only free zoom has the one-touch pan recogniser, never twice.
    auto recognizers = [this] { return scroll()->gestureRecognizers().size(); };
    // A new renderer starts with the recogniser in place, and choosing mode 0 again must not add a
    // second.
    EXPECT_EQ(recognizers(), 1u);
    renderer->setZoomMode(0);
    EXPECT_EQ(recognizers(), 1u);
    renderer->setZoomMode(2);
    // Leaving mode 0 takes the recogniser away at once, without a frame, while the shadows of the
    // layers change with the next applied frame.
    EXPECT_EQ(recognizers(), 0u);
    frames(1);
    EXPECT_FALSE(renderer->layerHolder()->appliedShadowsShown());
    renderer->setZoomMode(0);
    // The second call is the point of the test: coming back to mode 0 twice still leaves a single
    // recogniser.
    renderer->setZoomMode(0);
    EXPECT_EQ(recognizers(), 1u);
    frames(1);
    EXPECT_TRUE(renderer->layerHolder()->appliedShadowsShown());
}

// The effect key of the layer's sprite goes from 9 to 10 in transparent mode and back. Each change
// needs a frame before it is read.
TEST_F(HVGLRendererOpenGLTest, TransparentModeChoosesTheLayersEffectAndContentNeedsEveryLayerValid)
{
    start(64, 48);
    EXPECT_FALSE(renderer->hasContent()) << "no layers";
    showDesktop(64, 48);
    frames(2);
    EXPECT_EQ(layer->tiledSprite()->effectKey(), 9);
    renderer->setTransparentMode(true);
    frames(1);
    EXPECT_EQ(layer->tiledSprite()->effectKey(), 10);
    renderer->setTransparentMode(false);
    frames(1);
    EXPECT_EQ(layer->tiledSprite()->effectKey(), 9);
    EXPECT_TRUE(renderer->hasContent());
    // hasContent asks the layers at the time of the call, so an incomplete framebuffer turns it
    // false without a frame in between.
    framebuffer->setComplete(false);
    EXPECT_FALSE(renderer->hasContent()) << "a layer without valid content";
}

TEST_F(HVGLRendererOpenGLTest, TheFitScaleOfADesktopAndWhenARefitKeepsTheUsersZoom)
{
    start(512, 512);
    showDesktop(1024, 768);
    frames(2);
    // The smaller ratio wins: 512 / 1024 = 0.5 against 512 / 768 ≈ 0.67. The fit scale is the
    // lower limit as well.
    EXPECT_FLOAT_EQ(renderer->zoomScale(), 0.5f);
    EXPECT_FLOAT_EQ(renderer->minimumZoomScale(), 0.5f);
    EXPECT_FLOAT_EQ(renderer->maximumZoomScale(), 2.0f);
    EXPECT_GE(scroll()->invalidationMask(), HVGLScrollRenderer::kLayerUpdateFlag);

    // The user zooms in: a layout's refit (0x1000) moves only the limits, a forced one the zoom.
    renderer->setZoomScaleNotified(1.5f);
    frames(1);
    ASSERT_FLOAT_EQ(renderer->zoomScale(), 1.5f);
    // The frame is the same size as before; setting it is enough to cause a layout and with it the
    // refit that must respect the user's 1.5.
    renderer->setFrame(1, 1, 1, {0, 0, 512, 512});
    frames(2);
    EXPECT_FLOAT_EQ(renderer->zoomScale(), 1.5f);
    // With the force flag beside the fit flag the zoom itself goes back to the fit scale, from 1.5
    // to 0.5.
    scroll()->invalidate(HVGLScrollRenderer::kFitFlag | HVGLScrollRenderer::kForceRefitFlag);
    frames(1);
    EXPECT_FLOAT_EQ(renderer->zoomScale(), 0.5f);
    EXPECT_EQ(scroll()->invalidationMask(), HVGLScrollRenderer::kLayerUpdateFlag) << "never below 0x0800";

    renderer->setZoomMode(3);
    renderer->setFrame(1, 1, 1, {0, 0, 512, 512});
    frames(2);
    // In mode 3 the refit of a layout gives scale 1, although the fit scale of this desktop is
    // 0.5.
    EXPECT_FLOAT_EQ(renderer->zoomScale(), 1.0f);
}

// A dock starts to move once the content is more than 20 points past an edge, and then by the
// excess: 25 past gives 5, 30 past gives 10, and exactly 20 gives nothing. The edges are 1 left, 2
// right, 3 bottom and 4 top, and a dock moves inwards, so the right and top targets are negative.
TEST_F(HVGLRendererOpenGLTest, DraggingPastAnEdgeSlidesInItsDock)
{
    start(200, 100);
    showDesktop(200, 100);
    // One bitmap serves all four docks, as their positions are tested and not their looks.
    YSmartPtr<YBitmap> dock = solidBitmap(40, 40);
    renderer->setDockBitmaps(dock.get(), dock.get(), dock.get(), dock.get());
    frames(3);
    struct Case {
        const char* name;
        YPoint overscroll; // points past the content's limits
        int32_t edge;      // whose dock moves, 0 none
        YPoint target;
    };
    const Case cases[] = {
        {"25 past the left edge", {-25, 0}, 1, {5, 0}},
        {"20 past the left edge", {-20, 0}, 0, {0, 0}},
        {"25 past the right edge", {25, 0}, 2, {-5, 0}},
        {"30 past the top edge", {0, 30}, 4, {0, -10}},
        {"30 past the bottom edge", {0, -30}, 3, {0, 10}},
        {"a tie of left and top goes to the left", {-25, 25}, 1, {5, 0}},
    };
    // The content offset at rest: the desktop point in the middle of the view, with 200 × 100
    // shown at zoom 1. Each case sets its offset from here, so no case depends on the one before.
    YPoint centre = {100, 50};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Held as a drag holds it: tracking, so nothing settles the offset back.
        scroll()->setValueForProperty(YNumber::numberTrue().get(), YGLScrollRenderTree::kTrackingKey);
        scroll()->applyContentOffset({centre.x + c.overscroll.x, centre.y + c.overscroll.y});
        frames(1);
        // All four docks are checked each time, so a dock that moves by mistake or stays out from
        // the case before fails too.
        for (int32_t edge = 1; edge <= 4; ++edge)
            EXPECT_EQ(scroll()->dock(edge)->targetOffset(), (edge == c.edge ? c.target : YPoint{0, 0}))
                << "dock " << edge;
    }
}

TEST_F(HVGLRendererOpenGLTest, MouseEventsBecomeFramebufferPointsOnTheObserverLists)
{
    start(200, 100);
    showDesktop(400, 200);
    frames(3);
    ASSERT_FLOAT_EQ(renderer->zoomScale(), 0.5f);
    // Throws away what the setup reported, so that the list below holds the dispatched events
    // alone.
    recorder->take();
    // View (50, 75), y up, is desktop (100, 50) at zoom 0.5.
    dispatch(YGLMouseEvent::createMove(50, 75));
    dispatch(YGLMouseEvent::createLeftDown(50, 75));
    dispatch(YGLMouseEvent::createLeftUp(50, 75));
    dispatch(YGLMouseEvent::createOtherDown(0, 100));
    dispatch(YGLMouseEvent::createOtherUp(0, 100));
    dispatch(YGLMouseEvent::createRightDown(199, 1));
    dispatch(YGLMouseEvent::createRightUp(199, 1));
    dispatch(YGLMouseEvent::createScroll(100, 50, 3));
    dispatch(YGLMouseEvent::createScrollAlternate(100, 50, -2));
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{
                                    "moved 100,50", "button 1 down 100,50", "button 1 up 100,50",
                                    // Letting the capture go moves the pointer where it is.
                                    "moved 100,50", "button 4 down 0,0", "button 4 up 0,0", "button 2 down 398,198",
                                    "button 2 up 398,198", "wheel 200,100 3", "secondary 200,100 -2"}));
    // The two conversions undo each other: the view point (50, 75) gives (100, 50), and that gives
    // (50, 75) again.
    EXPECT_EQ(renderer->viewPointToFramebuffer(50, 75), (YIntPoint{100, 50}));
    YPoint back = renderer->framebufferToView({100, 50});
    EXPECT_DOUBLE_EQ(back.x, 50);
    EXPECT_DOUBLE_EQ(back.y, 75);
    // The cursor sprite follows the pointer.
    EXPECT_EQ(renderer->cursor()->position(), (YPoint{398, 198}));

    // In observe mode none of it is reported; the pointer's location is still kept.
    renderer->setObserveMode(true);
    dispatch(YGLMouseEvent::createMove(20, 20));
    dispatch(YGLMouseEvent::createLeftDown(20, 20));
    dispatch(YGLMouseEvent::createRightUp(20, 20));
    frames(1);
    EXPECT_TRUE(recorder->take().empty());
    // This location is kept in view points with y up, so it equals the event's own coordinates and
    // not a framebuffer point.
    EXPECT_EQ(scroll()->pointerLocation(), (YPoint{20, 20}));
}

// In button pan mode a left press grabs the scroll renderer instead of pressing the remote button:
// the recorder sees a drag begin and end but no button 1.
TEST_F(HVGLRendererOpenGLTest, AButtonPanDragTakesTheCaptureAndPansTheView)
{
    start(200, 100);
    showDesktop(400, 200);
    frames(3);
    // At zoom 1 the 400 × 200 desktop is larger than the 200 × 100 view, which leaves room to pan.
    renderer->setZoomScaleNotified(1.0f);
    scroll()->setButtonPanMode(true);
    frames(2);
    recorder->take();
    YPoint start = scroll()->contentOffset();
    dispatch(YGLMouseEvent::createLeftDown(100, 50));
    EXPECT_EQ(renderer->renderManager()->pointerCapture(), static_cast<YGLSceneObject*>(scroll()));
    dispatch(YGLMouseEvent::createMove(130, 30));
    YPoint panned = scroll()->contentOffset();
    // Translation (x − start x, start y − y) = (30, 20) at zoom 1.
    EXPECT_DOUBLE_EQ(panned.x, start.x - 30);
    EXPECT_DOUBLE_EQ(panned.y, start.y + 20);
    dispatch(YGLMouseEvent::createLeftUp(130, 30));
    EXPECT_EQ(renderer->renderManager()->pointerCapture(), nullptr);
    // Letting the capture go moves the pointer where it is.
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"drag began", "drag ended", "moved 200,100"}));
}

TEST_F(HVGLRendererOpenGLTest, GesturesTapsLongPressesAndDockBounces)
{
    start(200, 100);
    showDesktop(200, 100);
    frames(3);
    recorder->take();
    // A long press with force past 0.8 of the maximum clicks right at once; a light one holds left.
    dispatch(YGLLongPressEvent::createWithForce(0, 1, 10, 90, 0.9f, 1.0f));
    dispatch(YGLLongPressEvent::createWithForce(2, 1, 10, 90, 0.9f, 1.0f));
    dispatch(YGLLongPressEvent::createWithForce(0, 1, 10, 90, 0.5f, 1.0f));
    dispatch(YGLLongPressEvent::createWithForce(1, 1, 20, 80, 0.5f, 1.0f));
    dispatch(YGLLongPressEvent::createWithForce(2, 1, 20, 80, 0.5f, 1.0f));
    EXPECT_EQ(recorder->take(),
              (std::vector<std::string>{"button 2 down 10,10 emulated", "button 2 up 10,10 emulated",
                                        "button 1 down 10,10 emulated", "moved 20,20",
                                        "button 1 up 20,20 emulated"}));

    // Two fingers at step 10: 25 points fire two steps and keep 5; back to 0 fires two back.
    dispatch(YGLPanEvent::create(0, 2, 50, 50, 0, 0, 0, 0));
    dispatch(YGLPanEvent::create(1, 2, 50, 50, 25, 0, 0, 0));
    // Going from 25 back to 0 is a move of -25; with the 5 kept from before that makes -20,
    // exactly two steps the other way and nothing left over.
    dispatch(YGLPanEvent::create(1, 2, 50, 50, 0, 0, 0, 0));
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"x+ 50,50 2", "x- 50,50 2"}));

    // The arguments are the number of fingers, the number of taps and the place. At zoom 1 in a
    // view 100 high, y 70 becomes 100 - 70 = 30.
    dispatch(YGLTapEvent::create(1, 1, 30, 70));
    dispatch(YGLTapEvent::create(1, 2, 30, 70));
    dispatch(YGLTapEvent::create(2, 1, 30, 70));
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"tap 30,30", "double tap 30,30", "two-finger tap 30,30"}));

    // Edges run from 1 to 4, so 0 and 5 report nothing. The top edge, 4, is reported as dock 0 and
    // the left edge, 1, as dock 1.
    renderer->dockBounce(4);
    renderer->dockBounce(1);
    renderer->dockBounce(0);
    renderer->dockBounce(5);
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"dock 0", "dock 1"}));
}

TEST_F(HVGLRendererOpenGLTest, OutsideFreeZoomOneTouchPansAndZoomsAreDropped)
{
    start(200, 100);
    showDesktop(200, 100);
    renderer->setZoomMode(1);
    frames(3);
    recorder->take();
    // Taken after the frames have settled the view, so that any later difference comes from the
    // gestures.
    YPoint offset = scroll()->contentOffset();
    dispatch(YGLPanEvent::create(0, 1, 50, 50, 0, 0, 0, 0));
    dispatch(YGLPanEvent::create(1, 1, 50, 50, 40, 0, 500, 0));
    dispatch(YGLZoomEvent::create(0, 2, 50, 50, 1, 0));
    dispatch(YGLZoomEvent::create(1, 2, 50, 50, 2, 0));
    frames(1);
    EXPECT_EQ(scroll()->contentOffset(), offset);
    EXPECT_FLOAT_EQ(renderer->zoomScale(), 1.0f);
    // Two fingers still scroll the remote desktop.
    dispatch(YGLPanEvent::create(0, 2, 50, 50, 0, 0, 0, 0));
    // 30 points at step 10 are three steps, sent as one report with its count. The wheel steps of
    // two fingers thus do not depend on the zoom mode, unlike the one-touch pan.
    dispatch(YGLPanEvent::create(1, 2, 50, 50, 0, -30, 0, 0));
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"y- 50,50 3"}));
}

// Overlay setters mark just the layout they need in the scroll renderer's mask, and the next frame
// places what is marked.
TEST_F(HVGLRendererOpenGLTest, OverlaysMarkTheirLayoutAndTheCornerButtonSitsInTheCorner)
{
    start(200, 100, 2);
    showDesktop(400, 200);
    YSmartPtr<YBitmap> cursor = solidBitmap(8, 8);
    renderer->setCursorBitmap(cursor.get(), {0, 0});
    YGLButton* corner = renderer->cornerButton();
    YSmartPtr<YBitmap> button = solidBitmap(40, 40);
    corner->setImageBitmap(button.get(), false);
    frames(3);
    // 40 × 40 pixels at contents scale 2: 20 × 20 points, 10 in from the right and the bottom.
    YRect placed = corner->frame();
    EXPECT_EQ((std::vector<double>{placed.x, placed.y, placed.width, placed.height}),
              (std::vector<double>{170, 10, 20, 20}));

    renderer->setCursorPosition(120, 80, false);
    // An exact comparison, which works because the three frames above have used up the marks of
    // the setup.
    EXPECT_EQ(pendingMask(), HVGLScrollRenderer::kCursorFlag);
    frames(1);
    renderer->setCursorPosition(120, 80, true);
    // Asking for focus adds a second bit to the cursor's own; the position is the same as before
    // and is marked all the same.
    EXPECT_EQ(pendingMask(), HVGLScrollRenderer::kCursorFlag | HVGLScrollRenderer::kFocusCursorFlag);
    frames(1);
    EXPECT_TRUE(renderer->cursor()->isShownApplied());
    EXPECT_EQ(renderer->cursor()->appliedPosition(), (YPoint{120, 80}));

    // The dimmer: hidden by a null text, shown again with the icon of its reason.
    HVGLReconnectScreen* screen = renderer->reconnectScreen();
    // True stands for reconnecting: the spinner turns up in place of the icon and gestures are
    // blocked. With false it is the other way round, and gestures pass.
    renderer->setDimmerText(YString::stringWithUTF8String("Reconnecting").get(), true);
    frames(1);
    EXPECT_TRUE(screen->isShownApplied());
    EXPECT_TRUE(screen->spinner()->isShownApplied());
    EXPECT_FALSE(screen->icon()->isShownApplied());
    EXPECT_TRUE(screen->blocksGestures());
    renderer->setDimmerText(nullptr, false);
    frames(1);
    EXPECT_FALSE(screen->isShownApplied());
    // The null text reaches the label as well, so no old message is left behind in the hidden
    // screen.
    EXPECT_FALSE(screen->label()->text());
    renderer->setDimmerText(YString::stringWithUTF8String("The display sleeps").get(), false);
    frames(1);
    EXPECT_TRUE(screen->isShownApplied());
    EXPECT_TRUE(screen->icon()->isShownApplied());
    EXPECT_FALSE(screen->spinner()->isShownApplied());
    EXPECT_FALSE(screen->blocksGestures());
}

// A toolbar lies over the top of the desktop's area; pinned, it takes its height from the area,
// and taken away, it gives it back. The icon notifier keeps clear of it.
TEST_F(HVGLRendererOpenGLTest, AToolbarLiesOverTheDesktopUntilPinnedAndGoesWithItsHotArea)
{
    start(300, 200);
    showDesktop(300, 200);
    frames(2);
    YSmartPtr<HVGLToolbar> toolbar = HVGLToolbar::create(renderer->renderManager());
    YSmartPtr<YBitmap> bar = solidBitmap(10, 44);
    toolbar->setBitmap(bar.get());
    YSmartPtr<YBitmap> hot = solidBitmap(20, 6);
    // The hot area is a sprite separate from the toolbar, with a bitmap of its own; it must join
    // and leave the scene together with the toolbar.
    toolbar->handler()->setBitmap(hot.get());
    frames(1);
    renderer->setToolbar(toolbar.get());
    frames(2);
    auto frameOf = [](const YGLSprite* sprite) {
        YRect r = sprite->appliedFrame();
        return std::vector<double>{r.x, r.y, r.width, r.height};
    };
    EXPECT_EQ(toolbar->parent().get(), renderer->overlayTree());
    EXPECT_EQ(toolbar->handler()->parent().get(), renderer->overlayTree());
    // The bar is stretched from 10 to the view's 300 points and keeps its height of 44. With y up
    // its lower edge lies at 200 - 44 = 156, while the desktop's area keeps its full height.
    EXPECT_EQ(frameOf(toolbar.get()), (std::vector<double>{0, 156, 300, 44}));
    EXPECT_EQ(frameOf(renderer->scrollRenderer()), (std::vector<double>{0, 0, 300, 200}));
    // A margin of 10 plus the toolbar's 44.
    EXPECT_EQ(renderer->iconNotifier()->appliedMargins().top, 54);

    toolbar->pin();
    frames(2);
    // Pinned, the bar takes its 44 points off the top: the area still starts at y 0 and is 200 -
    // 44 = 156 high.
    EXPECT_EQ(frameOf(renderer->scrollRenderer()), (std::vector<double>{0, 0, 300, 156}));

    renderer->setToolbar(nullptr);
    frames(2);
    EXPECT_FALSE(toolbar->parent());
    EXPECT_FALSE(toolbar->handler()->parent());
    EXPECT_EQ(frameOf(renderer->scrollRenderer()), (std::vector<double>{0, 0, 300, 200}));
}

// The recorder gets zoom times contents scale: 0.5 × 2 is reported as 1.00 and 1 × 2 as 2.00,
// while zoomScale keeps the bare zoom. Both reports come at once, before any frame.
TEST_F(HVGLRendererOpenGLTest, EveryZoomReportCarriesTheContentsScale)
{
    start(200, 100, 2);
    showDesktop(400, 200);
    frames(3);
    recorder->take();
    renderer->zoomToFit(false, false, 0.5f);
    renderer->zoomOneToOne(false);
    EXPECT_EQ(recorder->take(), (std::vector<std::string>{"scale 1.00", "scale 2.00"}));
    frames(1);
    EXPECT_FLOAT_EQ(renderer->zoomScale(), 1.0f);
}

TEST_F(HVGLRendererOpenGLTest, CapturedScreensAreTheDesktopAtTheirSize)
{
    start(100, 50, 2);
    // There is nothing to capture before a desktop is shown, and the result is null.
    EXPECT_FALSE(renderer->captureScreen({0, 0})) << "an empty desktop";
    showDesktop(100, 50);
    frames(3);
    renderer->zoomToFit(false, false, 2.0f);
    frames(2);
    ASSERT_FLOAT_EQ(renderer->zoomScale(), 2.0f);
    // Zoom 2 at backing scale 2: the factor is capped at 1, so the picture is the desktop's size.
    YSmartPtr<YBitmap> picture = renderer->captureScreen({0, 0});
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->size(), (YIntSize{100, 50}));
    int wrong = 0;
    for (int64_t y = 0; y < 50; ++y)
        for (int64_t x = 0; x < 100; ++x) {
            // The rows are stored bottom row first.
            const uint8_t* p = picture->pixelsOfRow(49 - y) + x * 4;
            // The alpha is forced to 0xFF, so the comparison covers the three colour bytes and not
            // the alpha of the picture. Byte 0 goes into the lowest place, as in the expected
            // values.
            uint32_t got = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            if (got != scenePictureRGBA(x, y) && wrong++ < 3) ADD_FAILURE() << "pixel " << x << ", " << y;
        }
    EXPECT_EQ(wrong, 0);
    YSmartPtr<YBitmap> half = renderer->captureScreen({50, 50});
    ASSERT_TRUE(half);
    // A wanted size of 50 × 50 is a box to fit into: the 100 × 50 desktop keeps its proportions
    // and becomes 50 × 25.
    EXPECT_EQ(half->size(), (YIntSize{50, 25}));
    // A negative side is refused with null.
    EXPECT_FALSE(renderer->captureScreen({-1, 4}));
    // Drawing goes on as before.
    EXPECT_TRUE(frame());
}

} // namespace

// An icon notifier is drawn over the desktop in the middle of the view, its icon over its bubble,
// and is gone once its time has passed.
TEST_F(HVGLRendererOpenGLTest, AnIconNotifierIsDrawnInTheMiddleOverTheDesktop)
{
    // Time is moved by hand through this clock, so hold and fade are tested without waiting and
    // without depending on the speed of the machine.
    halvane::test::FakeClock clock;
    start(300, 200);
    showDesktop(300, 200);
    frames(2);
    // The bubble in the drawing platform's format, as the notifier draws its own in it.
    YSmartPtr<YBitmap> bubble = YBitmap::bitmapWithFormat(kYBitmapFormatBGRA32);
    ASSERT_EQ(bubble->setSize(21, 21), 0);
    // Opaque dark grey. The three colour bytes are equal, so the expected 0xFF404040 is the same
    // in either byte order.
    for (int64_t y = 0; y < 21; ++y)
        for (int64_t x = 0; x < 21 * 4; ++x) bubble->pixelsOfRow(y)[x] = x % 4 == 3 ? 0xFF : 0x40;
    YSmartPtr<YBitmap> icon = solidBitmap(40, 40);
    // 160 bytes are 40 pixels of four; with all of them 0xFF the icon is opaque white and stands
    // out from bubble and desktop.
    for (int64_t y = 0; y < 40; ++y)
        for (int64_t x = 0; x < 160; ++x) icon->pixelsOfRow(y)[x] = 0xFF;
    YSmartPtr<YMutableDictionary> style = YMutableDictionary::dictionary();
    style->setObjectForKey(bubble.get(), YString::stringWithUTF8String("background").get());
    style->setObjectForKey(YNumber::numberWithInt(0).get(), YString::stringWithUTF8String("position").get());
    // The padding sets how far the bubble reaches beyond the icon: half of 40 plus 20 is 40 points
    // from the middle.
    for (const char* key : {"paddingTop", "paddingBottom", "paddingLeft", "paddingRight"})
        style->setObjectForKey(YNumber::numberWithDouble(20).get(), YString::stringWithUTF8String(key).get());
    renderer->showIconNotifier(icon.get(), YString::stringWithUTF8String("").get(), style.get(), 0, 1.5, 0.5);
    frames(2);
    std::vector<uint8_t> pixels = readBack();
    // The three samples step outwards from the middle, (150, 100): the icon reaches 20 points, so
    // its centre is white; 30 above lies between 20 and 40 and shows the bubble; 45 to the left is
    // past the bubble and shows the desktop.
    EXPECT_EQ(viewPixel(pixels, 150, 100), 0xFFFFFFFFu) << std::hex << viewPixel(pixels, 150, 100);
    EXPECT_EQ(viewPixel(pixels, 150, 100 - 30), 0xFF404040u) << std::hex << viewPixel(pixels, 150, 70);
    EXPECT_EQ(viewPixel(pixels, 150 - 45, 100), scenePictureRGBA(150 - 45, 100));


    // 1.5 s shown and a fade of 0.5 s: the desktop again.
    clock.advanceSeconds(1.0);
    frames(1);
    clock.advanceSeconds(1.1);
    frames(2);
    pixels = readBack();
    EXPECT_EQ(viewPixel(pixels, 150, 100), scenePictureRGBA(150, 100));
    // The notifier must end up hidden, and not merely be drawn with no alpha left.
    EXPECT_FALSE(renderer->iconNotifier()->isShownApplied());
    EXPECT_EQ(viewPixel(pixels, 10, 10), scenePictureRGBA(10, 10));
}
