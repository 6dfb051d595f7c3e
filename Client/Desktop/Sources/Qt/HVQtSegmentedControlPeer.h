#pragma once
// The Qt peer of a segmented control: a row of checkable tool buttons without gaps, one per
// segment, showing the segment's image (or its label without one) and tool tip. A click goes to
// the role, which decides the states; the buttons then show what the role says, not what Qt's
// own toggling made of them.

#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/Qt/HVQtPeers.h"

#include <QToolButton>

#include <vector>

class HVQtSegmentedControlPeer : public HVQtWidgetPeer, public HVSegmentedControlPeer {
public:
    explicit HVQtSegmentedControlPeer(HVSegmentedControl* control);
    void setSegments(const std::vector<HVSegment>& segments) override;
    // The button of the segment, for tests; null past the count.
    QToolButton* segmentButton(int64_t segment) const;

private:
    void clicked(int64_t segment);
    QPalette segmentPalette(bool selected) const;

    HVSegmentedControl* control_;
    std::vector<QPointer<QToolButton>> buttons_;
    std::vector<HVSegment> shown_;
};
