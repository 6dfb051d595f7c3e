// The OpenGL view role on the fake: the context comes when the window shows, the scene
// toolkit's host draws on it at the window's backing scale, frame ticks follow the swaps or a
// refresh timer on the test clock, and pointer input reaches the scene in its points.

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeOpenGLViewPeer.h"
#include "Client/Desktop/Sources/Models/UI/HVOpenGLTestViews.h"
#include "Client/Desktop/Sources/Models/UI/HVOpenGLView.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOSXOpenGLView.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"

#include "ZoduDideruz/Bitmap/YColor.h"

#include "Tests/Support/FakeClock.h"
#include "Tests/Support/RunLoopPump.h"
#include "ZoduDideruz/GLToolkit/OpenGL/GLTestSupport.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace halvane::test;

namespace {

class FakeOpenGLView : public testing::Test {
protected:
    void SetUp() override
    {
        halvane::test::prepareMesaEnvironment();
        backend = HVFakeBackend::install();
        // One screen of 1440 x 900 points at two pixels a point.
        backend->setScreens({HVScreen{{0, 0, 1440, 900}, {0, 0, 1440, 875}, 2}});
        window = YMake<HVUIWindow>(YRect{100, 100, 400, 300});
        view = YMake<HostingOpenGLView>(YRect{20, 10, 200, 100});
        window->contentView()->addSubview(view.get());
    }
    void TearDown() override
    {
        window->close();
        view = nullptr;
        window = nullptr;
        pumpPending();
        HVUIBackend::setShared(nullptr);
    }
    HVFakeOpenGLViewPeer* peer() const { return dynamic_cast<HVFakeOpenGLViewPeer*>(view->peer()); }
    // Shows the window; false (the test skips) when Mesa makes no off-screen context here.
    bool show()
    {
        window->makeKeyAndOrderFront();
        if (!view->openGLContext()) return false;
        EXPECT_TRUE(view->hostView) << view->error;
        return view->hostView != nullptr;
    }
    YGLRenderManager* manager() const { return view->hostView->renderManager(); }
    YIntRect viewport() const
    {
        int32_t x = -1, y = -1, width = -1, height = -1;
        manager()->stateManager()->getViewPort(&x, &y, &width, &height);
        return {x, y, width, height};
    }
    std::array<uint8_t, 4> pixelAt(int32_t x, int32_t y)
    {
        std::array<uint8_t, 4> rgba{};
        std::lock_guard<YGLPlatformGLContext> lock(*view->openGLContext());
        manager()->stateManager()->readPixels(x, y, 1, 1, rgba.data(), 0);
        return rgba;
    }

    YSmartPtr<HVFakeBackend> backend;
    YSmartPtr<HVUIWindow> window;
    YSmartPtr<HostingOpenGLView> view;
};

} // namespace

TEST_F(FakeOpenGLView, TheContextComesWithTheWindowAndTheHostDrawsAtItsBackingScale)
{
    std::string error;
    EXPECT_FALSE(view->makeContext(YGLHostPixelFormat(), &error));
    EXPECT_NE(error.find("window first shows"), std::string::npos) << error;
    EXPECT_EQ(view->prepares, 0);
    HALVANE_REQUIRE(show(), "no off-screen OpenGL context: " << peer()->contextError);
    EXPECT_EQ(view->prepares, 1);
    ASSERT_TRUE(view->hostView) << view->error;
    EXPECT_EQ(view->host(), view->hostView.get());
    EXPECT_EQ(view->hostView->context()->params().contentsScale, 2.0f);
    EXPECT_EQ(peer()->swapInterval, 1);
    EXPECT_TRUE(view->framesRunning());
    EXPECT_EQ(peer()->eglContext()->width(), 400);
    EXPECT_EQ(peer()->eglContext()->height(), 200);
    // Shown again, the view keeps its context and host.
    window->orderOut();
    window->makeKeyAndOrderFront();
    EXPECT_EQ(view->prepares, 1);

    YSmartPtr<YGLRenderTree> tree = YGLRenderTree::create(manager());
    tree->setFrame(YRect{0, 0, 200, 100});
    tree->setClearColor(YColor::colorWithRGBA(200, 40, 10, 255).get());
    manager()->addRenderer(tree.get());
    view->userDraw();
    EXPECT_EQ(viewport(), (YIntRect{0, 0, 400, 200}));
    EXPECT_EQ(pixelAt(399, 199), (std::array<uint8_t, 4>{200, 40, 10, 255}));
    EXPECT_EQ(peer()->flushes, 1);

    // A resize gives the target the new size and draws again.
    view->setFrameSize(YSize{150.5, 80});
    EXPECT_EQ(peer()->eglContext()->width(), 301);
    EXPECT_EQ(peer()->eglContext()->height(), 160);
    EXPECT_EQ(viewport(), (YIntRect{0, 0, 301, 160}));
    EXPECT_EQ(pixelAt(300, 159), (std::array<uint8_t, 4>{200, 40, 10, 255}));

    // A pixel format without depth refuses a host that asks for one.
    YSmartPtr<HVOpenGLView> flat = YMake<HVOpenGLView>(YRect{0, 0, 50, 50}, YGLHostPixelFormat{24, 8, 0});
    window->contentView()->addSubview(flat.get());
    window->orderOut();
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(flat->openGLContext());
    EXPECT_FALSE(YGLOSXOpenGLView::create(flat.get(), &error));
    EXPECT_NE(error.find("no depth buffer"), std::string::npos) << error;
    EXPECT_TRUE(YGLOSXOpenGLView::createWithDepthBuffer(flat.get(), false, &error)) << error;
}

TEST_F(FakeOpenGLView, FramesTickAfterSwapsOrOnTheRefreshTimerAndNeverFaster)
{
    FakeClock clock;
    std::vector<uint64_t> ticks;
    YSmartPtr<HVOpenGLView> plain = YMake<HVOpenGLView>(YRect{0, 0, 64, 64});
    plain->setFrameCallback([&] { ticks.push_back(clock.nowMicroseconds()); });
    window->contentView()->addSubview(plain.get());
    auto* plainPeer = dynamic_cast<HVFakeOpenGLViewPeer*>(plain->peer());
    const uint64_t start = clock.nowMicroseconds();
    const uint64_t refresh = uint64_t(HVOpenGLView::kRefreshInterval * 1e6);

    plain->startFrames();
    plain->startFrames();
    pumpPending();
    EXPECT_TRUE(ticks.empty());
    // Without swaps the timer ticks once a refresh.
    clock.advanceMicroseconds(refresh + 100);
    ASSERT_TRUE(pumpUntil([&] { return ticks.size() == 1; }));
    clock.advanceMicroseconds(refresh + 100);
    ASSERT_TRUE(pumpUntil([&] { return ticks.size() == 2; }));
    // A swap soon after a tick does not tick; one near a refresh later ticks at once and the
    // timer counts from there.
    clock.advanceMicroseconds(5000);
    plainPeer->swap();
    EXPECT_EQ(ticks.size(), 2u);
    clock.advanceMicroseconds(refresh - 5000 - 1000);
    plainPeer->swap();
    ASSERT_EQ(ticks.size(), 3u);
    clock.advanceMicroseconds(refresh - 100);
    pumpPending();
    EXPECT_EQ(ticks.size(), 3u);
    clock.advanceMicroseconds(200);
    ASSERT_TRUE(pumpUntil([&] { return ticks.size() == 4; }));
    EXPECT_EQ(ticks[0] - start, refresh + 100);

    // Stopped, neither the timer nor a swap ticks.
    plain->stopFrames();
    clock.advanceSeconds(1);
    plainPeer->swap();
    pumpPending();
    EXPECT_EQ(ticks.size(), 4u);
}

// Frames asked for from another thread (a session's completed frame) tick on the loop's next
// turn once a quarter of a refresh has passed since the last tick; requests on their way merge,
// and one that comes sooner waits for the timer.
TEST_F(FakeOpenGLView, AFrameAskedForFromAnotherThreadTicksAtOnceAtMostFourTimesARefresh)
{
    FakeClock clock;
    std::vector<uint64_t> ticks;
    YSmartPtr<HVOpenGLView> plain = YMake<HVOpenGLView>(YRect{0, 0, 64, 64});
    plain->setFrameCallback([&] { ticks.push_back(clock.nowMicroseconds()); });
    window->contentView()->addSubview(plain.get());
    const uint64_t refresh = uint64_t(HVOpenGLView::kRefreshInterval * 1e6);

    // Not running: nothing ticks.
    std::thread([&] { plain->requestFrame(); }).join();
    pumpPending();
    EXPECT_TRUE(ticks.empty());

    plain->startFrames();
    clock.advanceMicroseconds(refresh / 4 + 100);
    std::thread([&] {
        plain->requestFrame();
        plain->requestFrame();
    }).join();
    ASSERT_TRUE(pumpUntil([&] { return ticks.size() == 1; }));
    pumpPending();
    EXPECT_EQ(ticks.size(), 1u) << "two requests on their way ticked twice";
    // Too soon after that tick: the timer's tick a refresh after it shows the frame.
    clock.advanceMicroseconds(refresh / 8);
    std::thread([&] { plain->requestFrame(); }).join();
    pumpPending();
    EXPECT_EQ(ticks.size(), 1u);
    clock.advanceMicroseconds(refresh - refresh / 8 + 100);
    ASSERT_TRUE(pumpUntil([&] { return ticks.size() == 2; }));
    EXPECT_EQ(ticks[1] - ticks[0], refresh + 100);
    plain->stopFrames();
}

TEST_F(FakeOpenGLView, TicksAskTheHostForFramesThatPresentOnlyWhenTheSceneChanged)
{
    FakeClock clock;
    HALVANE_REQUIRE(show(), "no off-screen OpenGL context: " << peer()->contextError);
    YSmartPtr<YGLRenderTree> tree = YGLRenderTree::create(manager());
    tree->setFrame(YRect{0, 0, 200, 100});
    manager()->addRenderer(tree.get());
    view->userDraw();
    int flushed = peer()->flushes;
    ASSERT_GE(flushed, 1);

    int ticks = 0;
    view->setFrameCallback([&] { ++ticks; });
    // An idle scene: a tick renders nothing and flushes nothing.
    clock.advanceSeconds(HVOpenGLView::kRefreshInterval + 0.001);
    ASSERT_TRUE(pumpUntil([&] { return ticks == 1 && !view->hostView->isFramePending(); }));
    EXPECT_EQ(peer()->flushes, flushed);
    // A change shows with the next tick.
    tree->setClearColor(YColor::colorWithRGBA(0, 90, 200, 255).get());
    clock.advanceSeconds(HVOpenGLView::kRefreshInterval + 0.001);
    ASSERT_TRUE(pumpUntil([&] { return ticks == 2 && peer()->flushes == flushed + 1; }));
    EXPECT_EQ(pixelAt(10, 10), (std::array<uint8_t, 4>{0, 90, 200, 255}));

    // The host's stop stops the ticks; its start starts them again.
    view->hostView->stopRendering();
    EXPECT_FALSE(view->framesRunning());
    view->hostView->startRendering();
    EXPECT_TRUE(view->framesRunning());
}

TEST_F(FakeOpenGLView, PointerInputReachesTheSceneInItsPointsFromTheViewsBottomLeft)
{
    HALVANE_REQUIRE(show(), "no off-screen OpenGL context: " << peer()->contextError);
    std::vector<std::string> log;
    YSmartPtr<YGLRenderTree> tree = YGLRenderTree::create(manager());
    tree->setFrame(YRect{0, 0, 200, 100});
    manager()->addRenderer(tree.get());
    YSmartPtr<EventBox> box = YMake<EventBox>("B", &log, 30, 20, 50, 40);
    box->setDefaultsFromRenderManager(manager());
    tree->addChild(box.get());
    view->userDraw();

    // Window points; the view's origin is (20, 10) in the content view.
    auto event = [](int32_t type, double x, double y) {
        HVEvent made;
        made.type = type;
        made.locationInWindow = YPoint{x, y};
        return made;
    };
    view->dispatchEvent(event(kHVEventLeftMouseDown, 20 + 35, 10 + 25));
    view->dispatchEvent(event(kHVEventLeftMouseUp, 20 + 35, 10 + 25));
    // Outside the box: nothing reaches it.
    view->dispatchEvent(event(kHVEventLeftMouseDown, 20 + 5, 10 + 95));
    view->dispatchEvent(event(kHVEventLeftMouseUp, 20 + 5, 10 + 95));
    view->dispatchEvent(event(kHVEventMouseMoved, 20 + 79, 10 + 59));
    // The move also hovers the box.
    EXPECT_EQ(log, (std::vector<std::string>{"B:mouse1", "B:mouse2", "B:mouse0", "B:hover0"}));

    // Without a host the events go up the responder chain as any view's.
    view->hostView->close();
    EXPECT_EQ(view->host(), nullptr);
    log.clear();
    view->dispatchEvent(event(kHVEventLeftMouseDown, 20 + 35, 10 + 25));
    EXPECT_TRUE(log.empty());
}
