/*
 * Forwards calls from the session, the views and the scroll renderer to a layer holder and four
 * parts that hang on one render manager. Session calls lock mutex_ and look for a live holder,
 * while view calls test attached_ or the scroll renderer. Overlay and cursor calls yield a mask of
 * layout flags, which invalidateScene hands to the scroll renderer; layoutOverlays later receives
 * such a mask and runs layer update, fit, overlay layout and cursor focus in that order. Input
 * goes from processEvent through the manager to the scroll renderer, returns through the delegate
 * methods and leaves as framebuffer points on the observer lists.
 */
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"

#include "Engine/ViewerScene/Layers/HVGLRendererCapture.h"
#include "Engine/ViewerScene/Layers/HVGLShadowSprite.h"
#include "Engine/ViewerScene/Widgets/HVGLCursor.h"
#include "Engine/ViewerScene/Widgets/HVGLPanel.h"
#include "Engine/ViewerScene/Widgets/HVGLToolbar.h"

#include "ZoduDideruz/GLToolkit/YGLButton.h"
#include "ZoduDideruz/GLToolkit/YGLNotifierRenderer.h"
#include "ZoduDideruz/GLToolkit/YGLPanEvent.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLRenderersHolder.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "ZoduDideruz/GLToolkit/YGLVertexRepo.h"
#include "ZoduDideruz/GLToolkit/YGLZoomEvent.h"

#include "ZoduDideruz/Bitmap/YColor.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"

#include <mutex>

const YClassName HVGLRenderer::kClassName = "HVGLRenderer";

namespace {

const char kHVGLRendererTag[] = "HVGLRenderer";
// How long the first focus on the cursor takes when virtual cursor mode is switched on with
// animation.
constexpr float kHVGLRendererFadeSeconds = 0.25f;

YObject* createHVGLRenderer()
{
    return new HVGLRenderer();
}

} // namespace

void HVGLRenderer::registerClass()
{
    // Registered against the interface's class name too, so a session can be given this renderer
    // while knowing only MHVPRenderer.
    YClassFactory::sharedFactory()->registerImplementation(kClassName, MHVPRenderer::kClassName,
                                                           createHVGLRenderer, 1);
}

// Needs no graphics context: what is made here is enough for layers and the desktop rectangle to
// be stored until attach binds one.
HVGLRenderer::HVGLRenderer()
{
    renderManager_ = YGLRenderManager::create();
    // The shadow model is in the manager's vertex repo before the holder exists, so it is there by
    // the time a layer can bring a shadow.
    if (YGLVertexRepo* models = renderManager_->vertexRepo()) HVGLShadowSprite::registerShadowModel(models);
    {
        // The callback lists belong to the manager and are changed under its own mutex, here and
        // again in dropScene; mutex_ does not cover them.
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

// The delegate and the MHVPRenderer interface are the second and third base classes, so their
// subobjects lie at other addresses than this object. Each is cast to its own type before it
// becomes a void pointer; returning plain this for them would give callers a wrong address.
// MObject is answered with the delegate's subobject, so each query for it yields the same pointer.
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
    // dropScene moves the manager out under this same lock, so the test below sees either the
    // complete manager or null.
    std::lock_guard<YMutexInline> guard(mutex_);
    return renderManager_ ? YSmartPtr<YGLContext>(renderManager_->context()) : nullptr;
}

void HVGLRenderer::setTransparentMode(bool alphaLayers)
{
    // Comes before the guard because setBackground locks mutex_ itself; inside the guard the
    // thread would ask for a lock it already holds.
    setBackground(YColor::clearColor().get());
    std::lock_guard<YMutexInline> guard(mutex_);
    if (liveLocked()) layerHolder_->setAlphaMode(alphaLayers);
}

void HVGLRenderer::setWindowMode()
{
    // Any mode but 0 makes processEvent drop one-touch pans and zoom events, so in window mode
    // these gestures do not move or scale the desktop.
    setZoomMode(3);
}

bool HVGLRenderer::hasContent() const
{
    std::lock_guard<YMutexInline> guard(mutex_);
    return liveLocked() && layerHolder_->hasContent();
}

// Runs without mutex_, so the handler may call back into the session's side of the renderer
// without meeting a lock its own thread holds. It also keeps working after cleanup, as the frames
// are not part of the dropped scene.
bool HVGLRenderer::frameCompleted()
{
    return frames_.frameCompleted();
}

void HVGLRenderer::setFrameCompletedHandler(std::function<void()> handler)
{
    frames_.setFrameCompletedHandler(std::move(handler));
}

void HVGLRenderer::addLayer(HVPLayer* layer)
{
    // A layer of another implementation yields null and is ignored. The cast touches no shared
    // state and needs no lock.
    HVGLLayer* held = YCastPtr<HVGLLayer>(layer);
    if (!held) return;
    std::lock_guard<YMutexInline> guard(mutex_);
    if (liveLocked()) layerHolder_->addLayer(held);
}

void HVGLRenderer::removeLayer(HVPLayer* layer)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    // The holder compares entries as YObjects, so the interface pointer is first turned into the
    // object behind it. No cast to HVGLLayer is needed, since a layer that was never added matches
    // nothing.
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
    // The rectangle is submitted before the flags, so the layout they cause can find the new one.
    // Before attach there is no scroll renderer to flag; the holder keeps the rectangle and
    // buildScene puts that same holder into the scene.
    layerHolder_->setDesktopRect(rect);
    if (HVGLScrollRenderer* scroll = scrolling_.renderer()) scroll->invalidate(HVGLScrollRenderer::kNewDesktopFlags);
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
    // The count test and the fetch use this one array. The holder's changes submit a changed copy,
    // so a layer removed meanwhile cannot make a tested index run past the end.
    YSmartPtr<YArray> layers = layerHolder_->layers();
    if (uint64_t(index) >= layers->count()) return nullptr;
    return YCast<HVGLLayer>(layers->objectAtIndex(uint64_t(index)));
}

// --- Life cycle.

bool HVGLRenderer::attach(YGLContext* context)
{
    // The cleanedUp_ test also protects the next line, because cleanup leaves renderManager_ null.
    if (!context || attached_ || cleanedUp_) return false;
    renderManager_->bindContext(context);
    // Without a state manager nothing is built and attached_ stays false, so a later call may try
    // again.
    if (!renderManager_->stateManager()) return false;
    attached_ = true;
    buildScene();
    return true;
}

// Needs a bound context. The new scroll renderer stays in a local variable until the trees, the
// holder, the background and the overlays are in place, and is published last.
void HVGLRenderer::buildScene()
{
    YGLRenderManager* manager = renderManager_.get();
    YSmartPtr<HVGLScrollRenderer> scroll = scrolling_.makeTrees(manager, this);
    overlays_.makeTree(manager);
    scroll->addChild(layerHolder_.get());
    scrolling_.makeBackground(manager);
    overlays_.makeOverlays(manager, scroll.get());
    if (YGLButton* copy = overlays_.connectionInfoCopyButton())
        copy->pressedCallbacks.addSynchronous(this, &HVGLRenderer::onConnectionInfoCopy);
    // Only the hand-over is locked: a session call such as setDesktopRect finds either no scroll
    // renderer or a finished one.
    std::lock_guard<YMutexInline> guard(mutex_);
    scrolling_.adopt(std::move(scroll));
}

void HVGLRenderer::cleanup()
{
    YLog(kHVGLRendererTag, this, 3, "cleanup");
    dropScene();
}

// Works in two stages. Under mutex_ it marks the renderer as cleaned up, releases the parts and
// takes the manager into a local variable; after that lock is released it detaches from the
// manager and stops it. The two mutexes are never held together here, and session calls do not
// have to wait for the stop.
void HVGLRenderer::dropScene()
{
    YSmartPtr<YGLRenderManager> manager;
    {
        // The session's calls wait for this and find nothing afterwards.
        std::lock_guard<YMutexInline> guard(mutex_);
        // Makes the destructor harmless after an explicit cleanup: the second pass ends here.
        if (cleanedUp_) return;
        cleanedUp_ = true;
        // The targets are removed while the overlays can still name the button and the toolbar. A
        // toolbar came from a caller and may outlive this renderer, so it must not keep a pointer
        // to it.
        if (YGLButton* copy = overlays_.connectionInfoCopyButton()) copy->pressedCallbacks.removeTarget(this);
        if (HVGLToolbar* toolbar = overlays_.toolbar()) toolbar->visibilityCallbacks.removeTarget(this);
        scrolling_.drop();
        overlays_.drop();
        layerHolder_ = nullptr;
        manager = std::move(renderManager_);
    }
    if (!manager) return;
    {
        // Both callbacks are removed before the stop, so stopping cannot call into a renderer
        // whose scene is already gone.
        std::lock_guard<YMutexInline> guard(manager->mutex());
        manager->contextCallbacks.removeTarget(this);
        manager->captureReleaseCallbacks.removeTarget(this);
    }
    manager->stop();
}

// Submits a property change on the manager's renderers holder and leaves the GL state alone; the
// state manager itself is changed in onStateReset.
void HVGLRenderer::requestStateReset()
{
    if (YGLRenderersHolder* holder = renderManager_ ? renderManager_->renderersHolder() : nullptr)
        renderManager_->setProperty(holder, nullptr, 1);
}

void HVGLRenderer::onStateReset()
{
    YGLStateManager* states = renderManager_ ? renderManager_->stateManager() : nullptr;
    if (!states) return;
    // Comes first: while the state manager trusted its old record, it could take the two settings
    // below as already made and leave the context as another drawer left it.
    states->invalidateState();
    states->setDepthTest(false);
    states->setBlend(YGLBlendingMode(2));
}

void HVGLRenderer::onCaptureReleased()
{
    HVGLPanel* panel = overlays_.panel();
    // Only a fully opaque panel is shown again and gets a new hide timer. One that is hidden or
    // halfway through a fade, say at 0.4, is left as it is.
    if (panel && panel->alpha() == 1.0f) panel->showAndScheduleHide();
}

void HVGLRenderer::onConnectionInfoCopy(YGLControl*)
{
    connectionInfoCopyCallback.call();
}

void HVGLRenderer::setFrame(float contentsScale, float bitmapScale, float textScale, YRect frame)
{
    HVGLScrollRenderer* scroll = scrolling_.renderer();
    if (!attached_ || !scroll) return;
    requestStateReset();
    // The old scale is compared before the manager takes the new one, while the difference can
    // still be seen.
    if (scroll->contentsScale() != contentsScale) scroll->setZoomChanged(true);
    renderManager_->setContentsScale(contentsScale);
    renderManager_->setBitmapScale(bitmapScale);
    renderManager_->setTextScale(textScale);
    YGLNotifierRenderer* root = YCastPtr<YGLNotifierRenderer>(renderManager_->root());
    if (root) {
        // The second area is in pixels, the other rectangles in points: a frame of 800 × 600 at
        // contents scale 2 gives a second area of 1600 × 1200 and an area of 800 × 600.
        root->setSecondAreaRect({frame.x * contentsScale, frame.y * contentsScale, frame.width * contentsScale,
                                 frame.height * contentsScale});
        root->setAreaRect(frame);
        root->setFrame(frame);
        root->setProjectionRect(frame);
    }
    overlays_.tree()->setFrame(frame);
    scrolling_.setProjectionRect(frame);
    // Layout comes last, when the scales, the root and the projection already hold the new values.
    layoutScene(frame);
}

// For a scale change without a new frame, so nothing is laid out here. The pixel area is computed
// from the root's area in points and not from the previous pixel area, so going from 1 to 2 and
// back to 1 ends at the starting size.
void HVGLRenderer::setContentsScale(float contentsScale)
{
    HVGLScrollRenderer* scroll = scrolling_.renderer();
    if (!attached_ || !scroll) return;
    requestStateReset();
    if (scroll->contentsScale() != contentsScale) scroll->setZoomChanged(true);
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
    overlays_.layoutBars(rect);
    scrolling_.layout(rect, renderManager_.get());
}

bool HVGLRenderer::render()
{
    // dropScene does not reset attached_, so the manager is tested as well; after cleanup the
    // first test alone would let the call through.
    if (!attached_ || !renderManager_) return false;
    // Changed framebuffer tiles alone may be drawn by themselves; any other change redraws all.
    bool reportsArea = false;
    // One layer is enough to force the full redraw: if three layers are pending and two report
    // their area, reportsArea is false. The request is made before renderFrame, so this very frame
    // carries the new content.
    if (layerHolder_->hasPendingContent(&reportsArea)) {
        if (reportsArea) renderManager_->setNeedsUpdate();
        else renderManager_->setNeedsRedraw();
    }
    bool drawn = renderManager_->renderFrame();
    // Marks the next frame as soon as this one is done, and reports a drawn frame whatever
    // renderFrame answered, so the caller keeps presenting.
    if (frames_.alwaysRedraw()) {
        renderManager_->setNeedsRedraw();
        return true;
    }
    return drawn;
}

bool HVGLRenderer::needsFrame() const
{
    if (!attached_ || !renderManager_) return false;
    // The same causes render acts on, only asked and not marked. A new reason to draw in render
    // has to be added here too, or an idle display would pass over it.
    return frames_.alwaysRedraw() || layerHolder_->hasPendingContent() || !renderManager_->isIdle();
}

void HVGLRenderer::setZoomMode(int32_t mode)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    scrolling_.setZoomMode(mode, layerHolder_.get());
}

void HVGLRenderer::setBackground(YColor* color)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    scrolling_.setBackground(color);
}

void HVGLRenderer::setLayerShadowBitmap(YBitmap* bitmap)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    if (liveLocked()) layerHolder_->setShadowBitmap(bitmap);
}

void HVGLRenderer::setDesktopInteractionEnabled(bool enabled)
{
    // Nothing is remembered without a scroll renderer: a call before attach has no effect and must
    // be repeated afterwards.
    if (HVGLScrollRenderer* scroll = scrolling_.renderer()) scroll->setAcceptsEvents(enabled);
}

void HVGLRenderer::reloadResources()
{
    if (!attached_ || !renderManager_) return;
    if (YGLStateManager* states = renderManager_->stateManager()) states->reloadResources(7);
    // Needs no null test, since an attached renderer with a manager has had its scroll renderer
    // adopted by buildScene.
    scrolling_.renderer()->invalidate(HVGLScrollRenderer::kResourcesReloadedFlag);
    layerHolder_->reloadLayers();
}

// --- Screenshots.

YSmartPtr<YBitmap> HVGLRenderer::captureScreen(YIntSize requested)
{
    if (!attached_ || !renderManager_ || !renderManager_->stateManager()) return nullptr;
    return HVGLRendererCapture::capture(renderManager_.get(), layerHolder_.get(), scrolling_, requested);
}

// --- Pointer input.

void HVGLRenderer::processEvent(YGLEvent* event)
{
    HVGLScrollRenderer* scroll = scrolling_.renderer();
    if (!event || !attached_ || !renderManager_ || !scroll) return;
    // Mode 0 is free zoom and lets every event through. In the other modes one-touch pans and zoom
    // events stop here, while a pan with two touches still passes and can reach twoFingerPan.
    if (scroll->zoomMode() != 0) {
        const YGLPanEvent* pan = YCastPtr<YGLPanEvent>(event);
        if ((pan && pan->touchCount == 1) || YCastPtr<YGLZoomEvent>(event)) return;
    }
    renderManager_->dispatchEvent(event);
}

// Like the other conversions for callers, this reads the newest submitted desktop rectangle, which
// may be ahead of the one on screen; layoutOverlays uses the applied one. Without a scene the
// answer is (0, 0), which is also a valid point.
YIntPoint HVGLRenderer::viewPointToFramebuffer(double px, double py) const
{
    HVGLScrollRenderer* scroll = scrolling_.renderer();
    if (!scroll) return {0, 0};
    return HVGLRendererInput::viewToFramebuffer(*scroll, layerHolder_->desktopRect(), px, py);
}

YPoint HVGLRenderer::framebufferToView(YIntPoint point) const
{
    HVGLScrollRenderer* scroll = scrolling_.renderer();
    if (!scroll) return {0, 0};
    return HVGLRendererInput::framebufferToView(*scroll, layerHolder_->desktopRect(), point);
}

YPoint HVGLRenderer::framebufferToContent(YIntPoint point) const
{
    HVGLScrollRenderer* scroll = scrolling_.renderer();
    if (!scroll) return {0, 0};
    return HVGLRendererInput::framebufferToContent(*scroll, layerHolder_->desktopRect(), point);
}

YPoint HVGLRenderer::viewToContentScale(double width, double height) const
{
    // At zoom 2 a view size of 300 × 200 becomes 150 × 100. Without a scene the zoom counts as 1
    // and the size comes back unchanged.
    double z = scrolling_.renderer() ? scrolling_.renderer()->zoomScale() : 1;
    return {width / z, height / z};
}

YRect HVGLRenderer::desktopViewRect() const
{
    HVGLScrollRenderer* scroll = scrolling_.renderer();
    return scroll ? HVGLRendererInput::desktopViewRect(*scroll) : YRect{};
}

void HVGLRenderer::setObserveMode(bool observe)
{
    if (HVGLScrollRenderer* scroll = scrolling_.renderer()) scroll->setObserve(observe);
}

void HVGLRenderer::setVirtualCursorMode(bool on, bool animate)
{
    HVGLScrollRenderer* scroll = scrolling_.renderer();
    if (!scroll) return;
    scroll->setVirtualCursorMode(on);
    // Only switching on with animation touches the focus settings; switching off, or on without
    // animation, leaves the earlier ones in force.
    if (on && animate) scroll->setFocusSettings(false, kHVGLRendererFadeSeconds);
}

void HVGLRenderer::synthesizePan(int32_t state, YPoint point, YPoint translation, YPoint velocity)
{
    // The event goes straight to the manager and bypasses processEvent, so the free zoom test is
    // repeated here. A present scroll renderer also means that the manager is there.
    if (!scrolling_.renderer() || scrolling_.renderer()->zoomMode() != 0) return;
    renderManager_->dispatchEvent(YGLPanEvent::create(state, 1, point.x, point.y, translation.x, translation.y,
                                                      velocity.x, velocity.y)
                                      .get());
}

void HVGLRenderer::synthesizeZoom(int32_t state, YPoint point, float scale, float speed)
{
    if (!scrolling_.renderer() || scrolling_.renderer()->zoomMode() != 0) return;
    renderManager_->dispatchEvent(YGLZoomEvent::create(state, 2, point.x, point.y, scale, speed).get());
}

void HVGLRenderer::setFocusAnimation(double seconds)
{
    if (HVGLScrollRenderer* scroll = scrolling_.renderer()) scroll->setFocusSettings(false, float(seconds));
}

// The cursor sprite's position is relative to the desktop's origin, so the origin is added back:
// position (30.7, 40) on a desktop starting at (100, 0) gives (130, 40), the fraction being cut
// off. In virtual cursor mode the point comes from the scroll renderer's virtual cursor, converted
// from content coordinates.
YIntPoint HVGLRenderer::cursorFramebufferPoint() const
{
    HVGLScrollRenderer* scroll = scrolling_.renderer();
    HVGLCursor* cursor = overlays_.cursor();
    if (!scroll || !cursor) return {0, 0};
    YIntRect d = layerHolder_->desktopRect();
    if (scroll->virtualCursorMode()) return HVGLRendererInput::contentToFramebuffer(*scroll, d, scroll->virtualCursor());
    YPoint p = cursor->position();
    return {int64_t(p.x) + d.x, int64_t(p.y) + d.y};
}

// From (130, 40) a move by (-5, 2) gives (125, 42); the sum is not limited to the desktop here.
// Observers are told after the new position has been set.
void HVGLRenderer::moveCursorBy(int64_t dx, int64_t dy)
{
    if (!overlays_.cursor()) return;
    YIntPoint now = cursorFramebufferPoint();
    YIntPoint moved = {now.x + dx, now.y + dy};
    setCursorPosition(moved.x, moved.y, false);
    cursorMovedCallback.call(moved);
}

YIntPoint HVGLRenderer::pointerPoint(YPoint point, bool moveCursor)
{
    HVGLScrollRenderer* scroll = scrolling_.renderer();
    YIntPoint result = scroll ? HVGLRendererInput::pointerPoint(*scroll, layerHolder_->desktopRect(), point)
                              : YIntPoint{0, 0};
    // Both the caller and the follow setting must agree. twoFingerPan passes false, because it
    // only needs an anchor and must not pull the cursor there.
    if (moveCursor && input_.cursorFollowsPointer()) moveCursorSprite(result);
    return result;
}

YIntPoint HVGLRenderer::tapPoint(YPoint point)
{
    HVGLScrollRenderer* scroll = scrolling_.renderer();
    YIntPoint result = scroll ? HVGLRendererInput::tapPoint(*scroll, layerHolder_->desktopRect(), point)
                              : YIntPoint{0, 0};
    // Unlike pointerPoint, a tap leaves the cursor alone while observing; the converted point is
    // still returned and announced.
    if (input_.cursorFollowsPointer() && scroll && !scroll->observe()) moveCursorSprite(result);
    return result;
}

void HVGLRenderer::moveCursorSprite(YIntPoint point)
{
    if (!overlays_.cursor()) return;
    YIntRect d = layerHolder_->desktopRect();
    // The reverse of the origin step in cursorFramebufferPoint. In contrast to setCursorPosition
    // it adds no focus flag, so a cursor that follows the pointer does not ask for the view to be
    // moved after it.
    invalidateScene(overlays_.placeCursor({double(point.x - d.x), double(point.y - d.y)}));
}

void HVGLRenderer::invalidateScene(uint32_t flags)
{
    HVGLScrollRenderer* scroll = scrolling_.renderer();
    // A mask of 0 means the overlay has nothing to lay out, and the scroll renderer is not
    // disturbed.
    if (flags && scroll) scroll->invalidate(flags);
}

// --- Delegate operations.

void HVGLRenderer::pointerMoved(YPoint point)
{
    if (!scrolling_.renderer()) return;
    cursorMovedCallback.call(pointerPoint(point, true));
    if (HVGLPanel* panel = overlays_.panel()) panel->showAndScheduleHide();
}

void HVGLRenderer::mouseButton(YPoint point, int32_t button, bool pressed, bool physical)
{
    if (!scrolling_.renderer()) return;
    mouseButtonCallback.call(pointerPoint(point, true), button, pressed, physical);
}

void HVGLRenderer::scrollWheel(YPoint point, double delta)
{
    // Converted directly and not through pointerPoint, so turning the wheel never moves the cursor
    // sprite.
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
    HVGLScrollRenderer* scroll = scrolling_.renderer();
    // An unknown edge, or any edge while observing, leaves before the callback and before the
    // revealed edge is cleared.
    if (!scroll || scroll->observe() || edge < 1 || edge > 4) return;
    // Edges 1 left, 2 right, 3 bottom, 4 top; modes 0 top, 1 left, 2 right, 3 bottom.
    dockBounceCallback.call(edge == 4 ? 0 : edge);
    scroll->clearRevealedDockEdge();
}

void HVGLRenderer::zoomScaleChanged(float zoom)
{
    reportScale(scrolling_.zoomScaleChanged(zoom));
}

void HVGLRenderer::reportScale(std::optional<float> zoom)
{
    // An empty value means the scrolling part has nothing to announce. Otherwise a zoom of 0.5 at
    // contents scale 2 is reported as 1.0.
    if (zoom) scaleChangedCallback.call(scrolling_.reportedScale(*zoom));
}

// The direction lies in the choice of list and the count is always positive: -3 steps call the
// negative list with 3, and 0 calls neither.
void HVGLRenderer::announcePanSteps(int32_t steps, YCallback<YIntPoint, int32_t>& positive,
                                    YCallback<YIntPoint, int32_t>& negative)
{
    if (steps > 0) positive.call(input_.panAnchor(), steps);
    else if (steps < 0) negative.call(input_.panAnchor(), -steps);
}

// State 0 stores the anchor, and each later step is announced at that point, however far the
// fingers have travelled. The axes are counted separately, so a diagonal movement may reach an X
// list and a Y list from one event. The end of the pan announces nothing.
void HVGLRenderer::twoFingerPan(YGLPanEvent* event)
{
    HVGLScrollRenderer* scroll = scrolling_.renderer();
    if (!event || !scroll) return;
    if (event->state == 0) {
        input_.beginPan(pointerPoint(event->location, false));
    } else if (event->state == 1) {
        announcePanSteps(input_.takePanStepsX(event->translation.x, scroll->zoomScale()), panStepsXPositiveCallback,
                         panStepsXNegativeCallback);
        announcePanSteps(input_.takePanStepsY(event->translation.y, scroll->zoomScale()), panStepsYPositiveCallback,
                         panStepsYNegativeCallback);
    }
}

void HVGLRenderer::setSmoothFiltering(bool smooth)
{
    if (layerHolder_) layerHolder_->setLayersSmooth(smooth);
}

void HVGLRenderer::desktopPrepared(const YGLMatrix4& contextTransform)
{
    scrolling_.desktopPrepared(layerHolder_.get(), renderManager_ ? renderManager_->stateManager() : nullptr,
                               contextTransform);
}

// --- Overlay layout and the fit (drawing thread).

void HVGLRenderer::layoutOverlays(YRect rect, uint32_t mask)
{
    HVGLScrollRenderer* scroll = scrolling_.renderer();
    if (!scroll) return;
    uint32_t flags = mask;
    // The update runs first, and on a copy of the mask, because layers may add bits. A fit flag
    // set by a layer here is honoured by the next test in the same pass.
    if (flags & HVGLScrollRenderer::kLayerUpdateFlag) layerHolder_->updateLayers(&flags);
    // The fit works with the applied rectangle and cursor position, which match what this pass
    // draws, and not with values still waiting to be applied.
    if (flags & HVGLScrollRenderer::kFitFlag)
        scrolling_.fit(rect, flags, layerHolder_->appliedDesktopRect(), overlays_.cursor()->appliedPosition(),
                       renderManager_->root());
    overlays_.layout(rect, flags, scroll);
    // Focus comes after the fit, which may have changed the zoom and offset the focus starts from.
    if (flags & HVGLScrollRenderer::kFocusCursorFlag) scroll->focusOnPoint(overlays_.cursor()->appliedPosition());
}

// --- Zoom.

// One rule for every report: zoom × contents scale, also for one to one, so that a view at
// backing scale 2 hears the same number from each path.
void HVGLRenderer::zoomToFit(bool animated, bool focusCursor, float scale)
{
    reportScale(scrolling_.zoomToFit(animated, focusCursor, scale));
}

// One to one is a fixed scale of 1 sent down the same path as a fit, without focus on the cursor.
void HVGLRenderer::zoomOneToOne(bool animated)
{
    zoomToFit(animated, false, 1.0f);
}

// Called with ended false when a resize begins, which silences zoom reports. At the end the final
// zoom is reported once if asked for, and only then are the regular reports switched on again.
void HVGLRenderer::setLiveResize(bool ended, bool report)
{
    HVGLScrollRenderer* scroll = scrolling_.renderer();
    if (!scroll) return;
    if (ended && report) reportScale(scroll->zoomScale());
    scroll->setReportZoom(ended);
}

void HVGLRenderer::zoomBy(float factor)
{
    reportScale(scrolling_.zoomBy(factor));
}

void HVGLRenderer::zoomByAtPoint(YPoint viewPoint, float factor)
{
    reportScale(scrolling_.zoomByAtPoint(viewPoint, factor));
}

void HVGLRenderer::setZoomScaleNotified(float zoom)
{
    reportScale(scrolling_.setZoomScaleNotified(zoom));
}

// --- Overlays.

void HVGLRenderer::showCursor(float scale)
{
    invalidateScene(overlays_.showCursor(scale));
}

void HVGLRenderer::setCursorPosition(int64_t x, int64_t y, bool focus)
{
    if (!overlays_.cursor()) return;
    YIntRect d = layerHolder_->desktopRect();
    // Framebuffer (130, 40) on a desktop starting at (100, 0) places the sprite at (30, 40).
    uint32_t mask = overlays_.placeCursor({double(x - d.x), double(y - d.y)});
    // Virtual cursor mode always keeps the view on the cursor, whatever the caller asked. The
    // focus is only flagged here; layoutOverlays carries it out with the applied position.
    if (focus || scrolling_.renderer()->virtualCursorMode()) mask |= HVGLScrollRenderer::kFocusCursorFlag;
    invalidateScene(mask);
}

void HVGLRenderer::revealCursor()
{
    invalidateScene(overlays_.revealCursor());
}

void HVGLRenderer::showIconNotifier(YBitmap* icon, YString* text, YDictionary* style, double fadeIn, double hold,
                                    double fadeOut)
{
    invalidateScene(overlays_.showIconNotifier(icon, text, style, fadeIn, hold, fadeOut));
}

void HVGLRenderer::showNotifier(YString* text, YDictionary* style, double fadeIn, double hold, double fadeOut)
{
    invalidateScene(overlays_.showNotifier(text, style, fadeIn, hold, fadeOut));
}

void HVGLRenderer::showPersistentNotifier(YString* text, YDictionary* style, double fadeIn)
{
    invalidateScene(overlays_.showPersistentNotifier(text, style, fadeIn));
}

void HVGLRenderer::showCombiningString(YString* text, YDictionary* style)
{
    invalidateScene(overlays_.showCombiningString(text, style));
}

void HVGLRenderer::showConnectionInfoPanel(YBitmap* icon, YString* title, YString* subtitle, YString* details)
{
    invalidateScene(overlays_.showConnectionInfoPanel(icon, title, subtitle, details));
}

void HVGLRenderer::setDimmerText(YString* text, bool reconnecting)
{
    invalidateScene(overlays_.setDimmerText(text, reconnecting));
}

void HVGLRenderer::setPanel(HVGLPanel* panel)
{
    // Placed in the scene as it is now; every later layout places it again.
    if (overlays_.setPanel(panel)) layoutScene(rootArea());
}

void HVGLRenderer::setToolbar(HVGLToolbar* toolbar)
{
    if (!overlays_.tree()) return;
    // Detached before the replacement, or the old toolbar would go on causing layouts. Setting the
    // same toolbar again removes and adds the target once, so it stays registered a single time.
    if (HVGLToolbar* old = overlays_.toolbar()) old->visibilityCallbacks.removeTarget(this);
    if (toolbar) toolbar->visibilityCallbacks.add(this, &HVGLRenderer::onToolbarChanged);
    overlays_.setToolbar(toolbar);
    layoutScene(rootArea());
}

void HVGLRenderer::onToolbarChanged()
{
    // A notice that arrives without an overlay tree causes no layout.
    if (overlays_.tree()) layoutScene(rootArea());
}

// The area in points that setFrame last gave the root, which lets the panel and toolbar calls lay
// out the scene again without a new frame. Without a root it is an empty rectangle.
YRect HVGLRenderer::rootArea() const
{
    YGLNotifierRenderer* root = renderManager_ ? YCastPtr<YGLNotifierRenderer>(renderManager_->root()) : nullptr;
    return root ? root->areaRect() : YRect{};
}

void HVGLRenderer::setDockBitmaps(YBitmap* left, YBitmap* right, YBitmap* bottom, YBitmap* top)
{
    if (HVGLScrollRenderer* scroll = scrolling_.renderer()) scroll->setDockBitmaps(left, right, bottom, top);
}
