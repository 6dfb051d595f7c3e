/*
 * Holds the state of the segments and hands the whole list to the toolkit's row after a change.
 * Setters check the index, alter one segment and call showSegments(), which does nothing without a
 * peer; configurePeer() later shows what was set before there was one. A user's click enters at
 * userClickedSegment(), and performClickOnSegment() applies the tracking mode before it sends the
 * action.
 */
#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"

#include "Client/Desktop/Sources/Models/UI/HVStringCopy.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

#include <algorithm>

const YClassName HVSegmentedControl::kClassName = "HVSegmentedControl";

namespace {

// Room around a segment's label or image, and the least width of a segment.
constexpr double kHVSegmentPadding = 16;
constexpr double kHVSegmentMinimumWidth = 28;
constexpr double kHVSegmentedControlHeight = 24;

} // namespace

void* HVSegmentedControl::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVControl::cast(name);
}

std::unique_ptr<HVViewPeer> HVSegmentedControl::makePeer()
{
    return HVUIBackend::shared()->makeSegmentedControlPeer(this);
}

void HVSegmentedControl::configurePeer()
{
    HVControl::configurePeer();
    showSegments();
}

void HVSegmentedControl::showSegments()
{
    if (!hasPeer()) return;
    if (auto* segmented = dynamic_cast<HVSegmentedControlPeer*>(peer())) segmented->setSegments(segments_);
}

void HVSegmentedControl::setSegmentCount(int64_t count)
{
    // A negative count empties the row. Shrinking drops segments from the end, and a selected
    // segment that went with them becomes -1: with segment 4 selected, a count of 3 leaves none.
    segments_.resize(size_t(std::max<int64_t>(count, 0)));
    if (selectedSegment_ >= segmentCount()) selectedSegment_ = -1;
    showSegments();
}

YString* HVSegmentedControl::labelForSegment(int64_t segment) const
{
    return isValid(segment) ? segments_[size_t(segment)].label.get() : nullptr;
}

void HVSegmentedControl::setLabel(const YString* label, int64_t segment)
{
    if (!isValid(segment)) return;
    segments_[size_t(segment)].label = HVCopyStringOrNull(label);
    showSegments();
}

HVImage* HVSegmentedControl::imageForSegment(int64_t segment) const
{
    return isValid(segment) ? segments_[size_t(segment)].image.get() : nullptr;
}

void HVSegmentedControl::setImage(HVImage* image, int64_t segment)
{
    if (!isValid(segment)) return;
    segments_[size_t(segment)].image = image;
    showSegments();
}

YString* HVSegmentedControl::toolTipForSegment(int64_t segment) const
{
    return isValid(segment) ? segments_[size_t(segment)].toolTip.get() : nullptr;
}

void HVSegmentedControl::setToolTip(const YString* toolTip, int64_t segment)
{
    if (!isValid(segment)) return;
    segments_[size_t(segment)].toolTip = HVCopyStringOrNull(toolTip);
    showSegments();
}

bool HVSegmentedControl::isEnabledForSegment(int64_t segment) const
{
    return isValid(segment) && segments_[size_t(segment)].enabled;
}

void HVSegmentedControl::setEnabled(bool enabled, int64_t segment)
{
    if (!isValid(segment) || segments_[size_t(segment)].enabled == enabled) return;
    segments_[size_t(segment)].enabled = enabled;
    showSegments();
}

bool HVSegmentedControl::isSelectedForSegment(int64_t segment) const
{
    return isValid(segment) && segments_[size_t(segment)].selected;
}

void HVSegmentedControl::setSelected(bool selected, int64_t segment)
{
    if (!isValid(segment)) return;
    // Select-one clears every flag before setting the new one. With segment 0 selected, selecting
    // segment 2 leaves only the flag of 2 on.
    if (selected && tracking_ == HVSegmentSwitchTracking::selectOne)
        for (HVSegment& other : segments_) other.selected = false;
    segments_[size_t(segment)].selected = selected;
    if (selected) selectedSegment_ = segment;
    else if (selectedSegment_ == segment && tracking_ == HVSegmentSwitchTracking::selectOne) selectedSegment_ = -1;
    showSegments();
}

void HVSegmentedControl::setSelectedSegment(int64_t segment)
{
    if (!isValid(segment)) {
        for (HVSegment& each : segments_) each.selected = false;
        selectedSegment_ = -1;
        showSegments();
        return;
    }
    setSelected(true, segment);
}

bool HVSegmentedControl::performClickOnSegment(int64_t segment)
{
    // isEnabledForSegment() is false for an out-of-range index, so the cases below may index
    // segments_ without another check.
    if (!isEnabled() || !isEnabledForSegment(segment)) return false;
    // The action may drop the last other reference to this control; keep holds it until the method
    // returns.
    YSmartPtr<HVSegmentedControl> keep(this);
    switch (tracking_) {
    case HVSegmentSwitchTracking::selectOne:
        setSelected(true, segment);
        break;
    case HVSegmentSwitchTracking::selectAny:
        segments_[size_t(segment)].selected = !segments_[size_t(segment)].selected;
        // Follows the click even when it turned the segment off, so the action can read which
        // segment was clicked.
        selectedSegment_ = segment;
        showSegments();
        break;
    case HVSegmentSwitchTracking::momentary:
        // The selected flags stay as they are; only the number of the clicked segment is recorded
        // for the action.
        selectedSegment_ = segment;
        showSegments();
        break;
    }
    sendAction();
    return true;
}

void HVSegmentedControl::userClickedSegment(int64_t segment)
{
    // A click the role refuses still has the toolkit show the role's states again.
    if (!performClickOnSegment(segment)) showSegments();
}

YSize HVSegmentedControl::intrinsicContentSize() const
{
    double width = 0;
    for (const HVSegment& segment : segments_) {
        double content = 0;
        // An image counts before a label. A label 30 wide makes a segment of 46, while a segment
        // with neither comes to 16 and is raised to 28.
        if (segment.image) content = segment.image->size().width;
        else if (segment.label) content = HVUIBackend::shared()->textSize(segment.label.get(), 13).width;
        width += std::max(content + kHVSegmentPadding, kHVSegmentMinimumWidth);
    }
    return YSize{width, kHVSegmentedControlHeight};
}
