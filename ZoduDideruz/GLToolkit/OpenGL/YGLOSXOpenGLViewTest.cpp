#include "ZoduDideruz/GLToolkit/OpenGL/YGLOSXOpenGLView.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/OpenGL/GLSceneTestSupport.h"
#include "ZoduDideruz/GLToolkit/OpenGL/Platform/Linux/YGLOffscreenSurface.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOSXOpenGLContext.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLProgram.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLView.h"
#include "ZoduDideruz/GLToolkit/YGLMouseOverWindowEvent.h"
#include "ZoduDideruz/GLToolkit/YGLNotifierRenderer.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"
#include "ZoduDideruz/GLToolkit/YGLShaderRepo.h"
#include "ZoduDideruz/GLToolkit/YGLSprite.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YBitmapImage.h"
#include "ZoduDideruz/Bitmap/YColor.h"

#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace halvane::test;

namespace {

// A host that counts its frames.
class CountingHost : public YGLOSXOpenGLView {
public:
    static YSmartPtr<CountingHost> make(MGLHostSurface* surface)
    {
        YGLContextParams params;
        params.initDefaults();
        params.depthBuffer = true;
        YSmartPtr<CountingHost> host(new CountingHost());
        std::string error;
        EXPECT_TRUE(host->setUp(surface, params, true, &error)) << error;
        return host;
    }
    void renderFrame() override
    {
        ++frames;
        YGLOSXOpenGLView::renderFrame();
    }
    int frames = 0;
};

// Takes the pointer capture on a left press; notes every mouse and window event with where it
// happened, in scene points.
class PointerRecorder : public EventBox {
public:
    using EventBox::EventBox;
    void handleMouseEvent(YGLMouseEvent* event) override
    {
        static const char* const kKinds[] = {"move", "down", "up"};
        noteAt(event->kind <= 2 ? kKinds[event->kind] : "other", event->location);
        if (event->kind == YGLMouseEvent::kLeftDown) renderManager()->setPointerCapture(this);
    }
    void handleEvent(YGLHiLevelEvent* event) override
    {
        if (YCastPtr<YGLMouseOverWindowEvent>(event)) noteAt("window" + std::to_string(event->state), event->location);
    }
    void noteAt(const std::string& what, YPoint p)
    {
        char text[64];
        snprintf(text, sizeof text, " %g,%g", p.x, p.y);
        note(what + text);
    }
};

// A sprite that notes the presses and releases it takes.
class PressedSprite : public YGLSprite {
public:
    PressedSprite(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
    void handleMouseEvent(YGLMouseEvent* event) override
    {
        if (event->kind == YGLMouseEvent::kLeftDown) log->push_back(name + ":down");
        if (event->kind == YGLMouseEvent::kLeftUp) log->push_back(name + ":up");
    }
    std::string name;
    std::vector<std::string>* log;
};

// A surface whose context cannot be made.
class BrokenSurface : public YObject, public MGLHostSurface {
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override
    {
        if (void* interface = YInterfaceCast<MGLHostSurface>(this, name)) return interface;
        return YObject::cast(name);
    }
    YRect hostFrame() const override { return {0, 0, 10, 10}; }
    float backingScale() const override { return 1; }
    YSmartPtr<YGLPlatformGLContext> makeContext(const YGLHostPixelFormat&, std::string* error) override
    {
        *error = "no display";
        return nullptr;
    }
    void setSwapInterval(int32_t) override {}
    void present() override {}
    void setHost(YGLOSXOpenGLView* host) override { told = host != nullptr; }
    bool told = false;
};

// A surface with a refresh signal of its own (as a window's frame-swapped signal), drawing
// through an off-screen one.
class PacedSurface : public YObject, public MGLHostSurface {
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit PacedSurface(YGLOffscreenSurface* inner) : inner(inner) {}
    void* cast(YClassName name) const override
    {
        if (void* interface = YInterfaceCast<MGLHostSurface>(this, name)) return interface;
        return YObject::cast(name);
    }
    YRect hostFrame() const override { return inner->hostFrame(); }
    float backingScale() const override { return inner->backingScale(); }
    YSmartPtr<YGLPlatformGLContext> makeContext(const YGLHostPixelFormat& format, std::string* error) override
    {
        return inner->makeContext(format, error);
    }
    void setSwapInterval(int32_t interval) override { inner->setSwapInterval(interval); }
    void present() override { inner->present(); }
    bool pacesFrames() const override { return true; }
    void startPacing() override { log.push_back("start"); }
    void stopPacing() override { log.push_back("stop"); }
    void setHost(YGLOSXOpenGLView* host) override
    {
        this->host = host;
        log.push_back(host ? "host" : "no host");
    }
    YSmartPtr<YGLOffscreenSurface> inner;
    YGLOSXOpenGLView* host = nullptr;
    std::vector<std::string> log;
};

class YGLOSXOpenGLViewTest : public ::testing::Test {
protected:
    // One refresh of the host's timer, which fires once its interval has passed.
    static constexpr double kRefresh = YGLOSXOpenGLView::kRefreshInterval + 0.0005;

    void SetUp() override { prepareMesaEnvironment(); }
    void TearDown() override
    {
        if (host) host->close();
        pumpPending();
        host = nullptr;
        counting = nullptr;
        surface = nullptr;
    }
    // An off-screen surface and the host over it (none when either cannot be made).
    void open(YRect frame, float scale)
    {
        std::string error;
        surface = YGLOffscreenSurface::create(frame, scale, &error);
        ASSERT_TRUE(surface) << error;
        counting = CountingHost::make(surface.get());
        host = counting;
        ASSERT_TRUE(host->renderManager()) << eglInfoReport();
    }
    // Runs the main loop until the host has rendered this many frames in all.
    bool framesReach(int count)
    {
        return pumpUntil([&] { return counting->frames >= count; }) && counting->frames == count;
    }
    static Pixel pixelOf(const std::vector<uint8_t>& pixels, int32_t x, int32_t y, int32_t width)
    {
        const uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    YGLRenderManager* manager() const { return host->renderManager(); }
    YGLNotifierRenderer* root() const { return YCastPtr<YGLNotifierRenderer>(manager()->root()); }
    YIntRect viewport() const
    {
        int32_t x = -1, y = -1, width = -1, height = -1;
        manager()->stateManager()->getViewPort(&x, &y, &width, &height);
        return {x, y, width, height};
    }
    // A render tree over the whole surface (clearing to dark blue) with flat rectangles in points.
    YSmartPtr<YGLRenderTree> addTree()
    {
        YSmartPtr<YGLRenderTree> tree = YGLRenderTree::create(manager());
        tree->setFrame(surface->hostFrame());
        tree->setClearColor(YColor::colorWithRGBA(20, 30, 90, 255).get());
        manager()->addRenderer(tree.get());
        return tree;
    }
    void addRect(YGLSceneObject* parent, YRect rect, std::array<uint8_t, 4> rgba)
    {
        parent->addChild(FlatRect::create(manager(), rect, rgba).get());
    }
    // The main target as the back end reads it, rows from the bottom.
    std::vector<uint8_t> readBack(int32_t width, int32_t height)
    {
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        std::lock_guard<YGLContext> lock(*host->context());
        manager()->stateManager()->readPixels(0, 0, width, height, pixels.data(), 0);
        return pixels;
    }

    YSmartPtr<YGLOffscreenSurface> surface;
    YSmartPtr<YGLOSXOpenGLView> host;
    YSmartPtr<CountingHost> counting;
};

TEST_F(YGLOSXOpenGLViewTest, SetUpBindsAManagerAtTheBackingScaleAndAFrameChangeSetsViewportScaleAndRoot)
{
    open({0, 0, 300.5, 200}, 2.0f);
    EXPECT_EQ(surface->host(), host.get());
    EXPECT_EQ(surface->swapInterval(), 1);
    EXPECT_EQ(surface->pixelFormat().colorSize, 24);
    EXPECT_EQ(surface->pixelFormat().alphaSize, 8);
    EXPECT_EQ(surface->pixelFormat().depthSize, 24);
    EXPECT_EQ(host->context()->params().contentsScale, 2.0f);
    EXPECT_TRUE(host->context()->params().depthBuffer);
    ASSERT_TRUE(manager()->stateManager());
    EXPECT_EQ(manager()->context(), host->context());
    ASSERT_TRUE(root());
    EXPECT_EQ(root()->contentsScale(), 2.0f);
    EXPECT_FALSE(host->isRenderingPaused());

    host->drawRect();
    // 300.5 × 2 = 601 pixels, truncated as each side is.
    EXPECT_EQ(viewport(), (YIntRect{0, 0, 601, 400}));
    EXPECT_EQ(manager()->contentsScale(), 2.0f);
    EXPECT_TRUE(YEqualRects(root()->areaRect(), YMakeRect(0, 0, 300.5, 200)));
    EXPECT_TRUE(YEqualRects(root()->frame(), YMakeRect(0, 0, 300.5, 200)));
    // The frame step ran: the root's values were committed and the first frame applied them.
    EXPECT_TRUE(YEqualRects(root()->appliedFrame(), YMakeRect(0, 0, 300.5, 200)));
    EXPECT_EQ(surface->presentCount(), 1);

    // An unchanged frame does not set the viewport again.
    {
        std::lock_guard<YGLContext> lock(*host->context());
        manager()->stateManager()->setViewPort(0, 0, 7, 7, false);
    }
    host->drawRect();
    EXPECT_EQ(viewport(), (YIntRect{0, 0, 7, 7}));

    // A resize of the surface draws with the new size; a new scale updates through the backing change.
    ASSERT_TRUE(surface->setFrame({0, 0, 120, 80.75}));
    EXPECT_EQ(viewport(), (YIntRect{0, 0, 240, 161}));
    EXPECT_EQ(surface->eglContext()->width(), 240);
    EXPECT_TRUE(YEqualRects(root()->frame(), YMakeRect(0, 0, 120, 80.75)));
    ASSERT_TRUE(surface->setBackingScale(1.0f));
    EXPECT_EQ(viewport(), (YIntRect{0, 0, 120, 80}));
    EXPECT_EQ(manager()->contentsScale(), 1.0f);

    // Stopped, a resize changes nothing until rendering starts again and the next draw sees it.
    host->stopRendering();
    EXPECT_TRUE(host->isRenderingPaused());
    ASSERT_TRUE(surface->setFrame({0, 0, 50, 40}));
    ASSERT_TRUE(surface->setBackingScale(2.0f));
    EXPECT_EQ(viewport(), (YIntRect{0, 0, 120, 80}));
    host->startRendering();
    EXPECT_EQ(viewport(), (YIntRect{0, 0, 120, 80}));
    host->drawRect();
    EXPECT_EQ(viewport(), (YIntRect{0, 0, 100, 80}));
}

TEST_F(YGLOSXOpenGLViewTest, TheSetUpFormsDifferOnlyInTheDepthWish)
{
    std::string error;
    surface = YGLOffscreenSurface::create({0, 0, 20, 10}, 1.0f, &error);
    ASSERT_TRUE(surface) << error;
    host = YGLOSXOpenGLView::createWithDepthBuffer(surface.get(), false, &error);
    ASSERT_TRUE(host) << error;
    EXPECT_EQ(surface->pixelFormat().depthSize, 0);
    EXPECT_FALSE(host->context()->params().depthBuffer);
    host->close();
    EXPECT_EQ(surface->host(), nullptr);
    host = nullptr;

    // The older host asks for depth in the pixel format but leaves the parameters as they were,
    // and answers under its second names.
    surface = YGLOffscreenSurface::create({0, 0, 20, 10}, 1.0f, &error);
    YSmartPtr<YGLOpenGLView> older = YGLOpenGLView::create(surface.get(), &error);
    ASSERT_TRUE(older) << error;
    host = older;
    EXPECT_EQ(surface->pixelFormat().depthSize, 24);
    EXPECT_FALSE(older->context()->params().depthBuffer);
    EXPECT_TRUE(older->isOpenGLProcessingEnabled());
    older->stopDrawing();
    EXPECT_FALSE(older->isOpenGLProcessingEnabled());
    older->restartDrawing();
    EXPECT_TRUE(older->isOpenGLProcessingEnabled());
    older->drawRect();
    YSmartPtr<YBitmap> shot = older->captureScreenshot();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->size().width, 20);
}

TEST_F(YGLOSXOpenGLViewTest, WhatCannotBeHostedGivesAClearErrorAndNoHost)
{
    std::string error;
    {
        ConsoleCapture console;
        YGLContextParams metal;
        metal.initDefaults();
        metal.graphicsAPI = kYGLGraphicsAPIMetal;
        surface = YGLOffscreenSurface::create({0, 0, 20, 10}, 1.0f, &error);
        EXPECT_FALSE(YGLOSXOpenGLView::createWithParams(surface.get(), metal, &error));
        // The error is the caller's to report: nothing reaches the console.
        EXPECT_EQ(console.lines(), std::vector<std::string>{});
    }
    EXPECT_EQ(error, "Metal is not supported");
    EXPECT_EQ(surface->eglContext(), nullptr);
    EXPECT_EQ(surface->host(), nullptr);

    EXPECT_FALSE(YGLOSXOpenGLView::create(nullptr, &error));
    EXPECT_EQ(error, "no surface to host");

    YSmartPtr<BrokenSurface> broken = YMake<BrokenSurface>();
    EXPECT_FALSE(YGLOSXOpenGLView::create(broken.get(), &error));
    EXPECT_EQ(error, "the surface makes no OpenGL context: no display");
    EXPECT_FALSE(broken->told);

    // One context per surface.
    surface = YGLOffscreenSurface::create({0, 0, 20, 10}, 1.0f, &error);
    host = YGLOSXOpenGLView::create(surface.get(), &error);
    ASSERT_TRUE(host) << error;
    EXPECT_FALSE(YGLOSXOpenGLView::create(surface.get(), &error));
    EXPECT_EQ(error, "the surface makes no OpenGL context: the surface has its context already");

    // Surfaces of no possible size.
    struct Case {
        YRect frame;
        float scale;
        const char* reason;
    };
    const Case cases[] = {
        {{0, 0, -1, 10}, 1, "the surface's frame needs a finite size of 0 or more"},
        {{0, 0, 10, NAN}, 1, "the surface's frame needs a finite size of 0 or more"},
        {{0, 0, 10, 10}, 0, "the surface's backing scale must be above 0"},
        {{0, 0, 10, 10}, -2, "the surface's backing scale must be above 0"},
        {{0, 0, 3e9, 10}, 1, "the surface's frame is too large"},
    };
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(YGLOffscreenSurface::create(c.frame, c.scale, &error)) << c.reason;
        EXPECT_EQ(error, c.reason);
    }
    // Refused on a live surface too, which keeps its size.
    EXPECT_FALSE(surface->setFrame({0, 0, -5, 5}));
    EXPECT_FALSE(surface->setBackingScale(0));
    EXPECT_TRUE(YEqualRects(surface->hostFrame(), YMakeRect(0, 0, 20, 10)));
    EXPECT_EQ(surface->backingScale(), 1.0f);
}

TEST_F(YGLOSXOpenGLViewTest, ASurfaceOfNoSizeDrawsNothingUntilItHasOne)
{
    open({0, 0, 0, 0}, 2.0f);
    YSmartPtr<YGLRenderTree> tree = addTree();
    addRect(tree.get(), {0, 0, 10, 10}, {255, 0, 0, 255});
    host->drawRect();
    EXPECT_EQ(viewport(), (YIntRect{0, 0, 0, 0}));
    host->renderFrame();
    EXPECT_EQ(surface->presentCount(), 0);
    EXPECT_FALSE(host->captureScreenshotToContext());
    // One side of no size is no picture either.
    ASSERT_TRUE(surface->setFrame({0, 0, 30, 0}));
    EXPECT_EQ(surface->presentCount(), 0);

    ASSERT_TRUE(surface->setFrame({0, 0, 30, 20}));
    EXPECT_EQ(viewport(), (YIntRect{0, 0, 60, 40}));
    EXPECT_EQ(surface->presentCount(), 1);
}

TEST_F(YGLOSXOpenGLViewTest, TheScreenshotIsUprightAndEqualsTheReadBack)
{
    open({0, 0, 64, 48}, 2.0f);
    YSmartPtr<YGLRenderTree> tree = addTree();
    // Scene points grow upwards: red at the bottom left, green at the top right.
    addRect(tree.get(), {0, 0, 20, 10}, {230, 20, 20, 255});
    addRect(tree.get(), {44, 33, 20, 15}, {20, 200, 40, 255});
    addRect(tree.get(), {25.5, 20, 10, 5}, {250, 220, 0, 255});
    host->drawRect();

    YSmartPtr<YBitmap> shot = host->captureScreenshotToContext();
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->size().width, 128);
    ASSERT_EQ(shot->size().height, 96);
    EXPECT_EQ(shot->pixelFormat(), kYBitmapFormatRGBA32);
    EXPECT_TRUE(shot->isFlipped());
    std::vector<uint8_t> back = readBack(128, 96);
    ASSERT_EQ(std::memcmp(shot->pixels(), back.data(), back.size()), 0);

    // The picture as an encoder sees it, top row first.
    YSmartPtr<YBitmapImage> image = shot->createCGImage();
    ASSERT_TRUE(image);
    auto at = [&](int64_t x, int64_t y) {
        const uint8_t* p = image->row(y) + x * 4;
        return Pixel{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(5, 90), (Pixel{230, 20, 20, 255}));  // bottom left
    EXPECT_EQ(at(120, 5), (Pixel{20, 200, 40, 255})); // top right
    EXPECT_EQ(at(5, 5), (Pixel{20, 30, 90, 255}));
    // 25.5 points start at pixel 51; 20 to 25 points up are rows 46 to 55 from the top.
    EXPECT_EQ(at(51, 46), (Pixel{250, 220, 0, 255}));
    EXPECT_EQ(at(50, 46), (Pixel{20, 30, 90, 255}));
    EXPECT_EQ(at(51, 45), (Pixel{20, 30, 90, 255}));
    EXPECT_EQ(at(70, 55), (Pixel{250, 220, 0, 255}));
    EXPECT_EQ(at(70, 56), (Pixel{20, 30, 90, 255}));

    std::vector<uint8_t> upright(image->bytes(), image->bytes() + 128 * 96 * 4);
    std::string script = "import sys\nfrom PIL import Image\n"
                         "Image.frombytes(\"RGBA\", (128, 96), open(sys.argv[1], \"rb\").read()).save(\"" +
                         screenshotFolder() + "/host-screenshot.png\")\nprint(\"ok\")\n";
    EXPECT_EQ(trimmed(runPython(script, upright)), "ok");
}

TEST_F(YGLOSXOpenGLViewTest, AFramePresentsOnlyWhenTheManagerDrew)
{
    FakeClock clock;
    open({0, 0, 40, 30}, 1.0f);
    YSmartPtr<YGLRenderTree> tree = addTree();
    addRect(tree.get(), {0, 0, 10, 10}, {255, 0, 0, 255});
    host->drawRect();
    EXPECT_EQ(surface->presentCount(), 1);
    std::vector<uint8_t> first = readBack(40, 30);

    // An idle second: sixty refreshes, nothing drawn, nothing presented, the picture kept.
    int frames = counting->frames;
    for (int i = 0; i < 60; ++i) {
        clock.advanceSeconds(kRefresh);
        ASSERT_TRUE(framesReach(++frames));
    }
    EXPECT_EQ(surface->presentCount(), 1);
    EXPECT_EQ(readBack(40, 30), first);

    // A change is drawn and presented at the next refresh.
    addRect(tree.get(), {20, 10, 10, 10}, {0, 0, 255, 255});
    pumpPending();
    clock.advanceSeconds(kRefresh);
    ASSERT_TRUE(pumpUntil([&] { return surface->presentCount() == 2; }));
    EXPECT_EQ(pixelOf(readBack(40, 30), 25, 15, 40), (Pixel{0, 0, 255, 255}));
}

TEST_F(YGLOSXOpenGLViewTest, PacingMergesRefreshesIntoOnePendingFrameAndStopsWithRendering)
{
    FakeClock clock;
    open({0, 0, 16, 16}, 1.0f);
    host->drawRect();
    counting->frames = 0;

    // Each refresh of the timer brings one frame.
    for (int i = 1; i <= 3; ++i) {
        clock.advanceSeconds(kRefresh);
        ASSERT_TRUE(pumpUntil([&] { return counting->frames == i; }));
    }
    // A stalled loop: ten refreshes from another thread leave one frame pending.
    std::thread refresher([&] {
        for (int i = 0; i < 10; ++i)
            host->displayRefresh();
    });
    refresher.join();
    EXPECT_TRUE(host->isFramePending());
    ASSERT_TRUE(pumpUntil([&] { return !host->isFramePending(); }));
    pumpPending();
    EXPECT_EQ(counting->frames, 4);
    // So does a clock that ran far ahead while the loop was away.
    clock.advanceSeconds(0.5);
    ASSERT_TRUE(pumpUntil([&] { return counting->frames == 5; }));
    pumpPending();
    EXPECT_EQ(counting->frames, 5);

    // Paused or not updating: the timer keeps running, drawRect does nothing.
    host->setIsRenderingPaused(true);
    EXPECT_TRUE(host->isRenderingPaused());
    EXPECT_TRUE(host->isRenderingPausedNonatomic());
    EXPECT_FALSE(host->isUpdatingEnabled());
    clock.advanceSeconds(kRefresh);
    ASSERT_TRUE(pumpUntil([&] { return counting->frames == 6; }));
    host->drawRect();
    EXPECT_EQ(counting->frames, 6);
    host->setIsUpdatingEnabled(true);
    EXPECT_FALSE(host->isRenderingPaused());
    host->setIsRenderingPausedNonatomic(true);
    EXPECT_FALSE(host->isUpdatingEnabled());
    host->setIsRenderingPausedNonatomic(false);
    host->drawRect();
    EXPECT_EQ(counting->frames, 7);

    // Stopped: no refresh comes; started: they come again.
    host->stopRendering();
    for (int i = 0; i < 5; ++i) {
        clock.advanceSeconds(kRefresh);
        pumpPending();
    }
    EXPECT_EQ(counting->frames, 7);
    host->startRendering();
    clock.advanceSeconds(kRefresh);
    ASSERT_TRUE(pumpUntil([&] { return counting->frames == 8; }));

    // A frame still pending when the host closes finds nothing to draw.
    host->displayRefresh();
    host->close();
    ASSERT_TRUE(pumpUntil([&] { return counting->frames == 9; }));
    EXPECT_FALSE(host->renderManager());
}

TEST_F(YGLOSXOpenGLViewTest, PointerInputBecomesEventsInScenePointsFromTheBottomLeft)
{
    open({0, 0, 200, 100}, 2.0f);
    std::vector<std::string> log;
    YSmartPtr<YGLRenderTree> tree = YGLRenderTree::create(manager());
    tree->setFrame(surface->hostFrame());
    manager()->addRenderer(tree.get());
    YSmartPtr<PointerRecorder> box = YMake<PointerRecorder>("B", &log, 0, 0, 50, 30);
    box->setDefaultsFromRenderManager(manager());
    tree->addChild(box.get());
    host->drawRect();

    host->mouseEntered();
    host->mouseMoved({20, 90});
    host->mouseDown({20, 90});
    host->mouseDragged({150.5, 20});
    host->mouseExited();
    host->mouseUp({150.5, 20});
    // Entering moves to (0, 0) wherever the pointer is; dragging is a move, outside too while
    // the box holds the capture; leaving reaches the holder at (0, 0).
    EXPECT_EQ(log, (std::vector<std::string>{"B:move 0,0", "B:move 20,10", "B:down 20,10", "B:move 150.5,80",
                                             "B:window2 0,0", "B:up 150.5,80"}));
    EXPECT_EQ(host->transformCoords({3, 100}), YMakePoint(3, 0));
    EXPECT_EQ(host->screenAreaSize(), (YSize{200, 100}));

    // Closed, the host drops input, frames and screenshots, and the manager is stopped.
    YSmartPtr<YGLRenderManager> held(manager());
    log.clear();
    host->close();
    EXPECT_TRUE(held->isStopped());
    EXPECT_EQ(surface->host(), nullptr);
    host->mouseDown({20, 90});
    host->renderFrame();
    host->drawRect();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(host->captureScreenshotToContext());
}

TEST_F(YGLOSXOpenGLViewTest, ClosingStopsTheManagerWithTheContextCurrentSoItsObjectsAreDeleted)
{
    open({0, 0, 32, 32}, 1.0f);
    addRect(addTree().get(), {0, 0, 10, 10}, {255, 0, 0, 255});
    host->drawRect();
    YSmartPtr<YGLEffect> flat = manager()->shaderRepo()->effectForKey(4);
    YGLOpenGLProgram* program = flat ? YCastPtr<YGLOpenGLProgram>(flat->program()) : nullptr;
    ASSERT_TRUE(program);
    uint32_t name = program->name();
    ASSERT_NE(name, 0u);
    YSmartPtr<YGLRenderManager> held(manager());

    host->close();
    EXPECT_TRUE(held->isStopped());
    // Nothing is left current on this thread, and the program is gone from the context.
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    std::lock_guard<YGLEGLContext> lock(*surface->eglContext());
    EXPECT_EQ(glIsProgram(name), GL_FALSE);
    host->close();
}

TEST_F(YGLOSXOpenGLViewTest, APressGoesToTheTopmostShownSpriteUnderIt)
{
    open({0, 0, 200, 100}, 1.0f);
    std::vector<std::string> log;
    YSmartPtr<YGLRenderTree> tree = addTree();
    auto sprite = [&](const char* name, YRect frame) {
        YSmartPtr<PressedSprite> made = YMake<PressedSprite>(name, &log);
        made->setDefaultsFromRenderManager(manager());
        made->setFrame(frame);
        tree->addChild(made.get());
        return made;
    };
    YSmartPtr<PressedSprite> lower = sprite("A", {10, 10, 60, 40}), upper = sprite("B", {40, 20, 60, 40});
    host->drawRect();
    auto click = [&](YPoint scene) {
        // From the surface's top-left corner.
        host->mouseDown({scene.x, 100 - scene.y});
        host->mouseUp({scene.x, 100 - scene.y});
    };

    click({50, 30}); // both: the later sibling
    click({20, 15}); // only the earlier one
    click({150, 90}); // neither
    upper->setVisible(false);
    click({50, 30});
    upper->setVisible(true);
    upper->setAcceptsEvents(false);
    click({50, 30});
    EXPECT_EQ(log, (std::vector<std::string>{"B:down", "B:up", "A:down", "A:up", "A:down", "A:up", "A:down",
                                             "A:up"}));
}

TEST_F(YGLOSXOpenGLViewTest, ASurfaceWithItsOwnRefreshPacesTheHostInsteadOfTheTimer)
{
    FakeClock clock;
    std::string error;
    YSmartPtr<YGLOffscreenSurface> inner = YGLOffscreenSurface::create({0, 0, 30, 20}, 1.0f, &error);
    ASSERT_TRUE(inner) << error;
    YSmartPtr<PacedSurface> paced = YMake<PacedSurface>(inner.get());
    counting = CountingHost::make(paced.get());
    ASSERT_TRUE(counting->renderManager());
    EXPECT_EQ(paced->log, (std::vector<std::string>{"host", "start"}));
    counting->drawRect();
    EXPECT_EQ(counting->frames, 1);
    EXPECT_EQ(inner->presentCount(), 1);

    // No timer: the clock alone brings nothing.
    for (int i = 0; i < 5; ++i) {
        clock.advanceSeconds(kRefresh);
        pumpPending();
    }
    EXPECT_EQ(counting->frames, 1);
    // Each refresh of the surface brings one frame; an idle one presents nothing.
    paced->host->displayRefresh();
    ASSERT_TRUE(framesReach(2));
    EXPECT_EQ(inner->presentCount(), 1);

    counting->stopRendering();
    counting->startRendering();
    // Released without a close, the host still tears down: the pacing stops, the surface lets go.
    YSmartPtr<YGLRenderManager> held(counting->renderManager());
    counting = nullptr;
    EXPECT_EQ(paced->log, (std::vector<std::string>{"host", "start", "stop", "start", "stop", "no host"}));
    EXPECT_TRUE(held->isStopped());
}

} // namespace
