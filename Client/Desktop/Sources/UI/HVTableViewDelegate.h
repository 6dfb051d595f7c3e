#pragma once
// What a table asks of its data source and tells its delegate, under AppKit's names. Every
// delegate callback has a default, so a delegate overrides only what it needs.

#include "Client/Desktop/Sources/UI/HVTableRowView.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class HVTableColumn;
class HVTableView;
class HVView;

class HVTableViewDataSource {
public:
    virtual ~HVTableViewDataSource() = default;
    // numberOfRowsInTableView:
    virtual int64_t numberOfRowsInTableView(HVTableView* tableView) = 0;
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
};
