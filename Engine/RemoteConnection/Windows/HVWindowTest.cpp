/*
 * Checks how a remote window's record changes show state, restores its frame, hands its layer and
 * content size to a host window, deals with video samples that come early, and picks its kind of
 * layer. Small helpers build the input: a bitmap, a run of samples, a window with its own
 * framebuffer, and the steps that bring it to the maximised state. RecordingHostWindow takes the
 * host's place, so tests read the layers, the desktop rectangle and the order of calls back from
 * it. Many calls report through their result whether something changed, so the tests check results
 * as well as state.
 */
#include "Engine/RemoteConnection/Windows/HVNotifyIcon.h"
#include "Engine/RemoteConnection/Windows/HVWindow.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLSharedFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLVideoAlphaLayer.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A host window that notes what the record asks of it; "shown" once it holds a layer.
class RecordingHostWindow : public YObject, public MHVPRenderer {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    void* cast(YClassName name) const override
    {
        // The interface needs its own branch: the object has two bases, and the MHVPRenderer part
        // may lie at another address than the object itself. The static_cast adjusts the pointer,
        // which is lost once it becomes void*.
        if (name == kClassName) return self();
        if (name == MHVPRenderer::kClassName) return const_cast<MHVPRenderer*>(static_cast<const MHVPRenderer*>(this));
        return YObject::cast(name);
    }
    YSmartPtr<YGLContext> renderContext() const override { return nullptr; }
    void setTransparentMode(bool) override {}
    void setWindowMode() override { calls.push_back("window mode"); }
    bool hasContent() const override { return !layers.empty(); }
    void addLayer(HVPLayer* layer) override { layers.emplace_back(layer); }
    void removeLayer(HVPLayer* layer) override
    {
        // Matches by address and drops each entry of that layer, since addLayer does not look for
        // duplicates. An unknown layer leaves the list as it is.
        std::erase_if(layers, [&](const YSmartPtr<HVPLayer>& held) { return held.get() == layer; });
    }
    YIntRect desktopRect() const override { return desktop; }
    void setDesktopRect(YIntRect rect) override { desktop = rect; }
    int64_t layerCount() const override { return static_cast<int64_t>(layers.size()); }
    void setActive(bool active) override { calls.push_back(active ? "active" : "inactive"); }

    std::vector<YSmartPtr<HVPLayer>> layers;
    // Mode and activity changes share one list, so that a test can compare their order and not
    // just their number.
    std::vector<std::string> calls;
    YIntRect desktop;
};
const YClassName RecordingHostWindow::kClassName = "RecordingHostWindow";

YSmartPtr<RFBFramebuffer> windowBitmap(int64_t width, int64_t height)
{
    YSmartPtr<RFBFramebuffer> framebuffer = YMake<RFBFramebuffer>(0);
    framebuffer->setInternalFormat(kYBitmapFormatRGBA32);
    // A failed size is reported against the running test, but the bitmap is still returned.
    EXPECT_EQ(framebuffer->setPhysicalSize(width, height), 0);
    return framebuffer;
}

YSmartPtr<YArray> windowSamples(int32_t count)
{
    YSmartPtr<YMutableArray> samples = YMutableArray::array();
    for (int32_t i = 0; i < count; ++i) {
        YSmartPtr<YMutableMediaType> type = YMutableMediaType::videoType(kYMediaFormatNV12);
        // The payload is only the four bytes of the counter: these samples are there to be
        // counted, not decoded.
        samples->addObject(YMediaSample::sampleWithBytes(type.get(), &i, sizeof i, 0, nullptr, 0).get());
    }
    return samples;
}

YSmartPtr<HVWindow> ownWindow()
{
    YSmartPtr<HVWindow> window = HVWindow::create(7, windowBitmap(64, 48).get(), nullptr, true, false, 2.0f);
    EXPECT_TRUE(window);
    return window;
}

// Shown normally at the frame, which becomes the restore frame, then maximised.
void maximiseFrom(HVWindow* window, YIntRect restore)
{
    window->setState(kHVWindowStateShown);
    window->setFrame(restore);
    // False, because no restore is waiting at this point.
    EXPECT_FALSE(window->setMoving(false));
    EXPECT_EQ(window->restoreFrame(), restore);
    EXPECT_FALSE(window->setState(kHVWindowStateMaximized));
    // The large frame is set only after the state is maximised, so that it does not replace the
    // restore frame checked above.
    window->setFrame(YIntRect{0, 0, 1920, 1080});
}

TEST(HVWindow, ShowingAMaximisedWindowNormallyTakesItsRestoreFrame)
{
    const YIntRect restore{40, 30, 800, 600};
    YSmartPtr<HVWindow> window = ownWindow();
    maximiseFrom(window.get(), restore);
    EXPECT_TRUE(window->setState(kHVWindowStateShown));
    EXPECT_EQ(window->frame(), restore);

    // While the user moves it, the restore waits for the end of the move.
    YSmartPtr<HVWindow> moved = ownWindow();
    maximiseFrom(moved.get(), restore);
    moved->setMoving(true);
    EXPECT_FALSE(moved->setState(kHVWindowStateShown));
    EXPECT_EQ(moved->frame(), (YIntRect{0, 0, 1920, 1080}));
    // The end of the move carries out the waiting restore: the frame goes from 1920 by 1080 at the
    // origin back to 800 by 600 at 40, 30.
    EXPECT_TRUE(moved->setMoving(false));
    EXPECT_EQ(moved->frame(), restore);
    EXPECT_FALSE(moved->setMoving(false)) << "the restore happens once";
}

TEST(HVWindow, UnusableRestoreFramesAndOtherStatesChangeNoFrame)
{
    const YIntRect maximised{0, 0, 1920, 1080};
    // Above the screen: the end of the move leaves the frame alone and the restore waiting.
    YSmartPtr<HVWindow> above = ownWindow();
    maximiseFrom(above.get(), YIntRect{40, -5, 800, 600});
    above->setMoving(true);
    EXPECT_FALSE(above->setState(kHVWindowStateShown));
    EXPECT_FALSE(above->setMoving(false));
    EXPECT_EQ(above->frame(), maximised);
    EXPECT_FALSE(above->setMoving(false));

    // One bad side is enough to make a restore frame unusable: first a width of 0, then a height
    // of -1.
    for (YIntRect empty : {YIntRect{10, 10, 0, 600}, YIntRect{10, 10, 800, -1}}) {
        YSmartPtr<HVWindow> window = ownWindow();
        maximiseFrom(window.get(), empty);
        // True although the frame stays maximised, so callers cannot take this result as proof
        // that the frame changed.
        EXPECT_TRUE(window->setState(kHVWindowStateShown));
        EXPECT_EQ(window->frame(), maximised);
    }

    YSmartPtr<HVWindow> other = ownWindow();
    // The order matters: the shown state comes last, after -2, so it is not reached from the
    // maximised state and no restore is due. The numbers 7 and -2 are kept as given.
    for (int32_t state : {kHVWindowStateMaximized, 7, -2, kHVWindowStateShown}) {
        EXPECT_FALSE(other->setState(state)) << state;
        EXPECT_EQ(other->state(), state);
    }
    EXPECT_TRUE(other->takeOrderSync()) << "pending from construction";
    EXPECT_FALSE(other->takeOrderSync());
    // Hiding sets the mark again. The state changes in the loop could not show this, because the
    // mark was still set from construction.
    other->setState(kHVWindowStateHidden);
    EXPECT_TRUE(other->takeOrderSync());
}

TEST(HVWindow, HostFrameStatesFollowWhetherTheHostIsShown)
{
    const YIntRect local{100, 200, 640, 480};
    YSmartPtr<HVWindow> window = ownWindow();
    bool first = false;
    EXPECT_FALSE(window->needsOrderSync(&first)) << "no host window";

    YSmartPtr<RecordingHostWindow> host = YMake<RecordingHostWindow>();
    window->attachHostWindow(host.get());
    EXPECT_TRUE(window->needsOrderSync(&first)) << "state 2 from construction";
    EXPECT_FALSE(first);
    // The host got its layer when it was attached, so it counts as shown and the new frame is
    // taken at once, leaving nothing pending.
    EXPECT_TRUE(window->setHostFrame(local));
    EXPECT_FALSE(window->setHostFrame(local)) << "the same frame again";
    EXPECT_EQ(window->hostFrame(), local);
    EXPECT_FALSE(window->takePendingHostFrame());

    // Taken over while the host holds no layer: state 0, then 1 after the first order sync.
    host->layers.clear();
    // False even though the frame differs from the last one: with a hidden host it has to wait.
    EXPECT_FALSE(window->setHostFrame(YIntRect{0, 0, 320, 240}));
    EXPECT_FALSE(window->needsOrderSync(&first));
    host->addLayer(window->layer().get());
    EXPECT_TRUE(window->needsOrderSync(&first));
    EXPECT_TRUE(first);
    // Cleared by hand, so that the next check shows that the call does not set it a second time.
    first = false;
    EXPECT_FALSE(window->needsOrderSync(&first));
    EXPECT_FALSE(first);
    // Taking the pending frame works once and ends the wait. After it, an order sync is wanted
    // again with the flag left false, as it was after construction.
    EXPECT_TRUE(window->takePendingHostFrame());
    EXPECT_FALSE(window->takePendingHostFrame());
    EXPECT_TRUE(window->needsOrderSync(&first));
    EXPECT_FALSE(first);
}

TEST(HVWindow, AttachingAHostPassesContentLayerActivityAndOnlyChanges)
{
    YSmartPtr<HVWindow> window = ownWindow();
    // Content and activity are set before there is a host, so what the host shows later must have
    // been passed on when it was attached.
    window->setContentRect(YIntRect{8, 6, 48, 36});
    window->setActive(true);
    window->setActive(true);
    YSmartPtr<RecordingHostWindow> host = YMake<RecordingHostWindow>();
    window->attachHostWindow(host.get());
    EXPECT_EQ(window->hostWindow(), static_cast<MHVPRenderer*>(host.get()));
    // The host gets the content's size at the origin; the offset 8, 6 stays in the layer's content
    // rectangle.
    EXPECT_EQ(host->desktop, (YIntRect{0, 0, 48, 36}));
    ASSERT_EQ(host->layers.size(), 1u);
    EXPECT_EQ(host->layers[0].get(), window->layer().get());
    EXPECT_EQ(window->layer()->contentRect(), (YIntRect{8, 6, 48, 36}));
    EXPECT_EQ(window->layer()->frameRect(), (YIntRect{0, 0, 48, 36}));
    window->setActive(true);
    window->setActive(false);
    window->setActive(false);
    // Of five activity calls two reach the host: the first, delivered on attaching, and the change
    // to inactive. The repeats leave no trace.
    EXPECT_EQ(host->calls, (std::vector<std::string>{"active", "window mode", "inactive"}));
    window->setContentRect(YIntRect{0, 0, 30, 20});
    EXPECT_EQ(host->desktop, (YIntRect{0, 0, 30, 20}));
}

TEST(HVWindow, EarlyVideoSamplesGoToTheNewVideoLayerUntilOneIsRefused)
{
    // Capturing starts before the window exists, so that a refusal logged while the host is
    // attached is counted.
    halvane::test::LogCapture log;
    YSmartPtr<HVWindow> window = ownWindow();
    YSmartPtr<RFBFramebuffer> bitmap = window->layerFramebuffer();
    ASSERT_TRUE(bitmap);
    window->setContentRect(YIntRect{0, 0, 64, 48});
    // The layer keeps 20 samples while it is not drawn yet and refuses the 21st.
    window->addVideoSamples(windowSamples(25).get());
    EXPECT_TRUE(YCastPtr<HVGLFrameBufferLayer>(window->layer().get())) << "nothing changes before a host";

    YSmartPtr<RecordingHostWindow> host = YMake<RecordingHostWindow>();
    window->attachHostWindow(host.get());
    HVGLVideoAlphaLayer* video = YCastPtr<HVGLVideoAlphaLayer>(window->layer().get());
    ASSERT_TRUE(video);
    EXPECT_EQ(video->framebuffer().get(), bitmap.get());
    EXPECT_EQ(window->layerFramebuffer().get(), bitmap.get());
    EXPECT_EQ(video->contentRect(), (YIntRect{0, 0, 64, 48}));
    // Exactly one layer: the plain one must not stay in the host beside the video layer that
    // replaces it.
    ASSERT_EQ(host->layers.size(), 1u);
    EXPECT_EQ(host->layers[0].get(), static_cast<HVPLayer*>(video));
    // Of the 25 samples, 20 are kept and the 21st is refused. Offering the last four as well would
    // log further refusals, so a count of 1 proves that the loop stopped.
    int refusals = 0;
    for (const halvane::test::LogRecord& record : log.records())
        if (record.message.find("FAILING") != std::string::npos) ++refusals;
    EXPECT_EQ(refusals, 1) << "samples stop at the first refused";
}

TEST(HVWindow, LayersFollowTheKindOfWindow)
{
    YSmartPtr<RFBFramebuffer> bitmap = windowBitmap(32, 32);
    YSmartPtr<HVGLFrameBufferLayer> sessionLayer = HVGLFrameBufferLayer::create(windowBitmap(1024, 768).get());

    // With the fifth argument true the video layer is there from the start, drawing on the
    // window's own bitmap, with no host or samples needed.
    YSmartPtr<HVWindow> video = HVWindow::create(1, bitmap.get(), nullptr, false, true, 1.0f);
    ASSERT_TRUE(video);
    EXPECT_TRUE(YCastPtr<HVGLVideoAlphaLayer>(video->layer().get()));
    EXPECT_EQ(video->layerFramebuffer().get(), bitmap.get());

    // Without a bitmap the window draws from the session's layer, so it has no framebuffer of its
    // own to return.
    YSmartPtr<HVWindow> shared = HVWindow::create(2, nullptr, sessionLayer.get(), false, false, 1.0f);
    ASSERT_TRUE(shared);
    EXPECT_TRUE(YCastPtr<HVGLSharedFrameBufferLayer>(shared->layer().get()));
    EXPECT_FALSE(shared->layerFramebuffer());
    shared->beginSharedDraw();
    shared->endSharedDraw();

    // A window drawn from the shared framebuffer cannot show video: the samples are dropped.
    halvane::test::LogCapture log;
    YSmartPtr<RecordingHostWindow> host = YMake<RecordingHostWindow>();
    shared->attachHostWindow(host.get());
    shared->addVideoSamples(windowSamples(2).get());
    EXPECT_TRUE(YCastPtr<HVGLSharedFrameBufferLayer>(shared->layer().get()));
    EXPECT_TRUE(log.contains("HVWindow", kYLogLevelWarn, "cannot show video"));
    EXPECT_TRUE(host->calls.empty()) << "no window mode without an own framebuffer";

    // With neither a bitmap nor a session layer there is nothing to draw from, so creation gives
    // null whichever flag is set.
    EXPECT_FALSE(HVWindow::create(3, nullptr, nullptr, false, false, 1.0f));
    EXPECT_FALSE(HVWindow::create(4, nullptr, nullptr, true, false, 1.0f));
    EXPECT_FALSE(HVWindow::create(5, nullptr, nullptr, false, true, 1.0f));
}

TEST(HVWindow, InsetsCountOnlyWhenPositive)
{
    YSmartPtr<HVWindow> window = ownWindow();
    EXPECT_FALSE(window->hasInsets());
    // Negative sides do not count, and one positive side is enough: -4 and -1 give no insets, a
    // single 3 does.
    window->setInsets(HVWindowInsets{-4, 0, -1, 0});
    EXPECT_FALSE(window->hasInsets());
    window->setInsets(HVWindowInsets{0, 0, 0, 3});
    EXPECT_TRUE(window->hasInsets());

    YSmartPtr<HVNotifyIcon> icon = HVNotifyIcon::create(7, 2);
    EXPECT_EQ(icon->windowID(), 7);
    EXPECT_EQ(icon->iconID(), 2);
    EXPECT_FALSE(icon->image());
}

} // namespace
