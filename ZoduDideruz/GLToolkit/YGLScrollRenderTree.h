#pragma once
// A render tree whose children live in a content plane the user pans and zooms. The content
// offset is the content point shown at the centre of the view; a content point p is drawn at
// frame origin - view origin + view size / 2 + zoom × (p - offset). Pan and zoom gestures move
// it while the fingers move; afterwards the per-frame step coasts with a decaying velocity,
// settles the offset back inside the content (elastic edges) and springs the zoom back inside its
// limits. Two optional scroll indicators show the visible part and fade in and out.
//
// Keys: 28 tracking, 29 zooming, 30 content rectangle, 31 focus point (content coordinates, x
// below 0 for none), 32 content offset, 33 velocity per second, 34 zoom, 35 minimum zoom, 36
// maximum zoom, 37 indicator margins, 38 elastic scrolling, 39 elastic zooming. Only the step
// writes offset and zoom directly; everything else goes through transactions.

#include "ZoduDideruz/GLToolkit/YGLMarginValue.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"
#include "ZoduDideruz/GLToolkit/YGLScrollBar.h"

#include "RizuDuvadudova/YPoint.h"
#include "RizuDuvadudova/YSize.h"

class YGLScrollRenderTree : public YGLRenderTree {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kTrackingKey = 28;
    static constexpr int32_t kZoomingKey = 29;
    static constexpr int32_t kContentRectKey = 30;
    static constexpr int32_t kFocusPointKey = 31;
    static constexpr int32_t kContentOffsetKey = 32;
    static constexpr int32_t kVelocityKey = 33;
    static constexpr int32_t kZoomScaleKey = 34;
    static constexpr int32_t kMinZoomScaleKey = 35;
    static constexpr int32_t kMaxZoomScaleKey = 36;
    static constexpr int32_t kIndicatorMarginsKey = 37;
    static constexpr int32_t kElasticScrollingKey = 38;
    static constexpr int32_t kElasticZoomingKey = 39;

    static YSmartPtr<YGLScrollRenderTree> create(YGLRenderManager* manager);
    ~YGLScrollRenderTree() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    YGLMatrix4 prepare(YGLPrepareInfo* info) override;
    void prepareSubtree(YGLPrepareInfo* info) override;
    void renderChildren(YGLRenderInfo* info) override;
    void applyContentsScale(float scale) override;
    void applyBitmapScale(float scale) override;
    void handleEvent(YGLHiLevelEvent* event) override;
    // Also frames the indicators inside the margins; an empty content takes the frame.
    void applyFrame(YRect frame) override;

    // --- The per-frame step and the gestures.
    virtual bool step(YSize viewSize, float dt);
    virtual void panBegan();
    virtual void panChanged(YPoint translation, YPoint velocity);
    virtual void panEnded();
    virtual void zoomBegan();
    virtual void zoomChanged(float scale);
    virtual void zoomEnded();

    // --- Content, offset and zoom.
    virtual void applyContentRect(YRect rect);
    virtual void setContentRect(YRect rect);
    // Stores at once, unclamped.
    virtual void applyContentOffset(YPoint offset);
    // The offset is clamped hard into the content for the new zoom, the zoom into its limits.
    virtual void setZoomScale(float zoom);
    // About the focus point while the focus-zoom permission is set.
    virtual void applyZoomScale(float zoom);

    YRect contentRect() const;
    YPoint contentOffset() const;
    void setContentOffset(YPoint offset);
    void animateContentOffset(YPoint offset, float duration, float delay);
    float zoomScale() const;
    void animateZoomScale(float zoom, float duration, float delay);
    float minZoomScale() const;
    void setMinZoomScale(float zoom);
    float maxZoomScale() const;
    void setMaxZoomScale(float zoom);
    YPoint velocity() const;
    YPoint focusPoint() const;
    bool hasFocusPoint() const { return focusPoint().x >= 0; }
    // A point in view coordinates; outside the content it clears the focus point.
    void setFocusPoint(YPoint point);
    void clearFocusPoint();
    YGLMargins indicatorMargins() const;
    void setIndicatorMargins(const YGLMargins& margins);
    bool isTracking() const;
    bool isZooming() const;
    bool isElasticScrolling() const;
    void setElasticScrolling(bool elastic);
    bool isElasticZooming() const;
    void setElasticZooming(bool elastic);

    // Moves the frame to rect while keeping the content where it shows (keepFilled: when the
    // content covers the frame, the content stays put on screen and nothing is animated).
    void animateFrameKeepingContent(YRect rect, bool keepFilled, float duration, float delay);
    void setFrameKeepingContent(YRect rect, bool keepFilled) { animateFrameKeepingContent(rect, keepFilled, 0, 0); }

    // --- Indicators, made on first use.
    void setHorizontalIndicatorBitmap(YBitmap* bitmap);
    void setVerticalIndicatorBitmap(YBitmap* bitmap);
    YGLScrollBar* horizontalIndicator() const { return horizontal_.get(); }
    YGLScrollBar* verticalIndicator() const { return vertical_.get(); }

    // --- One axis at a time (offset o, content origin c and length L, view length V, zoom z).
    static void elasticOffset(double& o, bool elastic, double c, double L, double V, double z);
    bool settleAxis(double& o, double& v, bool animate, double c, double L, double V, double z, double dt) const;
    bool coastAxis(double& o, double& v, double z, double dt) const;
    float rubberBandZoom(float zoom) const;
    // The first two points rescaled about the focus by old / new, the third moved as the first.
    static void scalePointsAboutFocus(YPoint& point, YPoint* second, YPoint* third, YPoint focus, double oldZoom,
                                      double newZoom);

    // The content transform of the last prepare pass, relative to the pass matrix.
    const YGLMatrix4& contentMatrix() const { return contentMatrix_; }
    bool isSettled() const { return settled_; }
    // The applied values, as the drawing pass sees them.
    bool isTrackingApplied() const { return tracking_; }
    YRect appliedContentRect() const { return contentRect_; }
    YPoint appliedContentOffset() const { return offset_; }
    float appliedZoomScale() const { return zoom_; }

    bool pixelAligned = true;
    bool alwaysScrollsHorizontally = true;
    bool alwaysScrollsVertically = true;

protected:
    YGLScrollBar* indicator(bool vertical, bool create);
    void updateIndicator(YGLScrollBar* bar, bool moving, double otherThickness);
    void applyNow(YObject* value, int32_t key);
    YRect viewRect(const YGLPrepareInfo* info) const;
    // For a subclass that builds its own content transform in its prepare pass (and then runs the
    // render tree's prepare itself): the transform and whether the content still moves.
    void setContentTransform(const YGLMatrix4& matrix, bool moving)
    {
        contentMatrix_ = matrix;
        lastMoving_ = moving;
    }

private:
    template <class V, class T> T pending(int32_t key, const T& applied) const;
    bool pendingFlag(int32_t key, bool applied) const;
    float pendingFloat(int32_t key, float applied) const;
    void prepareIndicators(YGLPrepareInfo* info, bool moving);
    void clampHard(YPoint& offset, double zoom, YRect frame) const;

    bool tracking_ = false;
    bool zooming_ = false;
    YRect contentRect_;
    YPoint focus_{-1, -1};
    YPoint offset_;
    YPoint velocity_;
    float zoom_ = 1.0f;
    float minZoom_ = 0.1f;
    float maxZoom_ = 10.0f;
    YGLMargins margins_{5, 5, 5, 5};
    bool elasticScrolling_ = true;
    bool elasticZooming_ = true;

    float zoomAtStart_ = 1.0f;
    YPoint panStartOffset_;
    YPoint panStartOrigin_;
    bool settled_ = true;
    bool focusZoomAllowed_ = true;
    bool shown_[2] = {false, false};
    bool lastMoving_ = false;
    YGLMatrix4 contentMatrix_;
    YSmartPtr<YGLScrollBar> horizontal_;
    YSmartPtr<YGLScrollBar> vertical_;
};
