/*
 * Shows a data source's rows, building views as they come into sight. measureRows() turns row
 * heights into running tops in rowTops_, from which frames, hit tests and drop positions are read.
 * On a scroll or layout, tile() gives the views of rows out of sight back to pool_ and has
 * makeRow() ask the delegate for new ones, recorded in live_. Selection changes by click or key go
 * through setSelection(), which tells the delegate last. The delegate and data source may call
 * back into the table, so several methods hold a reference to it meanwhile.
 */
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"

#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "RizuDuvadudova/YTimer.h"

#include <algorithm>

const YClassName HVTableView::kClassName = "HVTableView";

namespace {

constexpr int32_t kDownArrowKeyCode = 125;
constexpr int32_t kUpArrowKeyCode = 126;

YmKeyEvent keyRuleEvent(const HVEvent& event)
{
    return YmKeyEvent{static_cast<uint16_t>(event.keyCode), event.isARepeat};
}

} // namespace

HVTableView::HVTableView(YRect frame) : HVScrollableView(frame), keyRule_(YMake<YmTableView>()) {}

HVTableView::~HVTableView()
{
    // A waiting edit timer must not fire for a table that is gone.
    if (editTimer_) editTimer_->invalidate();
}

void* HVTableView::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVScrollableView::cast(name);
}

void HVTableView::addTableColumn(HVTableColumn* column)
{
    if (!column) return;
    resetRows();
    columns_.push_back(column);
    reloadData();
}

void HVTableView::removeTableColumn(HVTableColumn* column)
{
    auto found = std::find_if(columns_.begin(), columns_.end(),
                              [column](const YSmartPtr<HVTableColumn>& held) { return held.get() == column; });
    if (found == columns_.end()) return;
    YSmartPtr<HVTableColumn> keep = *found;
    resetRows();
    columns_.erase(found);
    reloadData();
}

HVTableColumn* HVTableView::tableColumnWithIdentifier(const YString* identifier) const
{
    // The first match wins when identifiers repeat, and a null identifier matches no column.
    for (const YSmartPtr<HVTableColumn>& column : columns_)
        if (identifier && column->identifier()->isEqualToString(identifier)) return column.get();
    return nullptr;
}

// A negative count is taken as 0, which measureRows() needs before it casts the count to size_t.
int64_t HVTableView::sourceRowCount() { return dataSource_ ? std::max<int64_t>(0, dataSource_->numberOfRowsInTableView(this)) : 0; }

YSmartPtr<HVView> HVTableView::sourceCellView(HVTableColumn* column, int64_t row)
{
    return delegate_ ? delegate_->tableViewViewForTableColumnRow(this, column, row) : nullptr;
}

YSmartPtr<HVTableRowView> HVTableView::sourceRowView(int64_t row)
{
    return delegate_ ? delegate_->tableViewRowViewForRow(this, row) : nullptr;
}

// Without a delegate the height is -1, which measureRows() replaces with rowHeight_.
double HVTableView::sourceRowHeight(int64_t row) { return delegate_ ? delegate_->tableViewHeightOfRow(this, row) : -1; }

bool HVTableView::sourceShouldSelectRow(int64_t row) { return !delegate_ || delegate_->tableViewShouldSelectRow(this, row); }

void HVTableView::selectionDidChange()
{
    if (delegate_) delegate_->tableViewSelectionDidChange(this);
}

void HVTableView::resetRows()
{
    // The row numbers are copied first because giveBackRow() erases from live_, which would upset
    // a loop over it.
    std::vector<int64_t> shown;
    for (const auto& entry : live_) shown.push_back(entry.first);
    for (int64_t row : shown) giveBackRow(row);
    prepareRows();
    measureRows();
}

void HVTableView::measureRows()
{
    int64_t count = sourceRowCount();
    // One entry more than there are rows: each row's top, then the end of the last. Heights 20 and
    // -1 with a rowHeight_ of 24 give 0, 20, 44. The leading 0 stays even without rows, so
    // contentHeight() can read back().
    rowTops_.assign(1, 0);
    rowTops_.reserve(static_cast<size_t>(count) + 1);
    for (int64_t row = 0; row < count; ++row) {
        double height = sourceRowHeight(row);
        rowTops_.push_back(rowTops_.back() + (height >= 0 ? height : rowHeight_));
    }
}

void HVTableView::noteHeightOfRowsWithIndexesChanged()
{
    YSmartPtr<HVTableView> keep(this);
    measureRows();
    // Clamps the offset to the new height and tiles; naming the class skips a subclass's layout().
    // Live rows keep their views and only get new frames.
    HVScrollableView::layout();
    setNeedsDisplay();
}

void HVTableView::reloadData()
{
    YSmartPtr<HVTableView> keep(this);
    resetRows();
    // The selection is held as row numbers, so only those past the new end drop out: 1 and 4 with
    // three rows left become 1. This comes before layout() because the rows made there are styled
    // from selection_.
    std::vector<int64_t> kept;
    for (int64_t row : selection_)
        if (row < numberOfRows()) kept.push_back(row);
    bool changed = kept != selection_;
    selection_ = std::move(kept);
    HVScrollableView::layout();
    setNeedsDisplay();
    // Told last, when the rows, the views and the selection agree again.
    if (changed) selectionDidChange();
}

double HVTableView::contentHeight() const { return rowTops_.back(); }

YRect HVTableView::rectOfRow(int64_t row) const
{
    if (row < 0 || row >= numberOfRows()) return YRect{};
    double top = rowTops_[static_cast<size_t>(row)];
    return viewRectForContent(0, top, frame().width, rowTops_[static_cast<size_t>(row) + 1] - top);
}

int64_t HVTableView::rowAtPoint(YPoint point) const
{
    double top = contentTopAt(point);
    if (top < 0 || top >= contentHeight() || point.x < 0 || point.x >= frame().width) return -1;
    // Finds the first top beyond the point; the row before it holds the point. With tops 0, 20, 50
    // a point at 20 finds 50 and gives row 1, so a boundary belongs to the lower row.
    auto after = std::upper_bound(rowTops_.begin(), rowTops_.end(), top);
    return static_cast<int64_t>(after - rowTops_.begin()) - 1;
}

YRect HVTableView::cellFrame(size_t column, int64_t row) const
{
    YRect band = rectOfRow(row);
    double x = 0;
    for (size_t i = 0; i < column && i < columns_.size(); ++i) x += columns_[i]->width();
    bool last = column + 1 >= columns_.size();
    // The last column takes the rest of the row but never less than its own width. Two columns of
    // 100 in a view of 300 give it 200; in a view of 150 it keeps 100 and runs past the edge.
    // Without columns the one cell spans the row.
    double width = last ? std::max(band.width - x, columns_.empty() ? band.width : columns_[column]->width())
                        : columns_[column]->width();
    return YRect{x, band.y, width, band.height};
}

void HVTableView::scrollRowToVisible(int64_t row)
{
    if (row < 0 || row >= numberOfRows()) return;
    double top = rowTops_[static_cast<size_t>(row)];
    scrollBandToVisible(top, rowTops_[static_cast<size_t>(row) + 1] - top);
}

size_t HVTableView::liveViewCount() const
{
    size_t count = 0;
    // Counts cell views only: row views are left out, as are cells for which the delegate gave
    // none.
    for (const auto& entry : live_)
        for (const YSmartPtr<HVView>& view : entry.second.cells) count += view ? 1 : 0;
    return count;
}

HVTableRowView* HVTableView::rowViewAtRow(int64_t row) const
{
    auto found = live_.find(row);
    return found == live_.end() ? nullptr : found->second.rowView.get();
}

YSmartPtr<HVView> HVTableView::makeViewWithIdentifier(const YString* identifier, YObject*) { return pool_.take(identifier); }

void HVTableView::giveBack(YSmartPtr<HVView> view)
{
    if (!view) return;
    view->removeFromSuperview();
    // Style and selection are reset before pooling, so that a view taken for another row does not
    // bring the old row's look along.
    view->setBackgroundStyle(kHVBackgroundStyleNormal);
    if (auto* rowView = YCastPtr<HVTableRowView>(view.get())) rowView->setSelected(false);
    // Taken before the move: the order in which arguments are evaluated is not fixed, so view
    // could be empty by the time its identifier was read.
    HVView* given = view.get();
    pool_.put(std::move(view), given->identifier());
}

void HVTableView::giveBackRow(int64_t row)
{
    auto found = live_.find(row);
    if (found == live_.end()) return;
    // The row leaves live_ before its views are taken down, so a lookup made meanwhile finds it
    // gone already.
    ShownRow shown = std::move(found->second);
    live_.erase(found);
    giveBack(std::move(shown.rowView));
    for (YSmartPtr<HVView>& view : shown.cells) giveBack(std::move(view));
}

void HVTableView::makeRow(int64_t row)
{
    size_t columns = std::max<size_t>(1, columns_.size());
    // The entry goes in before the delegate is asked. It marks the row as being made, and its
    // absence after a call tells that the row was given back. A table without columns still gets
    // one cell, asked for with a null column.
    live_[row].cells.resize(columns);
    // The row view first, so that the cells lie above it.
    if (YSmartPtr<HVTableRowView> rowView = sourceRowView(row)) {
        if (!live_.count(row)) return;
        rowView->setFrame(rectOfRow(row));
        addSubview(rowView.get());
        live_[row].rowView = rowView;
    }
    for (size_t column = 0; column < columns; ++column) {
        YSmartPtr<HVView> view = sourceCellView(columns_.empty() ? nullptr : columns_[column].get(), row);
        // The delegate may have been told to reload meanwhile: the row may be gone.
        if (!live_.count(row)) return;
        if (!view) continue;
        view->setFrame(cellFrame(column, row));
        addSubview(view.get());
        live_[row].cells[column] = view;
    }
    styleRow(row);
}

void HVTableView::styleRow(int64_t row)
{
    auto found = live_.find(row);
    if (found == live_.end()) return;
    // Read from selection_, so callers must store the new selection before they style rows.
    bool selected = isRowSelected(row);
    if (found->second.rowView) found->second.rowView->setSelected(selected);
    int64_t style = selected ? kHVBackgroundStyleEmphasized : kHVBackgroundStyleNormal;
    for (const YSmartPtr<HVView>& view : found->second.cells)
        if (view) view->setBackgroundStyle(style);
}

void HVTableView::tile()
{
    int64_t count = numberOfRows();
    double top = scrollOffset();
    double bottom = top + frame().height;
    // The last row whose top is at or above the visible top. With rows of 20, an offset of 50 and
    // a height of 60, first is 2 and end is 6, since row 5 starts at 100 and row 6 at 120, beyond
    // the bottom at 110.
    int64_t first = std::max<int64_t>(0, static_cast<int64_t>(std::upper_bound(rowTops_.begin(), rowTops_.end(), top) -
                                                              rowTops_.begin()) - 1);
    int64_t end = first;
    while (end < count && rowTops_[static_cast<size_t>(end)] < bottom) ++end;
    std::vector<int64_t> gone;
    for (const auto& entry : live_)
        if (entry.first < first || entry.first >= end) gone.push_back(entry.first);
    // Rows out of sight go back before new ones are made, so the delegate can take their views
    // from the pool again.
    for (int64_t row : gone) giveBackRow(row);
    for (int64_t row = first; row < end; ++row)
        if (!live_.count(row)) makeRow(row);
    // Frames are in view coordinates and depend on the offset, so rows that stay live must be
    // moved at each scroll too.
    for (const auto& entry : live_) {
        if (entry.second.rowView) entry.second.rowView->setFrame(rectOfRow(entry.first));
        const std::vector<YSmartPtr<HVView>>& cells = entry.second.cells;
        for (size_t column = 0; column < cells.size(); ++column)
            if (cells[column]) cells[column]->setFrame(cellFrame(column, entry.first));
    }
}

HVView* HVTableView::viewAtColumnRow(int64_t column, int64_t row, bool makeIfNecessary)
{
    if (row < 0 || row >= numberOfRows() || column < 0) return nullptr;
    if (!live_.count(row)) {
        if (!makeIfNecessary) return nullptr;
        // A row made here out of sight lasts until the next tile(), which gives it back to the
        // pool.
        makeRow(row);
    }
    // Looked up again because the delegate, asked by makeRow(), may have caused the row to be
    // given back.
    auto found = live_.find(row);
    if (found == live_.end() || static_cast<size_t>(column) >= found->second.cells.size()) return nullptr;
    return found->second.cells[static_cast<size_t>(column)].get();
}

bool HVTableView::isRowSelected(int64_t row) const { return std::binary_search(selection_.begin(), selection_.end(), row); }

void HVTableView::setSelection(std::vector<int64_t> rows)
{
    // Sorted, without duplicates and within the rows: isRowSelected() searches by halves and needs
    // this order. With four rows, 5, 2, 2, -1 becomes just 2.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int64_t row) { return row < 0 || row >= numberOfRows(); }),
               rows.end());
    if (rows == selection_) return;
    std::vector<int64_t> before = std::move(selection_);
    selection_ = std::move(rows);
    // Rows of both the old and the new selection are styled, after selection_ is replaced; those
    // without live views are passed over.
    for (int64_t row : before) styleRow(row);
    for (int64_t row : selection_) styleRow(row);
    setNeedsDisplay();
    selectionDidChange();
}

void HVTableView::selectRowIndexes(const std::vector<int64_t>& rows, bool extend)
{
    std::vector<int64_t> chosen = extend ? selection_ : std::vector<int64_t>{};
    chosen.insert(chosen.end(), rows.begin(), rows.end());
    // One row only: the one named last.
    if (!allowsMultipleSelection_ && chosen.size() > 1) chosen = {chosen.back()};
    // Read in the caller's order, before setSelection() sorts the rows; a later Shift click
    // extends from this row.
    if (!rows.empty()) anchorRow_ = rows.back();
    setSelection(std::move(chosen));
}

void HVTableView::userSelects(std::vector<int64_t> rows)
{
    // The delegate may refuse the change or rewrite the rows through the pointer, so the anchor is
    // taken from what it leaves.
    if (delegate_ && !delegate_->tableViewSelectionIndexesForProposedSelection(this, &rows)) return;
    if (!rows.empty()) anchorRow_ = rows.back();
    setSelection(std::move(rows));
}

void HVTableView::deselectAll()
{
    if (allowsEmptySelection_) setSelection({});
}

HVTextField* HVTableView::editableFieldAt(const HVEvent& event) const
{
    HVUIWindow* owner = window();
    HVView* hit = owner && owner->contentView() ? owner->contentView()->hitTest(event.locationInWindow) : nullptr;
    HVTextField* field = nullptr;
    // Walking up from the view that was hit, the first text field met is the innermost one. The
    // walk can also run past the table to the top of the window, hence the second walk below.
    for (HVView* view = hit; view && view != this; view = view->superview())
        if (!field) field = YCastPtr<HVTextField>(view);
    if (!field || !field->isEditable() || !field->isEnabled() || field->isBeingEdited()) return nullptr;
    // Only a field within this table.
    for (HVView* view = field->superview(); view; view = view->superview())
        if (view == this) return field->acceptsFirstResponder() ? field : nullptr;
    return nullptr;
}

void HVTableView::cancelPendingEdit()
{
    pendingEdit_ = nullptr;
    if (editTimer_) editTimer_->invalidate();
    editTimer_ = nullptr;
}

void HVTableView::editTimerFired(YTimer*)
{
    // The pending state is cleared before editing begins, so nothing that runs from editField()
    // finds an edit still waiting. The field may have left the window while the timer ran; it is
    // then not edited.
    YSmartPtr<HVTextField> field = pendingEdit_;
    editTimer_ = nullptr;
    pendingEdit_ = nullptr;
    if (field && field->window() == window()) editField(field.get());
}

void HVTableView::editField(HVTextField* field)
{
    HVUIWindow* owner = window();
    if (!field || !owner || field->window() != owner) return;
    YSmartPtr<HVTextField> keep(field);
    owner->makeFirstResponder(field);
    // The toolkit's field reports the begin when it takes the keyboard; one that did not yet
    // (a hidden window) begins here.
    field->userDidBeginEditing();
}

void HVTableView::mouseDown(const HVEvent& event)
{
    YSmartPtr<HVTableView> keep(this);
    if (HVUIWindow* owner = window()) owner->makeFirstResponder(this);
    int64_t row = rowAtPoint(convertPointFromWindow(event.locationInWindow));
    // Read before this click changes the selection: only a click on the row that was already the
    // sole selection may start an edit.
    const bool wasSelected = selection_.size() == 1 && selection_.front() == row;
    // The second press of a double click ends the edit that the first one left waiting.
    cancelPendingEdit();
    clickedRow_ = row;
    if (row < 0) {
        if (allowsEmptySelection_) userSelects({});
        // As AppKit's table, a double click below the rows is a double action with no clicked row.
        if (event.clickCount == 2 && doubleAction_) doubleAction_(this);
        return;
    }
    if (editsOnClick_ && wasSelected && event.clickCount == 1 &&
        !(event.modifierFlags & (kHVEventModifierSelectionToggle | kHVEventModifierShift)))
        pendingEdit_ = editableFieldAt(event);
    if (sourceShouldSelectRow(row)) {
        bool toggle = allowsMultipleSelection_ && (event.modifierFlags & kHVEventModifierSelectionToggle);
        bool range = allowsMultipleSelection_ && (event.modifierFlags & kHVEventModifierShift) && anchorRow_ >= 0;
        // The order of the cases matters. A toggle click on a selected row takes it out even with
        // Shift held, while on an unselected row Shift wins and selects a range.
        if (toggle && isRowSelected(row)) {
            std::vector<int64_t> rest = selection_;
            rest.erase(std::remove(rest.begin(), rest.end(), row), rest.end());
            // Taking out the last selected row is ignored when the table must keep a selection.
            if (!rest.empty() || allowsEmptySelection_) setSelection(std::move(rest));
        } else if (range) {
            std::vector<int64_t> rows;
            // With the anchor at 5, a Shift click on 2 selects 2 to 5 less the rows the delegate
            // refuses. The anchor stays at 5, so the next Shift click measures from the same row.
            for (int64_t r = std::min(anchorRow_, row); r <= std::max(anchorRow_, row); ++r)
                if (sourceShouldSelectRow(r)) rows.push_back(r);
            setSelection(std::move(rows));
        } else if (toggle) {
            selectRowIndexes({row}, toggle);
        } else {
            userSelects({row});
        }
    }
    // Runs even when the delegate refused to select the row; clickedRow_ holds which one it was.
    if (event.clickCount == 2 && doubleAction_) doubleAction_(this);
}

void HVTableView::mouseDragged(const HVEvent& event)
{
    if (clickedRow_ < 0) return HVScrollableView::mouseDragged(event);
    if (dragStarted_) return;
    // Set before the data source is asked, so a drag it refuses is not offered again at each move;
    // mouseUp() clears it.
    dragStarted_ = true;
    cancelPendingEdit();
    // Dragging a selected row takes the whole selection along, an unselected one goes alone.
    std::vector<int64_t> rows = isRowSelected(clickedRow_) ? selection_ : std::vector<int64_t>{clickedRow_};
    YSmartPtr<HVDragPasteboard> pasteboard = HVDragPasteboard::dragPasteboard();
    if (pasteboard && sourceWriteRows(rows, pasteboard.get())) beginDraggingSession(this);
}

void HVTableView::mouseUp(const HVEvent& event)
{
    dragStarted_ = false;
    if (pendingEdit_ && !editTimer_) {
        HVUIBackend* backend = HVUIBackend::shared();
        // The edit waits for the double-click interval after the release, which leaves time for a
        // second press to cancel it.
        editTimer_ = YTimer::scheduledTimer(YMakeSelectorMethod(this, &HVTableView::editTimerFired).get(), false,
                                            nullptr, backend ? backend->doubleClickInterval() : 0.5);
    }
    HVScrollableView::mouseUp(event);
}

void HVTableView::dropProposalAt(YPoint windowPoint, int64_t* row, HVTableViewDropOperation* operation) const
{
    YPoint point = convertPointFromWindow(windowPoint);
    *row = rowAtPoint(point);
    *operation = HVTableViewDropOperation::above;
    // A point on no row proposes a drop after the last row.
    if (*row < 0) {
        *row = numberOfRows();
        return;
    }
    double top = rowTops_[static_cast<size_t>(*row)];
    double height = rowTops_[static_cast<size_t>(*row) + 1] - top;
    double into = contentTopAt(point) - top;
    // In a row 20 high, the first 5 points mean above it, 5 up to 15 on it, and from 15 above the
    // next row. Below the last row's middle that next row equals the row count.
    if (into >= height * 0.75)
        ++*row;
    else if (into >= height * 0.25)
        *operation = HVTableViewDropOperation::on;
}

uint64_t HVTableView::draggingUpdated(const HVDraggingInfo& info)
{
    int64_t row = 0;
    HVTableViewDropOperation operation = HVTableViewDropOperation::on;
    dropProposalAt(info.draggingLocation(), &row, &operation);
    return sourceValidateDrop(info, row, operation);
}

bool HVTableView::performDragOperation(const HVDraggingInfo& info)
{
    int64_t row = 0;
    HVTableViewDropOperation operation = HVTableViewDropOperation::on;
    // Worked out afresh from the drop's position by the same rule as draggingUpdated(), so no
    // proposal is kept between the two.
    dropProposalAt(info.draggingLocation(), &row, &operation);
    return sourceAcceptDrop(info, row, operation);
}

bool HVTableView::sourceWriteRows(const std::vector<int64_t>& rows, HVDragPasteboard* pasteboard)
{
    return dataSource_ && dataSource_->tableViewWriteRowsWithIndexesToPasteboard(this, rows, pasteboard);
}

uint64_t HVTableView::sourceValidateDrop(const HVDraggingInfo& info, int64_t row, HVTableViewDropOperation operation)
{
    return dataSource_ ? dataSource_->tableViewValidateDrop(this, info, row, operation) : kHVDragOperationNone;
}

bool HVTableView::sourceAcceptDrop(const HVDraggingInfo& info, int64_t row, HVTableViewDropOperation operation)
{
    return dataSource_ && dataSource_->tableViewAcceptDrop(this, info, row, operation);
}

bool HVTableView::handleKey(const HVEvent& event)
{
    if (event.keyCode != kDownArrowKeyCode && event.keyCode != kUpArrowKeyCode) return false;
    int64_t step = event.keyCode == kDownArrowKeyCode ? 1 : -1;
    // With nothing selected, Down starts from -1 and first tries row 0, and Up starts from the
    // count and tries the last row. With 2 and 5 selected, Down tries 6 and Up tries 1.
    int64_t from = selection_.empty() ? (step > 0 ? -1 : numberOfRows()) : (step > 0 ? selection_.back() : selection_.front());
    for (int64_t row = from + step; row >= 0 && row < numberOfRows(); row += step) {
        if (!sourceShouldSelectRow(row)) continue;
        userSelects({row});
        scrollRowToVisible(row);
        break;
    }
    // An arrow key counts as handled even when no row could be selected, so it does not go on to
    // the base class.
    return true;
}

void HVTableView::keyDown(const HVEvent& event)
{
    YSmartPtr<HVTableView> keep(this);
    // The key rule is asked first, and false from it ends the event here. Negative codes skip it,
    // as the cast to uint16_t would turn -1 into 65535.
    if (event.keyCode >= 0 && !keyRule_->keyDown(keyRuleEvent(event))) return;
    if (!handleKey(event)) HVScrollableView::keyDown(event);
}

void HVTableView::keyUp(const HVEvent& event)
{
    YSmartPtr<HVTableView> keep(this);
    if (event.keyCode >= 0 && !keyRule_->keyUp(keyRuleEvent(event))) return;
    HVScrollableView::keyUp(event);
}

void HVTableView::setDrawsBackground(bool draws)
{
    if (drawsBackground_ == draws) return;
    drawsBackground_ = draws;
    setNeedsDisplay();
}

void HVTableView::drawRect(HVGraphics& graphics, YRect)
{
    if (drawsBackground_) {
        graphics.fillRect(bounds(), HVColor::listBackgroundColor());
        graphics.strokeRect(bounds(), HVColor::separatorColor(), 1);
    }
    // Drawn after the background, which would otherwise cover it; selected rows without live views
    // are skipped.
    for (int64_t row : selection_)
        if (live_.count(row)) graphics.fillRect(rectOfRow(row), HVColor::systemSystemBlue());
}
