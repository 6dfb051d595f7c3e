/*
 * Stacks one exchangeable list view over a fixed status view; setListView swaps the list and
 * layout() fits the column to the current bounds.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListPaneView.h"

#include <cmath>

const YClassName HVServerListPaneView::kClassName = "HVServerListPaneView";

HVServerListPaneView::HVServerListPaneView(HVView* list, HVView* status)
    : m_status(status)
{
    addSubview(status);
    setListView(list);
}

void HVServerListPaneView::setListView(HVView* list)
{
    if (list == m_list) return;
    if (m_list) m_list->removeFromSuperview();
    m_list = list;
    addSubview(list);
    // The column is rebuilt because its items name the views they place, and the old one still
    // names the replaced list.
    m_column = HVBoxLayout{HVBoxAxis::Column};
    m_column.add(HVBoxItem{list, 0, HUGE_VAL, {}});
    m_column.add(HVBoxItem{m_status, 20, 20, {}});
    setNeedsLayout();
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
