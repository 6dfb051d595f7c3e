#pragma once
// The outline role: a table whose rows are the data source's items, each expanded item followed
// by its children one level deeper (the first column indented by the level). The rows' cell
// views are made and reused as the table's are. Expansion and the selection follow the items,
// so an expansion or a collapse keeps them where the items still show. Right expands the selected
// item, Left collapses it.

#include "Client/Desktop/Sources/Models/UI/HVOutlineViewDelegate.h"
#include "Client/Desktop/Sources/Models/UI/HVTableView.h"

#include <map>

class HVOutlineView : public HVTableView {
    Y_DECLARE_CLASS_NAME()
public:
    using HVTableView::HVTableView;
    void* cast(YClassName name) const override;

    // Not retained.
    void setOutlineDataSource(HVOutlineViewDataSource* dataSource) { outlineSource_ = dataSource; }
    void setOutlineDelegate(HVOutlineViewDelegate* delegate) { outlineDelegate_ = delegate; }
    double indentationPerLevel() const { return indentation_; }
    void setIndentationPerLevel(double points) { indentation_ = points; }

    YObject* itemAtRow(int64_t row) const;
    int64_t rowForItem(const YObject* item) const;
    int64_t levelForRow(int64_t row) const;
    bool isItemExpanded(const YObject* item) const { return expanded_.count(item) != 0; }
    // With children true, every expandable item below it too.
    void expandItem(YObject* item, bool expandChildren = false);
    void collapseItem(YObject* item);

protected:
    void prepareRows() override;
    int64_t sourceRowCount() override { return static_cast<int64_t>(rows_.size()); }
    YSmartPtr<HVView> sourceCellView(HVTableColumn* column, int64_t row) override;
    YSmartPtr<HVTableRowView> sourceRowView(int64_t row) override;
    double sourceRowHeight(int64_t row) override;
    bool sourceShouldSelectRow(int64_t row) override;
    void selectionDidChange() override;
    YRect cellFrame(size_t column, int64_t row) const override;
    bool handleKey(const HVEvent& event) override;
    bool sourceWriteRows(const std::vector<int64_t>& rows, HVDragPasteboard* pasteboard) override;
    uint64_t sourceValidateDrop(const HVDraggingInfo& info, int64_t row, HVTableViewDropOperation operation) override;
    bool sourceAcceptDrop(const HVDraggingInfo& info, int64_t row, HVTableViewDropOperation operation) override;

private:
    struct Row {
        YSmartPtr<YObject> item;
        int64_t level = 0;
    };
    // The item and child index a table proposal means: on a row its item with -1; above a row the
    // row's parent (null: the root) with the row's index among its children; below the last row
    // the root with the count of its children.
    void dropTarget(int64_t row, HVTableViewDropOperation operation, YObject** item, int64_t* childIndex) const;
    void addChildren(YObject* item, int64_t level);
    bool expandable(YObject* item);
    void expandAll(YObject* item, int64_t depth);
    // Rows anew, with the selection kept on the same items.
    void rebuild();

    HVOutlineViewDataSource* outlineSource_ = nullptr;
    HVOutlineViewDelegate* outlineDelegate_ = nullptr;
    double indentation_ = 16;
    std::vector<Row> rows_;
    // The expanded items, kept alive so that an address is never taken for another item.
    std::map<const YObject*, YSmartPtr<YObject>> expanded_;
    bool rebuilding_ = false;
};
