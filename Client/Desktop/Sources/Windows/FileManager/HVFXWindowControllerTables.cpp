// The four tables of the file manager's window: the rows of both panes with their icons, sorting,
// selection and rename in place; the task list's and the event log's calls go on to the lists.

#include "Client/Desktop/Sources/Models/UI/HVPictureView.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXController.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXTask.h"
#include "Client/Desktop/Sources/Windows/FileManager/HVFXTableCells.h"
#include "Client/Desktop/Sources/Windows/FileManager/HVFXWindowController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListImages.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

using HVFXTableCells::columnIs;
using HVFXTableCells::pictureCell;
using HVFXTableCells::textCell;

void HVFXWindowController::loadShareIcons()
{
    icons_.load();
}

HVFXPaneRows* HVFXWindowController::rowsOf(const Pane& pane) const
{
    if (!fx_) return nullptr;
    return pane.local ? fx_->localRows() : fx_->remoteRows();
}

YDictionary* HVFXWindowController::rowOf(const Pane& pane, int64_t row) const
{
    HVFXPaneRows* rows = rowsOf(pane);
    if (!rows || row < 0 || static_cast<uint64_t>(row) >= rows->count()) return nullptr;
    return rows->objectAtIndex(static_cast<uint64_t>(row));
}

HVFXWindowController::Pane* HVFXWindowController::paneOf(const HVTableView* table)
{
    if (table && table == local_.table.get()) return &local_;
    if (table && table == remote_.table.get()) return &remote_;
    return nullptr;
}

std::set<uint64_t> HVFXWindowController::selectedRows(const Pane& pane) const
{
    std::set<uint64_t> rows;
    for (int64_t row : pane.table->selectedRowIndexes())
        if (row >= 0) rows.insert(static_cast<uint64_t>(row));
    return rows;
}

int64_t HVFXWindowController::numberOfRowsInTableView(HVTableView* tableView)
{
    if (!fx_) return 0;
    if (Pane* pane = paneOf(tableView)) return static_cast<int64_t>(rowsOf(*pane)->count());
    if (tableView == lists_.tasksTable()) return lists_.countTasks(fx_->tasks());
    if (tableView == lists_.eventsTable()) return static_cast<int64_t>(fx_->events()->count());
    return 0;
}

YSmartPtr<HVView> HVFXWindowController::tableViewViewForTableColumnRow(HVTableView* tableView, HVTableColumn* column,
                                                                      int64_t row)
{
    if (!fx_) return nullptr;
    if (Pane* pane = paneOf(tableView)) return fileCell(*pane, column, row);
    if (tableView == lists_.tasksTable()) return lists_.taskCell(column, row);
    if (tableView == lists_.eventsTable()) return lists_.eventCell(fx_->events(), row);
    return nullptr;
}

YSmartPtr<HVImage> HVFXWindowController::shareIcon(int64_t flags) const
{
    return icons_.shareIcon(flags);
}

YSmartPtr<HVImage> HVFXWindowController::typeIcon(const YString*) const
{
    // The desktop's icons are per file, not per type: a file row shows the plain page until its
    // own icon comes in.
    return icons_.fileIcon();
}

YSmartPtr<HVImage> HVFXWindowController::rowIcon(bool local, int64_t row)
{
    Pane& pane = local ? local_ : remote_;
    YDictionary* entry = rowOf(pane, row);
    if (!entry) return nullptr;
    if (entry->objectForKey(YStr("shareIndex").get())) {
        auto* flags = YCastPtr<YNumber>(entry->objectForKey(YStr("shareFlags").get()));
        return shareIcon(flags ? flags->longLongValue() : 0);
    }
    auto* cacheId = YCastPtr<YNumber>(entry->objectForKey(YStr("iconCacheID").get()));
    if (cacheId) {
        auto found = pane.icons.find(cacheId->longLongValue());
        if (found != pane.icons.end()) return found->second;
    } else if (fx_) {
        fx_->requestIcon(static_cast<uint64_t>(row), local);
    }
    return entry->boolForKey(YStr("isDir").get()) ? YSmartPtr<HVImage>(icons_.folderIcon()) : typeIcon(entry->stringForKey(YStr("name").get()).get());
}

YSmartPtr<HVView> HVFXWindowController::fileCell(Pane& pane, HVTableColumn* column, int64_t row)
{
    YDictionary* entry = rowOf(pane, row);
    if (!entry) return nullptr;
    HVTableView* table = pane.table.get();
    if (columnIs(column, "Icon")) {
        YSmartPtr<HVPictureView> cell = pictureCell(table, "Icon");
        cell->setImage(rowIcon(pane.local, row).get());
        return cell;
    }
    if (columnIs(column, "Name")) {
        YSmartPtr<HVTextField> cell = textCell(table, "Name");
        YSmartPtr<YString> name = entry->stringForKey(YStr("name").get());
        cell->setStringValue(name ? name.get() : YString::string().get());
        cell->setEditable(pane.nameEditable);
        cell->setTag(row);
        cell->setDelegate(this);
        return cell;
    }
    if (columnIs(column, "Size")) {
        YSmartPtr<HVTextField> cell = textCell(table, "Size");
        YSmartPtr<YString> size = entry->stringForKey(YStr("sizeString").get());
        cell->setStringValue(size ? size.get() : YString::string().get());
        HVTextStyle style = cell->textStyle();
        const bool notReady = entry->boolForKey(YStr("isSizeNotReady").get());
        style.alignment = notReady ? HVTextAlignment::right : HVTextAlignment::left;
        // The tertiary label colour of a size still being counted.
        style.color = notReady ? HVColorValue{0.55, 0.55, 0.55, 0.8} : HVColorValue{};
        cell->setTextStyle(style);
        return cell;
    }
    return nullptr;
}

YSmartPtr<YString> HVFXWindowController::cellText(HVTableView* table, const char* column, int64_t row)
{
    HVTableColumn* found = table->tableColumnWithIdentifier(YStr(column).get());
    if (!found) return nullptr;
    YSmartPtr<HVView> cell = tableViewViewForTableColumnRow(table, found, row);
    auto* field = cell ? YCastPtr<HVTextField>(cell.get()) : nullptr;
    if (field) return YString::stringWithUTF8String(field->stringValue()->UTF8String());
    auto* button = cell ? YCastPtr<HVButton>(cell.get()) : nullptr;
    return button ? YString::stringWithUTF8String(button->title()->UTF8String()) : nullptr;
}

void HVFXWindowController::tableViewSelectionDidChange(HVTableView* tableView)
{
    Pane* pane = paneOf(tableView);
    if (!fx_ || !pane) return;
    if (pane->local) fx_->setLocalSelection(selectedRows(*pane));
    else fx_->setRemoteSelection(selectedRows(*pane));
}

void HVFXWindowController::sortDescriptorsChanged(bool local, const YString* key, bool ascending)
{
    if (!fx_) return;
    const uint8_t byName = key && std::string(key->UTF8String()) == "Name" ? 1 : 0;
    if (local) fx_->setLocalSort(byName, ascending ? 1 : 0);
    else fx_->setRemoteSort(byName, ascending ? 1 : 0);
}

// --- Rename in place.

void HVFXWindowController::controlTextDidEndEditing(HVTextField* field)
{
    if (!fx_ || !field) return;
    Pane* pane = field->isDescendantOf(local_.table.get()) ? &local_
                 : field->isDescendantOf(remote_.table.get()) ? &remote_ : nullptr;
    if (!pane || !pane->nameEditable) return;
    YString* value = field->stringValue();
    const int64_t row = field->tag();
    if (!value || value->length() == 0 || !rowOf(*pane, row)) return;
    if (pane->local) fx_->localRename(static_cast<uint64_t>(row), value);
    else fx_->remoteRename(static_cast<uint64_t>(row), value);
}

bool HVFXWindowController::controlTextViewDoCommandBySelector(HVTextField* field, std::string_view selector)
{
    if (selector == "insertTab:" || selector == "insertBacktab:") return true;
    if (selector != "cancelOperation:" || !field) return false;
    // Escape: the name the row had goes back, and the edit ends renaming nothing.
    Pane* pane = field->isDescendantOf(local_.table.get()) ? &local_ : &remote_;
    YDictionary* entry = rowOf(*pane, field->tag());
    YSmartPtr<YString> name = entry ? entry->stringForKey(YStr("name").get()) : nullptr;
    field->setStringValue(name ? name.get() : YString::string().get());
    field->endEditing();
    return true;
}

// --- Updates from the bridge.

void HVFXWindowController::reloadItems(Pane& pane, const std::set<uint64_t>& selection, bool scroll)
{
    pane.table->reloadData();
    std::vector<int64_t> rows(selection.begin(), selection.end());
    pane.table->selectRowIndexes(rows, false);
    if (scroll && !rows.empty()) pane.table->scrollRowToVisible(rows.front());
}

void HVFXWindowController::updateLocalItems(const std::set<uint64_t>& selection, bool scroll)
{
    if (fx_) reloadItems(local_, selection, scroll);
}

void HVFXWindowController::updateRemoteItems(const std::set<uint64_t>& selection, bool scroll)
{
    if (fx_) reloadItems(remote_, selection, scroll);
}

void HVFXWindowController::updateLocalItem(uint64_t)
{
    if (fx_) local_.table->reloadData();
}

void HVFXWindowController::updateRemoteItem(uint64_t)
{
    if (fx_) remote_.table->reloadData();
}

void HVFXWindowController::updateTasks()
{
    if (fx_) lists_.reloadTasks();
}

void HVFXWindowController::updateEvents()
{
    if (fx_) lists_.reloadEvents();
}

void HVFXWindowController::newIcon(YData* data, int64_t cacheId, bool isLocal)
{
    YSmartPtr<HVImage> image = HVServerListImages::imageWithData(data);
    // Data that is no image is not kept: the rows keep their type icon.
    if (!image) return;
    image->setSize(YSize{16, 16});
    Pane& pane = isLocal ? local_ : remote_;
    pane.icons[cacheId] = image;
    if (fx_) pane.table->reloadData();
}
