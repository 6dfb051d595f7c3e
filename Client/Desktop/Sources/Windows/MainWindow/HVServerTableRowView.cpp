#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableRowView.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVGraphics.h"

#include <algorithm>

const YClassName HVServerTableRowView::kClassName = "HVServerTableRowView";

void* HVServerTableRowView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTableRowView::cast(name);
}

int64_t HVServerTableRowView::interiorBackgroundStyle() const
{
    if (m_drawSeparatorLine) return kHVBackgroundStyleNormal;
    return isSelected() ? kHVBackgroundStyleEmphasized : kHVBackgroundStyleNormal;
}

void HVServerTableRowView::drawRect(HVGraphics& graphics, YRect dirtyRect)
{
    HVTableRowView::drawRect(graphics, dirtyRect);
    if (!m_drawSeparatorLine) return;
    const double height = frame().height;
    if (isSelected()) {
        YRect fill = dirtyRect;
        const double limit = height - 1;
        if (fill.y + fill.height > limit) fill.height = std::max(0.0, limit - fill.y);
        graphics.fillRect(fill, m_emphasized ? HVColor::serversListRowColorNormal() : HVColor::serversListRowColorDimmed());
    }
    graphics.setAntialiasing(false);
    graphics.strokeLine(YPoint{16, height - 0.5}, YPoint{frame().width, height - 0.5}, HVColor::separatorColor(), 1);
}
