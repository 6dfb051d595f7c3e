#pragma once
// The table role: rows of cell views, one per column, made by the delegate for the visible rows
// only. A row that scrolls out gives its cell views back to the table, which hands them out again
// by their identifier (makeViewWithIdentifier), so a table of any length lives on about a
// screenful of views. A row may have a row view behind its cells, reused the same way. Rows run top-down from the content's top; the table itself is the visible
// part, scrolled by the wheel and by the selection.
//
// Clicks select a row (Shift and Command extend it when multiple selection is allowed), Up and
// Down move the selection, and a selected row gives its cell views the emphasised background.
// Delete and Forward Delete go through the key rule of YmTableView: one remove request to the
// remove delegate on release, the other keys to the table's own handling.

#include "Client/Desktop/Sources/Models/UI/HVReusePool.h"
#include "Client/Desktop/Sources/Models/UI/HVScrollableView.h"
#include "Client/Desktop/Sources/Models/UI/HVTableColumn.h"
#include "Client/Desktop/Sources/Models/UI/HVTableViewDelegate.h"
#include "ZoduDideruz/AppServices/YmTableView.h"

#include <functional>
#include <map>
#include <vector>

class HVTextField;
class YTimer;

class HVTableView : public HVScrollableView, public HVDraggingSource {
    Y_DECLARE_CLASS_NAME()
public:
    explicit HVTableView(YRect frame);
    ~HVTableView() override;
    void* cast(YClassName name) const override;

    void addTableColumn(HVTableColumn* column);
    void removeTableColumn(HVTableColumn* column);
    const std::vector<YSmartPtr<HVTableColumn>>& tableColumns() const { return columns_; }
    HVTableColumn* tableColumnWithIdentifier(const YString* identifier) const;

    // Not retained, as AppKit's table does not retain them.
    void setDataSource(HVTableViewDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(HVTableViewDelegate* delegate) { delegate_ = delegate; }
    // The delegate of Delete and Forward Delete (an MYmTableViewRemoveAction), not retained.
    void setRemoveActionDelegate(YObject* delegate) { keyRule_->setDelegate(delegate); }
    YmTableView* keyRule() const { return keyRule_.get(); }

    double rowHeight() const { return rowHeight_; }
    void setRowHeight(double height) { rowHeight_ = height; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
    bool allowsEmptySelection() const { return allowsEmptySelection_; }
    void setAllowsEmptySelection(bool allows) { allowsEmptySelection_ = allows; }
    // Sent on a double click, with clickedRow set (-1 below the rows).
    void setDoubleAction(std::function<void(HVTableView*)> action) { doubleAction_ = std::move(action); }

    // Asks the data source again: every cell view goes back for reuse, the visible rows are made anew.
    void reloadData();
    int64_t numberOfRows() const { return static_cast<int64_t>(rowTops_.size()) - 1; }
    // A cell view given up under that identifier, or null (the delegate then makes one and gives
    // it the identifier).
    YSmartPtr<HVView> makeViewWithIdentifier(const YString* identifier, YObject* owner);
    // The cell view at a column index and row: null for rows not shown unless makeIfNecessary.
    HVView* viewAtColumnRow(int64_t column, int64_t row, bool makeIfNecessary);
    // The row view of a shown row (null for rows not shown, or without one).
    HVTableRowView* rowViewAtRow(int64_t row) const;
    // Asks the delegate for every row's height again; the shown views keep their rows.
    void noteHeightOfRowsWithIndexesChanged();
    // The row's band in the table's points; the row under a point, -1 for none.
    YRect rectOfRow(int64_t row) const;
    int64_t rowAtPoint(YPoint point) const;
    void scrollRowToVisible(int64_t row);
    // How many cell views are in use and how many wait for reuse.
    size_t liveViewCount() const;
    size_t reusableViewCount() const { return pool_.size(); }

    // A list standing alone in a form (not filling a window's side) is a box of its own: the
    // list background and a border around its rows, so that an empty list still shows.
    void setDrawsBackground(bool draws);
    bool drawsBackground() const { return drawsBackground_; }

    // Selection, rows in ascending order.
    int64_t selectedRow() const { return selection_.empty() ? -1 : selection_.front(); }
    const std::vector<int64_t>& selectedRowIndexes() const { return selection_; }
    void selectRowIndexes(const std::vector<int64_t>& rows, bool extend);
    void deselectAll();
    bool isRowSelected(int64_t row) const;
    int64_t clickedRow() const { return clickedRow_; }

    // Editing in place, as AppKit's table does it: a single click on an editable text field of
    // the row that was already the one selected row starts editing that field once the time of
    // a double click has passed without a second click (which runs the double action instead).
    // The field takes the keyboard and the window's field editor hears the begin.
    void editField(HVTextField* field);
    // Whether that single click edits (AppKit's habit); a table that renames with a key or a menu
    // item only turns it off, and a click then only selects.
    void setEditsOnClick(bool edits) { editsOnClick_ = edits; }
    bool editsOnClick() const { return editsOnClick_; }
    // The field a click is waiting to edit, null when none.
    HVTextField* pendingEditField() const { return pendingEdit_.get(); }

    double contentHeight() const override;
    bool acceptsFirstResponder() const override { return true; }
    void mouseDown(const HVEvent& event) override;
    // A drag from a row asks the data source to write the dragged rows (the selection when the
    // row is selected, else that row alone) and drags them when it did.
    void mouseDragged(const HVEvent& event) override;
    void mouseUp(const HVEvent& event) override;
    void keyDown(const HVEvent& event) override;

    // As a drag destination (once registered for types) the table proposes a row and a drop
    // operation under the pointer: the middle half of a row is on it, its upper quarter above it,
    // its lower quarter above the next row, below the last row above the row count.
    void dropProposalAt(YPoint windowPoint, int64_t* row, HVTableViewDropOperation* operation) const;
    uint64_t draggingEntered(const HVDraggingInfo& info) override { return draggingUpdated(info); }
    uint64_t draggingUpdated(const HVDraggingInfo& info) override;
    bool performDragOperation(const HVDraggingInfo& info) override;
    // Copy, move and the rest within the application; copy to others.
    uint64_t draggingSourceOperationMask(bool withinApplication) override
    {
        return withinApplication ? kHVDragOperationEvery : kHVDragOperationCopy;
    }
    void keyUp(const HVEvent& event) override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

protected:
    // What the rows come from: the table asks its data source and delegate; an outline its items.
    virtual void prepareRows() {}
    virtual int64_t sourceRowCount();
    virtual YSmartPtr<HVView> sourceCellView(HVTableColumn* column, int64_t row);
    virtual YSmartPtr<HVTableRowView> sourceRowView(int64_t row);
    virtual double sourceRowHeight(int64_t row);
    virtual bool sourceShouldSelectRow(int64_t row);
    virtual void selectionDidChange();
    // The cell's frame in the row's band (an outline indents its first column).
    virtual YRect cellFrame(size_t column, int64_t row) const;
    // The table's own keys (after the key rule); false passes the key on.
    virtual bool handleKey(const HVEvent& event);
    // What the data source says of a drag and a drop (an outline asks of its items).
    virtual bool sourceWriteRows(const std::vector<int64_t>& rows, HVDragPasteboard* pasteboard);
    virtual uint64_t sourceValidateDrop(const HVDraggingInfo& info, int64_t row, HVTableViewDropOperation operation);
    virtual bool sourceAcceptDrop(const HVDraggingInfo& info, int64_t row, HVTableViewDropOperation operation);
    void tile() override;
    // Gives every cell view back and measures the rows again.
    void resetRows();
    // Sets the selection as it stands (the delegate is told when it changed).
    void setSelection(std::vector<int64_t> rows);

private:
    struct ShownRow {
        YSmartPtr<HVTableRowView> rowView;
        // One per column (null where the delegate gave none).
        std::vector<YSmartPtr<HVView>> cells;
    };
    void measureRows();
    void giveBack(YSmartPtr<HVView> view);
    void giveBackRow(int64_t row);
    void makeRow(int64_t row);
    void styleRow(int64_t row);

    std::vector<YSmartPtr<HVTableColumn>> columns_;
    HVTableViewDataSource* dataSource_ = nullptr;
    HVTableViewDelegate* delegate_ = nullptr;
    YSmartPtr<YmTableView> keyRule_;
    double rowHeight_ = 17;
    bool allowsMultipleSelection_ = false;
    bool allowsEmptySelection_ = true;
    bool editsOnClick_ = true;
    bool drawsBackground_ = false;
    std::function<void(HVTableView*)> doubleAction_;
    // rowTops_[i] is row i's top in the content; the last entry is the content's height.
    std::vector<double> rowTops_{0};
    std::map<int64_t, ShownRow> live_;
    HVReusePool<HVView> pool_;
    std::vector<int64_t> selection_;
    int64_t clickedRow_ = -1;
    // Whether the press that is down started a drag already.
    bool dragStarted_ = false;
    int64_t anchorRow_ = -1;
    // The field under a click that may start an edit, and the wait for a second click.
    YSmartPtr<HVTextField> pendingEdit_;
    YSmartPtr<YTimer> editTimer_;
    HVTextField* editableFieldAt(const HVEvent& event) const;
    void cancelPendingEdit();
    // A selection the user asked for, as the delegate answers the proposal.
    void userSelects(std::vector<int64_t> rows);
    void editTimerFired(YTimer* timer);
};
