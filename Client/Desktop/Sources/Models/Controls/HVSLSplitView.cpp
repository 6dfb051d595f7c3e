/*
 * Supplies the base with this split's box layout and with a drag that works on the right pane's
 * width.
 */
#include "Client/Desktop/Sources/Models/Controls/HVSLSplitView.h"

#include "Client/Desktop/Sources/Models/Controls/HVSLSplitViewDivider.h"

#include <cmath>

const YClassName HVSLSplitView::kClassName = "HVSLSplitView";

HVSLSplitView::HVSLSplitView(HVView* leftView, HVView* rightView)
    : HVSplitViewBase(leftView, rightView, YMake<HVSLSplitViewDivider>().get(), false)
{
}

void* HVSLSplitView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVSplitViewBase::cast(name);
}

void HVSLSplitView::setRightViewWidth(double width) { setWidthConstant(std::round(width)); }

void HVSLSplitView::setLeftView(HVView* view) { replacePane(&m_leftView, view); }

void HVSLSplitView::setRightView(HVView* view)
{
    replacePane(&m_rightView, view);
    // The new pane comes in at the width of its own frame; null gives 0.
    setWidthConstant(view ? view->frame().width : 0);
}

void HVSLSplitView::fillLayout(HVBoxLayout* box)
{
    if (m_leftView) box->add(HVBoxItem{m_leftView.get(), m_leftViewMinWidth, HUGE_VAL, {}});
    box->add(HVBoxItem{m_divider.get(), 1, 1, 1.0});
    // The wanted width may lie outside 200 to 400 during a drag; the range decides what shows, so
    // 599 is laid out as 400.
    if (m_rightView) box->add(HVBoxItem{m_rightView.get(), m_rightViewMinWidth, m_rightViewMaxWidth, m_widthConstant, -1, 0});
}

// The pane lies right of the divider: a step of -30 takes it from 250 to 280.
void HVSLSplitView::dragBy(double step, double) { m_widthConstant -= step; }
