/*
 * Makes the content view once, refits it on each layout pass and passes a mouse release on to the
 * handler after the base class has had it.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionItemView.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionItemContentView.h"

#include <algorithm>

const YClassName HVServerCollectionItemView::kClassName = "HVServerCollectionItemView";

HVServerCollectionItemView::HVServerCollectionItemView()
{
    m_contentView = YMake<HVServerCollectionItemContentView>();
    addSubview(m_contentView);
    setNeedsLayout();
}

void* HVServerCollectionItemView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

YRect HVServerCollectionItemView::contentFrameForBounds(YRect bounds)
{
    // As wide as the 8-point margins allow with the height at 0.75 of the width plus 48.
    const double width = std::max(0.0, std::min(bounds.width - 16, (bounds.height - 16 - 48) / 0.75));
    // A 190 by 194 tile allows a width of 174 by its margins but 173.33 by its height, so the
    // content is 173.33 by 178 at x 8.33, y 8.
    const double height = 0.75 * width + 48;
    return YRect{(bounds.width - width) / 2, (bounds.height - height) / 2, width, height};
}

void HVServerCollectionItemView::layout()
{
    m_contentView->setFrame(contentFrameForBounds(bounds()));
}

void HVServerCollectionItemView::mouseUp(const HVEvent& event)
{
    // The handler may drop the last reference to this view, so it is held until the call ends.
    YSmartPtr<HVServerCollectionItemView> keep(this);
    HVView::mouseUp(event);
    if (m_mouseUp) m_mouseUp(event);
}
