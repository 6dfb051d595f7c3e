/*
 * Frames a table by hand: setDocumentView puts the table in as a subview, layout places it under
 * the header band, and drawRect paints the border, the titles and the dividers. Layout and drawing
 * share kHeaderHeight and have to agree on it.
 */
#include "Client/Desktop/Sources/Windows/Preferences/HVKeyMapTableScrollView.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"

const YClassName HVKeyMapTableScrollView::kClassName = "HVKeyMapTableScrollView";

void* HVKeyMapTableScrollView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVKeyMapTableScrollView::setDocumentView(HVTableView* table)
{
    if (m_table) m_table->removeFromSuperview();
    m_table = table;
    if (table) addSubview(table);
    setNeedsLayout();
}

void HVKeyMapTableScrollView::layout()
{
    if (!m_table) return;
    YRect frame = bounds();
    // In a view of 200 by 100 the table gets 198 by 79 at (1, 1), so its top meets the header's
    // lower edge at 100 - 1 - 19 = 80.
    m_table->setFrame(YRect{1, 1, frame.width - 2, frame.height - 2 - kHeaderHeight});
}

void HVKeyMapTableScrollView::drawRect(HVGraphics& graphics, YRect)
{
    YRect frame = bounds();
    // Inset by a half, so the line of width 1 lies wholly inside the bounds.
    graphics.strokeRect(YRect{0.5, 0.5, frame.width - 1, frame.height - 1}, HVColor::separatorColor(), 1);
    double headerBottom = frame.height - 1 - kHeaderHeight;
    graphics.strokeLine(YPoint{1, headerBottom}, YPoint{frame.width - 1, headerBottom}, HVColor::separatorColor(), 1);
    if (!m_table) return;
    HVTextStyle style;
    style.fontSize = 10;
    style.color = HVColor::serversListSubtitleTextColor();
    double x = 1;
    const std::vector<YSmartPtr<HVTableColumn>>& columns = m_table->tableColumns();
    for (size_t i = 0; i < columns.size(); ++i) {
        bool last = i + 1 == columns.size();
        // The last column's title takes whatever width is left, and no divider follows it.
        double width = last ? frame.width - 1 - x : columns[i]->width();
        graphics.drawText(columns[i]->title(), YRect{x + 6, headerBottom + 2, width - 8, kHeaderHeight - 3}, style);
        if (!last)
            graphics.strokeLine(YPoint{x + width, headerBottom + 3}, YPoint{x + width, frame.height - 4},
                                HVColor::separatorColor(), 1);
        x += width;
    }
}
