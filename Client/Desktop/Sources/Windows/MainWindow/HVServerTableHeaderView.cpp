#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableHeaderView.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableColumn.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableHeaderCell.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableViewController.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"

#include <cmath>

const YClassName HVServerTableHeaderView::kClassName = "HVServerTableHeaderView";

void* HVServerTableHeaderView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

HVServerTableColumn* HVServerTableHeaderView::columnAt(int64_t index) const
{
    if (!m_controller || index < 0) return nullptr;
    std::vector<HVServerTableColumn*> columns = m_controller->columns();
    return size_t(index) < columns.size() ? columns[size_t(index)] : nullptr;
}

int64_t HVServerTableHeaderView::columnAtPoint(YPoint point) const
{
    HVServerTableView* table = m_controller ? m_controller->tableView() : nullptr;
    if (!table) return -1;
    std::vector<HVServerTableColumn*> columns = m_controller->columns();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i]->isHidden()) continue;
        const YRect band = table->rectOfColumn(i);
        if (point.x >= band.x && point.x < band.x + band.width + table->intercellSpacing()) return int64_t(i);
    }
    return -1;
}

int64_t HVServerTableHeaderView::dividerAtPoint(YPoint point) const
{
    HVServerTableView* table = m_controller ? m_controller->tableView() : nullptr;
    if (!table) return -1;
    std::vector<HVServerTableColumn*> columns = m_controller->columns();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i]->isHidden()) continue;
        const double edge = table->rectOfColumn(i).x + columns[i]->width() + table->intercellSpacing() / 2;
        if (std::fabs(point.x - edge) <= kDividerGrip) return int64_t(i);
    }
    return -1;
}

void HVServerTableHeaderView::drawRect(HVGraphics& graphics, YRect)
{
    const YRect all = bounds();
    graphics.fillRect(all, HVColor::statusBarBackgroundColor());
    graphics.setAntialiasing(false);
    // The line under the header (bottom-left points: y 0 is the bottom edge).
    graphics.strokeLine(YPoint{0, 0.5}, YPoint{all.width, 0.5}, HVColor::separatorColor(), 1);
    HVServerTableView* table = m_controller ? m_controller->tableView() : nullptr;
    if (!table) return;
    std::vector<HVServerTableColumn*> columns = m_controller->columns();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i]->isHidden()) continue;
        const YRect band = table->rectOfColumn(i);
        const YRect cell{band.x, 1, band.width, all.height - 1};
        HVServerTableHeaderCell::drawInteriorWithFrame(graphics, cell, columns[i], m_controller);
        const double edge = std::floor(band.x + columns[i]->width() + table->intercellSpacing() / 2) + 0.5;
        graphics.setAntialiasing(false);
        graphics.strokeLine(YPoint{edge, 4}, YPoint{edge, all.height - 4}, HVColor::separatorColor(), 1);
    }
}

void HVServerTableHeaderView::mouseDown(const HVEvent& event)
{
    const YPoint point = convertPointFromWindow(event.locationInWindow);
    m_dragged = false;
    m_pressedColumn = -1;
    m_resizedColumn = dividerAtPoint(point);
    if (HVServerTableColumn* column = columnAt(m_resizedColumn)) {
        if (event.clickCount == 2) {
            resizeColumn(column, m_controller->tableViewSizeToFitWidthOfColumn(m_resizedColumn));
            m_resizedColumn = -1;
            return;
        }
        m_originX = point.x;
        m_originWidth = column->width();
        return;
    }
    m_pressedColumn = columnAtPoint(point);
}

void HVServerTableHeaderView::mouseDragged(const HVEvent& event)
{
    m_dragged = true;
    HVServerTableColumn* column = columnAt(m_resizedColumn);
    if (!column) return;
    const YPoint point = convertPointFromWindow(event.locationInWindow);
    resizeColumn(column, m_originWidth + std::round(point.x - m_originX));
}

void HVServerTableHeaderView::mouseUp(const HVEvent& event)
{
    const YPoint point = convertPointFromWindow(event.locationInWindow);
    HVServerTableColumn* pressed = columnAt(m_pressedColumn);
    if (pressed && !m_dragged && columnAtPoint(point) == m_pressedColumn) sortByColumn(pressed);
    m_pressedColumn = -1;
    m_resizedColumn = -1;
}

void HVServerTableHeaderView::sortByColumn(HVServerTableColumn* column)
{
    if (!column->sortKey()) return;
    const std::string key = column->sortKey()->UTF8String();
    std::vector<HVServerTableSortDescriptor> descriptors = m_controller->sortDescriptors();
    // The primary key again turns its order round; another key becomes the primary one.
    HVServerTableSortDescriptor first{key, true};
    if (!descriptors.empty() && descriptors.front().key == key) first.ascending = !descriptors.front().ascending;
    std::vector<HVServerTableSortDescriptor> next{first};
    for (const HVServerTableSortDescriptor& older : descriptors)
        if (older.key != key) next.push_back(older);
    m_controller->tableViewSortDescriptorsDidChange(next);
    setNeedsDisplay();
}

void HVServerTableHeaderView::resizeColumn(HVServerTableColumn* column, double width)
{
    const double before = column->width();
    column->setClampedWidth(width);
    if (column->width() == before) return;
    m_controller->tableViewColumnDidResize(column, column->width());
    if (HVServerTableView* table = m_controller->tableView()) {
        table->setNeedsLayout();
        table->setNeedsDisplay();
    }
    setNeedsDisplay();
}
