/*
 * Builds the sheet's window once and runs its two lists from two vectors of identifiers, current_
 * and offered_. Add, Remove and the moves check the selected rows against these vectors, change
 * the toolbar directly and then call reload, which reads the toolbar's row back instead of
 * patching the vectors. The tables ask this object for their row counts and cells, so the vectors
 * must be filled before reloadData. A selection change only refreshes which buttons are enabled.
 * The toolbar is reached through the controller each time; without one the lists show no toolbar
 * items and the edits do nothing.
 */
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVToolbarPalette.h"

#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVToolbarController.h"
#include "Client/Desktop/Sources/Models/UI/HVTableColumn.h"
#include "Client/Desktop/Sources/Models/UI/HVTextField.h"
#include "Client/Desktop/Sources/Models/UI/HVToolbar.h"
#include "Client/Desktop/Sources/Models/Viewer/InitDialog/HVInitDialogRequesterViewController.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>

const YClassName HVMVToolbarPalette::kClassName = "HVMVToolbarPalette";

namespace {

const char* const kHVMVToolbarPaletteTag = "MVToolbar";
constexpr double kPaletteWidth = 560;
constexpr double kPaletteHeight = 300;
// Two lists of this width with a margin of 20 outside each leave 560 - 2 * (20 + 180) = 160 points
// between them for the buttons, so a change here moves the button column too.
constexpr double kListWidth = 180;
constexpr double kListHeight = 196;

// The button hands itself to its action; the wrapper drops that argument, so callers can pass a
// plain function without parameters. The function is moved into the button's closure and lives as
// long as that does.
YSmartPtr<HVButton> paletteButton(const char* title, YRect frame, std::function<void()> action)
{
    YSmartPtr<HVButton> button = YMake<HVButton>(frame);
    button->setTitle(YLocalizedString(title, "MultiViewer Toolbar - palette button").get());
    button->setAction([action = std::move(action)](HVControl*) { action(); });
    return button;
}

// A single unnamed column fills the table's width. Cells are chosen by table and row alone, so the
// column needs no identifier.
YSmartPtr<HVTableView> paletteList(YRect frame)
{
    YSmartPtr<HVTableView> table = YMake<HVTableView>(frame);
    YSmartPtr<HVTableColumn> column = YMake<HVTableColumn>(YString::string().get());
    column->setWidth(frame.width);
    table->addTableColumn(column.get());
    table->setRowHeight(22);
    return table;
}

} // namespace

HVMVToolbarPalette::HVMVToolbarPalette(HVMVToolbarController* controller) : controller_(controller)
{
    // The window comes first: reload fills the tables and sets the buttons that loadWindow makes.
    loadWindow();
    reload(-1);
}

HVMVToolbarPalette::~HVMVToolbarPalette()
{
    // The tables point at this object as data source and delegate, and a view hierarchy that holds
    // them can outlive it. Cut off here, they have no one left to ask for rows.
    itemsTable_->setDataSource(nullptr);
    itemsTable_->setDelegate(nullptr);
    offersTable_->setDataSource(nullptr);
    offersTable_->setDelegate(nullptr);
}

void* HVMVToolbarPalette::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVMVToolbarPalette::loadWindow()
{
    window_ = YMake<HVUIWindow>(YRect{0, 0, kPaletteWidth, kPaletteHeight});
    window_->setTitle(YLocalizedString("Customize Toolbar", "MultiViewer Toolbar - palette title").get());
    YSmartPtr<HVView> content = YMake<HVView>(YRect{0, 0, kPaletteWidth, kPaletteHeight});
    window_->setContentView(content.get());
    // Points from the bottom left: the lists' titles over the lists, the buttons between and
    // under them.
    const double listBottom = 56;
    YSmartPtr<HVTextField> itemsTitle = HVInitDialogRequesterViewController::makeLabelWithText(
        YLocalizedString("Toolbar items", "MultiViewer Toolbar - palette").get(),
        YRect{20, listBottom + kListHeight + 6, kListWidth, 20}, false);
    YSmartPtr<HVTextField> offersTitle = HVInitDialogRequesterViewController::makeLabelWithText(
        YLocalizedString("Available items", "MultiViewer Toolbar - palette").get(),
        YRect{kPaletteWidth - 20 - kListWidth, listBottom + kListHeight + 6, kListWidth, 20}, false);
    itemsTable_ = paletteList(YRect{20, listBottom, kListWidth, kListHeight});
    offersTable_ = paletteList(YRect{kPaletteWidth - 20 - kListWidth, listBottom, kListWidth, kListHeight});
    // Both tables share this object; the callbacks tell them apart by pointer and take any table
    // other than itemsTable_ as the offers.
    for (HVTableView* table : {itemsTable_.get(), offersTable_.get()}) {
        table->setDataSource(this);
        table->setDelegate(this);
    }
    // With the widths above, middle is 20 + 180 + 10 = 210 and buttonWidth 560 - 420 = 140, which
    // leaves a gap of 10 to each list. top is 56 + 196 - 28 = 224, so Add ends level with the
    // lists' upper edge, and the others sit at 188, 140 and 104.
    const double middle = 20 + kListWidth + 10;
    const double buttonWidth = kPaletteWidth - 2 * middle;
    const double top = listBottom + kListHeight - 28;
    addButton_ = paletteButton("< Add", YRect{middle, top, buttonWidth, 28}, [this] { addAction(); });
    removeButton_ = paletteButton("Remove >", YRect{middle, top - 36, buttonWidth, 28}, [this] { removeAction(); });
    upButton_ = paletteButton("Move Up", YRect{middle, top - 84, buttonWidth, 28}, [this] { moveAction(-1); });
    downButton_ = paletteButton("Move Down", YRect{middle, top - 120, buttonWidth, 28}, [this] { moveAction(1); });
    defaultButton_ = paletteButton("Default Set", YRect{20, 14, 110, 28}, [this] { defaultSetAction(); });
    doneButton_ = paletteButton("Done", YRect{kPaletteWidth - 20 - 90, 14, 90, 28}, [this] { close(); });
    doneButton_->setKeyEquivalent(YStr("\x1b").get());
    for (HVView* view : std::initializer_list<HVView*>{itemsTitle.get(), offersTitle.get(), itemsTable_.get(),
                                                       offersTable_.get(), addButton_.get(), removeButton_.get(),
                                                       upButton_.get(), downButton_.get(), defaultButton_.get(),
                                                       doneButton_.get()})
        content->addSubview(view);
}

void HVMVToolbarPalette::showOver(HVUIWindow* parent)
{
    // A window that has a sheet parent is on show already; starting it again would also reset the
    // user's selection through reload.
    if (!parent || window_->sheetParent()) return;
    YLog(kHVMVToolbarPaletteTag, this, kYLogLevelDebug, "customization palette.");
    // The window is kept between showings, so the lists may be older than the toolbar's row.
    reload(-1);
    parent->beginSheet(window_.get(), nullptr);
}

void HVMVToolbarPalette::close()
{
    // Without a sheet parent the palette is not on show and there is nothing to end, so a second
    // close does nothing.
    if (HVUIWindow* parent = window_->sheetParent()) parent->endSheet(window_.get(), 0);
}

void HVMVToolbarPalette::reload(int64_t selectItem)
{
    // A missing toolbar counts as an empty row: current_ is empty and every palette item is
    // offered.
    HVToolbar* toolbar = controller_ ? controller_->toolbar() : nullptr;
    current_ = toolbar ? toolbar->itemIdentifiers() : std::vector<std::string>();
    offered_.clear();
    for (const std::string& identifier : HVMVToolbarController::paletteItemIdentifiers()) {
        // Spaces may appear in the toolbar more than once, so they skip the search that hides an
        // item already in the row. With the default row only the two spaces are left to offer.
        const bool space = identifier == kHVToolbarSpaceItemIdentifier || identifier == kHVToolbarFlexibleSpaceItemIdentifier;
        if (space || std::find(current_.begin(), current_.end(), identifier) == current_.end())
            offered_.push_back(identifier);
    }
    itemsTable_->reloadData();
    offersTable_->reloadData();
    // Tested against the new row, since callers compute the index before the toolbar is read
    // again; an index outside it clears the selection.
    if (selectItem >= 0 && selectItem < int64_t(current_.size()))
        itemsTable_->selectRowIndexes({selectItem}, false);
    else
        itemsTable_->deselectAll();
    // Called directly because the rows can change while the selected index stays the same, for
    // example when the last row becomes a middle one.
    updateButtons();
}

void HVMVToolbarPalette::updateButtons()
{
    const int64_t item = itemsTable_->selectedRow();
    const int64_t offer = offersTable_->selectedRow();
    // The upper bound matters because reload does not reset the offers' selection: row 2 still
    // selected when three offers shrink to two would point past the end.
    addButton_->setEnabled(offer >= 0 && offer < int64_t(offered_.size()));
    removeButton_->setEnabled(item >= 0);
    upButton_->setEnabled(item > 0);
    downButton_->setEnabled(item >= 0 && item + 1 < int64_t(current_.size()));
}

void HVMVToolbarPalette::addAction()
{
    const int64_t offer = offersTable_->selectedRow();
    HVToolbar* toolbar = controller_ ? controller_->toolbar() : nullptr;
    if (!toolbar || offer < 0 || offer >= int64_t(offered_.size())) return;
    const std::string identifier = offered_[size_t(offer)];
    const int64_t item = itemsTable_->selectedRow();
    // Right after the chosen item, or at the end without one. With row 1 chosen the new item gets
    // index 2, which reload then selects, so the next Add lands behind it.
    const size_t at = item >= 0 ? size_t(item) + 1 : current_.size();
    YLog(kHVMVToolbarPaletteTag, this, kYLogLevelDebug, "palette: add %s at %zu.", identifier.c_str(), at);
    toolbar->insertItemWithIdentifier(identifier, at);
    reload(int64_t(at));
}

void HVMVToolbarPalette::removeAction()
{
    const int64_t item = itemsTable_->selectedRow();
    HVToolbar* toolbar = controller_ ? controller_->toolbar() : nullptr;
    if (!toolbar || item < 0 || item >= int64_t(current_.size())) return;
    YLog(kHVMVToolbarPaletteTag, this, kYLogLevelDebug, "palette: remove %s.", current_[size_t(item)].c_str());
    toolbar->removeItemAtIndex(size_t(item));
    // current_ still has its old size here, so size - 2 is the last index of the shortened row.
    // Removing row 3 of 4 selects min(3, 2) = 2, removing row 1 of 4 selects the item that moved
    // up into 1, and removing the only item gives -1, no selection.
    reload(std::min(item, int64_t(current_.size()) - 2));
}

void HVMVToolbarPalette::moveAction(int direction)
{
    const int64_t item = itemsTable_->selectedRow();
    const int64_t to = item + direction;
    HVToolbar* toolbar = controller_ ? controller_->toolbar() : nullptr;
    // item needs its own test: with nothing selected and direction 1, to is -1 + 1 = 0 and would
    // pass the range check.
    if (!toolbar || item < 0 || to < 0 || to >= int64_t(current_.size())) return;
    toolbar->moveItem(size_t(item), size_t(to));
    // The selection follows the moved item, so repeated clicks carry it further along.
    reload(to);
}

void HVMVToolbarPalette::defaultSetAction()
{
    HVToolbar* toolbar = controller_ ? controller_->toolbar() : nullptr;
    if (!toolbar) return;
    YLog(kHVMVToolbarPaletteTag, this, kYLogLevelDebug, "palette: default set.");
    toolbar->resetToDefaultItems();
    reload(-1);
}

YSmartPtr<YString> HVMVToolbarPalette::titleOf(const std::string& identifier) const
{
    if (identifier == kHVToolbarSpaceItemIdentifier)
        return YLocalizedString("Space", "MultiViewer Toolbar - palette label");
    if (identifier == kHVToolbarFlexibleSpaceItemIdentifier)
        return YLocalizedString("Flexible Space", "MultiViewer Toolbar - palette label");
    // Other items take the label of their toolbar prototype; an identifier without a prototype or
    // label is shown as it is, so the row never goes blank.
    HVToolbarItem* prototype = controller_ ? controller_->prototype(identifier) : nullptr;
    if (prototype && prototype->label()) return YSmartPtr<YString>(prototype->label());
    return YString::stringWithUTF8String(identifier.c_str());
}

int64_t HVMVToolbarPalette::numberOfRowsInTableView(HVTableView* tableView)
{
    return int64_t(tableView == itemsTable_.get() ? current_.size() : offered_.size());
}

YSmartPtr<HVView> HVMVToolbarPalette::tableViewViewForTableColumnRow(HVTableView* tableView, HVTableColumn*, int64_t row)
{
    const std::vector<std::string>& rows = tableView == itemsTable_.get() ? current_ : offered_;
    if (row < 0 || row >= int64_t(rows.size())) return nullptr;
    YSmartPtr<YString> cellID = YStr("palette_cell");
    // Reuses a cell the table has to spare. A new one must carry the same identifier, or the table
    // could not find it for reuse later.
    YSmartPtr<HVTextField> cell = YCast<HVTextField>(tableView->makeViewWithIdentifier(cellID.get(), this).get());
    if (!cell) {
        cell = HVInitDialogRequesterViewController::makeLabelWithText(YString::string().get(),
                                                                      YRect{0, 0, kListWidth, 20}, false);
        cell->setIdentifier(cellID.get());
    }
    // Set for reused cells too, as they still hold the text of the row they showed before.
    cell->setStringValue(titleOf(rows[size_t(row)]).get());
    return cell;
}

void HVMVToolbarPalette::tableViewSelectionDidChange(HVTableView*)
{
    updateButtons();
}
