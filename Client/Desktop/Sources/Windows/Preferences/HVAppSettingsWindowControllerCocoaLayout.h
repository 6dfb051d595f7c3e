#pragma once
// The shared column layout of the preferences panes: every pane gets one width, wide enough for
// the widest label and the widest control of column A (and of column B beside the host list of
// the SSH and RD gateway panes); the labels end on one edge and the controls start 4 points
// right of it. The panes add their views to the columns as they are built.

#include "Client/Desktop/Sources/Models/UI/HVView.h"

#include <vector>

class HVAppSettingsWindowControllerCocoaLayout {
public:
    std::vector<HVView*>& columnALabels() { return m_aLabels; }
    std::vector<HVView*>& columnAControls() { return m_aControls; }
    std::vector<HVView*>& columnBLabels() { return m_bLabels; }
    std::vector<HVView*>& columnBControls() { return m_bControls; }
    // The width every pane got from the last arrangement.
    double sharedWidth() const { return m_sharedWidth; }

    // Sizes every column's views to fit, gives the panes the shared width and places both
    // columns; the views inside the box stand 2 points from its edge instead of 20.
    void arrangeColumns(const std::vector<HVView*>& panes, HVView* narrowBox);
    // Places a control at column A's x, moved right by the extra points.
    void placeColumnAControl(HVView* control, double extra);

    static double maxWidthOfControls(const std::vector<HVView*>& views);
    // Pop-ups a little wider and left (their frame holds the arrow's margin), buttons 6 points
    // wider, other views at the width.
    static void equalizeViews(const std::vector<HVView*>& views, double width);

private:
    double marginOf(HVView* view) const;
    void fixLabelOrigin(HVView* label, double labelsWidth, double offset);
    void fixControlOrigin(HVView* control, double labelsWidth, double offset);

    std::vector<HVView*> m_aLabels, m_aControls, m_bLabels, m_bControls;
    double m_sharedWidth = 0;
    double m_labelsWidthA = 0;
    double m_offsetA = 0;
    HVView* m_narrowBox = nullptr;
};
