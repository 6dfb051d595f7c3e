#pragma once
// The table and list modes of the server list: one table of the parent's cell records, in table
// mode seven resizable columns whose layout is stored under "tableColumnsState" and whose sort
// indicator shows "mac.serversSortType", in list mode one 100-point row per entry. It never
// sorts or filters; every user action goes up to the parent. Main thread only.

#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableItemViewDelegate.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableView.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <string>
#include <vector>

class HVDispatcher;
class HVServerListViewController;
class HVServerTableColumn;
class HVServerTableHeaderView;
class HVServerTableScrollView;
class YAppSettings;

// One sort descriptor of the table: the key and the order.
struct HVServerTableSortDescriptor {
    std::string key;
    bool ascending = true;
    bool operator==(const HVServerTableSortDescriptor&) const = default;
};

class HVServerTableViewController : public YObject,
                                    public HVTableViewDataSource,
                                    public HVTableViewDelegate,
                                    public HVServerTableViewDelegate,
                                    public HVTextFieldDelegate,
                                    public HVServerTableItemViewDelegate {
    Y_DECLARE_CLASS_NAME()
public:
    // The selection's entries come from the dispatcher's server list (null: the shared
    // dispatcher's of the moment); the columns, their widths and the sort are read from the
    // settings store given and saved there (null: the shared one of the moment).
    explicit HVServerTableViewController(HVDispatcher* dispatcher = nullptr,
                                         YAppSettings* settings = nullptr);
    ~HVServerTableViewController() override;
    void* cast(YClassName name) const override;

    // The header over the table (table mode only) and the table.
    HVView* view();
    HVServerTableView* tableView() const { return m_tableView; }
    HVServerTableHeaderView* headerView() const { return m_headerView; }
    void setParentController(HVServerListViewController* parent) { m_parentController = parent; }
    HVServerListViewController* parentController() const { return m_parentController; }
    YArray* data() const { return m_data; }
    bool isShownAsTable() const { return m_shownAsTable; }
    bool isTableViewLaidOut() const { return m_isTableViewLaidOut; }

    void showAsTable();
    void showAsList();
    void reloadData();
    void reloadTableData();
    void reloadSortSettings();
    void updateColumnsVisibility();
    void updateMatchedColumnVisibility();
    void reloadSelectionAndScrollToFirstSelected(bool scroll);
    void resizeIfNeeded();
    void deselectAll();
    // Starts editing the name of the one selected row (Rename Computer, F2), where it may be renamed.
    void renameCurrentServer();
    // The row's name field (of the table's name column or of its row cell), null without one.
    HVTextField* nameFieldAtRow(int64_t row, bool makeIfNecessary) const;
    int64_t selectedServersCount() const;
    YSmartPtr<YArray> selectedServerUIDs() const;
    YSmartPtr<YArray> selectedServersSettings() const;
    bool isContextMenuShown() const override { return m_isContextMenuShown; }
    void menuWillOpen() { m_isContextMenuShown = true; }
    void menuDidClose() { m_isContextMenuShown = false; }
    void cleanup();

    // Columns.
    HVServerTableColumn* columnWithIdentifier(const char* identifier) const;
    std::vector<HVServerTableColumn*> columns() const;
    void storeTableSettings();
    void sizeColumnsToFitStartingWith(HVServerTableColumn* preferred);
    float availableTableColumnsWidth() const;
    static YSmartPtr<YString> columnName(const YString* identifier);
    // The sort descriptors as the table holds them, the primary first.
    const std::vector<HVServerTableSortDescriptor>& sortDescriptors() const { return m_sortDescriptors; }
    // A click on a sortable header made these the table's descriptors.
    void tableViewSortDescriptorsDidChange(std::vector<HVServerTableSortDescriptor> descriptors);
    // The header's sort indicator of a column: false when it draws none; else the order and priority.
    bool sortIndicatorForColumn(const HVServerTableColumn* column, bool* ascending, int64_t* priority) const;
    void tableViewColumnDidMove(size_t from, size_t to);
    // The user (or the table) resized a column to the width.
    void tableViewColumnDidResize(HVServerTableColumn* column, double width);
    double tableViewSizeToFitWidthOfColumn(int64_t column);
    double intercellSpacing() const { return m_shownAsTable ? 3 : 0; }

    // Clicks.
    void clickAction(int64_t row, int64_t column);
    void doubleClickAction(int64_t row);
    // The payload of a drag of the rows; null when nothing may be dragged.
    YSmartPtr<YData> dragPayload(const std::vector<int64_t>& rows);

    // Table answers.
    int64_t numberOfRowsInTableView(HVTableView* tableView) override;
    YSmartPtr<HVView> tableViewViewForTableColumnRow(HVTableView* tableView, HVTableColumn* column, int64_t row) override;
    YSmartPtr<HVTableRowView> tableViewRowViewForRow(HVTableView* tableView, int64_t row) override;
    double tableViewHeightOfRow(HVTableView* tableView, int64_t row) override;
    void tableViewSelectionDidChange(HVTableView* tableView) override;
    bool tableViewWriteRowsWithIndexesToPasteboard(HVTableView* tableView, const std::vector<int64_t>& rows,
                                                   HVDragPasteboard* pasteboard) override;
    void tableViewDefaultAction(HVServerTableView* tableView) override;
    void tableViewDeleteAction(HVServerTableView* tableView) override;
    bool tableViewCanDelete(HVServerTableView* tableView) override;
    YSmartPtr<HVMenu> tableViewContextMenu(HVServerTableView* tableView) override;
    void tableViewFinallyLaidOut() override;
    void tableViewRenameAction(HVServerTableView* tableView) override;
    void controlTextDidEndEditing(HVTextField* field) override;
    // List rows.
    void itemViewMatchedAction(HVServerTableItemView* view) override;
    void itemViewNameEdited(HVServerTableItemView* view, const YString* name) override;

private:
    YSmartPtr<HVDispatcher> dispatcher() const;
    YSmartPtr<YAppSettings> store() const;
    void setupTableViewForTableMode();
    void setupTableViewForListMode();
    void removeAllColumns();
    void addColumn(YSmartPtr<HVServerTableColumn> column);
    void setColumnWidth(HVServerTableColumn* column, double width);
    void sizeLastColumnToFit();
    YDictionary* recordAt(int64_t row) const;

    YSmartPtr<HVDispatcher> m_dispatcher;
    YSmartPtr<YAppSettings> m_settings;
    YSmartPtr<HVServerTableScrollView> m_scrollView;
    YSmartPtr<HVServerTableView> m_tableView;
    YSmartPtr<HVServerTableHeaderView> m_headerView;
    bool m_shownAsTable = false;
    bool m_isSortDescriptorProgrammaticallyChanging = false;
    int64_t m_sizeToFitWidthRequestedForColumn = -1;
    bool m_isTableViewLaidOut = false;
    bool m_isContextMenuShown = false;
    // Set while a column change of the controller's own runs, so it is not taken for the user's.
    bool m_isResizing = false;
    // Set while the table reloads or selects from the records.
    bool m_isReloading = false;
    HVServerListViewController* m_parentController = nullptr;
    YSmartPtr<YArray> m_data;
    std::vector<HVServerTableSortDescriptor> m_sortDescriptors;
};
