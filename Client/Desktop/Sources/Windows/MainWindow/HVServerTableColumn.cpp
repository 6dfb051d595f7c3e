#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableColumn.h"

#include <algorithm>

const YClassName HVServerTableColumn::kClassName = "HVServerTableColumn";

HVServerTableColumn::HVServerTableColumn(const YString* identifier) : HVTableColumn(identifier) {}

void* HVServerTableColumn::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTableColumn::cast(name);
}

void HVServerTableColumn::setMinWidth(double width)
{
    m_minWidth = width;
    if (HVTableColumn::width() < width) setWidth(width);
}

void HVServerTableColumn::setMaxWidth(double width)
{
    m_maxWidth = width;
    if (HVTableColumn::width() > width) setWidth(width);
}

void HVServerTableColumn::setClampedWidth(double width)
{
    setWidth(std::clamp(width, m_minWidth, std::max(m_minWidth, m_maxWidth)));
}
