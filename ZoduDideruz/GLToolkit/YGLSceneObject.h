#pragma once
// The node of the scene graph: an ordered list of children (index 0 drawn first) and its parent,
// the flags that decide whether it is drawn and takes events, its transform, the three scales of
// its view, its bounding box, its layout hints and layouter. Properties follow YGLObject: public
// setters submit, the frame step applies through setValueForProperty, getters see the newest
// submitted value. Keys: 1 children (reconciled), 2 child list adopted as it is, 3 shown by
// layout, 4 visible, 5 transform, 6 contents scale, 7 bitmap scale, 8 font scale, 9 bounding box.
// A plain scene object draws nothing and its hit tests answer no; its event handlers pass events
// to the parent, and a parentless one sets the event's passOn. Its gesture recognisers see the
// touches routed to it, highest priority first.

#include "ZoduDideruz/GLToolkit/YGLBBox.h"
#include "ZoduDideruz/GLToolkit/YGLGestureRecognizer.h"
#include "ZoduDideruz/GLToolkit/YGLLayoutBox.h"
#include "ZoduDideruz/GLToolkit/YGLMatrix4.h"
#include "ZoduDideruz/GLToolkit/YGLObject.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YRange.h"

#include <vector>

class YGLHiLevelEvent;
class YGLLayouter;
class YGLMouseEvent;
class YGLMultiTouchEvent;
class YGLPrepareInfo;
class YGLRenderInfo;
class YGLTouch;

class YGLSceneObject : public YGLObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kChildrenKey = 1;
    static constexpr int32_t kChildListKey = 2;
    static constexpr int32_t kShownByLayoutKey = 3;
    static constexpr int32_t kVisibleKey = 4;
    static constexpr int32_t kTransformKey = 5;
    static constexpr int32_t kContentsScaleKey = 6;
    static constexpr int32_t kBitmapScaleKey = 7;
    static constexpr int32_t kFontScaleKey = 8;
    static constexpr int32_t kBoundingBoxKey = 9;

    YGLSceneObject();
    ~YGLSceneObject() override;
    void* cast(YClassName name) const override;

    bool setValueForProperty(YObject* value, int32_t key) override;
    YSmartPtr<YObject> valueForProperty(int32_t key) const override;
    // Also copies the manager's three scales into keys 6 to 8 directly.
    void setRenderManager(YGLRenderManager* manager) override;

    virtual void setParent(YGLSceneObject* parent);
    virtual YGLLayoutBox computeLayoutBox();
    virtual void layoutIfNeeded();
    // World matrix = the parent's world matrix times the transform; answers it.
    virtual YGLMatrix4 prepare(YGLPrepareInfo* info);
    virtual void render(YGLRenderInfo* info);
    // The applied bounding box in the object's own coordinates.
    virtual YGLBBox frameBox();
    // The bounding box mapped by the world matrix (the box itself when empty).
    virtual YGLBBox worldBoundingBox();
    virtual void applyAddChild(YGLSceneObject* child);
    // From the applied list, null past its end.
    virtual YSmartPtr<YGLSceneObject> childAt(uint64_t index) const;
    virtual bool isVisible() const;
    virtual void setVisible(bool visible);
    virtual void applyVisible(bool visible);
    virtual void applyShownByLayout(bool shown);
    virtual void setAcceptsEvents(bool accepts);
    virtual void setContentsScale(float scale);
    virtual void applyContentsScale(float scale);
    virtual void setBitmapScale(float scale);
    virtual void applyBitmapScale(float scale);
    virtual void setFontScale(float scale);
    virtual void applyFontScale(float scale);
    virtual bool hitTestTouch(YGLTouch* touch);
    virtual bool hitTestMouse(YGLMouseEvent* event);
    virtual bool hitTestEvent(YGLHiLevelEvent* event);
    virtual void handleTouchEvent(YGLMultiTouchEvent* event);
    virtual void handleMouseEvent(YGLMouseEvent* event);
    // Also ends the pointer capture when this object holds it and the pointer left the window.
    virtual void handleEvent(YGLHiLevelEvent* event);
    // The pointer capture of this object moved to another one; nothing here.
    virtual void pointerCaptureEnded(YGLSceneObject* newCapturer);
    // The layouter, when there is one, places the children.
    virtual void layout();
    // The room a queue layouter keeps free for an overflow item; none here.
    virtual void overflowItemSize(double& width, double& height, double& depth);

    // --- Children. The public forms never touch the applied list: they submit a new list built on
    // the newest pending one, so several changes before a frame build on each other.
    YSmartPtr<YArray> children() const;
    void addChild(YGLSceneObject* child);
    void addChildren(const YArray* children);
    void removeChild(YGLSceneObject* child);
    void removeAllChildren();
    void removeFromParent();
    // The parent as pending changes will leave it.
    YSmartPtr<YGLSceneObject> parent() const;
    YGLSceneObject* appliedParent() const { return parent_; }
    void setChildList(YMutableArray* list);
    void applyRemoveChild(YGLSceneObject* child);
    void applyRemoveChildren(YRange range);
    void applyRemoveAllChildren();
    // The array itself becomes the children list.
    void applyChildList(YMutableArray* list);
    const YMutableArray* appliedChildren() const { return children_.get(); }

    // --- Flags and scales (getters: newest pending values).
    bool isShownByLayout() const;
    void setShownByLayout(bool shown);
    bool isShown() const;
    bool isShownApplied() const { return visible_ && shownByLayout_; }
    bool isVisibleApplied() const { return visible_; }
    bool acceptsEvents() const { return acceptsEvents_; }
    float contentsScale() const;
    float bitmapScale() const;
    float fontScale() const;
    float appliedContentsScale() const { return contentsScale_; }
    float appliedBitmapScale() const { return bitmapScale_; }
    float appliedFontScale() const { return fontScale_; }
    void setContentsScaleRecursive(float scale);
    void setBitmapScaleRecursive(float scale);
    void setFontScaleRecursive(float scale);
    // The setter of key 6, 7 or 8 here and in every child, depth first.
    void setScaleRecursive(int32_t key, float scale);

    // --- Transform and box.
    YGLMatrix4 transform() const;
    void setTransform(const YGLMatrix4& matrix);
    void animateTransform(const YGLMatrix4& matrix, float duration, float delay);
    const YGLMatrix4& worldMatrix() const { return worldMatrix_; }
    const YGLMatrix4& appliedTransform() const { return transform_; }
    const YGLMatrix4& treeProjection() const { return treeProjection_; }
    const YGLBBox& appliedBoundingBox() const { return boundingBox_; }
    void setGrowsWithChildren(bool grows) { growsWithChildren_ = grows; }

    // --- Whole subtrees (children from children(); the Now forms from the applied list).
    void setPropertyRecursive(YObject* value, int32_t key);
    void animatePropertyRecursive(YObject* from, YObject* to, int32_t key, float duration, float delay);
    void stopAllAnimationsRecursive(int32_t mode);
    void stopAnimationsRecursive(int32_t key, int32_t mode);
    void stopAllAnimationsNowRecursive(int32_t mode);
    void stopAnimationsNowRecursive(int32_t key, int32_t mode);

    // --- Gesture recognisers, kept by descending priority, equal ones in the order added. Adding
    // makes this object the recogniser's view; removing clears it.
    void addGestureRecognizer(YGLGestureRecognizer* recognizer);
    void removeGestureRecognizer(YGLGestureRecognizer* recognizer);
    // A copy, so that a recogniser may change the list while it is walked.
    std::vector<YSmartPtr<YGLGestureRecognizer>> gestureRecognizers() const { return recognizers_; }

    // --- Layout.
    void setNeedsLayout();
    // What the manager does for setNeedsLayout.
    void markNeedsLayout() { needsLayout_ = true; }
    bool needsLayout() const { return needsLayout_; }
    YGLLayoutBox cachedLayoutBox();
    bool isLayoutBoxValid() const;
    void invalidateLayoutBox() { layoutBoxValid_ = false; }
    void setLayouter(YGLLayouter* layouter);
    YGLLayouter* layouter() const { return layouter_.get(); }
    void setFlexibleSize(bool width, bool height, bool depth);
    void setMinimumSize(double width, double height, double depth);
    void setMaximumSize(double width, double height, double depth);
    // Axis 0 width, 1 height, 2 depth.
    bool isFlexible(int axis) const { return flexible_[axis]; }
    double minimumSize(int axis) const { return minimum_[axis]; }
    double maximumSize(int axis) const { return maximum_[axis]; }

    int32_t tag = -1;
    bool cullable = true;
    // Takes the whole multi-touch event at once instead of single touches, and may capture the
    // touch stream by consuming it.
    bool capturesAllTouches = false;
    bool prepared = false;

protected:
    // The direct forms of what prepare and the apply operations of subclasses compute.
    void applyBoundingBox(const YGLBBox& box) { boundingBox_ = box; }
    void setWorldMatrix(const YGLMatrix4& matrix) { worldMatrix_ = matrix; }
    void setTreeProjection(const YGLMatrix4& matrix) { treeProjection_ = matrix; }

private:
    void reconcileChildren(const YArray* list);
    bool pendingFlag(int32_t key, bool applied) const;
    float floatProperty(int32_t key) const;
    template <class F> void forEachChild(F&& visit) const;
    template <class F> void forEachAppliedChild(F&& visit) const;

    YGLMatrix4 transform_;
    YGLMatrix4 worldMatrix_;
    YGLMatrix4 treeProjection_;
    YGLBBox boundingBox_;
    YSmartPtr<YMutableArray> children_;
    YGLSceneObject* parent_ = nullptr;
    bool visible_ = true;
    bool shownByLayout_ = true;
    bool acceptsEvents_ = true;
    bool growsWithChildren_ = true;
    float contentsScale_ = 1;
    float bitmapScale_ = 1;
    float fontScale_ = 1;
    bool needsLayout_ = false;
    YGLLayoutBox layoutBox_;
    bool layoutBoxValid_ = false;
    YSmartPtr<YGLLayouter> layouter_;
    bool flexible_[3] = {false, false, false};
    double minimum_[3] = {0, 0, 0};
    double maximum_[3] = {0, 0, 0};
    std::vector<YSmartPtr<YGLGestureRecognizer>> recognizers_;
};
