#pragma once
// The main window's split between the sidebar (left, 200 to 600 points wide) and the right pane
// (at least 600). Dragging the divider towards the window's left edge past 100 points hides the
// sidebar; dragging it out again brings it back 200 points wide. The delegate hears every change
// of the sidebar's visibility.

#include "Client/Desktop/Sources/Models/Controls/HVSplitViewBase.h"

class HVSplitView;

class HVSplitViewDelegate {
public:
    virtual ~HVSplitViewDelegate() = default;
    virtual void splitViewLeftViewVisibilityChanged(HVSplitView* splitView) = 0;
};

class HVSplitView : public HVSplitViewBase {
    Y_DECLARE_CLASS_NAME()
public:
    HVSplitView(HVView* leftView, HVView* rightView);
    void* cast(YClassName name) const override;

    // Not retained.
    void setDelegate(HVSplitViewDelegate* delegate) { m_delegate = delegate; }
    HVSplitViewDelegate* delegate() const { return m_delegate; }

    void setLeftViewHidden(bool hidden);
    // The left view is outside the split view.
    bool isLeftViewHidden() const;
    // The sidebar's width, to whole points; ignored while the sidebar is hidden.
    void setDividerPosition(double position);
    void setLeftView(HVView* view);
    void setRightView(HVView* view);

protected:
    void fillLayout(HVBoxLayout* box) override;
    void dragBy(double step, double x) override;

private:
    const double m_leftViewMinWidth = 200;
    const double m_leftViewMaxWidth = 600;
    const double m_rightViewMinWidth = 600;
    HVSplitViewDelegate* m_delegate = nullptr;
};
