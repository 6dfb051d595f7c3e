#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGL.h"

#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerWindowController.h"
#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOSXOpenGLContext.h"
#include "ZoduDideruz/GLToolkit/YGLContextParams.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include <algorithm>
#include <cmath>
#include <mutex>

const YClassName HVViewerRendererViewOpenGL::kClassName = "HVViewerRendererViewOpenGL";

namespace {

const char* const kHVViewerRendererViewOpenGLTag = "ViewerOpenGLView";

// The images every view registers with the platform helper.
const char* const kHVViewerRendererViewOpenGLImages[] = {
    "tooltip_bg",          "combining_tooltip_bg",     "shortcut_tooltip_bg",     "notifier_background",
    "notifier_clipboard_send", "notifier_clipboard_get", "notifier_lock",          "notifier_unlock",
    "notifier_observe",    "notifier_display_sleep",   "background",              "scroller",
    "shadow",              "spinner",                  "panel_bg",                "panel_copy_to_cb_normal",
    "panel_copy_to_cb_hovered", "panel_copy_to_cb_pushed", "RecIndicator"};

} // namespace

HVViewerRendererViewOpenGL::HVViewerRendererViewOpenGL(YRect frame, HVViewerWithActions* viewer, HVGLRenderer* renderer)
    : HVOpenGLView(frame, [] {
          // No depth buffer: the scene draws in painter's order.
          YGLHostPixelFormat format;
          format.depthSize = 0;
          return format;
      }()),
      viewer_(viewer), renderer_(renderer)
{
    YLog(kHVViewerRendererViewOpenGLTag, this, kYLogLevelDebug, "init.");
    loadBitmaps();
    updateAppSettings(true);
    setFrameCallback([this] { renderFrame(); });
    bindInput();
}

HVViewerRendererViewOpenGL::~HVViewerRendererViewOpenGL()
{
    YLog(kHVViewerRendererViewOpenGLTag, this, kYLogLevelDebug, "dealloc.");
    // A view that was never cleaned up (its viewer failed to open) still observes.
    YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr);
}

void* HVViewerRendererViewOpenGL::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVOpenGLView::cast(name);
}

YSmartPtr<YBitmap> HVViewerRendererViewOpenGL::platformImage(const char* name)
{
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    return helper ? helper->imageNamed(YStr(name).get()) : nullptr;
}

HVViewerWindowController* HVViewerRendererViewOpenGL::windowController() const
{
    return window() ? dynamic_cast<HVViewerWindowController*>(window()->delegate()) : nullptr;
}

YIntSize HVViewerRendererViewOpenGL::framebufferSize() const
{
    if (!renderer_) return {0, 0};
    const YIntRect desktop = renderer_->desktopRect();
    return {desktop.width, desktop.height};
}

// --- Set-up.

void HVViewerRendererViewOpenGL::loadBitmaps()
{
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    if (!helper) return;
    for (const char* name : kHVViewerRendererViewOpenGLImages) helper->loadImage(YStr(name).get());
}

void HVViewerRendererViewOpenGL::setConnectionDelegate(MHVViewerDelegate* delegate)
{
    delegate_ = delegate;
    delegateObject_ = delegate ? delegate->object() : nullptr;
    // Drops are taken once the view is in its window: registering makes its toolkit widget.
    if (delegate && !registeredDraggedTypes()) registerDraggedTypesForDrops();
}

void HVViewerRendererViewOpenGL::prepareOpenGL()
{
    if (renderer_ && renderer_->isAttached()) {
        // The scene's textures live in the first context; a new one cannot take them over.
        if (viewer_) viewer_->setRendererError(YStr("the OpenGL context was made again").get());
        return;
    }
    // The toolkit may still make the context again while the window settles on the screen: the
    // scene is built on the context in place once drawing starts.
    if (drawingEnabled_) attachRenderer();
}

void HVViewerRendererViewOpenGL::attachRenderer()
{
    YLog(kHVViewerRendererViewOpenGLTag, this, kYLogLevelDebug, "attaching to renderer.");
    YGLContextParams params;
    params.initDefaults();
    params.contentsScale = backingScale();
    context_ = YGLOSXOpenGLContext::create(params, openGLContext());
    if (!renderer_ || !context_ || !renderer_->attach(context_.get())) {
        context_ = nullptr;
        if (viewer_) viewer_->setRendererError(YStr("Required OpenGL PF not found").get());
        return;
    }
    setSwapInterval(1);
    // A target that keeps its pixels lets a frame of changed framebuffer tiles draw only those.
    if (YGLRenderManager* manager = renderer_->renderManager()) {
        manager->setKeepsTarget(keepsTarget());
        manager->setTargetOpaque(targetIsOpaque());
    }
    // A frame the session completes is shown at once, not at the next refresh, where two that
    // came within one refresh would show as one.
    renderer_->setFrameCompletedHandler([this] { requestFrame(); });
    renderer_->setConnectionInfoCopyTitle(YStr("Copy to pasteboard").get());
    renderer_->setObserveMode(observeMode_);
    // Free zoom and scroll: the view sets the zoom and its limits itself.
    renderer_->setZoomMode(0);
    // Posted to the main thread: they arrive after the call that made them has finished.
    renderer_->scaleChangedCallback.add(this, &HVViewerRendererViewOpenGL::rendererScaleChanged);
    renderer_->connectionInfoCopyCallback.add(this, &HVViewerRendererViewOpenGL::rendererConnectionInfoCopyPushed);
    renderer_->cursorMovedCallback.add(this, &HVViewerRendererViewOpenGL::rendererCursorMoved);
    renderer_->mouseButtonCallback.add(this, &HVViewerRendererViewOpenGL::rendererMouseButtonLocation);
    updateBitmapsWithCurrentBSScale();
    // The first picture fits the framebuffer into the view.
    if (framebufferSize().width > 0 && framebufferSize().height > 0) renderer_->zoomToFit(false, false, optimalScale());
    updateRendererFrame();
}

void HVViewerRendererViewOpenGL::activate()
{
    activated_ = true;
    restartDrawing();
}

void HVViewerRendererViewOpenGL::restartDrawing()
{
    YLog(kHVViewerRendererViewOpenGLTag, this, kYLogLevelDebug, "restart drawing.");
    drawingEnabled_ = true;
    if (renderer_ && !renderer_->isAttached() && openGLContext()) {
        std::lock_guard<YGLPlatformGLContext> lock(*openGLContext());
        attachRenderer();
    }
    startFrames();
    updateRendererFrame();
}

void HVViewerRendererViewOpenGL::setObserveMode(bool observe)
{
    observeMode_ = observe;
    if (renderer_ && renderer_->isAttached()) renderer_->setObserveMode(observe);
    updateSystemCursor();
}

void HVViewerRendererViewOpenGL::stopDrawing()
{
    YLog(kHVViewerRendererViewOpenGLTag, this, kYLogLevelDebug, "stop drawing.");
    stopFrames();
    drawingEnabled_ = false;
}

void HVViewerRendererViewOpenGL::cleanup()
{
    YLog(kHVViewerRendererViewOpenGLTag, this, kYLogLevelDebug, "cleanup.");
    forgetCursors();
    forgetDrags();
    stopDrawing();
    setFrameCallback(nullptr);
    unbindInput();
    if (renderer_) {
        renderer_->setFrameCompletedHandler(nullptr);
        renderer_->scaleChangedCallback.removeTarget(this);
        renderer_->connectionInfoCopyCallback.removeTarget(this);
        if (context_) context_->lock();
        renderer_->cleanup();
        if (context_) context_->unlock();
    }
    renderer_ = nullptr;
    context_ = nullptr;
    setConnectionDelegate(nullptr);
    viewer_ = nullptr;
}

// --- Drawing.

void HVViewerRendererViewOpenGL::renderFrame()
{
    if (!drawingEnabled_ || !context_ || !renderer_) return;
    // An idle scene would draw nothing: the refresh passes without making the context current.
    if (!renderer_->needsFrame()) return;
    context_->lock();
    const bool drawn = renderer_->render();
    if (drawn) {
        YGLRenderManager* manager = renderer_->renderManager();
        const YIntRect area = manager ? manager->lastFrameClip() : YIntRect{};
        flushBuffer(manager && manager->lastFrameWasPartial() ? &area : nullptr);
        ++swappedFrames_;
    }
    context_->unlock();
}

void HVViewerRendererViewOpenGL::drawOpenGL()
{
    if (!drawingEnabled_) return;
    // A frame alone changes no geometry: a changed size or scale that no notification brought
    // (a framebuffer resized by the session) is caught here.
    if (geometryChanged()) updateRendererFrame();
    renderFrame();
}

void HVViewerRendererViewOpenGL::targetInvalidated()
{
    if (YGLRenderManager* manager = renderer_ ? renderer_->renderManager() : nullptr) manager->setNeedsRedraw();
}

void HVViewerRendererViewOpenGL::viewDidChangeBackingProperties()
{
    YLog(kHVViewerRendererViewOpenGLTag, this, kYLogLevelDebug, "backing store changed, new scale: %.3f.",
         double(backingScale()));
    updateBitmapsWithCurrentBSScale();
    // The first picture fits the framebuffer into the view.
    if (framebufferSize().width > 0 && framebufferSize().height > 0) renderer_->zoomToFit(false, false, optimalScale());
    updateRendererFrame();
}

void HVViewerRendererViewOpenGL::updateBitmapsWithCurrentBSScale()
{
    const bool hiDPI = backingScale() == 2.0f;
    if (YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance()) helper->setHiDPI(hiDPI);
    YLog(kHVViewerRendererViewOpenGLTag, this, kYLogLevelDebug, "updating bitmaps, use %s bitmaps now.",
         hiDPI ? "HIDPI" : "normal");
    if (!renderer_ || !renderer_->isAttached()) return;
    updateRendererBackground();
    renderer_->setScrollerBitmap(platformImage("scroller").get());
    renderer_->setLayerShadowBitmap(platformImage("shadow").get());
    renderer_->setReconnectBitmap(platformImage("spinner").get());
    renderer_->setConnectionInfoBitmaps(platformImage("panel_bg").get(), platformImage("panel_copy_to_cb_normal").get(),
                                        platformImage("panel_copy_to_cb_hovered").get(),
                                        platformImage("panel_copy_to_cb_pushed").get());
    renderer_->setRecordingBitmap(platformImage("RecIndicator").get());
}

void HVViewerRendererViewOpenGL::updateRendererBackground()
{
    if (!renderer_ || !renderer_->isAttached()) return;
    YSmartPtr<YBitmap> pattern = isBlackBackground() ? nullptr : platformImage("background");
    // Without the pattern image the background is black as well.
    renderer_->setBackgroundPattern(pattern.get());
    if (!pattern) renderer_->setBackground(YColor::colorWithRGBA(0, 0, 0, 255).get());
}

YSmartPtr<YBitmap> HVViewerRendererViewOpenGL::captureScreenshot(YIntSize size)
{
    if (!renderer_ || !context_) return nullptr;
    context_->lock();
    YSmartPtr<YBitmap> shot = renderer_->captureScreen(size);
    context_->unlock();
    return shot;
}
