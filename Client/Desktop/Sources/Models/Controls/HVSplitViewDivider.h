#pragma once
// The sidebar split view's divider: 0 points wide, draws nothing, and hands its mouse events to
// the split view it sits in.

#include "Client/Desktop/Sources/Models/UI/HVView.h"

class HVSplitViewDivider : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;
    void mouseDown(const HVEvent& event) override;
    void mouseDragged(const HVEvent& event) override;
    void mouseUp(const HVEvent& event) override;
};
