/*
 * Adds a left pane that can go away to the shared split behaviour. Hiding takes the left view out
 * of the subviews while m_leftView keeps hold of it. The layout, the divider position and the drag
 * all ask isLeftViewHidden(), which looks at the view's superview, so there is no separate flag to
 * keep in step.
 */
#include "Client/Desktop/Sources/Models/Controls/HVSplitView.h"

#include "Client/Desktop/Sources/Models/Controls/HVSplitViewDivider.h"

#include <cmath>

const YClassName HVSplitView::kClassName = "HVSplitView";

HVSplitView::HVSplitView(HVView* leftView, HVView* rightView)
    : HVSplitViewBase(leftView, rightView, YMake<HVSplitViewDivider>().get(), true)
{
}

void* HVSplitView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVSplitViewBase::cast(name);
}

bool HVSplitView::isLeftViewHidden() const { return !m_leftView || m_leftView->superview() != this; }

void HVSplitView::setLeftViewHidden(bool hidden)
{
    // A call that changes nothing ends here, so the delegate is not told twice.
    if (!m_leftView || hidden == isLeftViewHidden()) return;
    if (hidden)
        m_leftView->removeFromSuperview();
    else
        addSubview(m_leftView.get());
    setNeedsLayout();
    if (m_delegate) m_delegate->splitViewLeftViewVisibilityChanged(this);
}

void HVSplitView::setDividerPosition(double position)
{
    if (isLeftViewHidden()) return;
    setWidthConstant(std::round(position));
}

void HVSplitView::setLeftView(HVView* view)
{
    replacePane(&m_leftView, view);
    setWidthConstant(view ? view->frame().width : 0);
}

void HVSplitView::setRightView(HVView* view) { replacePane(&m_rightView, view); }

void HVSplitView::fillLayout(HVBoxLayout* box)
{
    // With the sidebar hidden, the left pane gets no box and the right pane's minimum falls from
    // 600 to 0.
    bool leftShown = !isLeftViewHidden();
    if (leftShown) box->add(HVBoxItem{m_leftView.get(), m_leftViewMinWidth, m_leftViewMaxWidth, m_widthConstant});
    box->add(HVBoxItem{m_divider.get(), 0, 0, 0.0});
    // The right pane reaches one point above the top edge.
    if (m_rightView) box->add(HVBoxItem{m_rightView.get(), leftShown ? m_rightViewMinWidth : 0, HUGE_VAL, {}, -1, 0});
}

void HVSplitView::dragBy(double step, double x)
{
    m_widthConstant += step;
    // 200 - 100 = 100, compared with the pointer's window position and not with the width; at
    // exactly 100 the visibility stays as it is.
    double threshold = m_leftViewMinWidth - 100;
    if (x < threshold && !isLeftViewHidden()) {
        setLeftViewHidden(true);
        return;
    }
    if (x > threshold && isLeftViewHidden()) {
        setLeftViewHidden(false);
        // The steps were summed while the sidebar was hidden too, so the wanted width is replaced
        // here to bring it back at its minimum.
        m_widthConstant = m_leftViewMinWidth;
    }
}
