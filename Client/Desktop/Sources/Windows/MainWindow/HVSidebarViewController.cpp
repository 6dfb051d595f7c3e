/*
 * Builds the sidebar and keeps one selection across two kinds of rows: the three fixed items and
 * the tree of stored scanners. `reloadScannerList` turns the scanners into dictionaries and keeps
 * them twice, flat in `m_cellData` for lookups by index and as headings with children in
 * `m_groupCellData`, which the outline reads through the data source methods. A choice in either
 * part clears the other and goes to `m_delegate` as a uid. The views are made on the first call of
 * `view()`, so code that touches the outline calls that first or checks for null.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVSidebarViewController.h"

#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPayloads.h"
#include "Client/Desktop/Sources/Models/UI/HVTableColumn.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVMainWindowController.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSBTreeItemView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVScannerListRowView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSidebarImages.h"
#include "Engine/NetScanner/HVNetScannerInet.h"
#include "Engine/ServerList/HVNetScannerView.h"
#include "Engine/ServerList/HVServerList.h"
#include "Engine/ServerList/HVServerListView.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/Sidebar/HVNetScannerLocal.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnection.h"

#include <string_view>

const YClassName HVSidebarViewController::kClassName = "HVSidebarViewController";

namespace {

const char* const kHVSidebarTag = "Sidebar";

// Ties a scanner's type string to the number kept in its row under "scannertype" and to the icon
// for that number. Two types may share an icon, since the lookup goes from code to icon and not
// back.
struct HVSidebarScannerType {
    const char* type;
    int32_t code;
    const char* icon;
};

// Tested in this order; any other type is a stored group (0), All Computers 9.
const HVSidebarScannerType kHVSidebarScannerTypes[] = {
    {HVNetScanner::kTypeBonjour, 1, "SBBonjourTemplate"},
    {HVNetScanner::kTypeLocalNetwork, 2, "SBNearbyTemplate"},
    {HVNetScanner::kTypeNetworkRange, 3, "SBNetworkRangeTemplate"},
    {HVNetScanner::kTypeNetworkNetmask, 4, "SBMaskTemplate"},
    {HVNetScanner::kTypeNetworkAddress, 5, "SBGroupTemplate"},
    {HVNetScanner::kTypeNetBIOS, 6, "SBNearbyTemplate"},
    {HVNetScanner::kTypeQC, 7, "SBQuickConnectTemplate"},
    {HVNetScanner::kTypeInet, 8, "SBHVCloudTemplate"},
};

int32_t HVSidebarTypeCode(const HVNetScanner* scanner)
{
    // `text` only points into the string, so `type` has to stay alive until the loop is done.
    YSmartPtr<YString> type = scanner->type();
    const std::string_view text = YUTF8OrEmpty(type.get());
    for (const HVSidebarScannerType& entry : kHVSidebarScannerTypes)
        if (text == entry.type) return entry.code;
    // The types are exhausted here, and only the uid tells the All Computers entry from an
    // ordinary group.
    YSmartPtr<YString> uid = scanner->uid();
    return std::string_view(YUTF8OrEmpty(uid.get())) == HVNetScannerStored::kAllServersUID ? 9 : 0;
}

const char* HVSidebarIconName(int32_t code)
{
    for (const HVSidebarScannerType& entry : kHVSidebarScannerTypes)
        if (entry.code == code) return entry.icon;
    // Codes 0 and 9 aren't in the table, so they get their icons here; an unknown code looks like
    // a group.
    return code == 9 ? "SBAllComputersTemplate" : "SBGroupTemplate";
}

YSmartPtr<YString> HVSidebarKey(const char* key)
{
    return YStr(key);
}

} // namespace

// A null `given` falls back to the shared dispatcher. If there is none either, `m_serverList`
// stays null, which the methods below check before using it. The observer captures `this`, so it
// must be removed before the controller goes away.
HVSidebarViewController::HVSidebarViewController(HVDispatcher* given)
{
    if (YSmartPtr<HVDispatcher> dispatcher =
            given ? YSmartPtr<HVDispatcher>(given) : HVDispatcher::instance())
        m_serverList = dispatcher->serverList();
    m_appearanceObserver = HVAppearance::addObserver([this](bool) { appearanceChanged(); });
}

HVSidebarViewController::~HVSidebarViewController()
{
    YLog(kHVSidebarTag, this, kYLogLevelDebug, "dealloc.");
    HVAppearance::removeObserver(m_appearanceObserver);
    // The outline and the text fields hold pointers back to this controller and may be kept alive
    // by others, so the pointers are cleared before it is gone.
    if (m_outlineView) {
        m_outlineView->setOutlineDataSource(nullptr);
        m_outlineView->setOutlineDelegate(nullptr);
        m_outlineView->setDelegate(nullptr);
        m_outlineView->setScannerListDelegate(nullptr);
    }
    for (auto& [uid, field] : m_titleTextFields)
        field->setDelegate(nullptr);
}

void* HVSidebarViewController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVResponder::cast(name);
}

HVSidebarView* HVSidebarViewController::view()
{
    // `loadView` sets `m_view` before anything else, so a call that arrives during the load gets
    // the view and doesn't start a second load.
    if (!m_view) loadView();
    return m_view;
}

// Lets go of the model and the appearance observer while the controller itself may live on. The
// views stay, and the outline keeps its delegates until the destructor; with `m_serverList` null
// the methods find no scanners.
void HVSidebarViewController::cleanup()
{
    m_serverList = nullptr;
    m_selectedScanner = nullptr;
    for (auto& [uid, field] : m_titleTextFields)
        field->setDelegate(nullptr);
    m_titleTextFields.clear();
    HVAppearance::removeObserver(m_appearanceObserver);
    m_appearanceObserver = 0;
}

void HVSidebarViewController::loadView()
{
    m_view = YMake<HVSidebarView>();
    m_cloudItem = YMake<HVSBCloudItem>();
    m_cloudItem->setAction([this](HVControl*) { cloudItemAction(); });
    m_cloudItem->setDelegate(this);
    HVNetScannerInet* cloud = m_serverList ? m_serverList->cloudScanner() : nullptr;
    updateCloudControl(cloud ? cloud->cloudState() : HVNetScannerInet::kCloudStateNoLogin);
    m_qcItem = YMake<HVSBQuickConnectItem>();
    m_qcItem->setAction([this](HVControl*) { qcItemAction(); });
    m_nearbyItem = YMake<HVSBNearbyItem>();
    m_nearbyItem->setAction([this](HVControl*) { nearbyItemAction(); });
    m_nearbyItem->setDelegate(this);
    updateNearbyControl();
    // The order here defines the item numbers used by `selectFixedItem` and the arrow keys: 0
    // cloud, 1 QuickConnect, 2 Nearby.
    m_fixedItems->addObject(m_cloudItem.get());
    m_fixedItems->addObject(m_qcItem.get());
    m_fixedItems->addObject(m_nearbyItem.get());
    // Has to be set before `reloadScannerList`, which expands the groups listed here. A number
    // without a section is passed over there.
    m_expandedGroups = {0, 1, 2};
    buildOutline();
    reloadScannerList();
    // The element type is spelled out because the four members have different types and the list
    // couldn't be deduced from them.
    for (HVView* view : std::initializer_list<HVView*>{m_cloudItem, m_qcItem, m_nearbyItem, m_outlineView})
        m_view->addSubview(view);
    m_view->setArrangedViews({m_cloudItem, m_qcItem, m_nearbyItem}, m_outlineView);
}

void HVSidebarViewController::buildOutline()
{
    m_outlineView = YMake<HVScannerListView>();
    m_outlineView->addTableColumn(YMake<HVTableColumn>(YStr("scannerListColumn").get()).get());
    m_outlineView->setRowHeight(kRowHeight);
    m_outlineView->setIndentationPerLevel(0);
    // While a fixed item is selected the tree has no selected row, so an empty selection must be
    // allowed.
    m_outlineView->setAllowsEmptySelection(true);
    m_outlineView->setOutlineDataSource(this);
    m_outlineView->setOutlineDelegate(this);
    m_outlineView->setDelegate(this);
    m_outlineView->setScannerListDelegate(this);
    m_outlineView->registerForDraggedTypes(
        YArray::arrayWithObjects(
            {YStr(HVDragPayloads::kServersType).get(), YStr(HVDragPayloads::kScannersType).get()})
            .get());
}

void HVSidebarViewController::appearanceChanged()
{
    // The observer is registered in the constructor, so a change can arrive before the views are
    // loaded.
    if (!m_outlineView) return;
    // The rows' colours follow the background style they were given: given again, they are
    // those of the new appearance.
    for (int64_t row = 0; row < m_outlineView->numberOfRows(); ++row)
        if (HVView* cell = m_outlineView->viewAtColumnRow(0, row, false))
            cell->setBackgroundStyle(cell->backgroundStyle());
    m_outlineView->setNeedsDisplay();
}

bool HVSidebarViewController::isSection(const YObject* item)
{
    // Only the headings made in `reloadScannerList` carry "issection"; a scanner's row has no such
    // key and counts as false, as does null or an object of another class.
    const YDictionary* row = item ? YCastPtr<YDictionary>(item) : nullptr;
    return row && row->boolForKey(YStr("issection").get());
}

// `row` is the outline's number and counts only what is expanded. It isn't an index into
// `m_cellData`: the two part ways as soon as a group is collapsed.
YDictionary* HVSidebarViewController::rowAt(int64_t row) const
{
    return m_outlineView ? YCastPtr<YDictionary>(m_outlineView->itemAtRow(row)) : nullptr;
}

// Rebuilds both lists and shows them. Scanners A and B give `m_cellData` = heading, A, B and
// `m_groupCellData` = heading, whose children are A and B. Both hold the same dictionary objects,
// so a value changed through one is seen through the other. With no scanners both lists are empty
// and no heading appears. The tree's selection is dropped and not restored here.
void HVSidebarViewController::reloadScannerList()
{
    YSmartPtr<YMutableArray> rows = YMutableArray::array();
    YSmartPtr<YMutableArray> sections = YMutableArray::array();
    HVServerListView* model = m_delegate ? m_delegate->serverListView() : nullptr;
    YSmartPtr<YArray> scanners = m_serverList ? m_serverList->scannersInSection(0) : nullptr;
    if (scanners && scanners->count() > 0) {
        YSmartPtr<YMutableArray> children = YMutableArray::array();
        YSmartPtr<YMutableDictionary> section = YMutableDictionary::dictionary();
        section->setObjectForKey(localizedGroupName(0).get(), HVSidebarKey("name").get());
        section->setObjectForKey(YNumber::numberWithLongLong(int64_t(sections->count())).get(),
                                 HVSidebarKey("groupindex").get());
        section->setObjectForKey(YNumber::numberTrue().get(), HVSidebarKey("issection").get());
        section->setObjectForKey(children.get(), HVSidebarKey("children").get());
        rows->addObject(section.get());
        sections->addObject(section.get());
        for (uint64_t i = 0; i < scanners->count(); ++i) {
            auto* scanner = YCastPtr<HVNetScanner>(scanners->objectAtIndex(i));
            // Without a delegate there is no model, so no scanner gets a row, though the heading
            // is still there.
            YSmartPtr<HVNetScannerView> scannerView =
                model && scanner ? model->viewForScanner(scanner) : nullptr;
            YSmartPtr<YMutableDictionary> row = scannerView ? cellDataForScannerView(scannerView) : nullptr;
            if (!row) continue;
            children->addObject(row.get());
            rows->addObject(row.get());
        }
    }
    // Deselecting and reloading can report a selection change. The flag makes
    // `outlineViewSelectionDidChange` ignore it, so the delegate isn't told of a choice nobody
    // made and `m_selectedFixedItem` keeps its value. The deselection comes before the swap, while
    // the outline's items are still those of the old lists.
    m_reloading = true;
    if (m_outlineView) m_outlineView->deselectAll();
    m_cellData = rows;
    m_groupCellData = sections;
    // The rows' views are made or reused anew, and register their fields again.
    m_titleTextFields.clear();
    if (m_outlineView) {
        m_outlineView->reloadData();
        // Expanding calls `outlineViewShouldExpandItem`, which would otherwise write to
        // `m_expandedGroups` while the loop walks it.
        m_restoringExpandingState = true;
        for (int64_t group : m_expandedGroups)
            if (group < int64_t(m_groupCellData->count()))
                m_outlineView->expandItem(m_groupCellData->objectAtIndex(uint64_t(group)));
        m_restoringExpandingState = false;
    }
    m_reloading = false;
}

// Makes the dictionary that the cells are filled from, or null without a scanner. A uid, name or
// detail text that is null leaves its key out, so readers must expect a missing value. The rename
// and remove rights are worked out now and stored, so they are as old as the row.
YSmartPtr<YMutableDictionary> HVSidebarViewController::cellDataForScannerView(HVNetScannerView* scannerView)
{
    HVNetScanner* scanner = scannerView ? scannerView->scanner() : nullptr;
    if (!scanner) return nullptr;
    YSmartPtr<YMutableDictionary> row = YMutableDictionary::dictionary();
    YSmartPtr<YString> uid = scanner->uid();
    if (uid) row->setObjectForKey(uid.get(), HVSidebarKey("scanneruid").get());
    row->setObjectForKey(YNumber::numberWithInt(scanner->kind()).get(), HVSidebarKey("scannergroup").get());
    // Only stored groups, kind 0, have a category uid, and it is the same as the scanner's uid.
    if (scanner->kind() == 0 && uid) row->setObjectForKey(uid.get(), HVSidebarKey("categoryuid").get());
    YSmartPtr<YArray> servers = scannerView->servers();
    row->setObjectForKey(YNumber::numberWithLongLong(servers ? int64_t(servers->count()) : 0).get(),
                         HVSidebarKey("serverscount").get());
    if (YSmartPtr<YString> name = scanner->name())
        row->setObjectForKey(name.get(), HVSidebarKey("name").get());
    if (YSmartPtr<YString> info = scanner->detailText())
        row->setObjectForKey(info.get(), HVSidebarKey("additionalinfo").get());
    row->setObjectForKey(YNumber::numberWithInt(HVSidebarTypeCode(scanner)).get(),
                         HVSidebarKey("scannertype").get());
    row->setObjectForKey(YNumber::numberWithBool(canRenameScanner(scanner)).get(),
                         HVSidebarKey("canberenamed").get());
    row->setObjectForKey(YNumber::numberWithBool(canRemoveScanner(scanner)).get(),
                         HVSidebarKey("canberemoved").get());
    return row;
}

YSmartPtr<YString> HVSidebarViewController::localizedGroupName(int32_t group)
{
    const char* const comment = "[Mac] Scanner List - Scanner Group Name";
    if (group == 0) return YLocalizedString("Stored", comment);
    if (group == 1) return YLocalizedString("Nearby", comment);
    if (group == 2) return YLocalizedString("Internet", comment);
    // An empty string and not null, so that the result can go straight into a dictionary.
    return YStr("");
}

// Place of a stored scanner in `m_cellData`, or -1 for other types and unknown scanners. The
// heading takes place 0, so the scanner at 2 in the server list is at 3. This needs the rows to
// follow the order of `scanners()` with one row for each; `itemForScanner` searches by uid and
// doesn't depend on it.
int64_t HVSidebarViewController::indexForScanner(const HVNetScanner* scanner) const
{
    if (!scanner || !m_serverList) return -1;
    YSmartPtr<YString> type = scanner->type();
    if (std::string_view(YUTF8OrEmpty(type.get())) != HVNetScanner::kTypeStored) return -1;
    const uint64_t index = m_serverList->scanners()->indexOfObject(scanner);
    return index == YNotFound ? -1 : int64_t(index) + 1;
}

YDictionary* HVSidebarViewController::itemForScanner(const HVNetScanner* scanner) const
{
    if (!scanner) return nullptr;
    YSmartPtr<YString> uid = scanner->uid();
    // Without a uid the loop doesn't start. Headings have no "scanneruid" and are passed over.
    for (uint64_t i = 0; uid && i < m_cellData->count(); ++i) {
        auto* row = YCastPtr<YDictionary>(m_cellData->objectAtIndex(i));
        YSmartPtr<YString> rowUid = row ? row->stringForKey(HVSidebarKey("scanneruid").get()) : nullptr;
        if (rowUid && rowUid->isEqual(uid.get())) return row;
    }
    return nullptr;
}

bool HVSidebarViewController::isItemLastInGroup(const YDictionary* item) const
{
    const uint64_t index = m_cellData->indexOfObject(item);
    if (index == YNotFound) return false;
    // In heading, A, B the next place after A holds B, so A isn't last; B is at 2 and 3 is past
    // the end, so B is. A heading in the next place also ends the group.
    return index + 1 >= m_cellData->count() || isSection(m_cellData->objectAtIndex(index + 1));
}

// Only stored groups can be renamed, and the entry for all servers can't. Without a server list
// that entry can't be recognised, so the answer is no.
bool HVSidebarViewController::canRenameScanner(const HVNetScanner* scanner) const
{
    if (!scanner || scanner->kind() != 0 || !m_serverList) return false;
    YSmartPtr<HVNetScannerStored> all = m_serverList->allServersScanner();
    return !all || !all->isEqual(scanner);
}

bool HVSidebarViewController::canRemoveScanner(const HVNetScanner* scanner) const
{
    if (!scanner) return false;
    if (scanner->kind() != 0) return true;
    // The last remaining scanner of the list has to stay; scanners of another kind have already
    // been answered above.
    return !m_serverList || m_serverList->scanners()->count() != 1;
}

// Finds the field only if the row's cell has been filled since the last reload, so null is normal
// for a row that has not been shown yet.
HVTextField* HVSidebarViewController::titleTextField(const YString* scannerUid) const
{
    auto found = m_titleTextFields.find(YUTF8OrEmpty(scannerUid));
    return scannerUid && found != m_titleTextFields.end() ? found->second.get() : nullptr;
}

YSmartPtr<YString> HVSidebarViewController::selectedScannerUID() const
{
    // `selectFixedItem` doesn't touch `m_selectedScanner`, so this still gives the last scanner
    // chosen in the tree while a fixed item is selected.
    return m_selectedScanner ? m_selectedScanner->uid() : nullptr;
}

// The outline's data source and delegate.

int64_t HVSidebarViewController::outlineViewNumberOfChildrenOfItem(HVOutlineView*, YObject* item)
{
    // The outline asks for its top level with a null item; that level is the headings.
    if (!item) return int64_t(m_groupCellData->count());
    if (!isSection(item)) return 0;
    YSmartPtr<YArray> children = YCastPtr<YDictionary>(item)->arrayForKey(HVSidebarKey("children").get());
    return children ? int64_t(children->count()) : 0;
}

YSmartPtr<YObject> HVSidebarViewController::outlineViewChildOfItem(HVOutlineView*, int64_t index,
                                                                   YObject* item)
{
    YSmartPtr<YArray> list = m_groupCellData;
    if (item)
        list = isSection(item) ? YCastPtr<YDictionary>(item)->arrayForKey(HVSidebarKey("children").get())
                               : nullptr;
    // The sign is tested before the cast, since -1 as an unsigned number would be huge. A
    // scanner's row has no list and gives null too.
    if (!list || index < 0 || uint64_t(index) >= list->count()) return nullptr;
    return list->objectAtIndex(uint64_t(index));
}

bool HVSidebarViewController::outlineViewIsItemExpandable(HVOutlineView*, YObject* item)
{
    return isSection(item);
}

// Makes or reuses the view of a heading or a scanner's row. A reused view still shows the row it
// had before, so the contents are set on both paths, while the identifier, which makes reuse
// possible, is set only on a new view.
YSmartPtr<HVView> HVSidebarViewController::outlineViewViewForTableColumnItem(HVOutlineView* outline,
                                                                             HVTableColumn*, YObject* item)
{
    auto* row = item ? YCastPtr<YDictionary>(item) : nullptr;
    if (!row) return nullptr;
    YSmartPtr<YString> name = row->stringForKey(HVSidebarKey("name").get());
    if (isSection(row)) {
        YSmartPtr<HVScannerListGroupView> view = YCast<HVScannerListGroupView>(
            outline->makeViewWithIdentifier(YStr("group_cell").get(), this).get());
        if (!view) {
            view = YMake<HVScannerListGroupView>();
            view->setIdentifier(YStr("group_cell").get());
            view->setDelegate(this);
        }
        view->setItem(row);
        // Upper case is for display only; the row keeps the name as it was localized.
        view->groupTextField()->setStringValue(name ? name->uppercaseString().get() : YStr("").get());
        return view;
    }
    YSmartPtr<HVSBTreeItemView> view =
        YCast<HVSBTreeItemView>(outline->makeViewWithIdentifier(YStr("scanner_cell").get(), this).get());
    if (!view) {
        view = YMake<HVSBTreeItemView>();
        view->setIdentifier(YStr("scanner_cell").get());
    }
    fillScannerCell(view, row);
    return view;
}

// Copies a row's values into its cell. It runs both when the outline asks for a view and when
// `updateCellForScannerView` refreshes one on screen, so it must work on a cell already in use.
void HVSidebarViewController::fillScannerCell(HVSBTreeItemView* view, YDictionary* row)
{
    YSmartPtr<YString> name = row->stringForKey(HVSidebarKey("name").get());
    // A title being edited keeps what the user typed.
    if (!view->titleField()->isBeingEdited())
        view->titleField()->setStringValue(name ? name.get() : YStr("").get());
    const int64_t count = row->longLongForKey(HVSidebarKey("serverscount").get());
    if (count >= 1)
        view->serverCountBadge()->setStringValue(YString::stringWithFormat("%d", int(count)).get());
    // With a count of 0 the badge keeps its old text and is hidden.
    view->setServerCountBadgeVisible(count >= 1);
    view->scannerIcon()->setTemplateImage(
        HVSidebarImages::imageNamed(HVSidebarIconName(row->intForKey(HVSidebarKey("scannertype").get())))
            .get());
    view->setNameEditable(row->boolForKey(HVSidebarKey("canberenamed").get()));
    view->titleField()->setDelegate(this);
    // Registers the field under the row's uid for `titleTextField`; a later fill for the same uid
    // replaces the entry.
    if (YSmartPtr<YString> uid = row->stringForKey(HVSidebarKey("scanneruid").get()))
        m_titleTextFields[YUTF8OrEmpty(uid.get())] = view->titleField();
}

YSmartPtr<HVTableRowView> HVSidebarViewController::outlineViewRowViewForItem(HVOutlineView* outline, YObject*)
{
    YSmartPtr<HVTableRowView> view =
        YCast<HVTableRowView>(outline->makeViewWithIdentifier(YStr("rowView").get(), this).get());
    if (view) return view;
    view = YMake<HVScannerListRowView>();
    view->setIdentifier(YStr("rowView").get());
    return view;
}

// Never refuses; the call serves to note that the group is open, so that the next reload opens it
// again. `outlineViewShouldCollapseItem` is its counterpart and removes the number.
bool HVSidebarViewController::outlineViewShouldExpandItem(HVOutlineView*, YObject* item)
{
    if (!m_restoringExpandingState && isSection(item))
        m_expandedGroups.insert(
            YCastPtr<YDictionary>(item)->longLongForKey(HVSidebarKey("groupindex").get()));
    return true;
}

bool HVSidebarViewController::outlineViewShouldCollapseItem(HVOutlineView*, YObject* item)
{
    if (!m_restoringExpandingState && isSection(item))
        m_expandedGroups.erase(YCastPtr<YDictionary>(item)->longLongForKey(HVSidebarKey("groupindex").get()));
    return true;
}

// Answers false for an empty proposal and for one that contains a heading. Otherwise the rows are
// left as proposed.
bool HVSidebarViewController::tableViewSelectionIndexesForProposedSelection(HVTableView*,
                                                                            std::vector<int64_t>* rows)
{
    if (rows->empty()) return false;
    for (int64_t row : *rows)
        if (isSection(rowAt(row))) return false;
    return true;
}

void HVSidebarViewController::outlineViewSelectionDidChange(HVOutlineView*)
{
    if (m_reloading) return;
    const int64_t row = m_outlineView->selectedRow();
    YDictionary* item = rowAt(row);
    if (m_delegate && item && m_serverList) {
        YSmartPtr<YString> uid = item->stringForKey(HVSidebarKey("scanneruid").get());
        // The scanner is looked up again by uid, so a row whose scanner has left the list is not
        // reported.
        if (YSmartPtr<HVNetScanner> scanner = uid ? m_serverList->storedScannerForCategory(uid) : nullptr) {
            m_selectedScanner = scanner;
            m_delegate->sidebarDidSelectItem(uid);
        }
    }
    // When the tree's selection was merely emptied, `item` is null and the fixed items keep their
    // highlight. The number below is reset in both cases, which `selectFixedItem` has to allow
    // for.
    if (item) unselectFixedItems();
    m_selectedFixedItem = -1;
}

// Selection.

void HVSidebarViewController::unselectFixedItems()
{
    for (HVSBFixedItem* item :
         {static_cast<HVSBFixedItem*>(m_cloudItem.get()), static_cast<HVSBFixedItem*>(m_qcItem.get()),
          static_cast<HVSBFixedItem*>(m_nearbyItem.get())})
        if (item) item->setSelected(false);
}

// Highlights one fixed item, empties the tree's selection and tells the delegate. An index other
// than 1 or 2 is reported as the cloud item.
void HVSidebarViewController::selectFixedItem(int64_t index)
{
    view();
    for (uint64_t i = 0; i < m_fixedItems->count(); ++i)
        YCastPtr<HVSBFixedItem>(m_fixedItems->objectAtIndex(i))->setSelected(int64_t(i) == index);
    m_outlineView->deselectAll();
    // Must follow `deselectAll`: that can run `outlineViewSelectionDidChange`, which sets the
    // number to -1, and the arrow keys would then lose their place.
    m_selectedFixedItem = index;
    if (!m_delegate) return;
    if (index == 1) {
        m_delegate->sidebarDidSelectItem(YStr(kQuickConnectItemUID).get());
    } else if (index == 2) {
        HVNetScanner* nearby = m_serverList ? m_serverList->nearbyScanner() : nullptr;
        YSmartPtr<YString> uid = nearby ? nearby->uid() : nullptr;
        // The uid is null when there is no nearby scanner, and the delegate is called all the
        // same.
        m_delegate->sidebarDidSelectItem(uid);
    } else {
        m_delegate->sidebarDidSelectItem(YStr(kCloudItemUID).get());
    }
}

void HVSidebarViewController::cloudItemAction()
{
    selectFixedItem(0);
    // The outline takes the keyboard even though a fixed item is selected, because the arrow keys
    // for the fixed items are handled through it. `selectFixedItem` has loaded the views by now;
    // only the window may be null.
    if (HVUIWindow* window = m_outlineView->window()) window->makeFirstResponder(m_outlineView);
}

void HVSidebarViewController::qcItemAction()
{
    selectFixedItem(1);
    if (HVUIWindow* window = m_outlineView->window()) window->makeFirstResponder(m_outlineView);
}

void HVSidebarViewController::nearbyItemAction()
{
    selectFixedItem(2);
    if (HVUIWindow* window = m_outlineView->window()) window->makeFirstResponder(m_outlineView);
}

// The two fixed uids work without a server list. A null or unknown uid falls back to the scanner
// for all servers, and if that is null too, `selectScanner` does nothing.
void HVSidebarViewController::selectItem(const YString* uid)
{
    const std::string_view text = uid ? YUTF8OrEmpty(uid) : "";
    if (text == kSelectCloudUID) return selectFixedItem(0);
    if (text == kSelectQuickConnectUID) return selectFixedItem(1);
    if (!m_serverList) return;
    YSmartPtr<HVNetScanner> scanner = uid ? m_serverList->storedScannerForCategory(uid) : nullptr;
    if (!scanner) scanner = m_serverList->allServersScanner().get();
    selectScanner(scanner, true);
}

void HVSidebarViewController::selectScanner(HVNetScanner* scanner, bool scrollToIt)
{
    if (!scanner) return;
    view();
    YSmartPtr<YString> type = scanner->type();
    // The unified scanner has no row in the tree; the Nearby item stands for it.
    if (std::string_view(YUTF8OrEmpty(type.get())) == HVNetScanner::kTypeUnified) return nearbyItemAction();
    const int32_t group = groupForScanner(scanner);
    // A row in a collapsed group has no row number, so the group is opened first.
    // `m_restoringExpandingState` is off here, so the group is also remembered as open.
    if (group >= 0 && uint64_t(group) < m_groupCellData->count()) {
        YObject* section = m_groupCellData->objectAtIndex(uint64_t(group));
        if (!m_outlineView->isItemExpanded(section)) m_outlineView->expandItem(section);
    }
    const int64_t index = indexForScanner(scanner);
    if (index < 0 || uint64_t(index) >= m_cellData->count()) return;
    // Goes through the object, since a place in `m_cellData` and a row of the outline are
    // different numbers.
    selectRow(m_outlineView->rowForItem(m_cellData->objectAtIndex(uint64_t(index))), scrollToIt);
}

void HVSidebarViewController::selectRow(int64_t row, bool scrollToIt)
{
    if (row < 0) return;
    m_outlineView->selectRowIndexes({row}, false);
    if (scrollToIt) m_outlineView->scrollRowToVisible(row);
}

// Keys between the fixed items and the tree.

bool HVSidebarViewController::scannerListArrowUp()
{
    const int64_t row = m_outlineView->selectedRow();
    if (row > 1) return true;
    if (row == 1) {
        selectFixedItem(2);
        return false;
    }
    selectFixedItem(std::max<int64_t>(0, m_selectedFixedItem - 1));
    return false;
}

bool HVSidebarViewController::scannerListArrowDown()
{
    if (m_outlineView->selectedRow() > 0) return true;
    // With nothing selected the number is -1, so the first press selects item 0. From item 2 the
    // step goes into the tree.
    if (m_selectedFixedItem < 2) {
        selectFixedItem(m_selectedFixedItem + 1);
        return false;
    }
    // One row means the heading alone, for example with its group collapsed. Nothing moves then,
    // but the key still counts as handled.
    if (m_outlineView->numberOfRows() > 1) selectRow(1, true);
    return false;
}

// The fixed items' texts.

void HVSidebarViewController::updateCloudControl(int32_t cloudState)
{
    if (!m_cloudItem) return;
    YSmartPtr<HVGSConnection> session = HVGSConnection::sharedConnection();
    YSmartPtr<YString> email = session ? session->userEmail() : nullptr;
    // An empty address is treated like none, so the tests on `email` below need only look for
    // null.
    if (email && email->length() == 0) email = nullptr;
    const char* const comment = "[Mac] Sidebar Cloud item - label";
    if (email)
        m_cloudItem->label()->setStringValue(email);
    else
        m_cloudItem->label()->setStringValue(
            YLocalizedString(
                cloudState == HVNetScannerInet::kCloudStateConnecting ? "Connecting..." : "Sign In", comment)
                .get());
    // The text below is set even when hidden. The label alone, "Connecting..." or "Sign In", is
    // shown as long as there is no address.
    m_cloudItem->showSublabel(email != nullptr);
    m_cloudItem->sublabel()->setStringValue(cloudSublabel(cloudState, email));
    // Drawn once and kept; later state changes alter only the texts.
    if (!m_cloudItem->iconView()->image())
        m_cloudItem->iconView()->setImage(HVSidebarImages::imageNamed("SBCloud"));
}

YSmartPtr<YString> HVSidebarViewController::cloudSublabel(int32_t cloudState, const YString* email) const
{
    const char* const comment = "[Mac] Sidebar Cloud item - sublabel";
    if (cloudState == HVNetScannerInet::kCloudStateNoLogin ||
        cloudState == HVNetScannerInet::kCloudStateWrongLogin)
        return YLocalizedString("Not logged in", comment);
    if (cloudState == HVNetScannerInet::kCloudStateListed)
        return YString::stringWithFormat(YLocalizedString("Ready", comment).get(),
                                         email ? email : YStr("???").get());
    if (YSmartPtr<YString> text = HVNetScannerInet::cloudStateText(cloudState)) return text;
    // Reached only for a state without a text of its own: 42 would read "Unknown status (42)"
    // untranslated.
    return YString::stringWithFormat(YLocalizedString("Unknown status (%d)", comment).get(), int(cloudState));
}

void HVSidebarViewController::updateNearbyControl()
{
    if (!m_nearbyItem) return;
    m_nearbyItem->label()->setStringValue(
        YLocalizedString("Nearby", "[Mac] Sidebar Nearby Item - title").get());
    HVNetScanner* nearby = m_serverList ? m_serverList->nearbyScanner() : nullptr;
    m_nearbyItem->sublabel()->setStringValue(
        YLocalizedString(usesLAN(nearby) ? "mDNS + LAN" : "mDNS", "[Mac] Sidebar Nearby Item - subtitle")
            .get());
    m_nearbyItem->setNeedsLayout();
}

// Refreshes what is shown for one scanner without reloading, so selection and open groups stay.
// The unified scanner changes the Nearby item, a stored one its row; for others `indexForScanner`
// gives -1 and nothing happens. `m_outlineView` is made after `m_nearbyItem`, so the one null test
// covers both.
void HVSidebarViewController::updateCellForScannerView(HVNetScannerView* scannerView)
{
    HVNetScanner* scanner = scannerView ? scannerView->scanner() : nullptr;
    if (!scanner || !m_outlineView) return;
    YSmartPtr<YString> type = scanner->type();
    if (std::string_view(YUTF8OrEmpty(type.get())) == HVNetScanner::kTypeUnified) {
        YSmartPtr<YArray> servers = scannerView->servers();
        const uint64_t count = servers ? servers->count() : 0;
        m_nearbyItem->badge()->setStringValue(
            count >= 1 ? YString::stringWithFormat("%u", unsigned(count)).get() : YStr("").get());
        updateNearbyControl();
        return;
    }
    const int64_t index = indexForScanner(scanner);
    if (index < 0 || uint64_t(index) >= m_cellData->count()) return;
    YSmartPtr<YMutableDictionary> fresh = cellDataForScannerView(scannerView);
    auto* row = YCastPtr<YMutableDictionary>(m_cellData->objectAtIndex(uint64_t(index)));
    if (!fresh || !row) return;
    // The tree keeps the same object: only its values change, and only its row is drawn anew.
    row->addEntriesFromDictionary(fresh);
    const int64_t shown = m_outlineView->rowForItem(row);
    // A row without a view at the moment is skipped; its dictionary is already up to date and
    // fills the cell when one is made.
    if (auto* cell = YCastPtr<HVSBTreeItemView>(m_outlineView->viewAtColumnRow(0, shown, false)))
        fillScannerCell(cell, row);
}

bool HVSidebarViewController::usesLAN(HVNetScanner* nearby)
{
    // No nearby scanner counts as no LAN, so the subtitle then reads "mDNS".
    return nearby && nearby->boolForKey(YStr(HVNetScannerLocal::kUnifiedUseLAN).get());
}

// The fixed items' context menus.

YSmartPtr<HVMenu> HVSidebarViewController::contextMenuForItem(HVSBFixedItem* item)
{
    // `item` is tested first because null would equal a cloud item that hasn't been made yet. The
    // QuickConnect item matches neither line and has no menu.
    if (item && item == m_cloudItem.get()) return cloudItemMenu();
    if (item && item == m_nearbyItem.get()) return nearbyItemMenu();
    return nullptr;
}
