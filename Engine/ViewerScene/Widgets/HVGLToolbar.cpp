/*
 * Places, fades and pins a toolbar and keeps a small hover area in step with it. The flags shown_
 * and pinned_ take the target state at once, while the alpha animation catches up. Reports from
 * the handler pass through fire to the toolbar's own lists. The background bar is not added as a
 * child, so prepare, render and applyAlpha each pass their work on to it. layout reads pinned_ and
 * centred_, so a change made by pin or hide reaches the view's height at the next layout.
 */
#include "Engine/ViewerScene/Widgets/HVGLToolbar.h"

#include "ZoduDideruz/GLToolkit/YGLLayouterBox.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include <cmath>

const YClassName HVGLToolbar::kClassName = "HVGLToolbar";

YSmartPtr<HVGLToolbar> HVGLToolbar::create(YGLRenderManager* manager)
{
    YSmartPtr<HVGLToolbar> toolbar = YMake<HVGLToolbar>();
    toolbar->setDefaultsFromRenderManager(manager);
    return toolbar;
}

HVGLToolbar::~HVGLToolbar()
{
    // The handler's methods bound to this toolbar do not hold it.
    if (handler_) {
        handler_->hoverInCallbacks.removeTarget(this);
        handler_->hoverOutCallbacks.removeTarget(this);
        handler_->clickCallbacks.removeTarget(this);
    }
}

void* HVGLToolbar::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLToolbar::cast(name);
}

void HVGLToolbar::setDefaultsFromRenderManager(YGLRenderManager* manager)
{
    YGLToolbar::setDefaultsFromRenderManager(manager);
    handler_ = HVGLToolbarHandler::create(manager);
    handler_->hoverInCallbacks.addSynchronous(this, &HVGLToolbar::handlerHoveredIn);
    handler_->hoverOutCallbacks.addSynchronous(this, &HVGLToolbar::handlerHoveredOut);
    handler_->clickCallbacks.addSynchronous(this, &HVGLToolbar::handlerClicked);
    // The toolbar starts out shown, and the handler is visible only while the toolbar is hidden.
    handler_->applyVisible(false);
}

void HVGLToolbar::fire(YCallback<>& callbacks)
{
    // A listener may drop the last outside reference to the toolbar; this one keeps it alive until
    // the call returns.
    YSmartPtr<HVGLToolbar> hold(this);
    callbacks.call();
}

void HVGLToolbar::handlerHoveredIn(HVGLToolbarHandler*)
{
    fire(hoverInCallbacks);
}
void HVGLToolbar::handlerHoveredOut(HVGLToolbarHandler*)
{
    fire(hoverOutCallbacks);
}
void HVGLToolbar::handlerClicked(HVGLToolbarHandler*)
{
    fire(clickCallbacks);
}
void HVGLToolbar::notifyVisibilityChanged()
{
    fire(visibilityCallbacks);
}

void HVGLToolbar::setBackgroundBitmap(YBitmap* bitmap)
{
    if (!background_) background_ = YGLBar::create(renderManager());
    background_->setBitmap(bitmap);
    if (!bitmap) return;
    const float* s = kBackgroundSlices;
    background_->setTextureCoordinates(s[0], s[1], s[2], s[3]);
    background_->setLeftCapWidth(kBackgroundLeftCap);
    background_->setRightCapWidth(kBackgroundRightCap);
}

YGLMatrix4 HVGLToolbar::prepare(YGLPrepareInfo* info)
{
    YGLMatrix4 world = YGLToolbar::prepare(info);
    YBitmap* bitmap = background_ ? background_->appliedBitmap() : nullptr;
    if (!bitmap) return world;
    // As tall as its image, hanging from the toolbar's top edge.
    YRect frame = appliedFrame();
    // Pixels divided by the contents scale give points. For a toolbar at y 28 with height 20, an
    // image 12 high at scale 1 puts the bar at 28 + 20 - 12 = 36.
    double height = double(bitmap->size().height) / double(appliedContentsScale());
    background_->applyFrame(YRect{frame.x, frame.y + frame.height - height, frame.width, height});
    background_->prepare(info);
    return world;
}

void HVGLToolbar::render(YGLRenderInfo* info)
{
    YGLToolbar::render(info);
    if (background_ && background_->appliedBitmap()) background_->render(info);
}

void HVGLToolbar::applyAlpha(float alpha)
{
    YGLToolbar::applyAlpha(alpha);
    if (background_) background_->applyAlpha(alpha);
}

void HVGLToolbar::layout(YRect& view)
{
    if (std::trunc(view.width) == 0 || std::trunc(view.height) == 0) return;
    YGLLayoutBox box = cachedLayoutBox();
    YRect frame{view.x, view.height - box.height, view.width, box.height};
    if (centred_) {
        if (frame.width > box.width) {
            frame.width = box.width;
            frame.x = std::round((view.width - box.width) / 2);
        }
    } else if (pinned_) {
        // The frame is already computed, so the pinned toolbar keeps its place and only the
        // handler below sees the smaller height.
        view.height -= box.height;
    }
    setFrame(frame);
    if (centred_) {
        // The content can be measured only after its children are laid out, so the frame is set
        // twice: first capped at the box width, then at the measured one.
        layoutSubtree(this);
        double width = contentWidth(this);
        frame.width = width;
        frame.x = std::round((view.width - width) / 2);
        setFrame(frame);
    }
    YIntSize hot = handler_->bitmapSize();
    double hw = double(hot.width), hh = double(hot.height);
    handler_->setFrame(YRect{std::round((view.width - hw) / 2), view.height - hh, hw, hh});
}

double HVGLToolbar::contentWidth(YGLSceneObject* object)
{
    const YGLLayouterBox* box = YCastPtr<YGLLayouterBox>(object->layouter());
    if (!box) return object->frameBox().width;
    double width = box->leftMargin + box->rightMargin;
    int shown = 0;
    YSmartPtr<YArray> children = object->children();
    for (uint64_t i = 0; children && i < children->count(); ++i) {
        YGLSceneObject* child = YCastPtr<YGLSceneObject>(children->objectAtIndex(i));
        if (!child || !child->isShown()) continue;
        // Spacing goes in front of each shown child but the first, so hidden children leave no
        // gap.
        if (shown++ > 0) width += box->spacing;
        width += contentWidth(child);
    }
    return width;
}

void HVGLToolbar::layoutSubtree(YGLSceneObject* object)
{
    object->layout();
    YSmartPtr<YArray> children = object->children();
    for (uint64_t i = 0; children && i < children->count(); ++i)
        if (YGLSceneObject* child = YCastPtr<YGLSceneObject>(children->objectAtIndex(i)))
            layoutSubtree(child);
}

void HVGLToolbar::show(float duration)
{
    // A pinned toolbar goes past this check but stays pinned; only hide clears the flag.
    if (shown_ && !pinned_) return;
    stopAnimationsRecursive(kAlphaKey, kStopInPlace);
    animateAlpha(1.0f, duration, 0);
    shown_ = true;
    handler_->setVisible(false);
}

void HVGLToolbar::hide(float duration, float delay)
{
    if (!shown_) return;
    stopAnimationsRecursive(kAlphaKey, kStopInPlace);
    animateAlpha(0.0f, duration, delay);
    shown_ = false;
    pinned_ = false;
    handler_->setVisible(true);
    // The listeners are told last, so they read the new flags.
    notifyVisibilityChanged();
}

void HVGLToolbar::pin()
{
    // show may return early here, yet the toolbar is pinned and reported in either case.
    show(0);
    pinned_ = true;
    notifyVisibilityChanged();
}

bool HVGLToolbar::containsPointWhenOpaque(YPoint point)
{
    if (alpha() != 1.0f) return false;
    return hitTestPoint(point);
}
