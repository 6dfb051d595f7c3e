/*
 * Stacks the column header over the table through one column box layout, which layout() applies to
 * the current bounds.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableScrollView.h"

#include <cmath>

const YClassName HVServerTableScrollView::kClassName = "HVServerTableScrollView";

HVServerTableScrollView::HVServerTableScrollView(HVView* header, HVView* table, double headerHeight)
{
    addSubview(header);
    addSubview(table);
    // Minimum and maximum height are equal, so the header keeps its height and the table takes the
    // rest.
    m_column.add(HVBoxItem{header, headerHeight, headerHeight, {}});
    m_column.add(HVBoxItem{table, 0, HUGE_VAL, {}});
}

void* HVServerTableScrollView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVServerTableScrollView::layout()
{
    m_column.apply(bounds());
}
