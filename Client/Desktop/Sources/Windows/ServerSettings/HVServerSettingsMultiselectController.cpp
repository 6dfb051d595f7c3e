/*
 * Joins a table view and an up/down control to one array in the settings model. Each callback
 * reads the array through itemValues(), and the ones that change it build a new order or flag,
 * hand it to writeBack() and reload the table, so the rows shown follow the model. Row numbers
 * that arrive from a check box, the selection or a drag are checked against the array as it is at
 * that moment. The controller attaches itself to both views when made and detaches itself when
 * destroyed.
 */
#include "Client/Desktop/Sources/Windows/ServerSettings/HVServerSettingsMultiselectController.h"

#include "Client/Desktop/Sources/Models/UI/HVButton.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"

const YClassName HVServerSettingsMultiselectController::kClassName = "HVServerSettingsMultiselectController";

namespace {

const YString* HVMultiselectCellID()
{
    static YSmartPtr<YString> identifier = YString::stringWithUTF8String("multiselect_cell");
    return identifier.get();
}

YSmartPtr<YArray> HVMultiselectPair(YObject* name, bool enabled)
{
    return YArray::arrayWithObjects({name, YNumber::numberWithBool(enabled).get()});
}

} // namespace

HVServerSettingsMultiselectController::HVServerSettingsMultiselectController(HVSettingsModel* settingsModel,
                                                                             const YString* itemID,
                                                                             HVTableView* tableView,
                                                                             HVSegmentedControl* upDownControl)
    : m_settingsModel(settingsModel), m_itemID(const_cast<YString*>(itemID)), m_tableView(tableView),
      m_upDownSelector(upDownControl)
{
    m_tableView->setDataSource(this);
    m_tableView->setDelegate(this);
    // Segment 0 moves a row up and segment 1 down; both stay off until a selection change shows
    // which moves are possible.
    m_upDownSelector->setEnabled(false, 0);
    m_upDownSelector->setEnabled(false, 1);
    m_upDownSelector->setAction([this](HVControl* sender) { upDownControlAction(YCastPtr<HVSegmentedControl>(sender)); });
}

HVServerSettingsMultiselectController::~HVServerSettingsMultiselectController()
{
    // The action captures this, and the views may outlive the controller, so all three links are
    // cut here.
    m_upDownSelector->setAction(nullptr);
    m_tableView->setDataSource(nullptr);
    m_tableView->setDelegate(nullptr);
}

void* HVServerSettingsMultiselectController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YMutableArray> HVServerSettingsMultiselectController::itemValues() const
{
    YSmartPtr<YArray> stored = YCast<YArray>(m_settingsModel->valueForKey(m_itemID.get()).get());
    YSmartPtr<YMutableArray> values = YMutableArray::array();
    if (!stored) return values;
    // Only well-formed pairs are rows: a name and a flag.
    for (uint64_t i = 0; i < stored->count(); ++i) {
        // Entries that are not pairs with a number in second place are skipped, so row numbers
        // count only the well-formed ones. Since changes start from this filtered array, the first
        // write also drops the skipped entries from the model.
        YSmartPtr<YArray> pair = stored->arrayAtIndex(i);
        if (pair && pair->count() >= 2 && pair->numberAtIndex(1)) values->addObject(pair.get());
    }
    return values;
}

void HVServerSettingsMultiselectController::writeBack(YArray* values)
{
    m_settingsModel->setValueForKey(values, m_itemID.get());
}

int64_t HVServerSettingsMultiselectController::numberOfRowsInTableView(HVTableView*)
{
    return int64_t(itemValues()->count());
}

YSmartPtr<HVView> HVServerSettingsMultiselectController::tableViewViewForTableColumnRow(HVTableView* tableView,
                                                                                       HVTableColumn*, int64_t row)
{
    YSmartPtr<YMutableArray> values = itemValues();
    if (row < 0 || uint64_t(row) >= values->count()) return nullptr;
    // A box handed back by the table may have served another row, so title, state, enabling, tag
    // and action are all set again below.
    YSmartPtr<HVButton> box = YCast<HVButton>(tableView->makeViewWithIdentifier(HVMultiselectCellID(), this).get());
    if (!box) {
        box = YMake<HVButton>(YRect{});
        box->setButtonType(HVButtonType::switchButton);
        box->setIdentifier(HVMultiselectCellID());
    }
    YSmartPtr<YArray> pair = values->arrayAtIndex(uint64_t(row));
    YSmartPtr<YString> name = pair->stringAtIndex(0);
    box->setTitle(name ? name.get() : YString::string().get());
    box->setState(pair->numberAtIndex(1)->boolValue());
    // The flag is read only when a cell is built; a later setEnabled() shows once the table asks
    // for its cells again.
    box->setEnabled(m_enabled);
    box->setTag(row);
    // The row is taken from the tag at the time of the click, not captured.
    box->setAction([this](HVControl* sender) { tableViewSetObjectValue(sender->tag()); });
    return box;
}

void HVServerSettingsMultiselectController::tableViewSetObjectValue(int64_t row)
{
    YSmartPtr<YMutableArray> values = itemValues();
    if (row < 0 || uint64_t(row) >= values->count()) return;
    YSmartPtr<YArray> pair = values->arrayAtIndex(uint64_t(row));
    // The name object is kept and the flag inverted in a new two-element pair; the stored pair
    // itself is not altered.
    values->replaceObjectAtIndex(uint64_t(row),
                                 HVMultiselectPair(pair->objectAtIndex(0), !pair->numberAtIndex(1)->boolValue()).get());
    writeBack(values.get());
    m_tableView->reloadData();
}

void HVServerSettingsMultiselectController::tableViewSelectionDidChange(HVTableView* tableView)
{
    const int64_t row = tableView->selectedRow();
    const int64_t count = int64_t(itemValues()->count());
    // The first row cannot go up and the last cannot go down. With three rows, row 0 enables only
    // down, row 1 both and row 2 only up; no selection (a negative row) disables both.
    m_upDownSelector->setEnabled(row > 0, 0);
    m_upDownSelector->setEnabled(row >= 0 && row < count - 1, 1);
}

void HVServerSettingsMultiselectController::upDownControlAction(HVSegmentedControl* sender)
{
    const int64_t row = m_tableView->selectedRow();
    YSmartPtr<YMutableArray> values = itemValues();
    const int64_t count = int64_t(values->count());
    if (!sender || row < 0 || row >= count) return;
    const bool down = sender->selectedSegment() == 1;
    if (down ? row >= count - 1 : row == 0) return;
    YSmartPtr<YObject> pair(values->objectAtIndex(uint64_t(row)));
    int64_t selected = row;
    if (down) {
        // Inserting before removing shifts the indexes. For A, B, C with row 0 going down, the
        // insert at 2 gives A, B, A, C and removing 0 leaves B, A, C with row 1 selected.
        values->insertObjectAtIndex(pair.get(), uint64_t(row + 2));
        values->removeObjectAtIndex(uint64_t(row));
        selected = row + 1;
    } else {
        // Here the old entry has slid one place on: for A, B, C with row 2 going up, the insert at
        // 1 gives A, C, B, C and removing 3 leaves A, C, B.
        values->insertObjectAtIndex(pair.get(), uint64_t(row - 1));
        values->removeObjectAtIndex(uint64_t(row + 1));
        selected = row - 1;
    }
    writeBack(values.get());
    m_tableView->reloadData();
    // Selecting the new position lets a further click move the same entry again.
    m_tableView->selectRowIndexes({selected}, false);
    m_tableView->scrollRowToVisible(selected);
}

bool HVServerSettingsMultiselectController::tableViewWriteRowsWithIndexesToPasteboard(HVTableView*,
                                                                                      const std::vector<int64_t>& rows,
                                                                                      HVDragPasteboard* pasteboard)
{
    // Only a single row can be dragged, as the drop side reads just the first index of the
    // archive.
    if (rows.size() != 1 || !pasteboard) return false;
    YSmartPtr<YString> type = YString::stringWithUTF8String(kRowDragType);
    YSmartPtr<YData> archive =
        YPropertyListWriter::binaryDataWithObject(YArray::arrayWithObject(YNumber::numberWithLong(rows[0]).get()).get());
    if (!archive) return false;
    pasteboard->declareTypes(YArray::arrayWithObject(type.get()).get(), this);
    return pasteboard->setData(archive.get(), type.get());
}

int64_t HVServerSettingsMultiselectController::draggedRow(const HVDraggingInfo& info) const
{
    // The index means something only within this table, so a drag from any other source is turned
    // away before its data is read.
    if (info.draggingSource() != m_tableView.get() || !info.draggingPasteboard()) return -1;
    YSmartPtr<YData> archive =
        info.draggingPasteboard()->dataForType(YString::stringWithUTF8String(kRowDragType).get());
    YSmartPtr<YArray> indexes = archive ? YCast<YArray>(YPropertyList::objectWithBinaryData(archive.get()).get()) : nullptr;
    YSmartPtr<YNumber> first = indexes && indexes->count() > 0 ? indexes->numberAtIndex(0) : nullptr;
    if (!first) return -1;
    const int64_t row = first->longLongValue();
    // The array may have become shorter since the drag began, so the index is checked against the
    // present count.
    return row >= 0 && row < int64_t(itemValues()->count()) ? row : -1;
}

uint64_t HVServerSettingsMultiselectController::tableViewValidateDrop(HVTableView*, const HVDraggingInfo& info, int64_t,
                                                                      HVTableViewDropOperation operation)
{
    if (operation != HVTableViewDropOperation::above || draggedRow(info) < 0) return kHVDragOperationNone;
    return kHVDragOperationMove;
}

bool HVServerSettingsMultiselectController::tableViewAcceptDrop(HVTableView*, const HVDraggingInfo& info, int64_t row,
                                                                HVTableViewDropOperation operation)
{
    const int64_t from = draggedRow(info);
    YSmartPtr<YMutableArray> values = itemValues();
    // A row equal to the count is allowed: it is the gap below the last row.
    if (operation != HVTableViewDropOperation::above || from < 0 || row < 0 || row > int64_t(values->count())) return false;
    YSmartPtr<YObject> pair(values->objectAtIndex(uint64_t(from)));
    values->insertObjectAtIndex(pair.get(), uint64_t(row));
    // The insert pushes the old entry one place on only if it lay after the gap. For A, B, C,
    // dragging row 2 to gap 0 gives C, A, B, C and removes 3; dragging row 0 to gap 2 gives A, B,
    // A, C and removes 0. A drop at the row's own gap changes nothing.
    values->removeObjectAtIndex(uint64_t(from > row ? from + 1 : from));
    writeBack(values.get());
    m_tableView->reloadData();
    return true;
}
