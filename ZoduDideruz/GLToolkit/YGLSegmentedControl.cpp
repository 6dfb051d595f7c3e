/*
 * Keeps a list of buttons that are also scene children, and routes their clicks through one
 * handler. Growing the row creates each button with the control's manager and toggle flag and
 * hooks its clicked list to onSegmentClicked, which finds the index, settles the radio group and
 * then calls segmentClicked. Layout works in two steps: computeLayoutBox proposes a size from the
 * bitmaps, and applyFrame positions the buttons. The manager has to be set before the row grows,
 * as create does.
 */
#include "ZoduDideruz/GLToolkit/YGLSegmentedControl.h"

const YClassName YGLSegmentedControl::kClassName = "YGLSegmentedControl";

YSmartPtr<YGLSegmentedControl> YGLSegmentedControl::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLSegmentedControl> control = YMake<YGLSegmentedControl>();
    control->setDefaultsFromRenderManager(manager);
    return control;
}

YGLSegmentedControl::~YGLSegmentedControl()
{
    // The segments may outlive the control as children of someone else's list.
    for (int64_t i = 0; i < segmentCount(); ++i)
        segmentAt(i)->buttonClickedCallbacks.removeTarget(this);
    // Dropped after the loop, because segmentAt finds the buttons through this list.
    segments_ = nullptr;
}

void* YGLSegmentedControl::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSprite::cast(name);
}

void YGLSegmentedControl::setDefaultsFromRenderManager(YGLRenderManager* manager) { setRenderManager(manager); }

YSmartPtr<YGLButton> YGLSegmentedControl::segmentAt(int64_t index) const
{
    if (index < 0 || !segments_ || index >= int64_t(segments_->count())) return nullptr;
    return YSmartPtr<YGLButton>(YCastPtr<YGLButton>(segments_->objectAtIndex(uint64_t(index))));
}

void YGLSegmentedControl::setSegmentCount(int64_t count)
{
    if (!segments_) segments_ = YMutableArray::array();
    const int64_t current = int64_t(segments_->count());
    if (count < 0) count = 0;
    if (current > count) {
        // Children go first, while segmentAt can still find them in the list. From 3 segments to
        // 1, children 2 and 1 are removed, then the range of length 2 starting at index 1.
        for (int64_t i = current - 1; i >= count; --i)
            removeChild(segmentAt(i).get());
        segments_->removeObjectsInRange(uint64_t(count), uint64_t(current - count));
        return;
    }
    for (int64_t i = current; i < count; ++i) {
        YSmartPtr<YGLButton> button = YGLButton::create(renderManager());
        button->applyTogglesSelection(toggles_);
        button->buttonClickedCallbacks.addSynchronous(this, &YGLSegmentedControl::onSegmentClicked);
        segments_->addObject(button.get());
        addChild(button.get());
    }
}

void YGLSegmentedControl::setTogglesSelection(bool toggles)
{
    toggles_ = toggles;
    for (int64_t i = 0; i < segmentCount(); ++i)
        segmentAt(i)->setTogglesSelection(toggles);
}

void YGLSegmentedControl::selectSegment(int64_t index)
{
    if (!toggles_ || index < 0 || index >= segmentCount()) return;
    for (int64_t i = 0; i < segmentCount(); ++i)
        segmentAt(i)->setSelected(i == index);
}

void YGLSegmentedControl::onSegmentClicked(YGLButton* button)
{
    // Stays -1 for a button that is not in the row, which ends the handler before any selection
    // changes or listener runs.
    int64_t index = -1;
    for (int64_t i = 0; i < segmentCount(); ++i)
        if (segments_->objectAtIndex(uint64_t(i)) == button) index = i;
    if (index < 0) return;
    if (toggles_)
        for (int64_t i = 0; i < segmentCount(); ++i)
            if (i != index) segmentAt(i)->setSelected(false);
    // Keeps the button alive through the call, since a listener may shrink the row and drop it.
    YSmartPtr<YGLButton> hold(button);
    segmentClicked.call(button, index);
}

YGLLayoutBox YGLSegmentedControl::computeLayoutBox()
{
    YGLLayoutBox box = YGLSceneObject::computeLayoutBox();
    if (!segments_) return box;
    int64_t width = 0, height = 0;
    for (int64_t i = 0; i < segmentCount(); ++i) {
        YIntSize size = segmentAt(i)->bitmapSize();
        width += size.width;
        height += size.height;
    }
    // A side that the base box has already set is kept; the sum fills in just a zero one.
    if (width != 0 && box.width == 0) box.width = double(width);
    if (height != 0 && box.height == 0) box.height = double(height);
    return box;
}

void YGLSegmentedControl::applyFrame(YRect frame)
{
    YGLSprite::applyFrame(frame);
    if (!segments_) return;
    double x = 0;
    for (int64_t i = 0; i < segmentCount(); ++i) {
        YSmartPtr<YGLButton> segment = segmentAt(i);
        YIntSize size = segment->scaledBitmapSize();
        // Positions are relative to the control, so x starts at 0 wherever the frame lies. Widths
        // of 40 and 60 put the segments at 0 and 40.
        segment->applyFrame(YMakeTruncatedRect(x, 0, double(size.width), double(size.height)));
        x += double(size.width);
    }
}
