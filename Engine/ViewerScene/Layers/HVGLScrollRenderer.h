#pragma once
// The zoomable, scrollable view of the remote desktop: a scroll render tree that holds the layer
// holder and the local cursor, in one of four zoom modes (0 free zoom and scroll, 1 fit, 2
// stretch to fill, 3 unscaled from the top-left corner). It keeps the zoom within limits made
// from the fit scale, turns its invalidation flags into one overlay layout call on its delegate
// per frame, slides docks in when the desktop is dragged past an edge, scrolls while the pointer
// rests near an edge, and decides which events move the view and which are pointer actions for
// the remote computer (reported to the delegate).
//
// Keys 40 to 63 (booleans are YNumbers, points YGLYPointValues): 40 edge scrolling enabled, 41
// allowed, 42 button-pan mode, 43 dragging, 44 outside scroll, 45 pointer inside, 46 edge scroll
// suppressed, 47 held, 48 pointer location, 49 maximum set by the view, 50 zoom changed, 51 zoom
// mode, 52 focus settings, 53 virtual cursor, 54 focus origin, 55 virtual-cursor mode, 56 focus
// origin flag, 57 invalidation bits (or-ed), 58 lay out now, 59 report zoom, 60 revealed dock
// edge, 61 fit locked, 62 minimum zoom capped at one, 63 refit on a new frame.
//
// Its parts own their state: the docks, the edge scrolling, the virtual cursor with the focus,
// and the zoom limits; the tree keeps the gestures, the zoom mode and reports, the invalidation
// flags and the frame's animation, and applies what the parts decide.

#include "Engine/ViewerScene/Layers/HVGLScrollRendererDelegate.h"
#include "Engine/ViewerScene/Layers/HVGLScrollRendererDocks.h"
#include "Engine/ViewerScene/Layers/HVGLScrollRendererEdgeScroll.h"
#include "Engine/ViewerScene/Layers/HVGLScrollRendererVirtualCursor.h"
#include "Engine/ViewerScene/Layers/HVGLScrollRendererZoomLimits.h"

#include "ZoduDideruz/GLToolkit/YGLScrollRenderTree.h"

class YBitmap;

class HVGLScrollRenderer : public YGLScrollRenderTree {
    Y_DECLARE_CLASS_NAME()
public:
    enum Key : int32_t {
        kEdgeScrollEnabledKey = 40,
        kEdgeScrollAllowedKey,
        kButtonPanModeKey,
        kDraggingKey,
        kExternalScrollKey,
        kPointerInsideKey,
        kEdgeScrollSuppressedKey,
        kEdgeScrollHoldKey,
        kPointerLocationKey,
        kMaximumFromViewKey,
        kZoomChangedKey,
        kZoomModeKey,
        kFocusSettingsKey,
        kVirtualCursorKey,
        kFocusOriginKey,
        kVirtualCursorModeKey,
        kFocusOriginFlagKey,
        kInvalidateKey,
        kLayoutNowKey,
        kReportZoomKey,
        kRevealedDockEdgeKey,
        kFitLockedKey,
        kCapMinimumZoomKey,
        kRefitOnFrameKey,
    };
    // Invalidation bits.
    static constexpr uint32_t kFitFlag = 0x0001;
    static constexpr uint32_t kReconnectScreenFlag = 0x0002;
    static constexpr uint32_t kIconNotifierFlag = 0x0004;
    static constexpr uint32_t kInfoPanelFlag = 0x0008;
    static constexpr uint32_t kTextNotifierFlag = 0x0010;
    static constexpr uint32_t kCombiningNotifierFlag = 0x0020;
    static constexpr uint32_t kCursorFlag = 0x0040;
    static constexpr uint32_t kRecordingNotifierFlag = 0x0080;
    static constexpr uint32_t kCornerButtonFlag = 0x0100;
    static constexpr uint32_t kFocusCursorFlag = 0x0400;
    static constexpr uint32_t kLayerUpdateFlag = 0x0800;
    static constexpr uint32_t kRefitAtFitFlag = 0x1000;
    static constexpr uint32_t kForceRefitFlag = 0x2000;
    static constexpr uint32_t kResourcesReloadedFlag = 0x4000;
    static constexpr uint32_t kNewFrameFlags = 0x09FF;
    static constexpr uint32_t kNewDesktopFlags = 0x21FF;

    // Constructed, attached to the manager (which makes the docks), retained once.
    static YSmartPtr<HVGLScrollRenderer> create(YGLRenderManager* manager);
    HVGLScrollRenderer();
    ~HVGLScrollRenderer() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    void setRenderManager(YGLRenderManager* manager) override;
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    void applyFrame(YRect frame) override;
    void handleTouchEvent(YGLMultiTouchEvent* event) override;
    void handleMouseEvent(YGLMouseEvent* event) override;
    void handleEvent(YGLHiLevelEvent* event) override;
    void panBegan() override;
    void panChanged(YPoint translation, YPoint velocity) override;
    void panEnded() override;
    void zoomEnded() override;
    void applyContentRect(YRect rect) override;
    void applyZoomScale(float zoom) override;

    // Not retained; the owner clears it before it goes.
    void setDelegate(HVGLScrollRendererDelegate* delegate) { delegate_ = delegate; }
    HVGLScrollRendererDelegate* delegate() const { return delegate_; }

    // --- Settings (transactions; getters see the newest pending value).
    int32_t zoomMode() const;
    void setZoomMode(int32_t mode);
    void setFitLocked(bool locked);
    void setCapMinimumZoomAtOne(bool cap);
    void setEdgeScrollEnabled(bool enabled);
    void setMaximumFromView(bool fromView);
    void setZoomChanged(bool changed);
    bool reportZoom() const;
    void setReportZoom(bool report);
    void invalidate(uint32_t mask);
    void setFocusSettings(bool notify, float duration);
    bool virtualCursorMode() const;
    void setVirtualCursorMode(bool on);
    YPoint virtualCursor() const;
    int32_t revealedDockEdge() const;
    void clearRevealedDockEdge();
    bool observe() const { return observe_; }
    void setObserve(bool observe);
    void setDockBitmaps(YBitmap* left, YBitmap* right, YBitmap* bottom, YBitmap* top);
    void setButtonPanMode(bool on);
    bool buttonPanMode() const;
    bool isDragging() const;
    YPoint pointerLocation() const;
    void setRefitOnFrame(bool refit);
    // An outside scroll (a scroller of the host) moves the view; while it lasts pointer actions
    // stay closed and edge scrolling holds.
    void setExternalScroll(bool on);
    void beginExternalScroll();
    void endExternalScroll();
    // The view then follows the cursor from the current offset.
    void setFocusOrigin(bool on);

    // --- The drawing pass's own operations.
    bool isAtFitScale() const;
    float lastFitScale() const { return zoomLimits_.lastFitScale(); }
    void setLastFitScale(float scale) { zoomLimits_.setLastFitScale(scale); }
    void setZoomDirect(float zoom);
    // Minimum and maximum zoom from the fit scale; the zoom follows it when forced or outside mode 0.
    void zoomLimits(bool force, float fitScale);
    // Centres the view on a framebuffer position relative to the desktop (y down).
    void focusOnPoint(YPoint position);
    void cursorFollow(YRect rect, YPoint position);
    void setZoomClamped(float zoom);
    void setZoomClampedAtPoint(YPoint viewPoint, float zoom);

    // The applied values the drawing pass works with.
    uint32_t invalidationMask() const { return invalidationMask_; }
    int32_t appliedZoomMode() const { return zoomMode_; }
    YPoint edgeVelocity() const { return edgeScroll_.velocity(); }
    uint8_t edgeZones() const { return edgeScroll_.zones(); }
    HVGLDock* dock(int32_t edge) const { return docks_.dock(edge); }
    // The transform of the desktop for a viewport of that size.
    YGLMatrix4 desktopTransform(YSize viewport) const;

    // A pan velocity with speeds under 50 as 0 and over 3000 as 3000.
    static YPoint adjustedPanVelocity(YPoint velocity);
    // The virtual cursor's acceleration at a pan speed.
    static double accelerationFactor(double speed)
    {
        return HVGLScrollRendererVirtualCursor::accelerationFactor(speed);
    }

private:
    bool pointerActionsOpen() const;
    void handleMouse(YGLMouseEvent* event);
    void zoomByScroll(YPoint location, float delta);
    void handlePan(YGLHiLevelEvent* event);
    void handleZoom(YGLHiLevelEvent* event);
    void handleHover(YGLHiLevelEvent* event);
    void handleTap(YGLHiLevelEvent* event);
    void handleLongPress(YGLHiLevelEvent* event);
    void setFlag(int32_t key, bool value);
    YPoint clampVirtualCursor(YPoint point, bool whole = true) const;
    YPoint offsetForCursor(YPoint cursor) const;
    void updateDocks();
    void applyEdgeScroll();
    void postPointerMoved(YPoint point);
    void deliverPointerMoved(YPoint point);

    uint32_t invalidationMask_ = 0;
    HVGLScrollRendererDocks docks_;
    HVGLScrollRendererEdgeScroll edgeScroll_;
    HVGLScrollRendererVirtualCursor virtual_;
    HVGLScrollRendererZoomLimits zoomLimits_;
    HVGLScrollRendererDelegate* delegate_ = nullptr;
    bool buttonPanMode_ = false;
    bool dragging_ = false;
    YPoint dragStart_ = {0, 0};
    bool buttonHeld_ = false;
    bool externalScroll_ = false;
    bool observe_ = true;
    bool elasticActive_ = false;
    bool snapToPixels_ = true;
    bool zoomChanged_ = false;
    int32_t zoomMode_ = 0;
    bool longPressRightClick_ = false;
    bool reportZoom_ = true;
    bool bounceFromScroll_ = false;
    bool refitOnFrame_ = false;
    YRect frameFrom_;
    YRect frameTo_;
    double frameProgress_ = 1.0;
};
