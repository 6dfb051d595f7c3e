/*
 * Feeds the server table from the records of its parent controller and shows them either as a
 * table with several columns or as a list of tall rows in one column. Records flow from the parent
 * through m_data into cells and selection; clicks, keys, renames and drags flow back to the
 * parent. Column widths, order and sorting are kept in the settings, but nothing is written until
 * the first layout pass with a real width. view() has to run before a mode can be shown, and flags
 * such as m_isReloading and m_isResizing keep the controller from reacting to its own changes.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableViewController.h"

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableCells.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableColumn.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableHeaderView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableItemView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableRowView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTableScrollView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerTextFieldCell.h"
#include "Client/Desktop/Sources/Models/Settings/HVAppSettingsController.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPasteboard.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPayloads.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <algorithm>
#include <cmath>

const YClassName HVServerTableViewController::kClassName = "HVServerTableViewController";

namespace {
const char* const kHVServerTableTag = "ServerListTable";

// One column of the layout used when no usable stored state exists.
struct HVServerTableDefaultColumn {
    const char* identifier;
    const char* title;
    double width;
    double minWidth;
    double maxWidth;
};

constexpr double kHVServerTableNoLimit = std::numeric_limits<double>::max();

// The array order is the order on screen. Its seven entries match the count that
// setupTableViewForTableMode demands of a stored state, so a column added here must change that
// check too.
const HVServerTableDefaultColumn kHVServerTableDefaultColumns[] = {
    {"hasmatchedstored", "", 15, 15, 15},
    {"normalname", "Name", 200, 50, kHVServerTableNoLimit},
    {"serveros", "OS", 80, 50, kHVServerTableNoLimit},
    {"normaladdress", "Address", 150, 50, kHVServerTableNoLimit},
    {"username", "Username", 150, 50, kHVServerTableNoLimit},
    {"isonline", "Status", 100, 50, kHVServerTableNoLimit},
    {"protocolheuristics", "Protocols", 200, 50, kHVServerTableNoLimit},
};

// The sort type's key indexes.
const char* const kHVServerTableSortKeys[] = {"normalname", "normaladdress", "isonline", "serveros", "protocolheuristics"};

// Position of a column's key in kHVServerTableSortKeys, or -1 for a key that cannot be sorted by.
// The user name shares index 1 with the address, so after a reload from the settings the sort mark
// stands on the address column.
int32_t HVServerTableSortIndex(const std::string& key)
{
    if (key == "normalname") return 0;
    if (key == "normaladdress" || key == "username") return 1;
    if (key == "isonline") return 2;
    if (key == "serveros") return 3;
    if (key == "protocolheuristics") return 4;
    return -1;
}

std::string HVServerTableIdentifier(const HVTableColumn* column)
{
    return column ? YUTF8OrEmpty(column->identifier()) : std::string();
}
}

HVServerTableViewController::HVServerTableViewController(HVDispatcher* dispatcher, YAppSettings* settings)
    : m_dispatcher(dispatcher), m_settings(settings)
{
    // m_data is never null from here on, which lets the row methods use it without a test.
    m_data = YArray::array();
    // A value of -1 means that no fit to content is waiting to be finished.
    m_sizeToFitWidthRequestedForColumn = -1;
}

HVServerTableViewController::~HVServerTableViewController()
{
    cleanup();
}

void* HVServerTableViewController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// Builds the views on the first call and returns the same scroll view afterwards. Until then
// m_tableView is null, which is why so many methods here test it first.
HVView* HVServerTableViewController::view()
{
    if (m_scrollView) return m_scrollView;
    m_tableView = YMake<HVServerTableView>();
    m_tableView->setAllowsMultipleSelection(true);
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    m_tableView->setServerDelegate(this);
    m_tableView->setDoubleAction([this](HVTableView* table) { doubleClickAction(table->clickedRow()); });
    m_headerView = YMake<HVServerTableHeaderView>();
    m_headerView->setController(this);
    // The header stays hidden until table mode is set up.
    m_headerView->setHidden(true);
    m_scrollView = YMake<HVServerTableScrollView>(m_headerView.get(), m_tableView.get(), HVServerTableHeaderView::kHeight);
    return m_scrollView;
}

// Cuts the ties back to this object. The views are reference counted and may live longer than the
// controller, and the delegate pointer and the double click handler would then lead to a destroyed
// object.
void HVServerTableViewController::cleanup()
{
    if (m_headerView) m_headerView->setController(nullptr);
    if (!m_tableView) return;
    m_tableView->setDataSource(nullptr);
    m_tableView->setDelegate(nullptr);
    m_tableView->setServerDelegate(nullptr);
    m_tableView->setDoubleAction(nullptr);
}

// Modes.

void HVServerTableViewController::showAsTable()
{
    if (!m_tableView) return;
    // Set before anything is reloaded, because cell creation, the row separators and both
    // visibility updates read it.
    m_shownAsTable = true;
    reloadTableData();
    setupTableViewForTableMode();
    updateMatchedColumnVisibility();
    updateColumnsVisibility();
    // The columns were replaced after the first reload, so the cells are built again for the new
    // ones. The selection comes last, since it is set on the rows of the final reload.
    reloadTableData();
    reloadSelectionAndScrollToFirstSelected(false);
}

void HVServerTableViewController::showAsList()
{
    if (!m_tableView) return;
    m_shownAsTable = false;
    reloadTableData();
    setupTableViewForListMode();
    reloadTableData();
    reloadSelectionAndScrollToFirstSelected(false);
}

void HVServerTableViewController::removeAllColumns()
{
    // Works on a copy, because removing a column changes the table's own list during the loop. The
    // copy's references also keep each column alive until the loop ends.
    std::vector<YSmartPtr<HVTableColumn>> columns = m_tableView->tableColumns();
    for (const YSmartPtr<HVTableColumn>& column : columns) m_tableView->removeTableColumn(column.get());
}

void HVServerTableViewController::addColumn(YSmartPtr<HVServerTableColumn> column)
{
    m_tableView->addTableColumn(column.get());
}

// Rebuilds the columns from the stored state, or from the defaults when there is none that fits,
// then restores the sort mark and shows the header.
void HVServerTableViewController::setupTableViewForTableMode()
{
    removeAllColumns();
    m_tableView->setIntercellSpacing(3);
    m_tableView->setRowHeight(17);
    YSmartPtr<YAppSettings> settings = store();
    YSmartPtr<YObject> stored = settings ? settings->objectForKey(YStr("tableColumnsState").get()) : nullptr;
    const YArray* state = YCastPtr<YArray>(stored.get());
    // A state with any other number of entries is dropped as a whole and the defaults are used.
    if (state && state->count() == 7) {
        YLog(kHVServerTableTag, nullptr, kYLogLevelDebug, "setting up table columns with stored settings.");
        YLogObject(kHVServerTableTag, nullptr, kYLogLevelDebug, state);
        for (uint64_t i = 0; i < state->count(); ++i) {
            const YDictionary* entry = YCastPtr<YDictionary>(state->objectAtIndex(i));
            YSmartPtr<YString> identifier = entry ? entry->objectForKeyAs<YString>(YStr("identifier").get()) : nullptr;
            YSmartPtr<YNumber> width = entry ? entry->objectForKeyAs<YNumber>(YStr("width").get()) : nullptr;
            // An entry without an identifier or a width makes no column.
            if (!identifier || !width) continue;
            YSmartPtr<HVServerTableColumn> column = YMake<HVServerTableColumn>(identifier.get());
            // A stored width that is infinite, not a number or negative becomes 0. The marker
            // column takes that value as it is, while the others are raised to at least 50: a
            // stored 30 turns into 50, a stored 120 stays.
            const double w = std::isfinite(width->doubleValue()) ? std::max(0.0, width->doubleValue()) : 0;
            const std::string id = YUTF8OrEmpty(identifier);
            if (id == "hasmatchedstored") {
                // Equal minimum and maximum make this column's width fixed.
                column->setWidth(w);
                column->setMinWidth(w);
                column->setMaxWidth(w);
            } else {
                column->setMinWidth(50);
                column->setWidth(std::max(50.0, w));
                if (id != "username") column->setSortKey(identifier.get());
            }
            column->setTitle(columnName(identifier).get());
            addColumn(column);
        }
    } else {
        YLog(kHVServerTableTag, nullptr, kYLogLevelDebug, "setting up table columns with default settings.");
        for (const HVServerTableDefaultColumn& row : kHVServerTableDefaultColumns) {
            YSmartPtr<YString> identifier = YStr(row.identifier);
            YSmartPtr<HVServerTableColumn> column = YMake<HVServerTableColumn>(identifier.get());
            column->setWidth(row.width);
            column->setMinWidth(row.minWidth);
            column->setMaxWidth(row.maxWidth);
            if (std::string(row.identifier) != "hasmatchedstored") column->setSortKey(identifier.get());
            const char* comment = std::string(row.identifier) == "normalname" ? "[Mac] Main Window Server List - table header"
                                                                               : "[Mac] Server List - table header";
            column->setTitle(*row.title ? YLocalizedString(row.title, comment).get() : YStr("").get());
            addColumn(column);
        }
    }
    // Does nothing before the first layout, so setting up the columns at start cannot overwrite
    // the saved state.
    storeTableSettings();
    reloadSortSettings();
    m_headerView->setHidden(false);
    m_headerView->setNeedsDisplay();
    // Showing the header takes height from the table, so both need new frames.
    m_scrollView->setNeedsLayout();
}

// Replaces all columns by a single one with an empty identifier. Nothing is stored here, and the
// move and resize handlers return early in list mode, so the saved table columns survive the
// switch.
void HVServerTableViewController::setupTableViewForListMode()
{
    removeAllColumns();
    m_tableView->setIntercellSpacing(0);
    YSmartPtr<HVServerTableColumn> column = YMake<HVServerTableColumn>(YStr("").get());
    column->setWidth(m_tableView->bounds().width);
    addColumn(column);
    m_tableView->setRowHeight(100);
    // With no descriptors no column reports a sort mark. The stored sort type is untouched, and
    // reloadSortSettings brings it back with table mode.
    m_sortDescriptors.clear();
    m_headerView->setHidden(true);
    m_scrollView->setNeedsLayout();
}

// Title for a column restored from the settings, which hold only identifiers and widths. The
// marker column and unknown identifiers get an empty title.
YSmartPtr<YString> HVServerTableViewController::columnName(const YString* identifier)
{
    const std::string id = YUTF8OrEmpty(identifier);
    const char* comment = "[Mac] Server List - Table column name";
    if (id == "normalname") return YLocalizedString("Name", comment);
    if (id == "serveros") return YLocalizedString("OS", comment);
    if (id == "normaladdress") return YLocalizedString("Address", comment);
    if (id == "username") return YLocalizedString("Username", comment);
    if (id == "isonline") return YLocalizedString("Status", comment);
    if (id == "protocolheuristics") return YLocalizedString("Protocols", comment);
    return YStr("");
}

// Selection is restored last, from the records that the reload has just fetched.
void HVServerTableViewController::reloadData()
{
    reloadTableData();
    updateMatchedColumnVisibility();
    updateColumnsVisibility();
    reloadSelectionAndScrollToFirstSelected(false);
}

void HVServerTableViewController::reloadTableData()
{
    // Without a parent or without data the table falls back to an empty array, not to null.
    m_data = m_parentController && m_parentController->cellData() ? YSmartPtr<YArray>(m_parentController->cellData())
                                                                  : YArray::array();
    // A reload moves no selection: the records say which rows are selected, and the rows are
    // selected from them afterwards.
    m_isReloading = true;
    if (m_tableView) m_tableView->reloadData();
    m_isReloading = false;
}

// Applies to list mode only, and reloads only if the row height has drifted from the 100 that list
// mode sets.
void HVServerTableViewController::resizeIfNeeded()
{
    if (!m_tableView || m_shownAsTable) return;
    if (m_tableView->rowHeight() != 100) {
        m_tableView->setRowHeight(100);
        reloadData();
    }
}

// Columns.

std::vector<HVServerTableColumn*> HVServerTableViewController::columns() const
{
    std::vector<HVServerTableColumn*> result;
    if (!m_tableView) return result;
    // Positions in the result are used as the table's column indexes by nameFieldAtRow and
    // clickAction. That holds as long as every column in the table is an HVServerTableColumn,
    // which addColumn ensures through its parameter type.
    for (const YSmartPtr<HVTableColumn>& column : m_tableView->tableColumns())
        if (HVServerTableColumn* own = YCastPtr<HVServerTableColumn>(column.get())) result.push_back(own);
    return result;
}

HVServerTableColumn* HVServerTableViewController::columnWithIdentifier(const char* identifier) const
{
    for (HVServerTableColumn* column : columns())
        if (HVServerTableIdentifier(column) == identifier) return column;
    return nullptr;
}

void HVServerTableViewController::tableViewFinallyLaidOut()
{
    // The table calls this on each layout pass with a width, but only the first one counts. From
    // then on columns may be hidden, fitted and stored.
    if (m_isTableViewLaidOut) return;
    m_isTableViewLaidOut = true;
    YLog(kHVServerTableTag, nullptr, kYLogLevelDebug, "tableView laid out, updating columns.");
    updateMatchedColumnVisibility();
    updateColumnsVisibility();
}

void HVServerTableViewController::updateMatchedColumnVisibility()
{
    if (!m_shownAsTable || !m_isTableViewLaidOut || !m_parentController) return;
    // The marker column is shown only while the current scanner is not a stored one.
    if (HVServerTableColumn* column = columnWithIdentifier("hasmatchedstored"))
        column->setHidden(m_parentController->isCurrentScannerStored());
}

void HVServerTableViewController::updateColumnsVisibility()
{
    if (!m_shownAsTable || !m_isTableViewLaidOut) return;
    YSmartPtr<YAppSettings> settings = store();
    static const char* const pairs[][2] = {{"isShowingOSColumn", "serveros"},
                                           {"isShowingUsernameColumn", "username"},
                                           {"isShowingProtocolsColumn", "protocolheuristics"}};
    for (const auto& pair : pairs) {
        HVServerTableColumn* column = columnWithIdentifier(pair[1]);
        if (!column) continue;
        // Without settings all three optional columns count as switched off.
        const bool shown = settings && YAppSettings::boolForKey(settings, YStr(pair[0]).get());
        // A column already in the wanted state is skipped, so repeated reloads do not fit the
        // widths again and undo what the user set.
        if (column->isHidden() == !shown) continue;
        column->setHidden(!shown);
        sizeColumnsToFitStartingWith(column);
    }
}

// Width left over in the table, negative when the shown columns are too wide. Each shown column
// counts with one spacing, the last one included: the seven default columns need 895 plus 7 times
// 3, or 916, so a table 1000 wide has 84 left and one 800 wide has -116.
float HVServerTableViewController::availableTableColumnsWidth() const
{
    float available = m_tableView ? float(m_tableView->frame().width) : 0.0f;
    for (HVServerTableColumn* column : columns())
        if (!column->isHidden()) available -= float(column->width()) + float(intercellSpacing());
    return available;
}

// Holds m_isResizing during the change, so that a resize report arriving meanwhile does not start
// another fit of the last column. The width may be clamped to the column's limits, so callers must
// measure again instead of assuming that they got what they asked for.
void HVServerTableViewController::setColumnWidth(HVServerTableColumn* column, double width)
{
    m_isResizing = true;
    column->setClampedWidth(width);
    m_isResizing = false;
}

// Spare width goes to the preferred column. If width is missing, that column gives way first, and
// then the others from last to first until the rest fits or each has reached its limit.
void HVServerTableViewController::sizeColumnsToFitStartingWith(HVServerTableColumn* preferred)
{
    float available = availableTableColumnsWidth();
    YLog(kHVServerTableTag, nullptr, kYLogLevelDebug, "sizing columns to fit view width: %f (available %f).",
         m_tableView ? m_tableView->frame().width : 0.0, double(available));
    if (available >= 0) {
        if (preferred) setColumnWidth(preferred, preferred->width() + available);
        return;
    }
    if (preferred) {
        YLog(kHVServerTableTag, nullptr, kYLogLevelDebug, "shrinking preferred column: %s.",
             HVServerTableIdentifier(preferred).c_str());
        // Available is negative here, so adding it makes the column narrower.
        setColumnWidth(preferred, preferred->width() + available);
        available = availableTableColumnsWidth();
    }
    if (available >= 0) return;
    YLog(kHVServerTableTag, nullptr, kYLogLevelDebug, "shrinking columns from last to first.");
    std::vector<HVServerTableColumn*> all = columns();
    // Example with the default columns all shown, no preferred one and a table 700 wide: 216 are
    // missing. Protocols drops from 200 to its minimum of 50, Status from 100 to 50, and Username
    // gives the last 16 and ends at 134.
    for (auto it = all.rbegin(); it != all.rend() && available < 0; ++it) {
        YLog(kHVServerTableTag, nullptr, kYLogLevelDebug, "shrinking: %s.", HVServerTableIdentifier(*it).c_str());
        setColumnWidth(*it, (*it)->width() + available);
        available = availableTableColumnsWidth();
    }
}

void HVServerTableViewController::storeTableSettings()
{
    if (!m_isTableViewLaidOut) {
        YLog(kHVServerTableTag, nullptr, kYLogLevelDebug, "not laid out yet, not storing columns state.");
        return;
    }
    YSmartPtr<YMutableArray> state = YMutableArray::array();
    // Hidden columns are written too, since a shorter list would fail the count check when it is
    // read back. The order of the entries is the column order on screen, so this also saves moved
    // columns.
    for (HVServerTableColumn* column : columns()) {
        YSmartPtr<YMutableDictionary> entry = YMutableDictionary::dictionary();
        entry->setObjectForKey(column->identifier(), YStr("identifier").get());
        entry->setObjectForKey(YNumber::numberWithFloat(float(column->width())).get(), YStr("width").get());
        state->addObject(entry.get());
    }
    if (YSmartPtr<YAppSettings> settings = store()) {
        settings->setObjectForKey(state.get(), YStr("tableColumnsState").get());
        settings->synchronize();
    }
}

// Gives the difference between table and columns, positive or negative, to the last shown column.
// If that would break the column's limits, nothing changes and the widths stay as they are.
void HVServerTableViewController::sizeLastColumnToFit()
{
    std::vector<HVServerTableColumn*> all = columns();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if ((*it)->isHidden()) continue;
        const double wanted = (*it)->width() + double(availableTableColumnsWidth());
        if (wanted < (*it)->minWidth() || wanted > (*it)->maxWidth()) return;
        (*it)->setWidth(wanted);
        // Reports the new width by hand, so that the total is checked again and, if it now fits,
        // stored.
        tableViewColumnDidResize(*it, wanted);
        return;
    }
}

// The positions are not needed, because the whole order is read from the table again.
void HVServerTableViewController::tableViewColumnDidMove(size_t, size_t)
{
    if (m_shownAsTable) storeTableSettings();
}

// Checks that the columns fill the table and stores the widths only once they do. A mismatch leads
// to one correction by sizeLastColumnToFit, which calls back into this method, and that inner call
// does the storing.
void HVServerTableViewController::tableViewColumnDidResize(HVServerTableColumn*, double)
{
    if (!m_shownAsTable) return;
    if (!m_isTableViewLaidOut) {
        YLog(kHVServerTableTag, nullptr, kYLogLevelDebug, "RESIZE: view not laid out yet, skipping.");
        return;
    }
    // Second half of tableViewSizeToFitWidthOfColumn: the widened column may have pushed the
    // others out of the table. The request is cleared first, so a report caused by the fitting
    // does not start it again.
    if (m_sizeToFitWidthRequestedForColumn >= 0) {
        m_sizeToFitWidthRequestedForColumn = -1;
        sizeColumnsToFitStartingWith(nullptr);
    }
    float total = 0;
    for (HVServerTableColumn* column : columns()) {
        YLog(kHVServerTableTag, nullptr, kYLogLevelDebug, "RESIZE: %s: %f %d", HVServerTableIdentifier(column).c_str(),
             column->width(), int(column->isHidden()));
        if (!column->isHidden()) total += float(column->width()) + float(intercellSpacing());
    }
    const YRect frame = m_tableView->frame();
    YLog(kHVServerTableTag, nullptr, kYLogLevelDebug, "RESIZE: total: %f, frame {{%f, %f}, {%f, %f}}.", double(total),
         frame.x, frame.y, frame.width, frame.height);
    // One point of difference is tolerated, which absorbs rounding from the float sums.
    if (std::fabs(double(total) - frame.width) > 1) {
        YLog(kHVServerTableTag, nullptr, kYLogLevelDebug,
             "RESIZE: calculated width doesn't match view width, asking view to re-fit.");
        // Without this test a last column that cannot reach the wanted total could keep the two
        // methods calling each other.
        if (!m_isResizing) {
            m_isResizing = true;
            sizeLastColumnToFit();
            m_isResizing = false;
        }
        return;
    }
    storeTableSettings();
}

// Finds the widest text in a column by building the cell of every row, so the cost grows with the
// number of rows. The result is at least 50, also for an index out of range. A text 120 wide gives
// 136, or 152 in the status column, which gets a larger margin.
double HVServerTableViewController::tableViewSizeToFitWidthOfColumn(int64_t index)
{
    std::vector<HVServerTableColumn*> all = columns();
    double best = 50;
    if (index < 0 || size_t(index) >= all.size()) return best;
    HVServerTableColumn* column = all[size_t(index)];
    const double extra = HVServerTableIdentifier(column) == "isonline" ? 32 : 16;
    for (int64_t row = 0; row < int64_t(m_data->count()); ++row) {
        YSmartPtr<HVView> cell = tableViewViewForTableColumnRow(m_tableView, column, row);
        // A text sized to fit: the drawn cells by their text, the editable name by its field.
        if (HVServerTextFieldCell* drawn = YCastPtr<HVServerTextFieldCell>(cell.get()))
            best = std::max(best, drawn->textSize().width + extra);
        else if (HVTextField* field = YCastPtr<HVTextField>(cell.get()))
            best = std::max(best, field->intrinsicContentSize().width + extra);
    }
    // Leaves a note for the resize report that follows, which then shrinks other columns if the
    // new width does not fit.
    m_sizeToFitWidthRequestedForColumn = index;
    return best;
}

// Sorting.

void HVServerTableViewController::reloadSortSettings()
{
    if (!m_shownAsTable) return;
    YSmartPtr<YAppSettings> settings = store();
    // One number holds both key and direction: 0 to 4 sort ascending by the key at that index, 5
    // to 9 descending. A stored 7 gives 7 % 5 = 2, the status key, descending. Without settings
    // the value 2 sorts by status, ascending.
    const int32_t value = settings ? YAppSettings::intForKey(settings, YStr("mac.serversSortType").get()) : 2;
    if (value < 0) return;
    m_isSortDescriptorProgrammaticallyChanging = true;
    m_sortDescriptors = {HVServerTableSortDescriptor{kHVServerTableSortKeys[value % 5], value < 5}};
    m_isSortDescriptorProgrammaticallyChanging = false;
    if (m_headerView) m_headerView->setNeedsDisplay();
}

// Takes over a sort order chosen by the user. Only the first descriptor is kept, because the
// stored number has room for one key.
void HVServerTableViewController::tableViewSortDescriptorsDidChange(std::vector<HVServerTableSortDescriptor> descriptors)
{
    if (m_isSortDescriptorProgrammaticallyChanging || descriptors.empty()) return;
    const HVServerTableSortDescriptor first = descriptors.front();
    int32_t index = HVServerTableSortIndex(first.key);
    m_sortDescriptors = {first};
    // An unknown key is remembered for the sort mark but never written to the settings.
    if (index < 0) return;
    // Reverse of the decoding in reloadSortSettings: descending by address is 1 + 5 = 6.
    if (!first.ascending) index += 5;
    if (YSmartPtr<HVAppSettingsController> controller = HVAppSettingsController::sharedController())
        controller->setIntAndNotify(YStr("mac.serversSortType").get(), index);
}

// Writes to the two out parameters only when it returns true, and either of them may be null.
bool HVServerTableViewController::sortIndicatorForColumn(const HVServerTableColumn* column, bool* ascending,
                                                        int64_t* priority) const
{
    if (!column || !column->sortKey()) return false;
    const std::string key = YUTF8OrEmpty(column->sortKey());
    for (size_t i = 0; i < m_sortDescriptors.size(); ++i) {
        if (m_sortDescriptors[i].key != key) continue;
        if (ascending) *ascending = m_sortDescriptors[i].ascending;
        if (priority) *priority = int64_t(i);
        return true;
    }
    return false;
}

// Rows and selection.

YDictionary* HVServerTableViewController::recordAt(int64_t row) const
{
    // The sign is tested before the cast, since a negative row would turn into a huge unsigned
    // number.
    if (row < 0 || uint64_t(row) >= m_data->count()) return nullptr;
    return YCastPtr<YDictionary>(m_data->objectAtIndex(uint64_t(row)));
}

int64_t HVServerTableViewController::numberOfRowsInTableView(HVTableView*)
{
    return int64_t(m_data->count());
}

YSmartPtr<HVView> HVServerTableViewController::tableViewViewForTableColumnRow(HVTableView* table, HVTableColumn* column,
                                                                             int64_t row)
{
    YDictionary* record = recordAt(row);
    if (!record) return nullptr;
    return HVServerTableCells::cellView(table, HVServerTableIdentifier(column), record, m_shownAsTable, this);
}

// Reuses a row view with the same identifier if the table has one, and makes a new one otherwise.
YSmartPtr<HVTableRowView> HVServerTableViewController::tableViewRowViewForRow(HVTableView* table, int64_t)
{
    YSmartPtr<HVView> reused = table->makeViewWithIdentifier(YStr("rowView").get(), this);
    YSmartPtr<HVServerTableRowView> rowView = YCast<HVServerTableRowView>(reused.get());
    if (!rowView) {
        rowView = YMake<HVServerTableRowView>();
        rowView->setIdentifier(YStr("rowView").get());
    }
    // Set on each use, because a reused row view may still carry the setting of the other mode.
    rowView->setDrawSeparatorLine(!m_shownAsTable);
    return rowView;
}

double HVServerTableViewController::tableViewHeightOfRow(HVTableView* table, int64_t)
{
    return table->rowHeight();
}

void HVServerTableViewController::tableViewSelectionDidChange(HVTableView*)
{
    // Reports only changes that did not come from a reload or from the records themselves.
    // Otherwise the parent would be told about a selection it had just supplied.
    if (m_parentController && !m_isReloading) m_parentController->serverSelectionChangedTo(selectedServerUIDs());
}

void HVServerTableViewController::reloadSelectionAndScrollToFirstSelected(bool scroll)
{
    if (!m_tableView) return;
    std::vector<int64_t> rows;
    YSmartPtr<YString> key = YStr("isselected");
    for (int64_t row = 0; row < int64_t(m_data->count()); ++row) {
        // A record without the flag counts as not selected.
        YSmartPtr<YNumber> flag = recordAt(row) ? recordAt(row)->objectForKeyAs<YNumber>(key.get()) : nullptr;
        if (flag && flag->boolValue()) rows.push_back(row);
    }
    // Selecting from the records reports nothing: the records already say what is selected.
    m_isReloading = true;
    if (rows.empty())
        m_tableView->deselectAll();
    else
        m_tableView->selectRowIndexes(rows, false);
    m_isReloading = false;
    if (scroll && !rows.empty()) m_tableView->scrollRowToVisible(rows.front());
}

// Leaves m_isReloading alone, so unlike the clearing in reloadSelectionAndScrollToFirstSelected
// this change is reported to the parent.
void HVServerTableViewController::deselectAll()
{
    if (m_tableView) m_tableView->deselectAll();
}

int64_t HVServerTableViewController::selectedServersCount() const
{
    return m_tableView ? int64_t(m_tableView->selectedRowIndexes().size()) : 0;
}

YSmartPtr<YArray> HVServerTableViewController::selectedServerUIDs() const
{
    YSmartPtr<YMutableArray> uids = YMutableArray::array();
    if (!m_tableView) return uids;
    std::vector<int64_t> rows = m_tableView->selectedRowIndexes();
    // Sorted so that the identifiers run from the top row down. controlTextDidEndEditing relies on
    // this when it takes the first one for the topmost selected row.
    std::sort(rows.begin(), rows.end());
    YSmartPtr<YString> key = YStr("serveruid");
    for (int64_t row : rows)
        if (YDictionary* record = recordAt(row))
            if (YSmartPtr<YString> uid = record->objectForKeyAs<YString>(key.get())) uids->addObject(uid.get());
    return uids;
}

// A dispatcher passed to the constructor wins over the shared one; store() treats the settings the
// same way.
YSmartPtr<HVDispatcher> HVServerTableViewController::dispatcher() const
{
    return m_dispatcher ? m_dispatcher : HVDispatcher::instance();
}

YSmartPtr<YAppSettings> HVServerTableViewController::store() const
{
    return m_settings ? m_settings : YAppSettings::sharedSettings();
}

YSmartPtr<YArray> HVServerTableViewController::selectedServersSettings() const
{
    YSmartPtr<YMutableArray> result = YMutableArray::array();
    YSmartPtr<HVDispatcher> dispatcher = this->dispatcher();
    HVServerList* list = dispatcher ? dispatcher->serverList() : nullptr;
    YSmartPtr<YArray> uids = selectedServerUIDs();
    // An identifier that the server list does not know is left out, so the result can be shorter
    // than the selection.
    for (uint64_t i = 0; list && i < uids->count(); ++i)
        if (YSmartPtr<HVCommonSettings> entry = list->serverWithUID(YCastPtr<YString>(uids->objectAtIndex(i))))
            result->addObject(entry.get());
    return result;
}

// Clicks, keys and drags.

void HVServerTableViewController::renameCurrentServer()
{
    // Renaming needs exactly one selected row; with none or several nothing happens.
    if (!m_tableView || m_tableView->selectedRowIndexes().size() != 1) return;
    const int64_t row = m_tableView->selectedRow();
    // The row is brought into view before its field is requested and opened for editing.
    m_tableView->scrollRowToVisible(row);
    HVTextField* field = nameFieldAtRow(row, true);
    if (field && field->isEditable() && field->isEnabled()) m_tableView->editField(field);
}

// Finds the name field in both modes. In list mode the single cell is an item view that holds the
// field, in table mode the field is the cell of the name column. With makeIfNecessary false, a row
// that has no cells yet gives null.
HVTextField* HVServerTableViewController::nameFieldAtRow(int64_t row, bool makeIfNecessary) const
{
    if (!m_tableView || row < 0) return nullptr;
    std::vector<HVServerTableColumn*> all = columns();
    for (size_t i = 0; i < all.size(); ++i) {
        HVView* cell = m_tableView->viewAtColumnRow(int64_t(i), row, makeIfNecessary);
        if (HVServerTableItemView* item = YCastPtr<HVServerTableItemView>(cell)) return item->nameTextField();
        if (HVServerTableIdentifier(all[i]) == "normalname") return YCastPtr<HVTextField>(cell);
    }
    return nullptr;
}

// Reacts only to the marker column, and there only if the record is flagged as matched and has an
// identifier.
void HVServerTableViewController::clickAction(int64_t row, int64_t column)
{
    std::vector<HVServerTableColumn*> all = columns();
    if (row < 0 || column < 0 || size_t(column) >= all.size() || !m_parentController) return;
    if (HVServerTableIdentifier(all[size_t(column)]) != "hasmatchedstored") return;
    YDictionary* record = recordAt(row);
    YSmartPtr<YNumber> matched = record ? record->objectForKeyAs<YNumber>(YStr("hasmatchedstored").get()) : nullptr;
    YSmartPtr<YString> uid = record ? record->objectForKeyAs<YString>(YStr("serveruid").get()) : nullptr;
    if (matched && matched->boolValue() && uid) m_parentController->serverSelectMatchedStored(uid);
}

void HVServerTableViewController::doubleClickAction(int64_t row)
{
    // A negative row, as for a double click outside the rows, starts no connection.
    if (row >= 0 && m_parentController) m_parentController->defaultConnectionAction();
}

void HVServerTableViewController::tableViewDefaultAction(HVServerTableView*)
{
    if (m_parentController) m_parentController->defaultConnectionAction();
}

void HVServerTableViewController::tableViewRenameAction(HVServerTableView*)
{
    renameCurrentServer();
}

void HVServerTableViewController::tableViewDeleteAction(HVServerTableView*)
{
    if (m_parentController) m_parentController->deleteAction();
}

bool HVServerTableViewController::tableViewCanDelete(HVServerTableView*)
{
    return m_parentController && m_parentController->isDeleteActionAvailable();
}

YSmartPtr<HVMenu> HVServerTableViewController::tableViewContextMenu(HVServerTableView*)
{
    return m_parentController ? m_parentController->contextMenu() : nullptr;
}

YSmartPtr<YData> HVServerTableViewController::dragPayload(const std::vector<int64_t>& rowIndexes)
{
    // Rows can be dragged only while the current scanner is a stored one; a null result stops the
    // drag in the pasteboard method.
    if (!m_parentController || !m_parentController->isCurrentScannerStored() || !m_tableView) return nullptr;
    std::vector<int64_t> rows = rowIndexes;
    std::sort(rows.begin(), rows.end());
    std::vector<int64_t> selected = m_tableView->selectedRowIndexes();
    std::sort(selected.begin(), selected.end());
    // Both lists are sorted, so the comparison ignores the order in which rows were picked.
    // Dragging row 4 while 1 and 2 are selected moves the selection to row 4, so that it matches
    // what is dragged.
    if (rows != selected) m_tableView->selectRowIndexes(rows, false);
    YSmartPtr<YMutableArray> records = YMutableArray::array();
    for (int64_t row : rows)
        if (YDictionary* record = recordAt(row)) records->addObject(record);
    YSmartPtr<HVNetScanner> scanner = m_parentController->currentScanner();
    return HVDragPayloads::archiveServers(scanner ? scanner->uid().get() : nullptr, records);
}

bool HVServerTableViewController::tableViewWriteRowsWithIndexesToPasteboard(HVTableView*, const std::vector<int64_t>& rows,
                                                                           HVDragPasteboard* pasteboard)
{
    YSmartPtr<YData> payload = dragPayload(rows);
    // Returning false before the pasteboard is touched leaves its old content in place.
    if (!payload || !pasteboard) return false;
    YSmartPtr<YString> type = YStr(HVDragPayloads::kServersType);
    pasteboard->declareTypes(YArray::arrayWithObject(type.get()).get(), this);
    pasteboard->setData(payload, type);
    // The parent is told only after the data is on the pasteboard, so a drag that fails earlier is
    // never announced.
    if (m_parentController) m_parentController->draggingSessionWillBegin();
    return true;
}

void HVServerTableViewController::controlTextDidEndEditing(HVTextField* field)
{
    YSmartPtr<YArray> uids = selectedServerUIDs();
    if (!field || !m_parentController || uids->count() == 0) return;
    // A name the field showed cut (too long, or with line breaks) is not saved back unchanged.
    int64_t first = -1;
    for (int64_t row : m_tableView->selectedRowIndexes()) first = first < 0 ? row : std::min(first, row);
    // Only the selected row's own name: another row's field that reports an end (the toolkit
    // says so when it loses the keyboard it was never meant to have) names no computer.
    if (nameFieldAtRow(first, false) != field) return;
    YDictionary* record = recordAt(first);
    YSmartPtr<YString> name = record ? record->objectForKeyAs<YString>(YStr("normalname").get()) : nullptr;
    YSmartPtr<YString> shown = HVServerTextFieldCell::displayText(name.get());
    // Applies only when the shown text differs from the stored name. A name that is shown in full
    // goes to serverSetName even if the user changed nothing.
    if (name && field->stringValue() && shown->isEqual(field->stringValue()) && !shown->isEqual(name.get())) return;
    m_parentController->serverSetName(YCastPtr<YString>(uids->objectAtIndex(0)), field->stringValue());
}

// Counterpart of clickAction for the item views of list mode. The server is taken from the view's
// own record and not from the selection.
void HVServerTableViewController::itemViewMatchedAction(HVServerTableItemView* view)
{
    YDictionary* record = view ? view->serverItem() : nullptr;
    YSmartPtr<YString> uid = record ? record->objectForKeyAs<YString>(YStr("serveruid").get()) : nullptr;
    if (uid && m_parentController) m_parentController->serverSelectMatchedStored(uid);
}

// Renames by the identifier in the view's record, so the right server is named even if the
// selection has moved on since editing began.
void HVServerTableViewController::itemViewNameEdited(HVServerTableItemView* view, const YString* name)
{
    YDictionary* record = view ? view->serverItem() : nullptr;
    YSmartPtr<YString> uid = record ? record->objectForKeyAs<YString>(YStr("serveruid").get()) : nullptr;
    if (uid && m_parentController) m_parentController->serverSetName(uid, name);
}
