// The sidebar's drags and drops: a group row dragged to another place among the groups (never
// above All Computers, which stays first), and computers dragged from the server list dropped
// onto a group or onto All Computers (never onto the group they come from). A payload that is no
// valid property list of the expected fields is refused whole.

#include "Client/Desktop/Sources/Windows/MainWindow/HVSidebarViewController.h"

#include "Client/Desktop/Sources/Models/UI/HVDragPayloads.h"
#include "Engine/ServerList/Sidebar/HVNetScanner.h"
#include "Engine/ServerList/Sidebar/HVNetScannerStored.h"
#include "Engine/ServerList/HVCommonSettings.h"
#include "Engine/ServerList/HVServerList.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"

namespace {

// Carries out drags that start on a sidebar row and drops that land on the tree. A dragged row is
// archived onto the pasteboard; while the pointer moves, validation reads the payload back and
// answers none, move or copy for the proposed place, and acceptance reads it once more and changes
// the server list. Group moves and dropped computers travel under two pasteboard types, which
// choose the path through the code. The tree is not touched here: its row dictionaries are
// compared with the payload and the change goes to the list.
const char* const kHVSidebarDropsTag = "Sidebar";

// Looks at the announced types and leaves the payload unread, so a drop of another kind is ruled
// out before anything is unarchived. A drag without a pasteboard or without types offers nothing.
bool HVSidebarOffers(const HVDraggingInfo& info, const char* type)
{
    HVDragPasteboard* pasteboard = info.draggingPasteboard();
    YSmartPtr<YArray> types = pasteboard ? pasteboard->types() : nullptr;
    return types && types->containsObject(YStr(type).get());
}

YSmartPtr<YData> HVSidebarPayload(const HVDraggingInfo& info, const char* type)
{
    HVDragPasteboard* pasteboard = info.draggingPasteboard();
    return pasteboard ? pasteboard->dataForType(YStr(type).get()) : nullptr;
}

// Gives null for a row that is not a section, so callers have to allow for null before they search
// the children.
YSmartPtr<YArray> HVSidebarChildren(YDictionary* section)
{
    if (!section || !section->boolForKey(YStr("issection").get())) return nullptr;
    return section->arrayForKey(YStr("children").get());
}

} // namespace

bool HVSidebarViewController::outlineViewWriteItemsToPasteboard(HVOutlineView*, const YArray* items,
                                                                HVDragPasteboard* pasteboard)
{
    // One row per drag: the drop side handles a single scanner dictionary, and section rows do not
    // move.
    if (!items || items->count() != 1 || !pasteboard) return false;
    auto* row = YCastPtr<YDictionary>(items->objectAtIndex(0));
    if (!row || isSection(row)) return false;
    // Archived before the pasteboard is declared, so a row that cannot be archived leaves the
    // pasteboard as it was.
    YSmartPtr<YData> archive = HVDragPayloads::archiveScanner(row);
    if (!archive) return false;
    YSmartPtr<YString> type = YStr(HVDragPayloads::kScannersType);
    pasteboard->declareTypes(YArray::arrayWithObject(type.get()).get(), this);
    return pasteboard->setData(archive.get(), type.get());
}

uint64_t HVSidebarViewController::outlineViewValidateDrop(HVOutlineView*, const HVDraggingInfo& info,
                                                          YObject* item, int64_t childIndex)
{
    auto* row = item ? YCastPtr<YDictionary>(item) : nullptr;
    if (!row) return kHVDragOperationNone;
    // Computers go onto a row, groups go between the rows of a section. Hence servers need a
    // non-section item, while a scanner needs the section itself and a child index from 0 up; a
    // negative index means onto the section.
    if (!isSection(row) && HVSidebarOffers(info, HVDragPayloads::kServersType))
        return validateServersDrop(info, row);
    if (isSection(row) && childIndex >= 0 && HVSidebarOffers(info, HVDragPayloads::kScannersType))
        return validateScannerDrop(info, row, childIndex);
    return kHVDragOperationNone;
}

uint64_t HVSidebarViewController::validateServersDrop(const HVDraggingInfo& info, YDictionary* row)
{
    YSmartPtr<YDictionary> payload =
        HVDragPayloads::unarchiveServers(HVSidebarPayload(info, HVDragPayloads::kServersType));
    // The category UID is what makes a row a target for computers; a row without one refuses them.
    YSmartPtr<YString> target = row->stringForKey(YStr("categoryuid").get());
    if (!payload || !target) return kHVDragOperationNone;
    YSmartPtr<YArray> servers = payload->arrayForKey(YStr(HVDragPayloads::kServersKey).get());
    if (!servers || servers->count() == 0) return kHVDragOperationNone;
    // The source is optional: a payload that names no group is accepted by any row with a
    // category.
    YSmartPtr<YString> source = payload->stringForKey(YStr(HVDragPayloads::kCategoryUIDKey).get());
    // Computers are never dropped onto the group they are dragged from.
    if (source && source->isEqual(target.get())) return kHVDragOperationNone;
    // Copy, because the computers keep the categories they already have and gain the target.
    return kHVDragOperationCopy;
}

uint64_t HVSidebarViewController::validateScannerDrop(const HVDraggingInfo& info, YDictionary* section,
                                                      int64_t childIndex)
{
    YSmartPtr<YDictionary> payload =
        HVDragPayloads::unarchiveScanner(HVSidebarPayload(info, HVDragPayloads::kScannersType));
    // Child index 0 is the gap above All Computers, which has to stay first.
    if (!payload || childIndex == 0) return kHVDragOperationNone;
    YSmartPtr<YString> uid = payload->stringForKey(YStr("scanneruid").get());
    if (uid && uid->isEqual(YStr(HVNetScannerStored::kAllServersUID).get())) return kHVDragOperationNone;
    // Only a row of the tree as it stands moves: a row of an older tree, or from elsewhere, does not.
    YSmartPtr<YArray> children = HVSidebarChildren(section);
    // The payload is a fresh object read from the pasteboard, so the search works by equal
    // content, not identity. A row whose count has changed since the drag began no longer matches.
    return children && children->containsObject(payload.get()) ? kHVDragOperationMove : kHVDragOperationNone;
}

bool HVSidebarViewController::outlineViewAcceptDrop(HVOutlineView*, const HVDraggingInfo& info, YObject* item,
                                                    int64_t childIndex)
{
    auto* row = item ? YCastPtr<YDictionary>(item) : nullptr;
    if (!row) return false;
    if (HVSidebarOffers(info, HVDragPayloads::kScannersType)) return acceptScannerDrop(info, row, childIndex);
    if (HVSidebarOffers(info, HVDragPayloads::kServersType)) return acceptServersDrop(info, row);
    return false;
}

bool HVSidebarViewController::acceptScannerDrop(const HVDraggingInfo& info, YDictionary* section,
                                                int64_t childIndex)
{
    // What validation refuses is never carried out, whoever asks.
    if (!m_serverList || validateScannerDrop(info, section, childIndex) != kHVDragOperationMove) return false;
    YSmartPtr<YDictionary> payload =
        HVDragPayloads::unarchiveScanner(HVSidebarPayload(info, HVDragPayloads::kScannersType));
    YSmartPtr<YArray> children = HVSidebarChildren(section);
    // Validation has just found the payload among these children, so the array is not null and the
    // index is a real one.
    const uint64_t source = children->indexOfObject(payload.get());
    uint64_t destination = uint64_t(childIndex);
    // The child index names a gap counted with the dragged row still in place. Taking the row out
    // shifts later gaps down by one: from 1 to gap 4 gives position 3, while from 3 to gap 1 stays
    // 1.
    if (source < destination) --destination;
    // The gaps on both sides of a row lead back to its own position: for row 1, gap 1 stays 1 and
    // gap 2 becomes 1. The second test keeps a tree longer than the list from giving a position
    // the list does not have.
    if (source == destination || source >= m_serverList->scanners()->count()) return false;
    YLog(kHVSidebarDropsTag, this, kYLogLevelDebug, "moving group from %u to %u.", unsigned(source),
         unsigned(destination));
    m_serverList->moveScanner(source, destination);
    return true;
}

bool HVSidebarViewController::acceptServersDrop(const HVDraggingInfo& info, YDictionary* row)
{
    if (!m_serverList || isSection(row)) return false;
    YSmartPtr<YString> target = row->stringForKey(YStr("categoryuid").get());
    YSmartPtr<YDictionary> payload =
        HVDragPayloads::unarchiveServers(HVSidebarPayload(info, HVDragPayloads::kServersType));
    YSmartPtr<YArray> servers =
        payload ? payload->arrayForKey(YStr(HVDragPayloads::kServersKey).get()) : nullptr;
    // Counts the records in the payload, including those skipped below for want of a UID. It is
    // taken before the checks so that a refused drop is logged too.
    const unsigned count = servers ? unsigned(servers->count()) : 0;
    YLog(kHVSidebarDropsTag, this, kYLogLevelDebug, "dropped %u server(s) to category %s.", count,
         target ? YUTF8OrEmpty(target.get()) : "(null)");
    if (!target || count == 0) return false;
    for (uint64_t i = 0; i < servers->count(); ++i) {
        auto* record = YCastPtr<YDictionary>(servers->objectAtIndex(i));
        YSmartPtr<YString> uid = record ? record->stringForKey(YStr("serveruid").get()) : nullptr;
        if (!uid) continue;
        // Starts from a copy of the entry's present categories, as the call below hands over the
        // whole set; passing the target alone would lose the others. A UID with no stored entry
        // starts empty.
        YSmartPtr<YMutableArray> categories = YMutableArray::array();
        if (YSmartPtr<HVCommonSettings> entry = m_serverList->storedServerWithUID(uid))
            if (YSmartPtr<YArray> current = entry->categories()) categories->addObjectsFromArray(current);
        // Appended without a search, so an entry already in the target carries its UID twice.
        categories->addObject(target.get());
        m_serverList->setServerCategories(categories, uid, true);
    }
    // Chosen after the loop, so the selection changes once, however many computers were dropped.
    selectScanner(m_serverList->storedScannerForCategory(target), true);
    return true;
}
