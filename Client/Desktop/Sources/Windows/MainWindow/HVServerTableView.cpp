/*
 * Turns keys, right clicks and menu commands on the server table into calls on its delegate, and
 * works out where columns and cells lie. Each key or command that is not handled here goes on to
 * HVTableView. The delegate is a plain pointer that may be null, so it is tested before each use.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableView.h"

#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableColumn.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

#include <algorithm>

const YClassName HVServerTableView::kClassName = "HVServerTableView";

namespace {
// Virtual key codes of a Mac keyboard, compared with the event's keyCode.
constexpr int32_t kHVServerTableDeleteKey = 51;
constexpr int32_t kHVServerTableForwardDeleteKey = 117;
constexpr int32_t kHVServerTableReturnKey = 36;
constexpr int32_t kHVServerTableEnterKey = 76;
constexpr int32_t kHVServerTableF2Key = 120;
}

HVServerTableView::HVServerTableView(YRect frame) : HVTableView(frame) { setEditsOnClick(false); }

void* HVServerTableView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTableView::cast(name);
}

void HVServerTableView::keyDown(const HVEvent& event)
{
    if (m_serverDelegate) {
        if (event.keyCode == kHVServerTableDeleteKey || event.keyCode == kHVServerTableForwardDeleteKey) {
            // When the delegate refuses removal, nothing returns here and the key reaches the base
            // class below.
            if (m_serverDelegate->tableViewCanDelete(this)) {
                deleteSelection();
                return;
            }
        } else if (event.keyCode == kHVServerTableReturnKey || event.keyCode == kHVServerTableEnterKey) {
            m_serverDelegate->tableViewDefaultAction(this);
            return;
        } else if (event.keyCode == kHVServerTableF2Key && !(event.modifierFlags & (kHVEventModifierShift | kHVEventModifierControl | kHVEventModifierOption | kHVEventModifierCommand))) {
            m_serverDelegate->tableViewRenameAction(this);
            return;
        }
    }
    HVTableView::keyDown(event);
}

// Does not ask whether removal is allowed: keyDown asks first, and other callers have
// validateDelete.
void HVServerTableView::deleteSelection()
{
    if (m_serverDelegate) m_serverDelegate->tableViewDeleteAction(this);
}

bool HVServerTableView::validateDelete() const
{
    return m_serverDelegate && m_serverDelegate->tableViewCanDelete(const_cast<HVServerTableView*>(this));
}

YSmartPtr<HVMenu> HVServerTableView::menuForPoint(YPoint point)
{
    if (!m_serverDelegate) return nullptr;
    const int64_t row = rowAtPoint(point);
    // A click inside the selection keeps it: with rows 2 to 4 selected, a right click on 3 leaves
    // all three. Selecting comes before the menu is requested, so the delegate sees the new
    // selection.
    if (row >= 0 && row < numberOfRows() && !isRowSelected(row)) selectRowIndexes({row}, false);
    return m_serverDelegate->tableViewContextMenu(this);
}

void HVServerTableView::rightMouseDown(const HVEvent& event)
{
    // Holds a reference for the whole call, since a menu command may release the table.
    YSmartPtr<HVServerTableView> keep(this);
    if (HVUIWindow* owner = window()) owner->makeFirstResponder(this);
    const YPoint point = convertPointFromWindow(event.locationInWindow);
    if (YSmartPtr<HVMenu> menu = menuForPoint(point)) HVUIBackend::shared()->popUpContextMenu(menu.get(), this, point);
}

bool HVServerTableView::validateAction(std::string_view selector, bool* enabled) const
{
    if (selector != "selectAll:") return HVTableView::validateAction(selector, enabled);
    *enabled = allowsMultipleSelection() && numberOfRows() > 0;
    return true;
}

bool HVServerTableView::performAction(std::string_view selector, YObject* sender)
{
    if (selector != "selectAll:") return HVTableView::performAction(selector, sender);
    // Returns true although nothing is selected, so the command counts as handled.
    if (!allowsMultipleSelection()) return true;
    std::vector<int64_t> rows;
    for (int64_t row = 0; row < numberOfRows(); ++row) rows.push_back(row);
    selectRowIndexes(rows, false);
    return true;
}

void HVServerTableView::tile()
{
    HVTableView::tile();
    // A pass without width is held back, as the delegate fits its columns to the table's width.
    if (frame().width > 0 && m_serverDelegate) m_serverDelegate->tableViewFinallyLaidOut();
}

YRect HVServerTableView::cellFrame(size_t column, int64_t row) const
{
    const YRect band = rectOfRow(row);
    const YRect across = rectOfColumn(column);
    return YRect{across.x, band.y, across.width, band.height};
}

// A hidden column adds neither width nor spacing to x. With widths 100, 50 (hidden) and 80,
// spacing 3 and a table 300 wide, column 2 starts at 103 and is stretched to 197. The last shown
// column never gets less than its own width.
YRect HVServerTableView::rectOfColumn(size_t column) const
{
    const YRect band{0, 0, bounds().width, bounds().height};
    const auto& columns = tableColumns();
    auto hidden = [&columns](size_t index) {
        const HVServerTableColumn* own = YCastPtr<HVServerTableColumn>(columns[index].get());
        return own && own->isHidden();
    };
    double x = 0;
    for (size_t i = 0; i < column && i < columns.size(); ++i)
        if (!hidden(i)) x += columns[i]->width() + m_intercellSpacing;
    if (column >= columns.size()) return YRect{x, band.y, 0, band.height};
    if (hidden(column)) return YRect{x, band.y, 0, band.height};
    bool last = true;
    for (size_t i = column + 1; i < columns.size(); ++i)
        if (!hidden(i)) last = false;
    const double width = last ? std::max(band.width - x, columns[column]->width()) : columns[column]->width();
    return YRect{x, band.y, width, band.height};
}
