/*
 * Passes mouse down, drag and up on to the split view. The superview is looked up at each event,
 * so the divider keeps no pointer to it; under another kind of view the events are dropped.
 */
#include "Client/Desktop/Sources/Models/Controls/HVSplitViewDivider.h"

#include "Client/Desktop/Sources/Models/Controls/HVSplitViewBase.h"

const YClassName HVSplitViewDivider::kClassName = "HVSplitViewDivider";

void* HVSplitViewDivider::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVSplitViewDivider::mouseDown(const HVEvent& event)
{
    if (auto* split = YCastPtr<HVSplitViewBase>(superview())) split->dividerMouseDown(event);
}

void HVSplitViewDivider::mouseDragged(const HVEvent& event)
{
    if (auto* split = YCastPtr<HVSplitViewBase>(superview())) split->dividerMouseDragged(event);
}

void HVSplitViewDivider::mouseUp(const HVEvent& event)
{
    if (auto* split = YCastPtr<HVSplitViewBase>(superview())) split->dividerMouseUp(event);
}
