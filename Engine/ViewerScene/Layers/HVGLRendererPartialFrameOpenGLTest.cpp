// Frames that draw only the framebuffer tiles that changed, on a target that keeps its pixels
// (the EGL context's frame buffer object, as the viewer's widget keeps its own).

#include "Engine/ViewerScene/Layers/HVGLRendererSceneTestSupport.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace halvane::test;

namespace {

constexpr uint32_t kMarker = 0xFFFF00FFu;

class HVGLRendererPartialFrameOpenGLTest : public RendererSceneFixture {
protected:
    // A view of the size showing a desktop of the size, drawn whole until it settles.
    void startKept(int32_t viewWidth, int32_t viewHeight, int64_t desktopWidth, int64_t desktopHeight)
    {
        start(viewWidth, viewHeight);
        renderer->renderManager()->setKeepsTarget(true);
        showDesktop(desktopWidth, desktopHeight);
        frames(3);
    }
    // A frame as the view asks for one: only when something changed.
    bool update()
    {
        pumpPending();
        return renderer->render();
    }
    // New pixels in a framebuffer rectangle, reported as the decoders do.
    void change(YIntRect rect, uint32_t rgba)
    {
        framebuffer->fillRectRGBA(rgba, rect);
        framebuffer->addDirtyRect(rect);
    }
    // The whole target in the marker colour, through the state manager so that it knows.
    void paintMarker()
    {
        YGLStateManager* states = renderer->renderManager()->stateManager();
        states->setScissorTest(false);
        states->setClearColor(1, 0, 1, 1);
        states->clearBuffer(YGLStateManager::kClearColor);
    }
    // The picture a whole frame draws now.
    std::vector<uint8_t> wholePicture()
    {
        renderer->renderManager()->setNeedsRedraw();
        EXPECT_TRUE(renderer->render());
        EXPECT_FALSE(renderer->renderManager()->lastFrameWasPartial());
        return readBack();
    }
    // Read-back pixels (rows from the bottom) inside and outside a target rectangle.
    static bool inside(YIntRect r, int32_t x, int32_t y) { return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height; }
    int countDiffering(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        int differing = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); i += 4)
            if (std::memcmp(&a[i], &b[i], 4) != 0 && differing++ < 3)
                ADD_FAILURE() << "target pixel " << (i / 4) % size_t(pixelsWide) << ", " << (i / 4) / size_t(pixelsWide)
                              << " differs from the whole frame's";
        return differing + int(a.size() != b.size());
    }
};

TEST_F(HVGLRendererPartialFrameOpenGLTest, AFrameOfOneChangedTileDrawsOnlyThatTile)
{
    startKept(512, 512, 512, 512);
    paintMarker();
    change({300, 40, 20, 10}, 0xFF10E020u);
    ASSERT_TRUE(update());
    YGLRenderManager* manager = renderer->renderManager();
    ASSERT_TRUE(manager->lastFrameWasPartial());
    // The top right tile (x 256 to 512, the top 256 rows: target rows 256 to 512 from the
    // bottom), a pixel wider on each side.
    const YIntRect clip = manager->lastFrameClip();
    EXPECT_EQ((std::vector<int64_t>{clip.x, clip.y, clip.width, clip.height}),
              (std::vector<int64_t>{255, 255, 258, 258}));
    std::vector<uint8_t> pixels = readBack();
    writeReadBack("renderer-partial-one-tile", pixels, pixelsWide, pixelsHigh);
    EXPECT_EQ(viewPixel(pixels, 305, 45), 0xFF10E020u) << "the new pixels";
    EXPECT_EQ(viewPixel(pixels, 400, 200), scenePictureRGBA(400, 200)) << "the tile's other pixels, drawn again";
    int kept = 0, drawn = 0;
    for (int32_t y = 0; y < pixelsHigh; ++y)
        for (int32_t x = 0; x < pixelsWide; ++x) {
            const uint32_t got = viewPixel(pixels, x, pixelsHigh - 1 - y);
            if (inside(clip, x, y)) drawn += got != kMarker;
            else kept += got == kMarker;
        }
    EXPECT_EQ(kept, 512 * 512 - 257 * 257) << "every pixel outside the tile keeps the marker";
    EXPECT_EQ(drawn, 257 * 257) << "every pixel of the tile is drawn";

    // Nothing changed: nothing is drawn.
    EXPECT_FALSE(update());
}

// A run of partial frames leaves the very picture a whole frame draws, at one to one and at a
// zoom that filters the tiles smoothly.
struct PartialRunCase {
    const char* name;
    int32_t viewWidth, viewHeight;
    int64_t desktopWidth, desktopHeight;
};

class HVGLRendererPartialRunTest : public HVGLRendererPartialFrameOpenGLTest,
                                   public ::testing::WithParamInterface<PartialRunCase> {};

TEST_P(HVGLRendererPartialRunTest, PartialFramesAddUpToTheWholeFramesPicture)
{
    const PartialRunCase& c = GetParam();
    startKept(c.viewWidth, c.viewHeight, c.desktopWidth, c.desktopHeight);
    int partial = 0;
    const YIntRect changes[] = {{10, 10, 30, 30}, {250, 250, 12, 12}, {500, 100, 90, 8}, {0, 290, 600, 10}};
    for (size_t i = 0; i < std::size(changes); ++i) {
        change(YIntRectIntersection(changes[i], {0, 0, c.desktopWidth, c.desktopHeight}),
               0xFF000000u | uint32_t(0x302010u * (i + 1)));
        ASSERT_TRUE(update());
        partial += renderer->renderManager()->lastFrameWasPartial();
    }
    EXPECT_EQ(partial, int(std::size(changes)));
    std::vector<uint8_t> partialPicture = readBack();
    writeReadBack(std::string("renderer-partial-run-") + c.name, partialPicture, pixelsWide, pixelsHigh);
    EXPECT_EQ(viewPixel(partialPicture, 20, 20), 0xFF302010u) << std::hex << viewPixel(partialPicture, 20, 20);
    EXPECT_EQ(countDiffering(partialPicture, wholePicture()), 0);
}

std::string partialRunName(const ::testing::TestParamInfo<PartialRunCase>& info)
{
    return std::string(info.param.name) == "one-to-one" ? "OneToOne" : "ScaledDown";
}

INSTANTIATE_TEST_SUITE_P(Zooms, HVGLRendererPartialRunTest,
                         ::testing::Values(PartialRunCase{"one-to-one", 512, 320, 512, 320},
                                           PartialRunCase{"scaled-down", 480, 240, 600, 300}),
                         partialRunName);

// Anything but changed tiles draws the whole frame, with the tiles' change in it.
enum class OtherChange { kZoom, kCursorMoved, kViewResized, kLayerMoved, kRedrawAsked, kTargetNotKept };

class HVGLRendererOtherChangeTest : public HVGLRendererPartialFrameOpenGLTest,
                                    public ::testing::WithParamInterface<OtherChange> {
protected:
    void makeChange(OtherChange change)
    {
        switch (change) {
        case OtherChange::kZoom: return renderer->zoomBy(1.25f);
        case OtherChange::kCursorMoved: return renderer->setCursorPosition(60, 60, false);
        case OtherChange::kViewResized: return renderer->setFrame(1, 1, 1, {0, 0, 400, 250});
        case OtherChange::kLayerMoved: return layer->setFrameRect({8, 0, 512, 320});
        // What the view does when it cannot vouch for its target's pixels.
        case OtherChange::kRedrawAsked: return renderer->renderManager()->setNeedsRedraw();
        case OtherChange::kTargetNotKept: return renderer->renderManager()->setKeepsTarget(false);
        }
    }
};

TEST_P(HVGLRendererOtherChangeTest, DrawsTheWholeFrame)
{
    YSmartPtr<YBitmapGeneric> pointer = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    pointer->setSizeWithBytesPerRow(8, 8, 32);
    for (int64_t y = 0; y < 8; ++y)
        for (int64_t x = 0; x < 32; ++x) pointer->pixelsOfRow(y)[x] = 0xC0;
    startKept(512, 320, 512, 320);
    renderer->setCursorBitmap(pointer.get(), {0, 0});
    renderer->showCursor(1);
    renderer->setCursorPosition(20, 20, false);
    frames(2);
    change({300, 40, 20, 10}, 0xFF10E020u);
    ASSERT_TRUE(update());
    ASSERT_TRUE(renderer->renderManager()->lastFrameWasPartial()) << "a settled scene draws changed tiles alone";
    paintMarker();
    makeChange(GetParam());
    change({10, 10, 4, 4}, 0xFF2040F0u);
    ASSERT_TRUE(update());
    EXPECT_FALSE(renderer->renderManager()->lastFrameWasPartial());
    // Within the smallest view of the cases, from the target's bottom-left corner.
    std::vector<uint8_t> pixels = readBack();
    int marked = 0;
    for (int32_t y = 0; y < 250; ++y)
        for (int32_t x = 0; x < 400; ++x) marked += viewPixel(pixels, x, pixelsHigh - 1 - y) == kMarker;
    EXPECT_EQ(marked, 0) << "no pixel kept from before the frame";
    EXPECT_NE(viewPixel(pixels, 60, 200), kMarker);
}

std::string otherChangeName(const ::testing::TestParamInfo<OtherChange>& info)
{
    static const char* const names[] = {"Zoom", "CursorMoved", "ViewResized", "LayerMoved", "RedrawAsked", "TargetNotKept"};
    return names[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Changes, HVGLRendererOtherChangeTest,
                         ::testing::Values(OtherChange::kZoom, OtherChange::kCursorMoved, OtherChange::kViewResized,
                                           OtherChange::kLayerMoved, OtherChange::kRedrawAsked,
                                           OtherChange::kTargetNotKept),
                         otherChangeName);

} // namespace
