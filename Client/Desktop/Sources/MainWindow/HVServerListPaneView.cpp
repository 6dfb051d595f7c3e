/*
 * Stacks two views in a column that is applied again to the current bounds at each layout.
 */
#include "Client/Desktop/Sources/MainWindow/HVServerListPaneView.h"

#include <cmath>

const YClassName HVServerListPaneView::kClassName = "HVServerListPaneView";

HVServerListPaneView::HVServerListPaneView(HVView* list, HVView* status)
{
    addSubview(list);
    addSubview(status);
    // The list may have any height from 0 up; the status line's equal limits fix its height.
    m_column.add(HVBoxItem{list, 0, HUGE_VAL, {}});
    m_column.add(HVBoxItem{status, 20, 20, {}});
}

void* HVServerListPaneView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVServerListPaneView::layout()
{
    m_column.apply(bounds());
}
