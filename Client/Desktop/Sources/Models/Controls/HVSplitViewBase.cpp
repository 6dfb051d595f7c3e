/*
 * Runs the divider drag and the layout for both split views. The divider passes its mouse events
 * here; each move goes to the subclass through dragBy(), which changes m_widthConstant, and the
 * next layout pass has fillLayout() turn that into frames. m_prevPosition doubles as the drag's
 * state: it holds a number from mouse down to mouse up and NaN otherwise.
 */
#include "Client/Desktop/Sources/Models/Controls/HVSplitViewBase.h"

#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

#include <algorithm>
#include <cmath>

const YClassName HVSplitViewBase::kClassName = "HVSplitViewBase";

HVSplitViewBase::HVSplitViewBase(HVView* left, HVView* right, HVView* divider, bool leftIsDragged)
    : m_leftView(left), m_rightView(right), m_divider(divider), m_leftIsDragged(leftIsDragged)
{
    if (m_leftView) addSubview(m_leftView.get());
    addSubview(m_divider.get());
    if (m_rightView) addSubview(m_rightView.get());
    HVView* pane = draggedPane();
    m_widthConstant = pane ? pane->frame().width : 0;
    m_originWidth = m_widthConstant;
}

void* HVSplitViewBase::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVSplitViewBase::replacePane(YSmartPtr<HVView>* slot, HVView* view)
{
    // A hidden sidebar is still in the slot but no longer a subview here, so there is nothing to
    // remove.
    if (*slot && (*slot)->superview() == this) (*slot)->removeFromSuperview();
    *slot = view;
    if (view) addSubview(view);
    setNeedsLayout();
}

void HVSplitViewBase::setWidthConstant(double width)
{
    m_widthConstant = width;
    setNeedsLayout();
}

void HVSplitViewBase::layout()
{
    HVBoxLayout box;
    fillLayout(&box);
    box.apply(bounds());
}

YRect HVSplitViewBase::dividerGrip() const
{
    YRect frame = m_divider->frame();
    return YRect{frame.x - 2, frame.y, frame.width + 4, frame.height};
}

HVView* HVSplitViewBase::hitTest(YPoint point)
{
    if (isHidden()) return nullptr;
    // The grip is tested before the subviews: it reaches 2 points into each pane, where the panes
    // would otherwise take the hit.
    if (YPointInRect(pointFromSuperview(point), dividerGrip())) return m_divider.get();
    return HVView::hitTest(point);
}

void HVSplitViewBase::resetCursorRects()
{
    addCursorRect(isDragging() ? bounds() : dividerGrip(), HVCursor::resizeLeftRightCursor());
}

void HVSplitViewBase::dividerMouseDown(const HVEvent& event)
{
    // The frames must be up to date, because the drag starts from the width that shows and not
    // from the wanted one.
    layoutSubtreeIfNeeded();
    HVView* pane = draggedPane();
    m_widthConstant = pane ? pane->frame().width : 0;
    m_originWidth = m_widthConstant;
    m_originPosition = m_prevPosition = event.locationInWindow.x;
    // Comes after m_prevPosition is set, since resetCursorRects() asks isDragging() which
    // rectangle to use.
    if (HVUIWindow* w = window()) w->invalidateCursorRectsForView(this);
}

void HVSplitViewBase::dividerMouseDragged(const HVEvent& event)
{
    if (!isDragging()) return;
    double x = event.locationInWindow.x;
    double step = std::round(static_cast<float>(x - m_prevPosition));
    m_prevPosition = x;
    // Nothing is clamped here: from 250, moves to 600 and 900 leave 900 wanted, whatever the
    // layout shows.
    dragBy(step, x);
    setNeedsLayout();
}

void HVSplitViewBase::dividerMouseUp(const HVEvent&)
{
    // What the ranges cut off a drag is not kept: the next drag starts at the divider.
    layoutSubtreeIfNeeded();
    HVView* pane = draggedPane();
    m_originWidth = std::max(pane ? pane->frame().width : 0.0, kDraggedPaneMinWidth);
    setWidthConstant(m_originWidth);
    // NaN is not equal to itself, which is what makes isDragging() false again.
    m_originPosition = m_prevPosition = std::numeric_limits<double>::quiet_NaN();
    if (HVUIWindow* w = window()) w->invalidateCursorRectsForView(this);
}
