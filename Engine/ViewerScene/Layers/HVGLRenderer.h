#pragma once
// The object through which one remote session shows its screen and a viewer window shows it.
//
// To the session (its protocol thread) it is the MHVPRenderer: layers come and go, the desktop
// rectangle is set and read. That works from construction on, before any view exists: the
// render manager (without a context) and the layer holder are made by the constructor. Those
// calls hold the renderer's own mutex, which cleanup takes too, so after cleanup they do nothing.
//
// To the views (main thread) it is the scene's owner: attach binds a graphics context and builds
// the scene (background tree, the scroll renderer with the layer holder and the cursor, the
// overlay tree, notifiers on the root); setFrame, render, processEvent, zoom and overlay
// operations drive it; cleanup drops it. Pointer actions the scroll renderer recognises come back
// as delegate calls, become framebuffer points (pixels, y down) and are announced on the sixteen
// observer lists, which fire synchronously on the thread that handles events or draws.
//
// Its parts own their state: the frames (who hears of a completed frame, always-redraw), the
// scrolling (scroll renderer, pan recogniser, background; the zoom), the overlays (cursor,
// notifiers, panels, dimmer, toolbar) and the input routing (the conversions, the pan's steps).
// The renderer holds the manager and the layer holder, builds and drops the scene in one order
// and fires the lists.

#include "Engine/ViewerScene/Layers/HVGLLayer.h"
#include "Engine/ViewerScene/Layers/HVGLLayerHolder.h"
#include "Engine/ViewerScene/Layers/HVGLRendererFrames.h"
#include "Engine/ViewerScene/Layers/HVGLRendererInput.h"
#include "Engine/ViewerScene/Layers/HVGLRendererOverlays.h"
#include "Engine/ViewerScene/Layers/HVGLRendererScrolling.h"
#include "Engine/ViewerScene/Layers/HVGLScrollRenderer.h"
#include "Engine/ViewerScene/Layers/HVGLScrollRendererDelegate.h"
#include "Engine/ViewerScene/MHVPRenderer.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YIntPoint.h"
#include "RizuDuvadudova/YIntSize.h"
#include "RizuDuvadudova/YMutexInline.h"

#include <cstdint>
#include <functional>
#include <optional>

class HVGLConnectionInfoPanel;
class HVGLCursor;
class HVGLNotifier;
class HVGLPanel;
class HVGLReconnectScreen;
class HVGLToolbar;
class YBitmap;
class YColor;
class YDictionary;
class YGLButton;
class YGLControl;
class YGLEvent;
class YGLPanRecognizer;
class YGLRenderManager;
class YGLRenderTree;
class YString;

class HVGLRenderer : public YObject, public HVGLScrollRendererDelegate, public MHVPRenderer {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // Mouse buttons of the button list.
    static constexpr int32_t kLeftButton = 1;
    static constexpr int32_t kRightButton = 2;
    static constexpr int32_t kOtherButton = 4;

    static void registerClass();

    HVGLRenderer();
    ~HVGLRenderer() override;
    void* cast(YClassName name) const override;

    // --- The session's side (any thread).
    YSmartPtr<YGLContext> renderContext() const override;
    void setTransparentMode(bool alphaLayers) override;
    void setWindowMode() override;
    bool hasContent() const override;
    void addLayer(HVPLayer* layer) override;
    void removeLayer(HVPLayer* layer) override;
    YIntRect desktopRect() const override;
    void setDesktopRect(YIntRect rect) override;
    // The held layers as the newest changes leave them.
    int64_t layerCount() const override;
    // Calls the handler of completed frames, on the caller's thread; true when there is one.
    bool frameCompleted() override;
    // Who draws the renderer's frames (its view) learns of a completed frame through the handler
    // (on the session's thread; it must not block); none clears it, after which no call of it
    // is still running. Any thread.
    void setFrameCompletedHandler(std::function<void()> handler);
    // The index-th layer, retained; null past the end.
    YSmartPtr<HVGLLayer> layerAtIndex(int64_t index) const;

    // --- Life cycle and drawing (the view's thread).
    // Binds the context and builds the scene; once. False when it cannot (no context, cleaned
    // up, attached already).
    bool attach(YGLContext* context);
    void cleanup();
    bool isAttached() const { return attached_; }
    void setFrame(float contentsScale, float bitmapScale, float textScale, YRect frame);
    void setContentsScale(float contentsScale);
    // True when a frame was drawn.
    bool render();
    // Whether a render call now would draw or change anything (a layer's new content, the
    // scene's work); false lets an idle display refresh pass without touching the context.
    bool needsFrame() const;
    // Forgets what the state manager believes is bound: the toolkit drew with the context since
    // (its own composition), with the context current.
    void invalidateGLState() { onStateReset(); }
    void refreshRootArea();
    void setZoomMode(int32_t mode);
    int32_t zoomMode() const { return scrolling_.zoomMode(); }
    void setBackground(YColor* color);
    void setBackgroundPattern(YBitmap* pattern) { scrolling_.setBackgroundPattern(pattern); }
    void setScrollerBitmap(YBitmap* bitmap) { scrolling_.setScrollerBitmap(bitmap); }
    void setLayerShadowBitmap(YBitmap* bitmap);
    // The remote desktop as drawn, without overlays; (0, 0) for the automatic size. Null for an
    // empty desktop, no target, or a size or viewport below 1 × 1.
    YSmartPtr<YBitmap> captureScreen(YIntSize size);
    void setAlwaysRedraw(bool always) { frames_.setAlwaysRedraw(always); }
    void setDesktopInteractionEnabled(bool enabled);
    void reloadResources();

    // --- Pointer input (main thread).
    void processEvent(YGLEvent* event);
    void noteUserActivity() {}
    // View points (y up) to framebuffer pixels (y down), and back.
    YIntPoint viewPointToFramebuffer(double x, double y) const;
    YPoint framebufferToView(YIntPoint point) const;
    YPoint framebufferToContent(YIntPoint point) const;
    YPoint viewToContentScale(double width, double height) const;
    YRect desktopViewRect() const;
    void setObserveMode(bool observe);
    void setVirtualCursorMode(bool on, bool animate);
    void moveCursorBy(int64_t dx, int64_t dy);
    YIntPoint cursorFramebufferPoint() const;
    void setCursorFollowsPointer(bool follows) { input_.setCursorFollowsPointer(follows); }
    // In free zoom only: a one-touch pan or a two-touch zoom made here and dispatched as if the
    // view had recognised it (states 0 began, 1 changed, 2 ended).
    void synthesizePan(int32_t state, YPoint point, YPoint translation, YPoint velocity);
    void synthesizeZoom(int32_t state, YPoint point, float scale, float speed);
    // The next focus on the cursor animates over the seconds, without a notice.
    void setFocusAnimation(double seconds);

    // --- Zoom (main thread). Every report carries zoom × contents scale.
    float zoomScale() const { return scrolling_.zoomScale(); }
    float minimumZoomScale() const { return scrolling_.minimumZoomScale(); }
    float maximumZoomScale() const { return scrolling_.maximumZoomScale(); }
    void setMinimumZoomScale(float zoom) { scrolling_.setMinimumZoomScale(zoom); }
    void setMaximumZoomScale(float zoom) { scrolling_.setMaximumZoomScale(zoom); }
    void zoomToFit(bool animated, bool focusCursor, float scale);
    void zoomOneToOne(bool animated);
    void setLiveResize(bool ended, bool report);
    void zoomBy(float factor);
    void zoomByAtPoint(YPoint viewPoint, float factor);
    void setZoomScaleNotified(float zoom);

    // --- Overlays (main thread; between attach and cleanup).
    void setCursorBitmap(YBitmap* bitmap, YIntPoint hotSpot) { overlays_.setCursorBitmap(bitmap, hotSpot); }
    void showCursor(float scale);
    void setCursorPosition(int64_t x, int64_t y, bool focus);
    void hideCursor() { overlays_.hideCursor(); }
    void revealCursor();
    void showIconNotifier(YBitmap* icon, YString* text, YDictionary* style, double fadeIn, double hold,
                          double fadeOut);
    void showNotifier(YString* text, YDictionary* style, double fadeIn, double hold, double fadeOut);
    void showPersistentNotifier(YString* text, YDictionary* style, double fadeIn);
    void hideNotifier(double fadeOut) { overlays_.hideNotifier(fadeOut); }
    void showCombiningString(YString* text, YDictionary* style);
    void hideCombiningString() { overlays_.hideCombiningString(); }
    void setRecordingBitmap(YBitmap* bitmap) { overlays_.setRecordingBitmap(bitmap); }
    void setRecordingActive(bool active) { overlays_.setRecordingActive(active); }
    void setConnectionInfoBitmaps(YBitmap* background, YBitmap* normal, YBitmap* fourth, YBitmap* second)
    {
        overlays_.setConnectionInfoBitmaps(background, normal, fourth, second);
    }
    void setConnectionInfoCopyTitle(YString* title) { overlays_.setConnectionInfoCopyTitle(title); }
    void showConnectionInfoPanel(YBitmap* icon, YString* title, YString* subtitle, YString* details);
    void hideConnectionInfoPanel() { overlays_.hideConnectionInfoPanel(); }
    // Null hides the reconnect screen.
    void setDimmerText(YString* text, bool reconnecting);
    void setReconnectBitmap(YBitmap* bitmap) { overlays_.setReconnectBitmap(bitmap); }
    void setDisplaySleepBitmap(YBitmap* bitmap) { overlays_.setDisplaySleepBitmap(bitmap); }
    void setPanel(HVGLPanel* panel);
    HVGLPanel* panel() const { return overlays_.panel(); }
    // A toolbar in the scene, above the desktop (null removes it): laid out with the scene, and
    // again whenever it is hidden or pinned, since a pinned toolbar takes its height off the
    // desktop's area. The icon notifier keeps clear of it.
    void setToolbar(HVGLToolbar* toolbar);
    HVGLToolbar* toolbar() const { return overlays_.toolbar(); }
    YGLButton* cornerButton() { return overlays_.cornerButton(renderManager_.get()); }
    void setDockBitmaps(YBitmap* left, YBitmap* right, YBitmap* bottom, YBitmap* top);

    // --- Delegate operations of the scroll renderer.
    void pointerMoved(YPoint point) override;
    void mouseButton(YPoint point, int32_t button, bool pressed, bool physical) override;
    void scrollWheel(YPoint point, double delta) override;
    void secondaryScroll(YPoint point, double delta) override;
    void dragStateChanged(bool dragging) override;
    void singleTap(YPoint point) override;
    void twoFingerTap(YPoint point) override;
    void doubleTap(YPoint point) override;
    void dockBounce(int32_t edge) override;
    void zoomScaleChanged(float zoom) override;
    void twoFingerPan(YGLPanEvent* event) override;
    void setSmoothFiltering(bool smooth) override;
    void layoutOverlays(YRect rect, uint32_t flags) override;
    void desktopPrepared(const YGLMatrix4& contextTransform) override;

    // --- Parts of the scene, for the views and the tests (null before attach and after cleanup).
    YGLRenderManager* renderManager() const { return renderManager_.get(); }
    HVGLScrollRenderer* scrollRenderer() const { return scrolling_.renderer(); }
    HVGLLayerHolder* layerHolder() const { return layerHolder_.get(); }
    HVGLCursor* cursor() const { return overlays_.cursor(); }
    HVGLReconnectScreen* reconnectScreen() const { return overlays_.reconnectScreen(); }
    HVGLNotifier* iconNotifier() const { return overlays_.iconNotifier(); }
    HVGLNotifier* textNotifier() const { return overlays_.textNotifier(); }
    HVGLConnectionInfoPanel* connectionInfoPanel() const { return overlays_.connectionInfoPanel(); }
    YGLRenderTree* overlayTree() const { return overlays_.tree(); }
    YGLPanRecognizer* panRecognizer() const { return scrolling_.panRecognizer(); }

    // --- Observer lists.
    YCallback<int32_t> dockBounceCallback;
    YCallback<YIntPoint> cursorMovedCallback;
    YCallback<YIntPoint, int32_t, bool, bool> mouseButtonCallback;
    YCallback<YIntPoint, double> scrollWheelCallback;
    YCallback<YIntPoint, int32_t> panStepsXPositiveCallback;
    YCallback<YIntPoint, int32_t> panStepsXNegativeCallback;
    YCallback<YIntPoint, int32_t> panStepsYPositiveCallback;
    YCallback<YIntPoint, int32_t> panStepsYNegativeCallback;
    YCallback<YIntPoint, double> secondaryScrollCallback;
    YCallback<YIntPoint> singleTapCallback;
    YCallback<YIntPoint> twoFingerTapCallback;
    YCallback<YIntPoint> doubleTapCallback;
    YCallback<bool> dragStateCallback;
    YCallback<double> scaleChangedCallback;
    YCallback<bool> reservedBoolCallback;
    YCallback<> connectionInfoCopyCallback;

private:
    void buildScene();
    // Releases the scene, the holder and the manager (stopped); once.
    void dropScene();
    void requestStateReset();
    void onStateReset();
    void onCaptureReleased();
    void onConnectionInfoCopy(YGLControl* control);
    void layoutScene(YRect rect);
    void onToolbarChanged();
    YRect rootArea() const;
    // Marks the scroll renderer's layout flags an overlay or the cursor asked for.
    void invalidateScene(uint32_t flags);
    YIntPoint pointerPoint(YPoint point, bool moveCursor);
    YIntPoint tapPoint(YPoint point);
    void moveCursorSprite(YIntPoint point);
    void reportScale(std::optional<float> zoom);
    void announcePanSteps(int32_t steps, YCallback<YIntPoint, int32_t>& positive,
                          YCallback<YIntPoint, int32_t>& negative);
    bool liveLocked() const { return !cleanedUp_ && layerHolder_; }

    // Guards the fields the session's calls reach (the holder, the manager and the scroll
    // renderer) against cleanup.
    mutable YMutexInline mutex_;
    bool attached_ = false;
    bool cleanedUp_ = false;
    YSmartPtr<YGLRenderManager> renderManager_;
    YSmartPtr<HVGLLayerHolder> layerHolder_;
    HVGLRendererFrames frames_;
    HVGLRendererScrolling scrolling_;
    HVGLRendererOverlays overlays_;
    HVGLRendererInput input_;
};
