/*
 * Feeds the collection view from the parent's records and turns what happens in the grid into
 * calls on the parent. Rows are looked up afresh on each request, so an index means something only
 * against the parent's current records. A reload runs first and the selection is then set from the
 * records, with m_isReloading up during both so that the parent is not told of its own change.
 * Without a parent the grid is empty, its actions do nothing and its questions are answered with
 * no.
 */
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionViewController.h"

#include "Client/Desktop/Sources/Shell/HVDispatcher.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSLCollectionView.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVSLCollectionViewFlowLayout.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerCollectionItem.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVServerListViewController.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPasteboard.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPayloads.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>

const YClassName HVServerCollectionViewController::kClassName = "HVServerCollectionViewController";

HVServerCollectionViewController::HVServerCollectionViewController(HVDispatcher* dispatcher)
    : m_dispatcher(dispatcher)
{
}

YSmartPtr<HVDispatcher> HVServerCollectionViewController::dispatcher() const
{
    // A dispatcher given to the constructor wins; otherwise the shared one is fetched on each call
    // and not kept, so a later change of it is followed.
    return m_dispatcher ? m_dispatcher : HVDispatcher::instance();
}

HVServerCollectionViewController::~HVServerCollectionViewController()
{
    // The collection view holds plain pointers and callbacks to this object, and may outlive it if
    // something else still holds it.
    cleanup();
}

void* HVServerCollectionViewController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

HVView* HVServerCollectionViewController::view()
{
    if (m_collectionView) return m_collectionView;
    m_collectionView = YMake<HVSLCollectionView>();
    m_collectionView->setSelectable(true);
    m_collectionView->setAllowsMultipleSelection(true);
    m_collectionView->setDataSource(this);
    m_collectionView->setDelegate(this);
    m_collectionView->setServerDelegate(this);
    // The identifier must match the one collectionViewItemForIndex asks for, or no tile could be
    // made.
    m_collectionView->registerItemMaker(YStr("item").get(), [] { return YSmartPtr<HVCollectionViewItem>(YMake<HVServerCollectionItem>().get()); });
    // Both drag callbacks capture this without holding it, which is why cleanup has to clear them.
    m_collectionView->setDragWriter([this](const std::vector<int64_t>& indexes, HVDragPasteboard* pasteboard) {
        return writeItemsToPasteboard(indexes, pasteboard);
    });
    m_collectionView->setDragEnded([this](uint64_t operation) {
        if (m_parentController) m_parentController->draggingSessionEndedWithOperation(operation);
    });
    return m_collectionView;
}

void HVServerCollectionViewController::cleanup()
{
    // The view itself is kept, so a second call just clears the same links again, and view() would
    // go on returning this view without connecting it anew.
    if (!m_collectionView) return;
    m_collectionView->setDataSource(nullptr);
    m_collectionView->setDelegate(nullptr);
    m_collectionView->setServerDelegate(nullptr);
    m_collectionView->setDragWriter(nullptr);
    m_collectionView->setDragEnded(nullptr);
}

YArray* HVServerCollectionViewController::records() const
{
    // The array belongs to the parent and is only borrowed here; null means there is no parent or
    // it has no rows.
    return m_parentController ? m_parentController->cellData() : nullptr;
}

YDictionary* HVServerCollectionViewController::recordAt(int64_t index) const
{
    YArray* rows = records();
    // With three rows, 0 to 2 are valid, while -1 and 3 give null. Callers rely on this when a
    // selection index is older than the rows.
    if (!rows || index < 0 || uint64_t(index) >= rows->count()) return nullptr;
    return YCastPtr<YDictionary>(rows->objectAtIndex(uint64_t(index)));
}

void HVServerCollectionViewController::reloadData()
{
    if (!m_collectionView) return;
    // A selection callback during the reload would otherwise hand the parent a half-built
    // selection, and the flags about to be read come from the parent's records.
    m_isReloading = true;
    m_collectionView->reloadData();
    m_isReloading = false;
    reloadSelectionAndScrollToFirstSelected(false);
}

void HVServerCollectionViewController::reloadSelectionAndScrollToFirstSelected(bool scroll)
{
    if (!m_collectionView) return;
    std::vector<int64_t> selected;
    YArray* rows = records();
    YSmartPtr<YString> key = YStr("isselected");
    // Rows are visited in order, so the indexes come out ascending and front() below is the first
    // selected tile.
    for (uint64_t i = 0; rows && i < rows->count(); ++i) {
        YDictionary* record = YCastPtr<YDictionary>(rows->objectAtIndex(i));
        YSmartPtr<YNumber> flag = record ? record->objectForKeyAs<YNumber>(key.get()) : nullptr;
        if (flag && flag->boolValue()) selected.push_back(int64_t(i));
    }
    m_isReloading = true;
    m_collectionView->setSelectionIndexes(selected);
    m_isReloading = false;
    if (scroll && !selected.empty()) {
        const YRect frame = m_collectionView->flowFrameForItemAtIndex(selected.front());
        // Turns a frame measured up from the bottom of the view into a distance down from the top
        // of the content. Unscrolled, in a view 600 high, a tile at y 300 and 194 high starts at
        // 600 - 300 - 194 = 106.
        m_collectionView->scrollBandToVisible(m_collectionView->scrollOffset() + m_collectionView->bounds().height -
                                                  frame.y - frame.height,
                                              frame.height);
    }
}

void HVServerCollectionViewController::resizeIfNeeded()
{
    if (m_collectionView)
        m_collectionView->setItemSize(YSize{HVSLCollectionViewFlowLayout::kItemWidth, HVSLCollectionViewFlowLayout::kItemHeight});
}

void HVServerCollectionViewController::deselectAll()
{
    if (m_collectionView) m_collectionView->setSelectionIndexes({});
}

YSmartPtr<YArray> HVServerCollectionViewController::selectedServerUIDs() const
{
    // The result is never null: it is empty without a view, and tiles whose record or uid is
    // missing are left out.
    YSmartPtr<YMutableArray> uids = YMutableArray::array();
    if (!m_collectionView) return uids;
    YSmartPtr<YString> key = YStr("serveruid");
    for (int64_t index : m_collectionView->selectionIndexes())
        if (YDictionary* record = recordAt(index))
            if (YSmartPtr<YString> uid = record->objectForKeyAs<YString>(key.get())) uids->addObject(uid.get());
    return uids;
}

int64_t HVServerCollectionViewController::selectedServersCount() const
{
    // Counts selected indexes, not records, so it can be higher than the number of uids or
    // settings returned for the same selection.
    return m_collectionView ? int64_t(m_collectionView->selectionIndexes().size()) : 0;
}

YSmartPtr<YArray> HVServerCollectionViewController::selectedServersSettings() const
{
    YSmartPtr<YMutableArray> result = YMutableArray::array();
    // Held for the whole call because the server list below is a plain pointer obtained from it.
    YSmartPtr<HVDispatcher> dispatcher = this->dispatcher();
    HVServerList* list = dispatcher ? dispatcher->serverList() : nullptr;
    YArray* rows = records();
    if (!m_collectionView || !list || !rows) return result;
    YSmartPtr<YString> key = YStr("serveruid");
    for (int64_t index : m_collectionView->selectionIndexes()) {
        if (index < 0 || uint64_t(index) >= rows->count()) continue;
        YDictionary* record = recordAt(index);
        YSmartPtr<YString> uid = record ? record->objectForKeyAs<YString>(key.get()) : nullptr;
        if (!uid) continue;
        // A uid the list does not know, such as one without an entry there, is skipped, so the
        // result may be shorter than the selection.
        if (YSmartPtr<HVCommonSettings> entry = list->serverWithUID(uid)) result->addObject(entry.get());
    }
    return result;
}

bool HVServerCollectionViewController::writeItemsToPasteboard(const std::vector<int64_t>& indexes, HVDragPasteboard* pasteboard)
{
    if (!m_parentController || !m_parentController->isCurrentScannerStored() || !pasteboard || !m_collectionView) return false;
    std::vector<int64_t> dragged = indexes;
    // The comparison below is by position, so {2, 0} has to become {0, 2} to count as equal to
    // that selection. It also puts the servers in the payload in row order.
    std::sort(dragged.begin(), dragged.end());
    if (dragged != m_collectionView->selectionIndexes()) {
        m_collectionView->setSelectionIndexes(dragged);
        // Reported explicitly so that the parent's selection matches the dragged tiles before the
        // drag begins.
        selectionChanged();
    }
    YSmartPtr<YMutableArray> servers = YMutableArray::array();
    for (int64_t index : dragged)
        if (YDictionary* record = recordAt(index)) servers->addObject(record);
    YSmartPtr<HVNetScanner> scanner = m_parentController->currentScanner();
    YSmartPtr<YData> payload = HVDragPayloads::archiveServers(scanner ? scanner->uid().get() : nullptr, servers);
    // Checked before the pasteboard is touched, so a failed archive leaves its contents alone,
    // though the selection may already have changed.
    if (!payload) return false;
    YSmartPtr<YString> type = YStr(HVDragPayloads::kServersType);
    pasteboard->declareTypes(YArray::arrayWithObject(type.get()).get(), this);
    pasteboard->setData(payload, type);
    // Told only once the data is in place; the matching end arrives through the drag-ended
    // callback set in view().
    m_parentController->draggingSessionWillBegin();
    return true;
}

// Data source and selection.

int64_t HVServerCollectionViewController::collectionViewNumberOfItems(HVCollectionView*)
{
    YArray* rows = records();
    return rows ? int64_t(rows->count()) : 0;
}

YSmartPtr<HVCollectionViewItem> HVServerCollectionViewController::collectionViewItemForIndex(HVCollectionView* view,
                                                                                             int64_t index)
{
    YSmartPtr<HVServerCollectionItem> item = YCast<HVServerCollectionItem>(view->makeItemWithIdentifier(YStr("item").get()).get());
    if (!item) return nullptr;
    item->setDelegate(this);
    YDictionary* record = recordAt(index);
    // The record stays with the tile because uidOf reads it later to find which server an action
    // is meant for.
    item->setRepresentedObject(record);
    item->setupControls(record);
    return item;
}

void HVServerCollectionViewController::selectionChanged()
{
    // Sends the whole selection instead of the difference, so the select and deselect callbacks
    // can both end here and ignore their index lists.
    if (m_parentController && !m_isReloading) m_parentController->serverSelectionChangedTo(selectedServerUIDs());
}

void HVServerCollectionViewController::collectionViewDidSelectItems(HVCollectionView*, const std::vector<int64_t>&)
{
    selectionChanged();
}

void HVServerCollectionViewController::collectionViewDidDeselectItems(HVCollectionView*, const std::vector<int64_t>&)
{
    selectionChanged();
}

// The grid's own requests.

void HVServerCollectionViewController::collectionViewDefaultAction(HVSLCollectionView*)
{
    if (m_parentController) m_parentController->defaultConnectionAction();
}

void HVServerCollectionViewController::collectionViewDeleteAction(HVSLCollectionView*)
{
    if (m_parentController) m_parentController->deleteAction();
}

bool HVServerCollectionViewController::collectionViewCanDelete(HVSLCollectionView*)
{
    return m_parentController && m_parentController->isDeleteActionAvailable();
}

bool HVServerCollectionViewController::collectionViewCanDrag(HVSLCollectionView*)
{
    return m_parentController && m_parentController->isCurrentScannerStored();
}

YSmartPtr<HVMenu> HVServerCollectionViewController::collectionViewContextMenu(HVSLCollectionView*)
{
    return m_parentController ? m_parentController->contextMenu() : nullptr;
}

// Tiles.

YSmartPtr<YString> HVServerCollectionViewController::uidOf(HVServerCollectionItem* item) const
{
    // The uid comes from the tile's own record and not from its index, so it still names the right
    // server if the rows have been reordered since the tile was filled.
    YDictionary* record = item ? item->representedObject() : nullptr;
    return record ? record->objectForKeyAs<YString>(YStr("serveruid").get()) : nullptr;
}

void HVServerCollectionViewController::itemViewDoubleClickAction(HVServerCollectionItem*)
{
    // The tile is not passed on: the parent gets the same request as from the grid's default
    // action and picks the target itself.
    if (m_parentController) m_parentController->defaultConnectionAction();
}

void HVServerCollectionViewController::itemViewMatchedAction(HVServerCollectionItem* item)
{
    // A tile without a record or a uid does nothing here, and the same holds for the settings and
    // name actions below.
    if (YSmartPtr<YString> uid = uidOf(item); uid && m_parentController) m_parentController->serverSelectMatchedStored(uid);
}

void HVServerCollectionViewController::itemViewSettingsAction(HVServerCollectionItem* item)
{
    if (YSmartPtr<YString> uid = uidOf(item); uid && m_parentController) m_parentController->defaultConnectionEdit(uid);
}

void HVServerCollectionViewController::itemViewNameEdited(HVServerCollectionItem* item, const YString* name)
{
    if (YSmartPtr<YString> uid = uidOf(item); uid && m_parentController) m_parentController->serverSetName(uid, name);
}
