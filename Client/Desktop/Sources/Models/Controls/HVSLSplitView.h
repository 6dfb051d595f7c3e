#pragma once
// The server list's split between the list (left, at least 360 points) and the actions pane
// (right, 200 to 400), whose width the divider drags: dragging left widens the actions pane. The
// list gives way before the pane, so that the pane shows beside it at the main window's smallest
// size (800 points, with the sidebar).

#include "Client/Desktop/Sources/Models/Controls/HVSplitViewBase.h"

class HVSLSplitView : public HVSplitViewBase {
    Y_DECLARE_CLASS_NAME()
public:
    HVSLSplitView(HVView* leftView, HVView* rightView);
    void* cast(YClassName name) const override;

    // The actions pane's width, to whole points.
    void setRightViewWidth(double width);
    void setLeftView(HVView* view);
    void setRightView(HVView* view);

protected:
    void fillLayout(HVBoxLayout* box) override;
    void dragBy(double step, double x) override;

private:
    const double m_leftViewMinWidth = 360;
    const double m_rightViewMinWidth = 200;
    const double m_rightViewMaxWidth = 400;
};
