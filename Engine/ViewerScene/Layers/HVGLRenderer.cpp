#include "Engine/ViewerScene/Layers/HVGLRenderer.h"

#include "Engine/ViewerScene/Layers/HVGLShadowSprite.h"
#include "Engine/ViewerScene/Layers/HVGLTiledSprite.h"
#include "Engine/ViewerScene/Widgets/HVGLBlinkNotifier.h"
#include "Engine/ViewerScene/Widgets/HVGLConnectionInfoPanel.h"
#include "Engine/ViewerScene/Widgets/HVGLCursor.h"
#include "Engine/ViewerScene/Widgets/HVGLNotifier.h"
#include "Engine/ViewerScene/Widgets/HVGLPanel.h"
#include "Engine/ViewerScene/Widgets/HVGLReconnectScreen.h"
#include "Engine/ViewerScene/Widgets/HVGLToolbar.h"

#include "ZoduDideruz/GLToolkit/YGLAnimatedSprite.h"
#include "ZoduDideruz/GLToolkit/YGLButton.h"
#include "ZoduDideruz/GLToolkit/YGLFrameBuffer.h"
#include "ZoduDideruz/GLToolkit/YGLMosaicSprite.h"
#include "ZoduDideruz/GLToolkit/YGLNotifierRenderer.h"
#include "ZoduDideruz/GLToolkit/YGLPanEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPanRecognizer.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRectValue.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"
#include "ZoduDideruz/GLToolkit/YGLRenderersHolder.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"
#include "ZoduDideruz/GLToolkit/YGLTexture.h"
#include "ZoduDideruz/GLToolkit/YGLVertexRepo.h"
#include "ZoduDideruz/GLToolkit/YGLZoomEvent.h"
#include "ZoduDideruz/GLToolkit/YGLYPointValue.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Bitmap/YColor.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"

#include <algorithm>
#include <cmath>
#include <mutex>

const YClassName HVGLRenderer::kClassName = "HVGLRenderer";

namespace {

const char kHVGLRendererTag[] = "HVGLRenderer";
constexpr float kHVGLRendererFadeSeconds = 0.25f;
constexpr double kHVGLRendererCornerInset = 10;

YObject* createHVGLRenderer()
{
    return new HVGLRenderer();
}

} // namespace

void HVGLRenderer::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, MHVPRenderer::kClassName,
                                                           createHVGLRenderer, 1);
}

HVGLRenderer::HVGLRenderer()
{
    renderManager_ = YGLRenderManager::create();
    if (YGLVertexRepo* models = renderManager_->vertexRepo()) HVGLShadowSprite::registerShadowModel(models);
    {
        std::lock_guard<YMutexInline> guard(renderManager_->mutex());
        renderManager_->contextCallbacks.addSynchronous(this, &HVGLRenderer::onStateReset);
        renderManager_->captureReleaseCallbacks.addSynchronous(this, &HVGLRenderer::onCaptureReleased);
    }
    layerHolder_ = HVGLLayerHolder::create(renderManager_.get());
}

HVGLRenderer::~HVGLRenderer()
{
    YLog(kHVGLRendererTag, this, 3, "~HVGLRenderer");
    // A renderer no view cleaned up (a session's alone, as the screenshot command's) still stops
    // its manager: the scene objects and the pending changes hold the manager, which only stopping
    // lets go.
    dropScene();
}

void* HVGLRenderer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YObject::cast(name)) return found;
    if (name == MObject::kClassName || name == HVGLScrollRendererDelegate::kClassName)
        return const_cast<HVGLScrollRendererDelegate*>(static_cast<const HVGLScrollRendererDelegate*>(this));
    if (name == MHVPRenderer::kClassName)
        return const_cast<MHVPRenderer*>(static_cast<const MHVPRenderer*>(this));
    return nullptr;
}

// --- The session's side.

YSmartPtr<YGLContext> HVGLRenderer::renderContext() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return renderManager_ ? YSmartPtr<YGLContext>(renderManager_->context()) : nullptr;
}

void HVGLRenderer::setTransparentMode(bool alphaLayers)
{
    setBackground(YColor::clearColor().get());
    std::lock_guard<YMutexInline> guard(mutex_);
    if (liveLocked()) layerHolder_->setAlphaMode(alphaLayers);
}

void HVGLRenderer::setWindowMode()
{
    setZoomMode(3);
}

bool HVGLRenderer::hasContent() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return liveLocked() && layerHolder_->hasContent();
}

bool HVGLRenderer::frameCompleted()
{
    std::lock_guard<YMutexInline> guard(frameCompletedMutex_);
    if (!frameCompletedHandler_) return false;
    frameCompletedHandler_();
    return true;
}

void HVGLRenderer::setFrameCompletedHandler(std::function<void()> handler)
{
    std::lock_guard<YMutexInline> guard(frameCompletedMutex_);
    frameCompletedHandler_ = std::move(handler);
}

void HVGLRenderer::addLayer(HVPLayer* layer)
{
    HVGLLayer* held = YCastPtr<HVGLLayer>(layer);
    if (!held) return;
    std::lock_guard<YMutexInline> guard(mutex_);
    if (liveLocked()) layerHolder_->addLayer(held);
}

void HVGLRenderer::removeLayer(HVPLayer* layer)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (layer && liveLocked()) layerHolder_->removeLayer(layer->object());
}

YIntRect HVGLRenderer::desktopRect() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return liveLocked() ? layerHolder_->desktopRect() : YIntRect{};
}

void HVGLRenderer::setDesktopRect(YIntRect rect)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (!liveLocked()) return;
    layerHolder_->setDesktopRect(rect);
    if (scrollRenderer_) scrollRenderer_->invalidate(HVGLScrollRenderer::kNewDesktopFlags);
}

int64_t HVGLRenderer::layerCount() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return liveLocked() ? int64_t(layerHolder_->layers()->count()) : 0;
}

YSmartPtr<HVGLLayer> HVGLRenderer::layerAtIndex(int64_t index) const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (!liveLocked() || index < 0) return nullptr;
    YSmartPtr<YArray> layers = layerHolder_->layers();
    if (uint64_t(index) >= layers->count()) return nullptr;
    return YCast<HVGLLayer>(layers->objectAtIndex(uint64_t(index)));
}

// --- Life cycle.

bool HVGLRenderer::attach(YGLContext* context)
{
    if (!context || attached_ || cleanedUp_) return false;
    renderManager_->bindContext(context);
    if (!renderManager_->stateManager()) return false;
    attached_ = true;
    buildScene();
    return true;
}

void HVGLRenderer::buildScene()
{
    YGLRenderManager* manager = renderManager_.get();
    backgroundTree_ = YGLRenderTree::create(manager);
    backgroundTree_->automaticProjection = false;
    manager->addRenderer(backgroundTree_.get());

    YSmartPtr<HVGLScrollRenderer> scroll = HVGLScrollRenderer::create(manager);
    scroll->setDelegate(this);
    scroll->setClearMask(0);
    scroll->automaticProjection = false;
    manager->addRenderer(scroll.get());
    panRecognizer_ = YGLPanRecognizer::create(manager);
    panRecognizer_->minimumTouches = 1;
    panRecognizer_->maximumTouches = 1;
    scroll->addGestureRecognizer(panRecognizer_.get());

    overlayTree_ = YGLRenderTree::create(manager);
    overlayTree_->setClearMask(0);
    manager->addRenderer(overlayTree_.get());

    scroll->addChild(layerHolder_.get());
    background_ = YGLMosaicSprite::create(manager);
    background_->setEffectByKey(3);
    backgroundTree_->addChild(background_.get());
    cursor_ = HVGLCursor::create(manager);
    scroll->addChild(cursor_.get());
    largeAnimation_ = YGLAnimatedSprite::create(manager);
    smallAnimation_ = YGLAnimatedSprite::create(manager);
    largeAnimation_->setVisible(false);
    smallAnimation_->setVisible(false);
    overlayTree_->addChild(largeAnimation_.get());
    overlayTree_->addChild(smallAnimation_.get());

    YGLSceneObject* root = manager->root();
    if (YGLRenderTree* rootTree = YCastPtr<YGLRenderTree>(root)) rootTree->automaticProjection = false;
    iconNotifier_ = HVGLNotifier::create(manager);
    iconNotifier_->setPlacement(0);
    textNotifier_ = HVGLNotifier::create(manager);
    textNotifier_->setPlacement(4);
    combiningNotifier_ = HVGLNotifier::create(manager);
    combiningNotifier_->setPlacement(6);
    if (root) {
        root->addChild(iconNotifier_.get());
        root->addChild(textNotifier_.get());
        root->addChild(combiningNotifier_.get());
    }
    recordingNotifier_ = HVGLBlinkNotifier::create(manager);
    recordingNotifier_->setPlacement(2);
    recordingNotifier_->setVisible(false);
    overlayTree_->addChild(recordingNotifier_.get());
    reconnectScreen_ = HVGLReconnectScreen::create(manager);
    overlayTree_->addChild(reconnectScreen_.get());
    connectionInfoPanel_ = HVGLConnectionInfoPanel::create(manager);
    if (YGLButton* copy = connectionInfoPanel_->copyButton())
        copy->pressedCallbacks.addSynchronous(this, &HVGLRenderer::onConnectionInfoCopy);
    overlayTree_->addChild(connectionInfoPanel_.get());
    std::lock_guard<YMutexInline> guard(mutex_);
    scrollRenderer_ = scroll;
}

void HVGLRenderer::cleanup()
{
    YLog(kHVGLRendererTag, this, 3, "cleanup");
    dropScene();
}

void HVGLRenderer::dropScene()
{
    YSmartPtr<YGLRenderManager> manager;
    {
        // The session's calls wait for this and find nothing afterwards.
        std::lock_guard<YMutexInline> guard(mutex_);
        if (cleanedUp_) return;
        cleanedUp_ = true;
        if (scrollRenderer_) scrollRenderer_->setDelegate(nullptr);
        if (connectionInfoPanel_ && connectionInfoPanel_->copyButton())
            connectionInfoPanel_->copyButton()->pressedCallbacks.removeTarget(this);
        scrollRenderer_ = nullptr;
        backgroundTree_ = nullptr;
        overlayTree_ = nullptr;
        background_ = nullptr;
        cursor_ = nullptr;
        largeAnimation_ = nullptr;
        smallAnimation_ = nullptr;
        panel_ = nullptr;
        if (toolbar_) toolbar_->visibilityCallbacks.removeTarget(this);
        toolbar_ = nullptr;
        panRecognizer_ = nullptr;
        iconNotifier_ = nullptr;
        textNotifier_ = nullptr;
        combiningNotifier_ = nullptr;
        reconnectScreen_ = nullptr;
        connectionInfoPanel_ = nullptr;
        recordingNotifier_ = nullptr;
        layerHolder_ = nullptr;
        cornerButton_ = nullptr;
        manager = std::move(renderManager_);
    }
    if (!manager) return;
    {
        std::lock_guard<YMutexInline> guard(manager->mutex());
        manager->contextCallbacks.removeTarget(this);
        manager->captureReleaseCallbacks.removeTarget(this);
    }
    manager->stop();
}

void HVGLRenderer::requestStateReset()
{
    if (YGLRenderersHolder* holder = renderManager_ ? renderManager_->renderersHolder() : nullptr)
        renderManager_->setProperty(holder, nullptr, 1);
}

void HVGLRenderer::onStateReset()
{
    YGLStateManager* states = renderManager_ ? renderManager_->stateManager() : nullptr;
    if (!states) return;
    states->invalidateState();
    states->setDepthTest(false);
    states->setBlend(YGLBlendingMode(2));
}

void HVGLRenderer::onCaptureReleased()
{
    if (panel_ && panel_->alpha() == 1.0f) panel_->showAndScheduleHide();
}

void HVGLRenderer::onConnectionInfoCopy(YGLControl*)
{
    connectionInfoCopyCallback.call();
}

void HVGLRenderer::setFrame(float contentsScale, float bitmapScale, float textScale, YRect frame)
{
    if (!attached_ || !scrollRenderer_) return;
    requestStateReset();
    if (scrollRenderer_->contentsScale() != contentsScale) scrollRenderer_->setZoomChanged(true);
    renderManager_->setContentsScale(contentsScale);
    renderManager_->setBitmapScale(bitmapScale);
    renderManager_->setTextScale(textScale);
    YGLNotifierRenderer* root = YCastPtr<YGLNotifierRenderer>(renderManager_->root());
    if (root) {
        root->setSecondAreaRect({frame.x * contentsScale, frame.y * contentsScale, frame.width * contentsScale,
                                 frame.height * contentsScale});
        root->setAreaRect(frame);
        root->setFrame(frame);
        root->setProjectionRect(frame);
    }
    overlayTree_->setFrame(frame);
    backgroundTree_->setProjectionRect(frame);
    scrollRenderer_->setProjectionRect(frame);
    layoutScene(frame);
}

void HVGLRenderer::setContentsScale(float contentsScale)
{
    if (!attached_ || !scrollRenderer_) return;
    requestStateReset();
    if (scrollRenderer_->contentsScale() != contentsScale) scrollRenderer_->setZoomChanged(true);
    renderManager_->setContentsScale(contentsScale);
    if (YGLNotifierRenderer* root = YCastPtr<YGLNotifierRenderer>(renderManager_->root())) {
        YRect area = root->areaRect();
        root->setSecondAreaRect({area.x * contentsScale, area.y * contentsScale, area.width * contentsScale,
                                 area.height * contentsScale});
    }
}

void HVGLRenderer::refreshRootArea()
{
    if (!attached_ || !renderManager_) return;
    if (YGLNotifierRenderer* root = YCastPtr<YGLNotifierRenderer>(renderManager_->root()))
        root->setSecondAreaRect(root->viewportRect());
    requestStateReset();
}

void HVGLRenderer::layoutScene(YRect rect)
{
    if (toolbar_) toolbar_->layout(rect);
    if (panel_) {
        // A panel with a size range takes the view's width less 16 points a side, within it;
        // one without keeps its own size, no wider than that.
        YGLBBox box = panel_->appliedBoundingBox();
        double width = std::min(box.width, rect.width - 32);
        double height = box.height;
        if (panel_->maximumSize(0) > 0) width = std::clamp(rect.width - 32, panel_->minimumSize(0), panel_->maximumSize(0));
        if (panel_->maximumSize(1) > 0) height = panel_->maximumSize(1);
        panel_->setFrame({rect.x + std::round((rect.width - width) * 0.5), rect.y + 16, width, height});
        panel_->showAndScheduleHide();
    }
    background_->setFrame(rect);
    backgroundTree_->setFrame(rect);
    if (refitOnLayout_) scrollRenderer_->invalidate(HVGLScrollRenderer::kRefitAtFitFlag);
    renderManager_->animateProperty(scrollRenderer_.get(), nullptr, YGLRectValue::create(rect).get(),
                                    YGLSprite::kFrameKey, true, 0, 0, true);
}

bool HVGLRenderer::render()
{
    if (!attached_ || !renderManager_) return false;
    // Changed framebuffer tiles alone may be drawn by themselves; any other change redraws all.
    bool reportsArea = false;
    if (layerHolder_->hasPendingContent(&reportsArea)) {
        if (reportsArea) renderManager_->setNeedsUpdate();
        else renderManager_->setNeedsRedraw();
    }
    bool drawn = renderManager_->renderFrame();
    if (alwaysRedraw_) {
        renderManager_->setNeedsRedraw();
        return true;
    }
    return drawn;
}

bool HVGLRenderer::needsFrame() const
{
    if (!attached_ || !renderManager_) return false;
    return alwaysRedraw_ || layerHolder_->hasPendingContent() || !renderManager_->isIdle();
}

void HVGLRenderer::setZoomMode(int32_t mode)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (!scrollRenderer_ || mode == scrollRenderer_->zoomMode()) return;
    scrollRenderer_->setZoomMode(mode);
    layerHolder_->setShadowsShown(mode != 2 && mode != 3);
    if (mode == 0) scrollRenderer_->addGestureRecognizer(panRecognizer_.get());
    else scrollRenderer_->removeGestureRecognizer(panRecognizer_.get());
}

int32_t HVGLRenderer::zoomMode() const
{
    return scrollRenderer_ ? scrollRenderer_->zoomMode() : 0;
}

void HVGLRenderer::setBackground(YColor* color)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (!scrollRenderer_) return;
    background_->setVisible(false);
    scrollRenderer_->setClearMask(1);
    scrollRenderer_->setClearColor(color);
}

void HVGLRenderer::setBackgroundPattern(YBitmap* pattern)
{
    if (!scrollRenderer_) return;
    background_->setVisible(true);
    scrollRenderer_->setClearMask(0);
    background_->setBitmap(pattern);
}

void HVGLRenderer::setScrollerBitmap(YBitmap* bitmap)
{
    if (!scrollRenderer_) return;
    scrollRenderer_->setVerticalIndicatorBitmap(bitmap);
    scrollRenderer_->setHorizontalIndicatorBitmap(bitmap);
}

void HVGLRenderer::setLayerShadowBitmap(YBitmap* bitmap)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (liveLocked()) layerHolder_->setShadowBitmap(bitmap);
}

void HVGLRenderer::setDesktopInteractionEnabled(bool enabled)
{
    if (scrollRenderer_) scrollRenderer_->setAcceptsEvents(enabled);
}

void HVGLRenderer::reloadResources()
{
    if (!attached_ || !renderManager_) return;
    if (YGLStateManager* states = renderManager_->stateManager()) states->reloadResources(7);
    scrollRenderer_->invalidate(HVGLScrollRenderer::kResourcesReloadedFlag);
    layerHolder_->reloadLayers();
}

// --- Screenshots.

YIntSize HVGLRenderer::captureSize(YIntSize requested, YIntRect desktop) const
{
    YGLStateManager* states = renderManager_->stateManager();
    YIntSize maxTexture = states->getMaxTextureSize();
    YIntSize maxViewport = states->getMaxViewportSize();
    double w = 0, h = 0;
    if (requested.width == 0 && requested.height == 0) {
        double s = std::min(1.0, double(scrollRenderer_->zoomScale()) * scrollRenderer_->contentsScale());
        w = std::trunc(double(desktop.width) * s);
        h = std::trunc(double(desktop.height) * s);
        if (w > 0 && h > 0) {
            double shrink = std::min(double(maxTexture.width) / w, double(maxTexture.height) / h);
            if (shrink < 1) {
                w = std::trunc(w * shrink);
                h = std::trunc(h * shrink);
            }
        }
    } else {
        double g = std::min(double(requested.width) / double(desktop.width),
                            double(requested.height) / double(desktop.height));
        w = std::trunc(double(desktop.width) * g);
        h = std::trunc(double(desktop.height) * g);
    }
    w = std::min({w, double(maxTexture.width), double(maxViewport.width)});
    h = std::min({h, double(maxTexture.height), double(maxViewport.height)});
    return {int64_t(w), int64_t(h)};
}

YSmartPtr<YBitmap> HVGLRenderer::captureScreen(YIntSize requested)
{
    if (!attached_ || !renderManager_ || !renderManager_->stateManager()) return nullptr;
    YIntRect desktop = layerHolder_->desktopRect();
    if (desktop.width <= 0 || desktop.height <= 0) return nullptr;
    if (requested.width < 0 || requested.height < 0) return nullptr;
    YIntSize size = captureSize(requested, desktop);
    YGLStateManager* states = renderManager_->stateManager();
    int32_t saved[4] = {0, 0, 0, 0};
    states->getViewPort(&saved[0], &saved[1], &saved[2], &saved[3]);
    if (size.width < 1 || size.height < 1 || saved[2] < 1 || saved[3] < 1) return nullptr;
    std::lock_guard<YMutexInline> guard(renderManager_->mutex());
    YSmartPtr<YGLTexture> target = states->newRenderTarget(size);
    YSmartPtr<YGLFrameBuffer> buffer = target ? YGLFrameBuffer::create(states, false, false) : nullptr;
    if (!buffer || buffer->setTexture(target.get()) != 0 || states->setFrameBuffer(buffer.get()) != 0) return nullptr;
    states->setViewPort(0, 0, int32_t(size.width), int32_t(size.height), false);
    states->setScissorTest(false);
    states->setClearColor(0, 0, 0, 0);
    states->clearBuffer(1);
    drawCapture(desktop);
    // The capture prepared the layers for its own target: what they report now is not where
    // the next frame draws.
    renderManager_->addWholeDamage();
    YSmartPtr<YBitmapGeneric> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    bool sized = bitmap->setSizeWithBytesPerRow(size.width, size.height, size.width * 4) >= 0;
    if (sized) states->readPixels(0, 0, int32_t(size.width), int32_t(size.height), bitmap->pixels(), 0);
    states->setViewPort(saved[0], saved[1], saved[2], saved[3], false);
    states->unbindFrameBuffer();
    if (!sized) return nullptr;
    // The rows arrive bottom row first.
    bitmap->setFlipped(true);
    return bitmap;
}

// The background pattern and the layers, drawn over the desktop with an orthographic projection
// of it; the next frame's prepare pass puts every object back in its place.
void HVGLRenderer::drawCapture(YIntRect desktop)
{
    float w = float(desktop.width), h = float(desktop.height);
    YGLMatrix4 projection = YGLMatrix4::makeOrtho(0, w, 0, h, -1, 1);
    YRect view = {0, 0, double(w), double(h)};
    auto draw = [&](YGLSceneObject* object, const YGLMatrix4& parent) {
        if (!object->isShownApplied()) return;
        YSmartPtr<YGLPrepareInfo> info = YGLPrepareInfo::create(false, view, view, 1, YGLMatrix4::identity(), parent,
                                                                projection, 0, {0, 0});
        info->managerLocked = true;
        object->prepare(info.get());
        YSmartPtr<YGLRenderInfo> drawInfo = YGLRenderInfo::create(false, view, view, 1, YGLMatrix4::identity());
        object->render(drawInfo.get());
    };
    if (background_ && background_->appliedBitmap()) {
        YIntSize pattern = background_->appliedBitmap()->size();
        if (pattern.width > 0 && pattern.height > 0) {
            float k = std::max(w / float(pattern.width), h / float(pattern.height));
            draw(background_.get(), YGLMatrix4::makeScale(k, k, 1));
        }
    }
    const YMutableArray* applied = layerHolder_->appliedChildren();
    if (!applied) return;
    YSmartPtr<YArray> children = YArray::arrayWithArray(applied);
    for (uint64_t i = 0; i < children->count(); ++i)
        if (YGLSceneObject* child = YCastPtr<YGLSceneObject>(children->objectAtIndex(i)))
            draw(child, YGLMatrix4::identity());
}

// --- Pointer input.

void HVGLRenderer::processEvent(YGLEvent* event)
{
    if (!event || !attached_ || !renderManager_ || !scrollRenderer_) return;
    if (scrollRenderer_->zoomMode() != 0) {
        const YGLPanEvent* pan = YCastPtr<YGLPanEvent>(event);
        if ((pan && pan->touchCount == 1) || YCastPtr<YGLZoomEvent>(event)) return;
    }
    renderManager_->dispatchEvent(event);
}

YIntPoint HVGLRenderer::viewPointToFramebuffer(double px, double py) const
{
    if (!scrollRenderer_) return {0, 0};
    YRect f = scrollRenderer_->frame();
    YRect c = scrollRenderer_->contentRect();
    YIntRect d = layerHolder_->desktopRect();
    double x = 0, y = 0;
    if (scrollRenderer_->zoomMode() == 2) {
        x = f.width > 0 ? (px - f.x) * c.width / f.width : 0;
        y = f.height > 0 ? (f.y + f.height - py) * c.height / f.height : 0;
    } else {
        double z = scrollRenderer_->zoomScale();
        YPoint o = scrollRenderer_->contentOffset();
        x = o.x + (px - f.x - f.width * 0.5) / z;
        y = c.height - o.y + (f.y + f.height * 0.5 - py) / z;
    }
    return {int64_t(std::trunc(double(d.x) + x)), int64_t(std::trunc(double(d.y) + y))};
}

YPoint HVGLRenderer::framebufferToView(YIntPoint point) const
{
    if (!scrollRenderer_) return {0, 0};
    YRect f = scrollRenderer_->frame();
    YRect c = scrollRenderer_->contentRect();
    YIntRect d = layerHolder_->desktopRect();
    double x = double(point.x - d.x), y = double(point.y - d.y);
    if (scrollRenderer_->zoomMode() == 2) {
        return {c.width > 0 ? f.x + x * f.width / c.width : f.x,
                c.height > 0 ? f.y + f.height - y * f.height / c.height : f.y};
    }
    double z = scrollRenderer_->zoomScale();
    YPoint o = scrollRenderer_->contentOffset();
    return {f.x + f.width * 0.5 + (x - o.x) * z, f.y + f.height * 0.5 - (y - c.height + o.y) * z};
}

YPoint HVGLRenderer::framebufferToContent(YIntPoint point) const
{
    if (!scrollRenderer_) return {0, 0};
    YIntRect d = layerHolder_->desktopRect();
    return {double(point.x - d.x), scrollRenderer_->contentRect().height - double(point.y - d.y)};
}

YPoint HVGLRenderer::viewToContentScale(double width, double height) const
{
    double z = scrollRenderer_ ? scrollRenderer_->zoomScale() : 1;
    return {width / z, height / z};
}

YRect HVGLRenderer::desktopViewRect() const
{
    if (!scrollRenderer_) return {};
    YRect f = scrollRenderer_->frame();
    YRect c = scrollRenderer_->contentRect();
    YPoint o = scrollRenderer_->contentOffset();
    double z = scrollRenderer_->zoomScale();
    double s = scrollRenderer_->contentsScale();
    return {(f.width * 0.5 - o.x * z) / s, (f.height * 0.5 - (c.height - o.y) * z) / s, c.width * z / s,
            c.height * z / s};
}

void HVGLRenderer::setObserveMode(bool observe)
{
    if (scrollRenderer_) scrollRenderer_->setObserve(observe);
}

void HVGLRenderer::setVirtualCursorMode(bool on, bool animate)
{
    if (!scrollRenderer_) return;
    scrollRenderer_->setVirtualCursorMode(on);
    if (on && animate) scrollRenderer_->setFocusSettings(false, kHVGLRendererFadeSeconds);
}

void HVGLRenderer::synthesizePan(int32_t state, YPoint point, YPoint translation, YPoint velocity)
{
    if (!scrollRenderer_ || scrollRenderer_->zoomMode() != 0) return;
    renderManager_->dispatchEvent(YGLPanEvent::create(state, 1, point.x, point.y, translation.x, translation.y,
                                                      velocity.x, velocity.y)
                                      .get());
}

void HVGLRenderer::synthesizeZoom(int32_t state, YPoint point, float scale, float speed)
{
    if (!scrollRenderer_ || scrollRenderer_->zoomMode() != 0) return;
    renderManager_->dispatchEvent(YGLZoomEvent::create(state, 2, point.x, point.y, scale, speed).get());
}

void HVGLRenderer::setFocusAnimation(double seconds)
{
    if (scrollRenderer_) scrollRenderer_->setFocusSettings(false, float(seconds));
}

YIntPoint HVGLRenderer::cursorFramebufferPoint() const
{
    if (!scrollRenderer_ || !cursor_) return {0, 0};
    YIntRect d = layerHolder_->desktopRect();
    if (scrollRenderer_->virtualCursorMode()) {
        YPoint v = scrollRenderer_->virtualCursor();
        return {int64_t(double(d.x) + v.x), int64_t(double(d.y) + scrollRenderer_->contentRect().height - v.y)};
    }
    YPoint p = cursor_->position();
    return {int64_t(p.x) + d.x, int64_t(p.y) + d.y};
}

void HVGLRenderer::moveCursorBy(int64_t dx, int64_t dy)
{
    if (!cursor_) return;
    YIntPoint now = cursorFramebufferPoint();
    YIntPoint moved = {now.x + dx, now.y + dy};
    setCursorPosition(moved.x, moved.y, false);
    cursorMovedCallback.call(moved);
}

YIntPoint HVGLRenderer::pointerPoint(YPoint point, bool moveCursor)
{
    YIntPoint result;
    if (scrollRenderer_ && scrollRenderer_->virtualCursorMode()) {
        YIntRect d = layerHolder_->desktopRect();
        result = {int64_t(double(d.x) + point.x),
                  int64_t(double(d.y) + scrollRenderer_->contentRect().height - point.y)};
    } else {
        result = viewPointToFramebuffer(point.x, point.y);
    }
    if (moveCursor && cursorFollowsPointer_) moveCursorSprite(result);
    return result;
}

YIntPoint HVGLRenderer::tapPoint(YPoint point)
{
    YIntPoint result;
    if (scrollRenderer_ && scrollRenderer_->virtualCursorMode()) {
        YIntRect d = layerHolder_->desktopRect();
        YPoint v = scrollRenderer_->virtualCursor();
        result = {int64_t(double(d.x) + v.x), int64_t(double(d.y) + scrollRenderer_->contentRect().height - v.y)};
    } else {
        result = viewPointToFramebuffer(point.x, point.y);
    }
    if (cursorFollowsPointer_ && scrollRenderer_ && !scrollRenderer_->observe()) moveCursorSprite(result);
    return result;
}

void HVGLRenderer::moveCursorSprite(YIntPoint point)
{
    if (!cursor_) return;
    YIntRect d = layerHolder_->desktopRect();
    cursor_->setPosition({double(point.x - d.x), double(point.y - d.y)});
    cursor_->setVisible(true);
    scrollRenderer_->invalidate(HVGLScrollRenderer::kCursorFlag);
}

// --- Delegate operations.

void HVGLRenderer::pointerMoved(YPoint point)
{
    if (!scrollRenderer_) return;
    cursorMovedCallback.call(pointerPoint(point, true));
    if (panel_) panel_->showAndScheduleHide();
}

void HVGLRenderer::mouseButton(YPoint point, int32_t button, bool pressed, bool physical)
{
    if (!scrollRenderer_) return;
    mouseButtonCallback.call(pointerPoint(point, true), button, pressed, physical);
}

void HVGLRenderer::scrollWheel(YPoint point, double delta)
{
    scrollWheelCallback.call(viewPointToFramebuffer(point.x, point.y), delta);
}

void HVGLRenderer::secondaryScroll(YPoint point, double delta)
{
    secondaryScrollCallback.call(viewPointToFramebuffer(point.x, point.y), delta);
}

void HVGLRenderer::dragStateChanged(bool dragging)
{
    dragStateCallback.call(dragging);
}

void HVGLRenderer::singleTap(YPoint point)
{
    singleTapCallback.call(tapPoint(point));
}

void HVGLRenderer::twoFingerTap(YPoint point)
{
    twoFingerTapCallback.call(tapPoint(point));
}

void HVGLRenderer::doubleTap(YPoint point)
{
    doubleTapCallback.call(tapPoint(point));
}

void HVGLRenderer::dockBounce(int32_t edge)
{
    if (!scrollRenderer_ || scrollRenderer_->observe() || edge < 1 || edge > 4) return;
    // Edges 1 left, 2 right, 3 bottom, 4 top; modes 0 top, 1 left, 2 right, 3 bottom.
    dockBounceCallback.call(edge == 4 ? 0 : edge);
    scrollRenderer_->clearRevealedDockEdge();
}

void HVGLRenderer::zoomScaleChanged(float zoom)
{
    if (scrollRenderer_ && scrollRenderer_->reportZoom()) reportScale(zoom);
}

void HVGLRenderer::reportScale(float zoom)
{
    scaleChangedCallback.call(double(zoom) * double(scrollRenderer_->contentsScale()));
}

void HVGLRenderer::panSteps(double translation, double& accumulated, YCallback<YIntPoint, int32_t>& positive,
                            YCallback<YIntPoint, int32_t>& negative)
{
    double z = scrollRenderer_->zoomScale();
    int32_t n = int32_t(std::trunc((translation / z - accumulated) / double(panStep_)));
    if (n > 0) positive.call(panAnchor_, n);
    else if (n < 0) negative.call(panAnchor_, -n);
    accumulated += double(n) * double(panStep_);
}

void HVGLRenderer::twoFingerPan(YGLPanEvent* event)
{
    if (!event || !scrollRenderer_) return;
    if (event->state == 0) {
        panAccumulated_ = {0, 0};
        panAnchor_ = pointerPoint(event->location, false);
    } else if (event->state == 1) {
        panSteps(event->translation.x, panAccumulated_.x, panStepsXPositiveCallback, panStepsXNegativeCallback);
        panSteps(event->translation.y, panAccumulated_.y, panStepsYPositiveCallback, panStepsYNegativeCallback);
    }
}

void HVGLRenderer::setSmoothFiltering(bool smooth)
{
    if (layerHolder_) layerHolder_->setLayersSmooth(smooth);
}

// The background pattern's tree is drawn first and the desktop over it: when an opaque layer
// covers the whole target this frame, the pattern is left out of the frame as a culled object
// is (its tree's next prepare puts it back), since every pixel of it would be drawn over. On the
// software renderer that pass took a fifth of the viewer's processor time at 1080p.
void HVGLRenderer::desktopPrepared(const YGLMatrix4& contextTransform)
{
    if (!background_ || !background_->prepared || !layerHolder_ || !layerHolder_->prepared) return;
    YGLStateManager* states = renderManager_ ? renderManager_->stateManager() : nullptr;
    const YMutableArray* layers = layerHolder_->appliedChildren();
    if (!states || !layers) return;
    for (uint64_t i = 0; i < layers->count(); ++i) {
        const HVGLTiledSprite* sprite = YCastPtr<HVGLTiledSprite>(layers->objectAtIndex(i));
        if (sprite && sprite->hidesTarget(contextTransform, states->blend())) {
            background_->prepared = false;
            return;
        }
    }
}

// --- Overlay layout and the fit (drawing thread).

void HVGLRenderer::layoutOverlays(YRect rect, uint32_t mask)
{
    if (!scrollRenderer_) return;
    uint32_t flags = mask;
    if (flags & HVGLScrollRenderer::kLayerUpdateFlag) layerHolder_->updateLayers(&flags);
    if (flags & HVGLScrollRenderer::kFitFlag) fit(rect, flags);
    if (flags & HVGLScrollRenderer::kReconnectScreenFlag) reconnectScreen_->layout(rect);
    if (flags & HVGLScrollRenderer::kIconNotifierFlag) iconNotifier_->layout(rect);
    if (flags & HVGLScrollRenderer::kTextNotifierFlag) textNotifier_->layout(rect);
    if (flags & HVGLScrollRenderer::kCombiningNotifierFlag) combiningNotifier_->layout(rect);
    if (flags & HVGLScrollRenderer::kRecordingNotifierFlag) recordingNotifier_->layout(rect);
    if (flags & HVGLScrollRenderer::kInfoPanelFlag) connectionInfoPanel_->layout(rect);
    if (flags & HVGLScrollRenderer::kCursorFlag) placeCursor();
    if (flags & HVGLScrollRenderer::kCornerButtonFlag) placeCornerButton(rect);
    if (flags & HVGLScrollRenderer::kFocusCursorFlag) {
        YPoint p = cursor_->appliedPosition();
        scrollRenderer_->focusOnPoint(p);
    }
}

void HVGLRenderer::fit(YRect rect, uint32_t flags)
{
    double w = std::trunc(rect.width), h = std::trunc(rect.height);
    YIntRect desktop = layerHolder_->appliedDesktopRect();
    if (w == 0 || h == 0 || desktop.width == 0 || desktop.height == 0) return;
    HVGLScrollRenderer* scroll = scrollRenderer_.get();
    float fitScale = scroll->appliedZoomMode() == 3
                         ? 1.0f
                         : std::min(float(rect.width) / float(desktop.width), float(rect.height) / float(desktop.height));
    bool force = (flags & HVGLScrollRenderer::kForceRefitFlag) != 0;
    if (!force && (flags & HVGLScrollRenderer::kRefitAtFitFlag)) force = scroll->isAtFitScale();
    scroll->applyContentRect({0, 0, double(desktop.width), double(desktop.height)});
    scroll->setLastFitScale(fitScale);
    scroll->zoomLimits(force, fitScale);
    YGLSceneObject* root = renderManager_->root();
    scroll->cursorFollow(rect, cursor_->appliedPosition());
    if (YGLSprite* rootSprite = YCastPtr<YGLSprite>(root)) rootSprite->applyFrame(rect);
}

void HVGLRenderer::placeCursor()
{
    if (!cursor_->appliedBitmap()) return;
    YPoint p = cursor_->appliedPosition();
    YRect frame = scrollRenderer_->appliedFrame();
    double contentHeight = scrollRenderer_->appliedContentRect().height;
    cursor_->applyPlacement({p.x - frame.x, contentHeight - p.y - frame.y});
}

void HVGLRenderer::placeCornerButton(YRect rect)
{
    if (!cornerButton_) return;
    YSmartPtr<YBitmap> bitmap = cornerButton_->imageBitmap(false);
    if (!bitmap) return;
    float scale = scrollRenderer_->appliedContentsScale();
    double w = std::trunc(double(bitmap->size().width) / scale);
    double h = std::trunc(double(bitmap->size().height) / scale);
    cornerButton_->applyFrame({rect.x + rect.width - kHVGLRendererCornerInset - w,
                               rect.y + kHVGLRendererCornerInset, w, h});
}

// --- Zoom.

float HVGLRenderer::zoomScale() const
{
    return scrollRenderer_ ? scrollRenderer_->zoomScale() : 1.0f;
}

float HVGLRenderer::minimumZoomScale() const
{
    return scrollRenderer_ ? scrollRenderer_->minZoomScale() : 1.0f;
}

float HVGLRenderer::maximumZoomScale() const
{
    return scrollRenderer_ ? scrollRenderer_->maxZoomScale() : 1.0f;
}

void HVGLRenderer::setMinimumZoomScale(float zoom)
{
    if (scrollRenderer_ && scrollRenderer_->zoomMode() == 0) scrollRenderer_->setMinZoomScale(zoom);
}

void HVGLRenderer::setMaximumZoomScale(float zoom)
{
    if (!scrollRenderer_ || scrollRenderer_->zoomMode() != 0) return;
    scrollRenderer_->setMaxZoomScale(zoom);
    scrollRenderer_->setMaximumFromView(true);
}

// One rule for every report: zoom × contents scale, also for one to one, so that a view at
// backing scale 2 hears the same number from each path.
void HVGLRenderer::zoomToFit(bool animated, bool focusCursor, float scale)
{
    if (!scrollRenderer_) return;
    scrollRenderer_->clearFocusPoint();
    if (animated) scrollRenderer_->animateZoomScale(scale, kHVGLRendererFadeSeconds, 0);
    else scrollRenderer_->setZoomScale(scale);
    if (focusCursor) scrollRenderer_->invalidate(HVGLScrollRenderer::kFocusCursorFlag);
    if (scrollRenderer_->reportZoom()) reportScale(scale);
}

void HVGLRenderer::zoomOneToOne(bool animated)
{
    zoomToFit(animated, false, 1.0f);
}

void HVGLRenderer::setLiveResize(bool ended, bool report)
{
    if (!scrollRenderer_) return;
    if (ended && report) reportScale(scrollRenderer_->zoomScale());
    scrollRenderer_->setReportZoom(ended);
}

void HVGLRenderer::zoomBy(float factor)
{
    if (!scrollRenderer_) return;
    float zoom = std::clamp(scrollRenderer_->zoomScale() * factor, minimumZoomScale(), maximumZoomScale());
    scrollRenderer_->setZoomClamped(zoom);
    if (scrollRenderer_->reportZoom()) reportScale(zoom);
}

void HVGLRenderer::zoomByAtPoint(YPoint viewPoint, float factor)
{
    if (!scrollRenderer_) return;
    float zoom = std::clamp(scrollRenderer_->zoomScale() * factor, minimumZoomScale(), maximumZoomScale());
    scrollRenderer_->setZoomClampedAtPoint(viewPoint, zoom);
    if (scrollRenderer_->reportZoom()) reportScale(zoom);
}

void HVGLRenderer::setZoomScaleNotified(float zoom)
{
    if (!scrollRenderer_ || scrollRenderer_->zoomMode() != 0) return;
    scrollRenderer_->setZoomScale(zoom);
    if (scrollRenderer_->reportZoom()) reportScale(zoom);
}

// --- Overlays.

void HVGLRenderer::setCursorBitmap(YBitmap* bitmap, YIntPoint hotSpot)
{
    if (!cursor_) return;
    cursor_->setBitmap(bitmap);
    cursor_->setHotSpot(hotSpot);
}

void HVGLRenderer::showCursor(float scale)
{
    if (!cursor_) return;
    cursor_->setScale(scale);
    cursor_->setVisible(true);
    scrollRenderer_->invalidate(HVGLScrollRenderer::kCursorFlag);
}

void HVGLRenderer::setCursorPosition(int64_t x, int64_t y, bool focus)
{
    if (!cursor_) return;
    YIntRect d = layerHolder_->desktopRect();
    cursor_->setPosition({double(x - d.x), double(y - d.y)});
    cursor_->setVisible(true);
    uint32_t mask = HVGLScrollRenderer::kCursorFlag;
    if (focus || scrollRenderer_->virtualCursorMode()) mask |= HVGLScrollRenderer::kFocusCursorFlag;
    scrollRenderer_->invalidate(mask);
}

void HVGLRenderer::hideCursor()
{
    if (cursor_) cursor_->setVisible(false);
}

void HVGLRenderer::revealCursor()
{
    if (!cursor_) return;
    cursor_->setVisible(true);
    scrollRenderer_->invalidate(HVGLScrollRenderer::kCursorFlag);
}

void HVGLRenderer::showIconNotifier(YBitmap* icon, YString* text, YDictionary* style, double fadeIn, double hold,
                                    double fadeOut)
{
    if (!iconNotifier_) return;
    if (iconNotifier_->icon()) iconNotifier_->icon()->setBitmap(icon);
    if (iconNotifier_->label()) iconNotifier_->label()->setText(text);
    iconNotifier_->setStyle(style);
    iconNotifier_->show(float(fadeIn), float(hold), float(fadeOut));
    scrollRenderer_->invalidate(HVGLScrollRenderer::kIconNotifierFlag);
}

void HVGLRenderer::showNotifier(YString* text, YDictionary* style, double fadeIn, double hold, double fadeOut)
{
    if (!textNotifier_) return;
    if (textNotifier_->label()) textNotifier_->label()->setText(text);
    textNotifier_->setStyle(style);
    textNotifier_->show(float(fadeIn), float(hold), float(fadeOut));
    scrollRenderer_->invalidate(HVGLScrollRenderer::kTextNotifierFlag);
}

void HVGLRenderer::showPersistentNotifier(YString* text, YDictionary* style, double fadeIn)
{
    if (!textNotifier_) return;
    if (textNotifier_->label()) textNotifier_->label()->setText(text);
    textNotifier_->setStyle(style);
    textNotifier_->fadeIn(float(fadeIn));
    scrollRenderer_->invalidate(HVGLScrollRenderer::kTextNotifierFlag);
}

void HVGLRenderer::hideNotifier(double fadeOut)
{
    if (textNotifier_) textNotifier_->fadeOut(float(fadeOut));
}

void HVGLRenderer::showCombiningString(YString* text, YDictionary* style)
{
    if (!combiningNotifier_) return;
    if (combiningNotifier_->label()) combiningNotifier_->label()->setText(text);
    combiningNotifier_->setStyle(style);
    combiningNotifier_->fadeIn(0);
    scrollRenderer_->invalidate(HVGLScrollRenderer::kCombiningNotifierFlag);
}

void HVGLRenderer::hideCombiningString()
{
    if (combiningNotifier_) combiningNotifier_->fadeOut(0);
}

void HVGLRenderer::setRecordingBitmap(YBitmap* bitmap)
{
    if (recordingNotifier_ && recordingNotifier_->icon()) recordingNotifier_->icon()->setBitmap(bitmap);
}

void HVGLRenderer::setRecordingActive(bool active)
{
    if (recordingNotifier_) recordingNotifier_->setVisible(active);
}

void HVGLRenderer::setConnectionInfoBitmaps(YBitmap* background, YBitmap* normal, YBitmap* fourth, YBitmap* second)
{
    if (!connectionInfoPanel_) return;
    connectionInfoPanel_->setBackground(background);
    if (YGLButton* copy = connectionInfoPanel_->copyButton()) {
        copy->setImageBitmap(normal, false);
        copy->setFourthLayerBitmap(fourth, false);
        copy->setSecondLayerBitmap(second, false);
    }
}

void HVGLRenderer::setConnectionInfoCopyTitle(YString* title)
{
    if (connectionInfoPanel_ && connectionInfoPanel_->copyButton()) connectionInfoPanel_->copyButton()->setHintText(title);
}

void HVGLRenderer::showConnectionInfoPanel(YBitmap* icon, YString* title, YString* subtitle, YString* details)
{
    if (!connectionInfoPanel_) return;
    connectionInfoPanel_->setIconBitmap(icon);
    connectionInfoPanel_->setTitle(title);
    connectionInfoPanel_->setSubtitle(subtitle);
    connectionInfoPanel_->setDetails(details);
    connectionInfoPanel_->fadeIn(kHVGLRendererFadeSeconds);
    scrollRenderer_->invalidate(HVGLScrollRenderer::kInfoPanelFlag);
}

void HVGLRenderer::hideConnectionInfoPanel()
{
    if (connectionInfoPanel_) connectionInfoPanel_->fadeOut(kHVGLRendererFadeSeconds);
}

void HVGLRenderer::setDimmerText(YString* text, bool reconnecting)
{
    if (!reconnectScreen_) return;
    if (reconnectScreen_->label()) reconnectScreen_->label()->setText(text);
    if (!text) {
        reconnectScreen_->setVisible(false);
        return;
    }
    reconnectScreen_->setVisible(true);
    if (reconnectScreen_->spinner()) reconnectScreen_->spinner()->setVisible(reconnecting);
    if (reconnectScreen_->icon()) reconnectScreen_->icon()->setVisible(!reconnecting);
    reconnectScreen_->setBlocksGestures(reconnecting);
    scrollRenderer_->invalidate(HVGLScrollRenderer::kReconnectScreenFlag);
}

void HVGLRenderer::setReconnectBitmap(YBitmap* bitmap)
{
    if (reconnectScreen_ && reconnectScreen_->spinner()) reconnectScreen_->spinner()->setBitmap(bitmap);
}

void HVGLRenderer::setDisplaySleepBitmap(YBitmap* bitmap)
{
    if (reconnectScreen_ && reconnectScreen_->icon()) reconnectScreen_->icon()->setBitmap(bitmap);
}

void HVGLRenderer::setPanel(HVGLPanel* panel)
{
    if (!overlayTree_) return;
    if (panel_) panel_->removeFromParent();
    panel_ = panel;
    if (!panel) return;
    overlayTree_->addChild(panel);
    // Placed in the scene as it is now; every later layout places it again.
    layoutScene(rootArea());
}

void HVGLRenderer::setToolbar(HVGLToolbar* toolbar)
{
    if (!overlayTree_) return;
    if (toolbar_) {
        toolbar_->visibilityCallbacks.removeTarget(this);
        toolbar_->handler()->removeFromParent();
        toolbar_->removeFromParent();
    }
    toolbar_ = toolbar;
    if (toolbar) {
        toolbar->visibilityCallbacks.add(this, &HVGLRenderer::onToolbarChanged);
        // The toolbar draws its background bar itself; its hot area, which brings a hidden
        // toolbar back, is a sprite of its own.
        overlayTree_->addChild(toolbar->handler());
        overlayTree_->addChild(toolbar);
        iconNotifier_->setMargins({10, 10, 10, 10 + toolbar->cachedLayoutBox().height});
    }
    layoutScene(rootArea());
}

void HVGLRenderer::onToolbarChanged()
{
    if (overlayTree_) layoutScene(rootArea());
}

YRect HVGLRenderer::rootArea() const
{
    YGLNotifierRenderer* root = renderManager_ ? YCastPtr<YGLNotifierRenderer>(renderManager_->root()) : nullptr;
    return root ? root->areaRect() : YRect{};
}

YGLButton* HVGLRenderer::cornerButton()
{
    if (!overlayTree_) return nullptr;
    if (!cornerButton_) {
        cornerButton_ = YGLButton::create(renderManager_.get());
        cornerButton_->setVisible(false);
        overlayTree_->addChild(cornerButton_.get());
    }
    return cornerButton_.get();
}

void HVGLRenderer::setDockBitmaps(YBitmap* left, YBitmap* right, YBitmap* bottom, YBitmap* top)
{
    if (scrollRenderer_) scrollRenderer_->setDockBitmaps(left, right, bottom, top);
}
