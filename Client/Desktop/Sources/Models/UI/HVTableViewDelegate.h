#pragma once
// What a table asks of its data source and tells its delegate, under AppKit's names. Every
// delegate callback has a default, so a delegate overrides only what it needs.

#include "Client/Desktop/Sources/Models/UI/HVDraggingInfo.h"
#include "Client/Desktop/Sources/Models/UI/HVTableRowView.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <vector>

// Where a drop lands in a table: on the row, or above it (between it and the row before; the
// row count for below the last).
enum class HVTableViewDropOperation : int64_t { on = 0, above = 1 };

class HVTableColumn;
class HVTableView;
class HVView;

class HVTableViewDataSource {
public:
    virtual ~HVTableViewDataSource() = default;
    // numberOfRowsInTableView:
    virtual int64_t numberOfRowsInTableView(HVTableView* tableView) = 0;
    // tableView:writeRowsWithIndexes:toPasteboard: true when the rows were written to the drag
    // pasteboard and may be dragged; the default drags nothing.
    virtual bool tableViewWriteRowsWithIndexesToPasteboard(HVTableView*, const std::vector<int64_t>& rows,
                                                           HVDragPasteboard* pasteboard)
    {
        (void)rows;
        (void)pasteboard;
        return false;
    }
    // tableView:validateDrop:proposedRow:proposedDropOperation: the operation a drop there gets.
    virtual uint64_t tableViewValidateDrop(HVTableView*, const HVDraggingInfo& info, int64_t row,
                                           HVTableViewDropOperation operation)
    {
        (void)info;
        (void)row;
        (void)operation;
        return kHVDragOperationNone;
    }
    // tableView:acceptDrop:row:dropOperation: true when the drop was carried out.
    virtual bool tableViewAcceptDrop(HVTableView*, const HVDraggingInfo& info, int64_t row, HVTableViewDropOperation operation)
    {
        (void)info;
        (void)row;
        (void)operation;
        return false;
    }
};

class HVTableViewDelegate {
public:
    virtual ~HVTableViewDelegate() = default;
    // tableView:viewForTableColumn:row: the cell view, made or taken from the table by its
    // identifier (makeViewWithIdentifier); null leaves the cell empty.
    virtual YSmartPtr<HVView> tableViewViewForTableColumnRow(HVTableView*, HVTableColumn*, int64_t row)
    {
        (void)row;
        return nullptr;
    }
    // tableView:rowViewForRow: the view behind the row's cells, made or reused as cells are;
    // null for none.
    virtual YSmartPtr<HVTableRowView> tableViewRowViewForRow(HVTableView*, int64_t row)
    {
        (void)row;
        return nullptr;
    }
    // tableView:heightOfRow: a negative answer keeps the table's row height.
    virtual double tableViewHeightOfRow(HVTableView*, int64_t row)
    {
        (void)row;
        return -1;
    }
    // tableView:shouldSelectRow:
    virtual bool tableViewShouldSelectRow(HVTableView*, int64_t row)
    {
        (void)row;
        return true;
    }
    // tableViewSelectionDidChange:
    virtual void tableViewSelectionDidChange(HVTableView*) {}
    // tableView:selectionIndexesForProposedSelection: asked when the user clicks a row, below the
    // rows or moves with the arrow keys; the delegate may change *rows. False answers AppKit's nil:
    // the selection stays as it is and nobody is told.
    virtual bool tableViewSelectionIndexesForProposedSelection(HVTableView*, std::vector<int64_t>* rows)
    {
        (void)rows;
        return true;
    }
};
