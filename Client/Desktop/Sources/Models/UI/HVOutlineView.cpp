/*
 * Flattens the data source's tree into rows_, one entry per visible item with its level, so that
 * the table can work with plain row numbers. The source functions turn a row number back into its
 * item and ask the data source or the delegate about it. Expansion is held apart from the rows, in
 * expanded_, keyed by the item's address. Expanding and collapsing change that map and then call
 * rebuild, which reloads the table and finds the selected items again in the new rows.
 */
#include "Client/Desktop/Sources/Models/UI/HVOutlineView.h"

#include "RizuDuvadudova/YMutableArray.h"

#include <algorithm>

const YClassName HVOutlineView::kClassName = "HVOutlineView";

namespace {

// Deeper than any outline the program shows: a data source that answers an item as its own
// descendant stops here instead of running on.
constexpr int64_t kMaximumLevel = 64;
constexpr int32_t kLeftArrowKeyCode = 123;
constexpr int32_t kRightArrowKeyCode = 124;

} // namespace

void* HVOutlineView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVTableView::cast(name);
}

void HVOutlineView::addChildren(YObject* item, int64_t level)
{
    // Rows are added depth first, so an expanded item's children follow it directly: A holding A1,
    // then B, gives levels 0, 1, 0. An item in expanded_ that is no longer expandable keeps its
    // entry but shows no children.
    if (!outlineSource_ || level > kMaximumLevel) return;
    int64_t count = outlineSource_->outlineViewNumberOfChildrenOfItem(this, item);
    for (int64_t index = 0; index < count; ++index) {
        YSmartPtr<YObject> child = outlineSource_->outlineViewChildOfItem(this, index, item);
        if (!child) continue;
        rows_.push_back(Row{child, level});
        if (isItemExpanded(child.get()) && expandable(child.get())) addChildren(child.get(), level + 1);
    }
}

// False without a data source, which is why expandAll can use the source unchecked after this
// test.
bool HVOutlineView::expandable(YObject* item) { return outlineSource_ && outlineSource_->outlineViewIsItemExpandable(this, item); }

void HVOutlineView::prepareRows()
{
    rows_.clear();
    addChildren(nullptr, 0);
}

YObject* HVOutlineView::itemAtRow(int64_t row) const
{
    return row >= 0 && row < static_cast<int64_t>(rows_.size()) ? rows_[static_cast<size_t>(row)].item.get() : nullptr;
}

int64_t HVOutlineView::rowForItem(const YObject* item) const
{
    // Items are matched by address, not by equality, so the data source must answer the same
    // object for an item each time. An item shown twice gives its first row.
    for (size_t row = 0; row < rows_.size(); ++row)
        if (rows_[row].item.get() == item) return static_cast<int64_t>(row);
    return -1;
}

int64_t HVOutlineView::levelForRow(int64_t row) const
{
    return row >= 0 && row < static_cast<int64_t>(rows_.size()) ? rows_[static_cast<size_t>(row)].level : -1;
}

YSmartPtr<HVView> HVOutlineView::sourceCellView(HVTableColumn* column, int64_t row)
{
    return outlineDelegate_ ? outlineDelegate_->outlineViewViewForTableColumnItem(this, column, itemAtRow(row)) : nullptr;
}

YSmartPtr<HVTableRowView> HVOutlineView::sourceRowView(int64_t row)
{
    return outlineDelegate_ ? outlineDelegate_->outlineViewRowViewForItem(this, itemAtRow(row)) : nullptr;
}

double HVOutlineView::sourceRowHeight(int64_t row)
{
    return outlineDelegate_ ? outlineDelegate_->outlineViewHeightOfRowByItem(this, itemAtRow(row)) : -1;
}

bool HVOutlineView::sourceShouldSelectRow(int64_t row)
{
    return !outlineDelegate_ || outlineDelegate_->outlineViewShouldSelectItem(this, itemAtRow(row));
}

void HVOutlineView::selectionDidChange()
{
    // Silent while rebuild resets the selection, since row numbers change there even when the
    // selected items do not.
    if (outlineDelegate_ && !rebuilding_) outlineDelegate_->outlineViewSelectionDidChange(this);
}

YRect HVOutlineView::cellFrame(size_t column, int64_t row) const
{
    YRect frame = HVTableView::cellFrame(column, row);
    if (column != 0) return frame;
    // The outline column: the row's level as indentation, after the disclosure area.
    double indent = indentation_ * static_cast<double>(levelForRow(row) + 1);
    // With 16 points per level, a cell at level 2 moves right by 48. A row out of range has level
    // -1 and so no indentation.
    frame.x += indent;
    frame.width = std::max(0.0, frame.width - indent);
    return frame;
}

void HVOutlineView::rebuild()
{
    // Holds the items themselves, because reloading replaces the rows that may be keeping them
    // alive.
    std::vector<YSmartPtr<YObject>> selected;
    for (int64_t row : selectedRowIndexes()) selected.push_back(itemAtRow(row));
    // The rows move under the selection: it is set again on the items, and the delegate hears
    // of it only when an item went out of sight.
    rebuilding_ = true;
    reloadData();
    std::vector<int64_t> rows;
    for (const YSmartPtr<YObject>& item : selected)
        if (int64_t row = rowForItem(item.get()); row >= 0) rows.push_back(row);
    setSelection(rows);
    rebuilding_ = false;
    // Fewer rows than items means some selected item is hidden now. The flag is cleared first, or
    // this call would be silent too.
    if (rows.size() != selected.size()) selectionDidChange();
}

void HVOutlineView::expandAll(YObject* item, int64_t depth)
{
    if (depth > kMaximumLevel || !expandable(item)) return;
    // A refusal leaves out the whole branch, as the children are reached only through their
    // parent. Only expanded_ changes here; the caller rebuilds once for all of it.
    if (outlineDelegate_ && !outlineDelegate_->outlineViewShouldExpandItem(this, item)) return;
    expanded_[item] = item;
    int64_t count = outlineSource_->outlineViewNumberOfChildrenOfItem(this, item);
    for (int64_t index = 0; index < count; ++index)
        if (YSmartPtr<YObject> child = outlineSource_->outlineViewChildOfItem(this, index, item)) expandAll(child.get(), depth + 1);
}

void HVOutlineView::expandItem(YObject* item, bool expandChildren)
{
    if (!item || !expandable(item)) return;
    if (expandChildren) {
        expandAll(item, 0);
    } else {
        // An item already open returns before the delegate is asked, and no rebuild is spent on
        // it.
        if (isItemExpanded(item) || (outlineDelegate_ && !outlineDelegate_->outlineViewShouldExpandItem(this, item))) return;
        expanded_[item] = item;
    }
    rebuild();
}

void HVOutlineView::collapseItem(YObject* item)
{
    if (!isItemExpanded(item)) return;
    if (outlineDelegate_ && !outlineDelegate_->outlineViewShouldCollapseItem(this, item)) return;
    // Only this item's entry goes. Expanded items below it keep theirs, so they show open again
    // when it is next expanded.
    expanded_.erase(item);
    rebuild();
}

bool HVOutlineView::handleKey(const HVEvent& event)
{
    if (event.keyCode != kLeftArrowKeyCode && event.keyCode != kRightArrowKeyCode) return HVTableView::handleKey(event);
    YObject* item = itemAtRow(selectedRow());
    // The arrow keys count as handled even when no item is selected, so the table does not see
    // them.
    if (!item) return true;
    // Collapsing drops the entry in expanded_ and rebuilding drops the row, and either may hold
    // the last reference to the item.
    YSmartPtr<YObject> keep(item);
    if (event.keyCode == kRightArrowKeyCode) expandItem(item, (event.modifierFlags & kHVEventModifierOption) != 0);
    else collapseItem(item);
    return true;
}

bool HVOutlineView::sourceWriteRows(const std::vector<int64_t>& rows, HVDragPasteboard* pasteboard)
{
    if (!outlineSource_) return false;
    YSmartPtr<YMutableArray> items = YMutableArray::array();
    for (int64_t row : rows)
        if (YObject* item = itemAtRow(row)) items->addObject(item);
    return outlineSource_->outlineViewWriteItemsToPasteboard(this, items.get(), pasteboard);
}

void HVOutlineView::dropTarget(int64_t row, HVTableViewDropOperation operation, YObject** item, int64_t* childIndex) const
{
    const int64_t count = static_cast<int64_t>(rows_.size());
    if (operation == HVTableViewDropOperation::on && row >= 0 && row < count) {
        *item = itemAtRow(row);
        *childIndex = -1;
        return;
    }
    // Above a row: its earlier siblings are counted back to the parent's row.
    int64_t level = row < count ? rows_[static_cast<size_t>(row)].level : 0;
    int64_t index = 0;
    // Take the rows A, A1, A2, B at levels 0, 1, 1, 0. Above A2 the walk counts A1 and stops at A:
    // parent A, index 1. Above B it passes A2 and A1 uncounted, counts A and runs off the top: the
    // root, index 1. Below B it counts B and A: the root, index 2.
    int64_t at = std::min(row, count) - 1;
    for (; at >= 0 && rows_[static_cast<size_t>(at)].level >= level; --at)
        if (rows_[static_cast<size_t>(at)].level == level) ++index;
    *item = at >= 0 ? rows_[static_cast<size_t>(at)].item.get() : nullptr;
    *childIndex = index;
}

uint64_t HVOutlineView::sourceValidateDrop(const HVDraggingInfo& info, int64_t row, HVTableViewDropOperation operation)
{
    if (!outlineSource_) return kHVDragOperationNone;
    YObject* item = nullptr;
    int64_t childIndex = -1;
    dropTarget(row, operation, &item, &childIndex);
    return outlineSource_->outlineViewValidateDrop(this, info, item, childIndex);
}

bool HVOutlineView::sourceAcceptDrop(const HVDraggingInfo& info, int64_t row, HVTableViewDropOperation operation)
{
    if (!outlineSource_) return false;
    YObject* item = nullptr;
    int64_t childIndex = -1;
    // The same translation as in sourceValidateDrop, so for the same rows and proposal the drop
    // lands on the item and index that were validated.
    dropTarget(row, operation, &item, &childIndex);
    return outlineSource_->outlineViewAcceptDrop(this, info, item, childIndex);
}
