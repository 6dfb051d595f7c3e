#pragma once
// What both hand-made split views share: two panes with a divider between them, one pane whose
// width the user drags, and the drag's state. Each layout pass places the panes by a box layout
// the split view fills in (ranges as required lengths, the dragged width as a wanted length, so
// the ranges clamp every drag). A point within 2 points of the divider hits the divider; the
// left-right resize cursor shows over that grip, and over the whole split view during a drag.

#include "Client/Desktop/Sources/Models/UI/HVBoxLayout.h"
#include "Client/Desktop/Sources/Models/UI/HVView.h"

#include <limits>

class HVSplitViewBase : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    HVView* leftView() const { return m_leftView.get(); }
    HVView* rightView() const { return m_rightView.get(); }
    HVView* divider() const { return m_divider.get(); }
    // The dragged pane's wanted width.
    double widthConstant() const { return m_widthConstant; }
    bool isDragging() const { return m_prevPosition == m_prevPosition; }

    // From the divider.
    void dividerMouseDown(const HVEvent& event);
    void dividerMouseDragged(const HVEvent& event);
    void dividerMouseUp(const HVEvent& event);

    HVView* hitTest(YPoint pointInSuperview) override;
    void resetCursorRects() override;
    void layout() override;

protected:
    HVSplitViewBase(HVView* left, HVView* right, HVView* divider, bool leftIsDragged);
    // The box the panes are placed by.
    virtual void fillLayout(HVBoxLayout* box) = 0;
    // A drag moved the mouse by step points to x (window points).
    virtual void dragBy(double step, double x) = 0;
    HVView* draggedPane() const { return m_leftIsDragged ? m_leftView.get() : m_rightView.get(); }
    // Puts the view in the slot, in place of the old one among the subviews.
    void replacePane(YSmartPtr<HVView>* slot, HVView* view);
    void setWidthConstant(double width);
    YRect dividerGrip() const;

    // The width every dragged pane keeps at the end of a drag.
    static constexpr double kDraggedPaneMinWidth = 200;

    YSmartPtr<HVView> m_leftView;
    YSmartPtr<HVView> m_rightView;
    YSmartPtr<HVView> m_divider;
    double m_widthConstant = 0;
    double m_originWidth = 0;
    double m_originPosition = std::numeric_limits<double>::quiet_NaN();
    double m_prevPosition = std::numeric_limits<double>::quiet_NaN();

private:
    bool m_leftIsDragged;
};
