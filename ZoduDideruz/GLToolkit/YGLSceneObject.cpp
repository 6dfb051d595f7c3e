/*
 * Keeps two views of a scene node: the applied fields, which the frame step writes and drawing
 * reads, and the newest submitted values, which the getters ask the render manager for. Public
 * setters submit a value, and setValueForProperty later hands it to the matching apply method.
 * Without a manager, child changes are applied on the spot. Events climb from node to parent until
 * one is handled or the root marks it as passed on, while layout, scales and animation stops walk
 * down through the children.
 */
#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"

#include "ZoduDideruz/GLToolkit/YGLBBoxValue.h"
#include "ZoduDideruz/GLToolkit/YGLGestureRecognizer.h"
#include "ZoduDideruz/GLToolkit/YGLHiLevelEvent.h"
#include "ZoduDideruz/GLToolkit/YGLLayouter.h"
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMouseOverWindowEvent.h"
#include "ZoduDideruz/GLToolkit/YGLMultiTouchEvent.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLTransformValue.h"

#include "RizuDuvadudova/YNumber.h"

#include <algorithm>
#include <mutex>

const YClassName YGLSceneObject::kClassName = "YGLSceneObject";

YGLSceneObject::YGLSceneObject() : children_(YMutableArray::array()) {}

YGLSceneObject::~YGLSceneObject()
{
    // Children can outlive this node when something else holds them, and their parent pointer does
    // not own, so it has to be cleared. The comparison spares a child that has since been given
    // another parent.
    for (uint64_t i = 0; i < children_->count(); ++i)
        if (YGLSceneObject* child = YCastPtr<YGLSceneObject>(children_->objectAtIndex(i)))
            if (child->parent_ == this) child->parent_ = nullptr;
    // A recogniser kept elsewhere must not point at a dead view.
    for (const YSmartPtr<YGLGestureRecognizer>& recognizer : recognizers_)
        if (recognizer->view() == this) recognizer->setView(nullptr);
}

void* YGLSceneObject::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLObject::cast(name);
}

// --- Properties.

bool YGLSceneObject::setValueForProperty(YObject* value, int32_t key)
{
    // A value of the wrong type, or none, still counts as handled: the two list keys then leave
    // the children alone, the flags become false, the scales 0, and transform and box go back to
    // their defaults. False is answered for unknown keys only, which lets a subclass tell its own
    // keys apart.
    switch (key) {
    case kChildrenKey:
        if (const YArray* list = YCastPtr<YArray>(value)) reconcileChildren(list);
        return true;
    case kChildListKey:
        if (YMutableArray* list = YCastPtr<YMutableArray>(value)) applyChildList(list);
        return true;
    case kShownByLayoutKey: {
        const YNumber* number = YCastPtr<YNumber>(value);
        applyShownByLayout(number && number->boolValue());
        return true;
    }
    case kVisibleKey: {
        const YNumber* number = YCastPtr<YNumber>(value);
        applyVisible(number && number->boolValue());
        return true;
    }
    case kTransformKey: {
        const YGLTransformValue* matrix = YCastPtr<YGLTransformValue>(value);
        transform_ = matrix ? matrix->value() : YGLMatrix4();
        return true;
    }
    case kContentsScaleKey:
    case kBitmapScaleKey:
    case kFontScaleKey: {
        const YNumber* number = YCastPtr<YNumber>(value);
        // No number stores 0 here, unlike the initial scale of 1 and the fallback of 1 in
        // floatProperty.
        float scale = number ? number->floatValue() : 0.0f;
        if (key == kContentsScaleKey) applyContentsScale(scale);
        else if (key == kBitmapScaleKey) applyBitmapScale(scale);
        else applyFontScale(scale);
        return true;
    }
    case kBoundingBoxKey: {
        const YGLBBoxValue* box = YCastPtr<YGLBBoxValue>(value);
        boundingBox_ = box ? box->value() : YGLBBox();
        return true;
    }
    default:
        return false;
    }
}

YSmartPtr<YObject> YGLSceneObject::valueForProperty(int32_t key) const
{
    switch (key) {
    // Hands out the applied array itself, not a copy, so later child changes show in it. The
    // adopted-list key has no case here and reads as null.
    case kChildrenKey: return children_;
    case kShownByLayoutKey: return YNumber::numberWithBool(shownByLayout_);
    case kVisibleKey: return YNumber::numberWithBool(visible_);
    case kTransformKey: return YGLTransformValue::create(transform_);
    case kContentsScaleKey: return YNumber::numberWithFloat(contentsScale_);
    case kBitmapScaleKey: return YNumber::numberWithFloat(bitmapScale_);
    case kFontScaleKey: return YNumber::numberWithFloat(fontScale_);
    case kBoundingBoxKey: return YGLBBoxValue::create(boundingBox_);
    default: return nullptr;
    }
}

void YGLSceneObject::setRenderManager(YGLRenderManager* manager)
{
    YGLObject::setRenderManager(manager);
    // Leaving a manager keeps the last scales; joining one overwrites the applied scales without
    // submitting anything.
    if (!manager) return;
    contentsScale_ = manager->contentsScale();
    bitmapScale_ = manager->bitmapScale();
    fontScale_ = manager->textScale();
}

// The newest pending flag, else the applied one; read without boxing the applied value, since
// event routing asks every object it passes.
bool YGLSceneObject::pendingFlag(int32_t key, bool applied) const
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return applied;
    // Null means that nothing is pending for the key, which is different from a pending false.
    YSmartPtr<YNumber> number = manager->pendingValueOf<YNumber>(this, key);
    return number ? number->boolValue() : applied;
}

float YGLSceneObject::floatProperty(int32_t key) const
{
    YSmartPtr<YNumber> number = YCast<YNumber>(pendingProperty(key).get());
    return number ? number->floatValue() : 1.0f;
}

// --- Children.

template <class F> void YGLSceneObject::forEachChild(F&& visit) const
{
    // The reference keeps the list alive while visit runs. With nothing pending it is the applied
    // array itself, so the count is read again on every pass in case visit changes it.
    YSmartPtr<YArray> list = children();
    for (uint64_t i = 0; list && i < list->count(); ++i)
        if (YGLSceneObject* child = YCastPtr<YGLSceneObject>(list->objectAtIndex(i))) visit(child);
}

template <class F> void YGLSceneObject::forEachAppliedChild(F&& visit) const
{
    // Held because a visit that ends in applyChildList would replace children_ during the walk.
    YSmartPtr<YMutableArray> list = children_;
    for (uint64_t i = 0; i < list->count(); ++i)
        if (YGLSceneObject* child = YCastPtr<YGLSceneObject>(list->objectAtIndex(i))) visit(child);
}

// Keeps the leading children that match the new list, removes the first mismatching ones and
// adds the rest again, so a reordering moves children by removing and re-adding them.
void YGLSceneObject::reconcileChildren(const YArray* list)
{
    // The applied array compared with itself has nothing to change, and removing from it would
    // alter the very list being read.
    if (list == children_.get()) return;
    // Removing children can drop other references to the new list, so it is held until the end.
    YSmartPtr<YArray> hold(const_cast<YArray*>(list));
    uint64_t n = list->count();
    uint64_t i = 0;
    // Each pass either moves i on or shortens the applied list, so the loop ends. Going from [A,
    // B, C] to [A, C, B]: A matches, B is removed, C then matches at index 1, the applied list
    // runs out at 2, and B is added again below.
    while (i < n && i < children_->count()) {
        if (children_->objectAtIndex(i) == list->objectAtIndex(i)) {
            ++i;
            continue;
        }
        YSmartPtr<YGLSceneObject> current(YCastPtr<YGLSceneObject>(children_->objectAtIndex(i)));
        if (current) applyRemoveChild(current.get());
        else children_->removeObjectAtIndex(i);
    }
    // The whole new list was matched, so what is left in the applied list is surplus. From [A, B,
    // C] to [A], index 1 is removed twice. An entry that is no scene object has no parent to clear
    // and is dropped by index.
    if (i == n) {
        while (children_->count() > n) {
            YSmartPtr<YGLSceneObject> extra(YCastPtr<YGLSceneObject>(children_->objectAtIndex(n)));
            if (extra) applyRemoveChild(extra.get());
            else children_->removeObjectAtIndex(n);
        }
        return;
    }
    // Here the applied list ended at i, so the remaining entries go on the end in order. Going
    // through applyAddChild lets a subclass override see each one.
    for (; i < n; ++i)
        if (YGLSceneObject* child = YCastPtr<YGLSceneObject>(list->objectAtIndex(i))) applyAddChild(child);
}

void YGLSceneObject::applyAddChild(YGLSceneObject* child)
{
    if (!child) return;
    child->setParent(this);
    children_->addObject(child);
    // The box takes in the child's box as it is at this moment; removing the child later does not
    // shrink it again.
    if (growsWithChildren_) boundingBox_.unite(child->boundingBox_);
}

void YGLSceneObject::applyRemoveChild(YGLSceneObject* child)
{
    if (!child || !children_->containsObject(child)) return;
    // The list may own the last reference, so the child is held until both its parent pointer and
    // its list entry are dealt with.
    YSmartPtr<YGLSceneObject> hold(child);
    child->setParent(nullptr);
    children_->removeObject(child);
}

void YGLSceneObject::applyRemoveChildren(YRange range)
{
    // The end is cut to the count: with 5 children, location 3 and length 10, it is min(13, 5) =
    // 5, and children 3 and 4 go. A range that starts at or past the end changes nothing.
    uint64_t end = std::min<uint64_t>(range.location + range.length, children_->count());
    if (range.location >= end) return;
    // Parents are cleared while the array still keeps the children alive; after the removal some
    // may be gone.
    for (uint64_t i = range.location; i < end; ++i)
        if (YGLSceneObject* child = YCastPtr<YGLSceneObject>(children_->objectAtIndex(i))) child->setParent(nullptr);
    children_->removeObjectsInRange(range.location, end - range.location);
}

void YGLSceneObject::applyRemoveAllChildren() { applyRemoveChildren(YMakeRange(0, children_->count())); }

void YGLSceneObject::applyChildList(YMutableArray* list)
{
    if (!list) return;
    YSmartPtr<YMutableArray> adopted(list);
    // The old children are released before the new ones are claimed, so a child in both lists ends
    // with this node as its parent. The other order would leave it without one. Unlike
    // applyAddChild, adopting a list does not grow the bounding box.
    forEachAppliedChild([](YGLSceneObject* child) { child->setParent(nullptr); });
    for (uint64_t i = 0; i < list->count(); ++i)
        if (YGLSceneObject* child = YCastPtr<YGLSceneObject>(list->objectAtIndex(i))) child->setParent(this);
    children_ = adopted;
}

YSmartPtr<YGLSceneObject> YGLSceneObject::childAt(uint64_t index) const
{
    if (index >= children_->count()) return nullptr;
    return YCast<YGLSceneObject>(children_->objectAtIndex(index));
}

YSmartPtr<YArray> YGLSceneObject::children() const
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return YSmartPtr<YArray>(children_.get());
    // One hold of the mutex for both reads: routing asks every object it passes.
    std::lock_guard<YMutexInline> lock(manager->mutex());
    // A pending list to adopt wins over a pending list to reconcile, and the applied children
    // count only when neither is there.
    if (YSmartPtr<YMutableArray> list = manager->pendingMutableArray(this, kChildListKey)) return list;
    if (YSmartPtr<YArray> list = manager->pendingValueOf<YArray>(this, kChildrenKey)) return list;
    return YSmartPtr<YArray>(children_.get());
}

void YGLSceneObject::addChild(YGLSceneObject* child)
{
    // With a manager the change waits for the frame step; without one it takes effect at once. The
    // cached layout box is dropped right away in both cases.
    if (YGLRenderManager* manager = renderManager()) manager->addChild(this, child);
    else applyAddChild(child);
    layoutBoxValid_ = false;
}

void YGLSceneObject::addChildren(const YArray* list)
{
    if (YGLRenderManager* manager = renderManager()) {
        manager->addChildren(this, list);
    } else {
        for (uint64_t i = 0; list && i < list->count(); ++i)
            applyAddChild(YCastPtr<YGLSceneObject>(list->objectAtIndex(i)));
    }
    layoutBoxValid_ = false;
}

void YGLSceneObject::removeChild(YGLSceneObject* child)
{
    if (YGLRenderManager* manager = renderManager()) manager->removeChild(this, child);
    else applyRemoveChild(child);
}

void YGLSceneObject::removeAllChildren()
{
    if (YGLRenderManager* manager = renderManager()) manager->removeAllChildren(this);
    else applyRemoveAllChildren();
}

void YGLSceneObject::removeFromParent()
{
    // The owner is the one that pending changes will leave, and the smart pointer keeps it alive
    // during the removal. A node without a parent is left as it is.
    if (YSmartPtr<YGLSceneObject> owner = parent()) owner->removeChild(this);
}

YSmartPtr<YGLSceneObject> YGLSceneObject::parent() const
{
    if (YGLRenderManager* manager = renderManager()) return manager->parentOf(this);
    return YSmartPtr<YGLSceneObject>(parent_);
}

// Stores a plain pointer: parents own their children through the list, and an owning pointer back
// would make a cycle that is never freed.
void YGLSceneObject::setParent(YGLSceneObject* parent) { parent_ = parent; }

void YGLSceneObject::setChildList(YMutableArray* list) { submitProperty(list, kChildListKey); }

// --- Flags and scales.

bool YGLSceneObject::isVisible() const { return pendingFlag(kVisibleKey, visible_); }

void YGLSceneObject::setVisible(bool visible)
{
    submitProperty(YNumber::numberWithBool(visible).get(), kVisibleKey);
    layoutBoxValid_ = false;
}

void YGLSceneObject::applyVisible(bool visible) { visible_ = visible; }
void YGLSceneObject::applyShownByLayout(bool shown) { shownByLayout_ = shown; }
void YGLSceneObject::setAcceptsEvents(bool accepts) { acceptsEvents_ = accepts; }

bool YGLSceneObject::isShownByLayout() const { return pendingFlag(kShownByLayoutKey, shownByLayout_); }

void YGLSceneObject::setShownByLayout(bool shown)
{
    submitProperty(YNumber::numberWithBool(shown).get(), kShownByLayoutKey);
    layoutBoxValid_ = false;
}

bool YGLSceneObject::isShown() const
{
    YGLRenderManager* manager = renderManager();
    if (!manager) return isVisible() && isShownByLayout();
    // One hold of the mutex over both reads, so that the two flags belong to the same state of the
    // pending values.
    std::lock_guard<YMutexInline> lock(manager->mutex());
    return isVisible() && isShownByLayout();
}

void YGLSceneObject::setContentsScale(float scale)
{
    submitProperty(YNumber::numberWithFloat(scale).get(), kContentsScaleKey);
    layoutBoxValid_ = false;
}
void YGLSceneObject::applyContentsScale(float scale) { contentsScale_ = scale; }
void YGLSceneObject::setBitmapScale(float scale) { submitProperty(YNumber::numberWithFloat(scale).get(), kBitmapScaleKey); }
void YGLSceneObject::applyBitmapScale(float scale) { bitmapScale_ = scale; }
void YGLSceneObject::setFontScale(float scale) { submitProperty(YNumber::numberWithFloat(scale).get(), kFontScaleKey); }
void YGLSceneObject::applyFontScale(float scale) { fontScale_ = scale; }
float YGLSceneObject::contentsScale() const { return floatProperty(kContentsScaleKey); }
float YGLSceneObject::bitmapScale() const { return floatProperty(kBitmapScaleKey); }
float YGLSceneObject::fontScale() const { return floatProperty(kFontScaleKey); }

// An unknown key returns before the walk, so no child is visited for it. Each level goes through
// the virtual setter, which lets a subclass react to its own scale change.
void YGLSceneObject::setScaleRecursive(int32_t key, float scale)
{
    if (key == kContentsScaleKey) setContentsScale(scale);
    else if (key == kBitmapScaleKey) setBitmapScale(scale);
    else if (key == kFontScaleKey) setFontScale(scale);
    else return;
    forEachChild([key, scale](YGLSceneObject* child) { child->setScaleRecursive(key, scale); });
}

void YGLSceneObject::setContentsScaleRecursive(float scale) { setScaleRecursive(kContentsScaleKey, scale); }
void YGLSceneObject::setBitmapScaleRecursive(float scale) { setScaleRecursive(kBitmapScaleKey, scale); }
void YGLSceneObject::setFontScaleRecursive(float scale) { setScaleRecursive(kFontScaleKey, scale); }

// --- Transform, boxes, passes.

YGLMatrix4 YGLSceneObject::transform() const
{
    YSmartPtr<YGLTransformValue> value = YCast<YGLTransformValue>(pendingProperty(kTransformKey).get());
    return value ? value->value() : YGLMatrix4();
}

void YGLSceneObject::setTransform(const YGLMatrix4& matrix) { submitProperty(YGLTransformValue::create(matrix).get(), kTransformKey); }

void YGLSceneObject::animateTransform(const YGLMatrix4& matrix, float duration, float delay)
{
    // The start value is the newest submitted transform, so an animation begun right after
    // setTransform starts from that matrix and not from the one last drawn.
    submitAnimation(YGLTransformValue::create(transform()).get(), YGLTransformValue::create(matrix).get(), kTransformKey,
                    duration, delay);
}

YGLMatrix4 YGLSceneObject::prepare(YGLPrepareInfo* info)
{
    // Uses the applied transform and expects the parent's world matrix in info already, so a
    // parent has to be prepared before its children.
    YGLMatrix4::multiply(worldMatrix_, info->parentWorldMatrix, transform_);
    treeProjection_ = info->treeProjection;
    return worldMatrix_;
}

void YGLSceneObject::render(YGLRenderInfo*) {}

YGLBBox YGLSceneObject::frameBox() { return boundingBox_; }

YGLBBox YGLSceneObject::worldBoundingBox()
{
    YGLBBox box = boundingBox_;
    // A zero box is returned unmapped, so a caller can still recognise it as empty.
    if (box.isZero()) return box;
    box.transform(worldMatrix_);
    return box;
}

// --- Subtrees.

void YGLSceneObject::setPropertyRecursive(YObject* value, int32_t key)
{
    // The same value object goes to this node and its whole subtree, not a copy for each.
    submitProperty(value, key);
    forEachChild([value, key](YGLSceneObject* child) { child->setPropertyRecursive(value, key); });
}

void YGLSceneObject::animatePropertyRecursive(YObject* from, YObject* to, int32_t key, float duration, float delay)
{
    // Every node gets the same start value, whatever its own current one is, so differing nodes
    // jump to from when the animation begins.
    submitAnimation(from, to, key, duration, delay);
    forEachChild([=](YGLSceneObject* child) { child->animatePropertyRecursive(from, to, key, duration, delay); });
}

void YGLSceneObject::stopAllAnimationsRecursive(int32_t mode)
{
    // Descendants are stopped before the node itself, the reverse of the order in which the
    // recursive setters and animations go.
    forEachChild([mode](YGLSceneObject* child) { child->stopAllAnimationsRecursive(mode); });
    stopAllAnimations(mode);
}

void YGLSceneObject::stopAnimationsRecursive(int32_t key, int32_t mode)
{
    forEachChild([key, mode](YGLSceneObject* child) { child->stopAnimationsRecursive(key, mode); });
    stopAnimations(key, mode);
}

void YGLSceneObject::stopAllAnimationsNowRecursive(int32_t mode)
{
    // Walks the applied children, so a child whose addition is still pending is not reached, while
    // one whose removal is pending still is.
    forEachAppliedChild([mode](YGLSceneObject* child) { child->stopAllAnimationsNowRecursive(mode); });
    stopAllAnimationsNow(mode);
}

void YGLSceneObject::stopAnimationsNowRecursive(int32_t key, int32_t mode)
{
    forEachAppliedChild([key, mode](YGLSceneObject* child) { child->stopAnimationsNowRecursive(key, mode); });
    stopAnimationsNow(key, mode);
}

// --- Layout.

void YGLSceneObject::setNeedsLayout()
{
    if (YGLRenderManager* manager = renderManager()) manager->setNeedsLayout(this);
    else needsLayout_ = true;
}

void YGLSceneObject::layoutIfNeeded()
{
    if (needsLayout_) {
        // Cleared before layout runs, so a request made during the layout is kept for the next
        // pass and not wiped out.
        needsLayout_ = false;
        layout();
    }
    // The children come after their parent's layout, so one that the layouter marks on the way is
    // laid out in this same pass.
    forEachChild([](YGLSceneObject* child) { child->layoutIfNeeded(); });
}

void YGLSceneObject::layout()
{
    if (layouter_) layouter_->layoutChildren(this);
}

YGLLayoutBox YGLSceneObject::computeLayoutBox()
{
    // A layouter decides the box alone; the size hints below count only for a node without one.
    if (layouter_) return layouter_->layoutBoxForObject(this);
    YGLBBox frame = frameBox();
    const double sizes[3] = {frame.width, frame.height, frame.depth};
    double chosen[3];
    // A maximum above 0 replaces the frame's size even when it is larger: a frame of 120 by 80
    // with maximum (200, 0, 0) gives 200 by 80. Zero means that no maximum is set.
    for (int i = 0; i < 3; ++i)
        chosen[i] = maximum_[i] > 0 ? maximum_[i] : sizes[i];
    YGLLayoutBox box;
    box.width = chosen[0];
    box.height = chosen[1];
    box.depth = chosen[2];
    box.minimumWidth = minimum_[0];
    box.minimumHeight = minimum_[1];
    box.minimumDepth = minimum_[2];
    box.flexibleWidth = flexible_[0];
    box.flexibleHeight = flexible_[1];
    box.flexibleDepth = flexible_[2];
    return box;
}

YGLLayoutBox YGLSceneObject::cachedLayoutBox()
{
    // Validity covers the whole applied subtree, so one invalid grandchild makes every node above
    // it compute its box again when asked. Filling the children's caches afterwards is what lets
    // the next call find this box valid.
    if (!isLayoutBoxValid()) {
        layoutBox_ = computeLayoutBox();
        layoutBoxValid_ = true;
        // The children's boxes are what this one was computed from.
        forEachAppliedChild([](YGLSceneObject* child) { child->cachedLayoutBox(); });
    }
    return layoutBox_;
}

bool YGLSceneObject::isLayoutBoxValid() const
{
    if (!layoutBoxValid_) return false;
    bool valid = true;
    // After the first invalid child the && skips the descent into the others.
    forEachAppliedChild([&valid](YGLSceneObject* child) { valid = valid && child->isLayoutBoxValid(); });
    return valid;
}

void YGLSceneObject::setLayouter(YGLLayouter* layouter)
{
    // Null takes the layouter away, and the box then comes from the frame and the hints again.
    layouter_ = layouter;
    layoutBoxValid_ = false;
}

namespace {

// Serves both the bool and the double hints and fixes their order: index 0 width, 1 height, 2
// depth.
template <class T> void storeHint(T hint[3], T width, T height, T depth)
{
    hint[0] = width;
    hint[1] = height;
    hint[2] = depth;
}

} // namespace

void YGLSceneObject::setFlexibleSize(bool width, bool height, bool depth)
{
    storeHint(flexible_, width, height, depth);
    layoutBoxValid_ = false;
}

void YGLSceneObject::setMinimumSize(double width, double height, double depth)
{
    storeHint(minimum_, width, height, depth);
    layoutBoxValid_ = false;
}

void YGLSceneObject::setMaximumSize(double width, double height, double depth)
{
    storeHint(maximum_, width, height, depth);
    layoutBoxValid_ = false;
}

void YGLSceneObject::overflowItemSize(double& width, double& height, double& depth)
{
    width = 0;
    height = 0;
    depth = 0;
}

// --- Events: a plain object takes none and hands what reaches it to its parent.

bool YGLSceneObject::hitTestTouch(YGLTouch*) { return false; }
bool YGLSceneObject::hitTestMouse(YGLMouseEvent*) { return false; }
bool YGLSceneObject::hitTestEvent(YGLHiLevelEvent*) { return false; }

void YGLSceneObject::handleTouchEvent(YGLMultiTouchEvent* event)
{
    // The parent's own handler repeats this step, so an unhandled event climbs to the root, where
    // passOn is set. A null event is tolerated there.
    if (YSmartPtr<YGLSceneObject> owner = parent()) owner->handleTouchEvent(event);
    else if (event) event->passOn = true;
}

void YGLSceneObject::handleMouseEvent(YGLMouseEvent* event)
{
    if (YSmartPtr<YGLSceneObject> owner = parent()) owner->handleMouseEvent(event);
    else if (event) event->passOn = true;
}

void YGLSceneObject::handleEvent(YGLHiLevelEvent* event)
{
    // The capture is given up before the event moves on. As each parent that keeps this handler
    // makes the same check, a capture held by an ancestor ends as well while the event climbs.
    if (YCastPtr<YGLMouseOverWindowEvent>(event))
        if (YGLRenderManager* manager = renderManager(); manager && manager->pointerCapture() == this)
            manager->setPointerCapture(nullptr);
    if (YSmartPtr<YGLSceneObject> owner = parent()) owner->handleEvent(event);
    else if (event) event->passOn = true;
}

void YGLSceneObject::pointerCaptureEnded(YGLSceneObject*) {}

// --- Gesture recognisers.

void YGLSceneObject::addGestureRecognizer(YGLGestureRecognizer* recognizer)
{
    if (!recognizer) return;
    recognizer->setView(this);
    recognizers_.emplace_back(recognizer);
    // The stable sort keeps equal priorities in the order added: with priorities 5 and 1 present,
    // a new 5 lands between them.
    std::stable_sort(recognizers_.begin(), recognizers_.end(),
                     [](const YSmartPtr<YGLGestureRecognizer>& a, const YSmartPtr<YGLGestureRecognizer>& b) {
                         return a->priority() > b->priority();
                     });
}

void YGLSceneObject::removeGestureRecognizer(YGLGestureRecognizer* recognizer)
{
    auto found = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
    if (found == recognizers_.end()) return;
    // The view is cleared before the erase, since the list may hold the last reference. A
    // recogniser that is not in this list returns above with its view untouched.
    recognizer->setView(nullptr);
    recognizers_.erase(found);
}
