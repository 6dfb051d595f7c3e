/*
 * Stacks the fixed items from the top edge down and gives the remaining view what is left.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVSidebarView.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVSBFixedItem.h"

#include <algorithm>

const YClassName HVSidebarView::kClassName = "HVSidebarView";

void* HVSidebarView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVSidebarView::setArrangedViews(std::vector<HVView*> items, HVView* rest)
{
    m_items = std::move(items);
    m_rest = rest;
    setNeedsLayout();
}

void HVSidebarView::layout()
{
    const YRect b = bounds();
    // y grows upwards, so `top` starts at the full height: with 600 and items of 50, 40 and 40,
    // they sit at 550, 510 and 470, and the rest is 470 high.
    double top = b.height;
    for (HVView* view : m_items) {
        const HVSBFixedItem* item = YCastPtr<HVSBFixedItem>(view);
        const double height = item ? item->itemHeight() : view->frame().height;
        top -= height;
        view->setFrame(YRect{0, top, b.width, height});
    }
    if (m_rest) m_rest->setFrame(YRect{0, 0, b.width, std::max(0.0, top)});
}
