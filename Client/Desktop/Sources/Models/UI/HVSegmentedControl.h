#pragma once
// The segmented-control role: a row of segments, each with a label or an image, a tool tip, an
// enabled and a selected state. The tracking mode decides what a click does to the selection:
// select-one selects the clicked segment alone, select-any turns the clicked segment over,
// momentary selects nothing. The clicked segment becomes the selected segment and the action is
// sent. The toolkit half shows each segment as a button of one row.

#include "Client/Desktop/Sources/Models/UI/HVControl.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"

#include <vector>

enum class HVSegmentSwitchTracking { selectOne, selectAny, momentary };

// One segment as the toolkit shows it.
struct HVSegment {
    YSmartPtr<YString> label;
    YSmartPtr<HVImage> image;
    YSmartPtr<YString> toolTip;
    bool enabled = true;
    bool selected = false;
};

class HVSegmentedControlPeer : public virtual HVViewPeer {
public:
    // Every segment, shown again whole (the row's widgets follow the count).
    virtual void setSegments(const std::vector<HVSegment>& segments) = 0;
};

class HVSegmentedControl : public HVControl {
    Y_DECLARE_CLASS_NAME()
public:
    using HVControl::HVControl;
    void* cast(YClassName name) const override;

    HVSegmentSwitchTracking trackingMode() const { return tracking_; }
    void setTrackingMode(HVSegmentSwitchTracking mode) { tracking_ = mode; }
    int64_t segmentCount() const { return int64_t(segments_.size()); }
    // New segments are empty, enabled and not selected.
    void setSegmentCount(int64_t count);

    // Out-of-range segments read as empty, disabled and not selected, and take no changes.
    YString* labelForSegment(int64_t segment) const;
    void setLabel(const YString* label, int64_t segment);
    HVImage* imageForSegment(int64_t segment) const;
    void setImage(HVImage* image, int64_t segment);
    YString* toolTipForSegment(int64_t segment) const;
    void setToolTip(const YString* toolTip, int64_t segment);
    bool isEnabledForSegment(int64_t segment) const;
    void setEnabled(bool enabled, int64_t segment);
    bool isSelectedForSegment(int64_t segment) const;
    void setSelected(bool selected, int64_t segment);
    using HVControl::setEnabled;

    // The last segment clicked or selected; -1 for none.
    int64_t selectedSegment() const { return selectedSegment_; }
    // Selects the segment (and, in select-one mode, only it); -1, or any number that is no
    // segment's, clears the selection.
    void setSelectedSegment(int64_t segment);

    // As a click on the segment: false when the control or the segment is disabled.
    bool performClickOnSegment(int64_t segment);
    // From the toolkit: the user clicked the segment.
    void userClickedSegment(int64_t segment);
    YSize intrinsicContentSize() const override;
    // Its segments take the keyboard one by one.
    bool canBecomeKeyView() const override { return true; }

protected:
    std::unique_ptr<HVViewPeer> makePeer() override;
    void configurePeer() override;

private:
    bool isValid(int64_t segment) const { return segment >= 0 && segment < segmentCount(); }
    void showSegments();

    HVSegmentSwitchTracking tracking_ = HVSegmentSwitchTracking::selectOne;
    std::vector<HVSegment> segments_;
    int64_t selectedSegment_ = -1;
};
