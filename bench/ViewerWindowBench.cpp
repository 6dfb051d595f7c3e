// The viewer window's frame step with an idle scene, on Mesa's llvmpipe (EGL without a display):
// the renderer view's step of one display refresh (drawing enabled, a 1920 x 1080 framebuffer
// shown and nothing changed since the last frame) against the scene's own render call in the same
// state, with its context current (target: at most 1.2 times its time). Both run on the fake user
// interface, whose OpenGL view holds an EGL context of the view's size.

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGL.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"

#include "ZoduDideruz/GLToolkit/OpenGL/YGLPlatformGLContext.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <mutex>

namespace {

constexpr int64_t kViewerWindowBenchWidth = 1920;
constexpr int64_t kViewerWindowBenchHeight = 1080;

// One window of 960 x 540 points with the renderer view over a session's renderer, drawing
// enabled and the first frames drawn, so that the scene is idle.
struct ViewerWindowBenchScene {
    ViewerWindowBenchScene()
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("LP_NUM_THREADS", "0", 1);
        backend = HVFakeBackend::install();
        backend->setScreens({HVScreen{{0, 0, 1920, 1200}, {0, 0, 1920, 1200}, 1}});
        renderer = YMake<HVGLRenderer>();
        framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(kYBitmapFormatBGRA32);
        framebuffer->setPhysicalSize(kViewerWindowBenchWidth, kViewerWindowBenchHeight);
        framebuffer->fillRectRGBA(0xFF336699u, {0, 0, kViewerWindowBenchWidth, kViewerWindowBenchHeight});
        framebuffer->setComplete(true);
        layer = HVGLFrameBufferLayer::create(framebuffer.get());
        layer->setContentRect({0, 0, kViewerWindowBenchWidth, kViewerWindowBenchHeight});
        layer->setFrameRect({0, 0, kViewerWindowBenchWidth, kViewerWindowBenchHeight});
        renderer->addLayer(layer.get());
        renderer->setDesktopRect({0, 0, kViewerWindowBenchWidth, kViewerWindowBenchHeight});

        window = YMake<HVUIWindow>(YRect{0, 0, 960, 540});
        view = YMake<HVViewerRendererViewOpenGL>(YRect{0, 0, 960, 540}, nullptr, renderer.get());
        window->setContentView(view.get());
        window->makeKeyAndOrderFront();
        if (!view->openGLContext()) return;
        view->activate();
        if (!renderer->isAttached()) return;
        // The first frames: the tiles go up and the scene settles.
        for (int i = 0; i < 5; ++i) {
            if (YGLRenderManager* manager = renderer->renderManager()) manager->processPendingTransactions();
            view->renderFrame();
        }
        ready = true;
    }
    ~ViewerWindowBenchScene()
    {
        if (view) view->cleanup();
        if (layer) layer->setHolder(nullptr);
        if (window) window->close();
    }

    YSmartPtr<HVFakeBackend> backend;
    YSmartPtr<HVGLRenderer> renderer;
    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<HVGLFrameBufferLayer> layer;
    YSmartPtr<HVUIWindow> window;
    YSmartPtr<HVViewerRendererViewOpenGL> view;
    bool ready = false;
};

ViewerWindowBenchScene& viewerWindowBenchScene()
{
    static ViewerWindowBenchScene scene;
    return scene;
}

bool viewerWindowBenchReady(benchmark::State& state)
{
    if (viewerWindowBenchScene().ready) return true;
    state.SkipWithError("no OpenGL context for the view (EGL surfaceless on Mesa)");
    return false;
}

// The view's step of one display refresh, as its frame tick runs it.
void BM_ViewerViewIdleFrameStep(benchmark::State& state)
{
    if (!viewerWindowBenchReady(state)) return;
    ViewerWindowBenchScene& scene = viewerWindowBenchScene();
    const int64_t swapped = scene.view->swappedFrames();
    for (auto _ : state) scene.view->renderFrame();
    if (scene.view->swappedFrames() != swapped) state.SkipWithError("the idle scene drew frames");
}
BENCHMARK(BM_ViewerViewIdleFrameStep);

// The scene's own render call in the same idle state, its context current throughout.
void BM_ViewerSceneIdleRender(benchmark::State& state)
{
    if (!viewerWindowBenchReady(state)) return;
    ViewerWindowBenchScene& scene = viewerWindowBenchScene();
    std::lock_guard<YGLPlatformGLContext> lock(*scene.view->openGLContext());
    bool drawn = false;
    for (auto _ : state) drawn = scene.renderer->render() || drawn;
    if (drawn) state.SkipWithError("the idle scene drew frames");
}
BENCHMARK(BM_ViewerSceneIdleRender);

} // namespace
