#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableHeaderCell.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableColumn.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableViewController.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"

#include <algorithm>

namespace {
constexpr double kHVServerTableHeaderCellInset = 8;
constexpr double kHVServerTableHeaderCellIndicator = 9;
}

YRect HVServerTableHeaderCell::titleRectForBounds(YRect bounds)
{
    YRect rect{bounds.x + kHVServerTableHeaderCellInset, bounds.y, bounds.width - 2 * kHVServerTableHeaderCellInset,
               bounds.height};
    if (rect.width < 0) rect.width = 0;
    return rect;
}

YRect HVServerTableHeaderCell::sortIndicatorRectForBounds(YRect bounds)
{
    const double side = kHVServerTableHeaderCellIndicator;
    return YRect{bounds.x + bounds.width - kHVServerTableHeaderCellInset - side, bounds.y + (bounds.height - side) / 2,
                 side, side};
}

void HVServerTableHeaderCell::drawInteriorWithFrame(HVGraphics& graphics, YRect frame, const HVServerTableColumn* column,
                                                    const HVServerTableViewController* controller)
{
    if (!column) return;
    if (YString* title = column->title(); title && title->length() > 0) {
        HVTextStyle style;
        style.fontSize = 11;
        style.color = HVColor::systemSecondaryLabel();
        YRect rect = titleRectForBounds(frame);
        // The text sits in the middle of the header's height.
        const double lineHeight = 14;
        rect.y += std::max(0.0, (rect.height - lineHeight) / 2);
        rect.height = std::min(rect.height, lineHeight);
        graphics.drawText(title, rect, style);
    }
    bool ascending = true;
    int64_t priority = 0;
    if (controller && controller->sortIndicatorForColumn(column, &ascending, &priority))
        drawSortIndicatorWithFrame(graphics, frame, ascending, priority);
}

void HVServerTableHeaderCell::drawSortIndicatorWithFrame(HVGraphics& graphics, YRect frame, bool ascending,
                                                         int64_t priority)
{
    const YRect box = sortIndicatorRectForBounds(frame);
    if (box.x < frame.x) return;
    const HVColorValue color = priority == 0 ? HVColor::systemSecondaryLabel() : HVColor::systemQuaternaryLabel();
    // Bottom-left points: an ascending chevron has its tip at the top.
    const double tipY = ascending ? box.y + box.height * 0.75 : box.y + box.height * 0.25;
    const double baseY = ascending ? box.y + box.height * 0.25 : box.y + box.height * 0.75;
    const YPoint tip{box.x + box.width / 2, tipY};
    graphics.setAntialiasing(true);
    graphics.strokeLine(YPoint{box.x, baseY}, tip, color, 1.5);
    graphics.strokeLine(tip, YPoint{box.x + box.width, baseY}, color, 1.5);
}
