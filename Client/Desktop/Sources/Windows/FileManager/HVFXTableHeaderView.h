#pragma once
// The column headers above a file table: each column's title at its width, the sorted column
// with an arrow for its direction. A click on a sortable column sorts by it, ascending, and a
// click on the sorted one turns its direction; either way the sort action hears the column's
// identifier and the direction.

#include "Client/Desktop/Sources/Models/UI/HVView.h"

#include <functional>
#include <set>
#include <string>

class HVTableView;

class HVFXTableHeaderView : public HVView {
    Y_DECLARE_CLASS_NAME()
public:
    using SortAction = std::function<void(const YString* identifier, bool ascending)>;

    using HVView::HVView;
    void* cast(YClassName name) const override;

    // Not retained: the header lives beside its table in one window.
    void setTableView(HVTableView* table) { table_ = table; }
    void setSortableColumns(std::set<std::string> identifiers) { sortable_ = std::move(identifiers); }
    void setSortAction(SortAction action) { action_ = std::move(action); }
    // The column shown as sorted and its direction, without telling the action.
    void setSortIndicator(const std::string& identifier, bool ascending);
    const std::string& sortedColumn() const { return sorted_; }
    bool isAscending() const { return ascending_; }

    // The identifier of the column at x in the header's points; empty past the columns.
    std::string columnAtX(double x) const;
    // What a click on that column does (nothing for a column that does not sort).
    void clickColumn(const std::string& identifier);

    void mouseDown(const HVEvent& event) override;
    void drawRect(HVGraphics& graphics, YRect dirtyRect) override;

private:
    HVTableView* table_ = nullptr;
    std::set<std::string> sortable_;
    SortAction action_;
    std::string sorted_;
    bool ascending_ = true;
};
