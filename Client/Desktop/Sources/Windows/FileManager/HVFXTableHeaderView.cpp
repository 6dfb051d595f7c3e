/*
 * Draws the headers from the table's own columns and turns clicks into sort requests. A mouse
 * press is converted to the header's coordinates, matched to a column by columnAtX and passed to
 * clickColumn, which updates the indicator and then calls the action. Drawing and hit testing walk
 * the column widths in the same way and must stay in step, or clicks would land on a different
 * column than the one seen.
 */
#include "Client/Desktop/Sources/Windows/FileManager/HVFXTableHeaderView.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Models/UI/HVGraphics.h"
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"

#include <algorithm>

const YClassName HVFXTableHeaderView::kClassName = "HVFXTableHeaderView";

void* HVFXTableHeaderView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVFXTableHeaderView::setSortIndicator(const std::string& identifier, bool ascending)
{
    sorted_ = identifier;
    ascending_ = ascending;
    setNeedsDisplay();
}

std::string HVFXTableHeaderView::columnAtX(double x) const
{
    if (!table_ || x < 0) return {};
    const auto& columns = table_->tableColumns();
    double left = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        // The last column takes what is left of the width, as in the table.
        const bool last = i + 1 == columns.size();
        // With widths 22, 260 and 100 in a header 400 wide, x = 25 falls in the second column (22
        // to 282), and x = 390 still belongs to the third, although its own width ends at 382.
        if (x < left + columns[i]->width() || (last && x < frame().width)) return columns[i]->identifier()->UTF8String();
        left += columns[i]->width();
    }
    return {};
}

void HVFXTableHeaderView::clickColumn(const std::string& identifier)
{
    // This also swallows the empty identifier columnAtX gives for a click outside the columns, as
    // long as the sortable set holds no empty name.
    if (!sortable_.count(identifier)) return;
    // The indicator changes first because the action is passed the new ascending_. With "Name"
    // ascending, a click on "Name" gives descending, and one on "Size" gives ascending.
    setSortIndicator(identifier, identifier == sorted_ ? !ascending_ : true);
    if (action_) action_(YString::stringWithUTF8String(identifier.c_str()).get(), ascending_);
}

void HVFXTableHeaderView::mouseDown(const HVEvent& event)
{
    clickColumn(columnAtX(convertPointFromWindow(event.locationInWindow).x));
}

void HVFXTableHeaderView::drawRect(HVGraphics& graphics, YRect)
{
    const YRect bounds{0, 0, frame().width, frame().height};
    const bool dark = HVColor::isDarkTheme();
    const HVColorValue line = dark ? HVColorValue{0.35, 0.35, 0.35, 1} : HVColorValue{0.78, 0.78, 0.78, 1};
    graphics.fillRect(bounds, dark ? HVColorValue{0.2, 0.2, 0.2, 1} : HVColorValue{0.95, 0.95, 0.95, 1});
    graphics.strokeLine(YPoint{0, 0.5}, YPoint{bounds.width, 0.5}, line, 1);
    if (!table_) return;
    HVTextStyle style;
    style.fontSize = 11;
    style.color = dark ? HVColorValue{0.85, 0.85, 0.85, 1} : HVColorValue{0.2, 0.2, 0.2, 1};
    style.truncatesTail = true;
    const auto& columns = table_->tableColumns();
    double left = 0;
    for (size_t i = 0; i < columns.size(); ++i) {
        const bool last = i + 1 == columns.size();
        // The clamp matters when the earlier columns are already wider than the header: the last
        // one then gets no width instead of a negative one.
        const double width = last ? std::max(bounds.width - left, 0.0) : columns[i]->width();
        std::string title = columns[i]->title() ? columns[i]->title()->UTF8String() : "";
        if (columns[i]->identifier()->UTF8String() == sorted_ && !title.empty())
            title += ascending_ ? " \u25B2" : " \u25BC";
        if (!title.empty())
            graphics.drawText(YString::stringWithUTF8String(title.c_str()).get(),
                              YRect{left + 4, 0, std::max(width - 8, 0.0), bounds.height}, style);
        if (!last) graphics.strokeLine(YPoint{left + width - 0.5, 3}, YPoint{left + width - 0.5, bounds.height - 3}, line, 1);
        left += width;
    }
}
