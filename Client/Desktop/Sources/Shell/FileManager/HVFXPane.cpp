#include "Client/Desktop/Sources/Shell/FileManager/HVFXPane.h"

#include "Engine/HVP/FT/HVPFileClientShare.h"
#include "Engine/HVP/FT/HVPFileDirEntry.h"
#include "Engine/HVP/FT/HVPFTUtils.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"

#include <algorithm>
#include <utility>
#include <vector>

const YClassName HVFXPane::kClassName = "HVFXPane";

namespace {

const char* const kPaneTag = "FXController";

YSmartPtr<YString> rowKey(const char* text)
{
    return YString::stringWithUTF8String(text);
}

YSmartPtr<YString> nameOf(const YDictionary* row)
{
    YSmartPtr<YString> name = row->stringForKey(rowKey("name").get());
    return name ? name : YString::stringWithUTF8String("");
}

void setNumber(YMutableDictionary* row, const char* key, int64_t value)
{
    row->setObjectForKey(YNumber::numberWithLongLong(value).get(), rowKey(key).get());
}

void setString(YMutableDictionary* row, const char* key, const YString* value)
{
    row->setObjectForKey(const_cast<YString*>(value), rowKey(key).get());
}

// Negative, zero or positive; `ascending` false reverses.
int orderOf(int64_t a, int64_t b, bool ascending)
{
    int order = a < b ? -1 : (a > b ? 1 : 0);
    return ascending ? order : -order;
}

bool hasSize(const YDictionary* row)
{
    return !row->boolForKey(rowKey("isSizeNotReady").get()) && row->objectForKey(rowKey("dirSize").get());
}

} // namespace

namespace {

// What a row is ordered by, read from its dictionary once, so that a sort of many rows compares
// names and numbers instead of looking keys up (and making key strings) at every comparison.
struct PaneRowOrder {
    explicit PaneRowOrder(const YDictionary* row)
        : name(nameOf(row)),
          isDir(row->boolForKey(rowKey("isDir").get())),
          size(row->longLongForKey(rowKey("size").get())),
          sized(hasSize(row)),
          dirSize(sized ? row->longLongForKey(rowKey("dirSize").get()) : 0),
          isVolume((row->longLongForKey(rowKey("shareFlags").get()) & kHVFXShareVolume) != 0),
          nativePath(row->stringForKey(rowKey("shareNativePath").get()))
    {
    }

    YSmartPtr<YString> name;
    bool isDir;
    int64_t size;
    bool sized;
    int64_t dirSize;
    bool isVolume;
    YSmartPtr<YString> nativePath;
};

bool folderRowOrderBefore(const PaneRowOrder& a, const PaneRowOrder& b, bool bySize, bool ascending)
{
    if (!bySize) {
        int order = a.name->compareWithOptions(b.name.get(), kYStringCaseInsensitive);
        return ascending ? order < 0 : order > 0;
    }
    if (a.isDir != b.isDir) return a.isDir;
    if (!a.isDir) return orderOf(a.size, b.size, ascending) < 0;
    if (a.sized != b.sized) return a.sized;
    if (a.sized) {
        int order = orderOf(a.dirSize, b.dirSize, ascending);
        if (order != 0) return order < 0;
    }
    return a.name->compare(b.name.get()) < 0;
}

bool shareRowOrderBefore(const PaneRowOrder& a, const PaneRowOrder& b, bool ascending)
{
    if (a.isVolume != b.isVolume) return a.isVolume;
    if (!a.nativePath || !b.nativePath) return b.nativePath.get() != nullptr && !a.nativePath;
    int order = a.nativePath->compareWithOptions(b.nativePath.get(), kYStringCaseInsensitive);
    return ascending ? order < 0 : order > 0;
}

} // namespace

bool HVFXFolderRowBefore(const YDictionary* a, const YDictionary* b, bool bySize, bool ascending)
{
    return folderRowOrderBefore(PaneRowOrder(a), PaneRowOrder(b), bySize, ascending);
}

bool HVFXShareRowBefore(const YDictionary* a, const YDictionary* b, bool ascending)
{
    return shareRowOrderBefore(PaneRowOrder(a), PaneRowOrder(b), ascending);
}

HVFXPane::HVFXPane(bool local, MHVPFileAsync* files, const YString* pathSeparator, HVFXPaneListener* listener)
    : isLocal(local), fileManager(files), separator(const_cast<YString*>(pathSeparator)), listener_(listener)
{
    if (!separator) separator = YString::stringWithUTF8String("/");
}

void* HVFXPane::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void HVFXPane::pushIfPending()
{
    if (!pushPending) return;
    YSmartPtr<YString> left = currentFolder ? currentFolder : YString::stringWithUTF8String("");
    history->addObject(left.get());
    pushPending = false;
}

void HVFXPane::setShares(YArray* list)
{
    shares = list ? YSmartPtr<YArray>(list) : YArray::array();
    showShares();
}

void HVFXPane::showShares()
{
    pushIfPending();
    currentFolder = nullptr;
    rows = YMutableArray::array();
    for (uint64_t i = 0; shares && i < shares->count(); ++i) {
        HVPFileClientShare* share = YCastPtr<HVPFileClientShare>(shares->objectAtIndex(i));
        if (!share) continue;
        YSmartPtr<YString> name = share->name ? share->name : YString::stringWithUTF8String("");
        YSmartPtr<YString> native = share->nativePath ? share->nativePath : YString::stringWithUTF8String("");
        if (!(share->flags & kHVFXShareVolume) && !name->isEqualToString(native.get()))
            name = YString::stringWithFormat("%s (%s)", name->UTF8String(), native->UTF8String());
        YSmartPtr<YMutableDictionary> row = YMutableDictionary::dictionary();
        setString(row.get(), "name", name.get());
        row->setObjectForKey(YNumber::numberTrue().get(), rowKey("isDir").get());
        setNumber(row.get(), "type", 0);
        setNumber(row.get(), "size", -1);
        setString(row.get(), "sizeString", YString::stringWithUTF8String("").get());
        setNumber(row.get(), "shareIndex", static_cast<int64_t>(i));
        setNumber(row.get(), "shareFlags", share->flags);
        setString(row.get(), "shareNativePath", native.get());
        rows->addObject(row.get());
    }
    sortRows();
    listener_->paneRowsChanged(this, selectionAfterListing(true), true);
}

void HVFXPane::setListing(const YString* path, const YArray* entries)
{
    pushIfPending();
    currentFolder = const_cast<YString*>(path);
    rows = YMutableArray::array();
    for (uint64_t i = 0; entries && i < entries->count(); ++i) {
        HVPFileDirEntry* entry = YCastPtr<HVPFileDirEntry>(entries->objectAtIndex(i));
        if (!entry || !entry->name || (entry->isHidden && !showHidden)) continue;
        bool isDir = entry->type == kHVPFileItemTypeDirectory ||
                     (entry->hasLinkTargetType && entry->linkTargetType == kHVPFileItemTypeDirectory);
        YSmartPtr<YMutableDictionary> row = YMutableDictionary::dictionary();
        setNumber(row.get(), "type", entry->type);
        setNumber(row.get(), "size", entry->size);
        row->setObjectForKey(YNumber::numberWithBool(isDir).get(), rowKey("isDir").get());
        YSmartPtr<YString> size = isDir || entry->size < 0
                                      ? YString::stringWithUTF8String("")
                                      : HVRemoteConnectionInfo::sizeString(static_cast<uint64_t>(entry->size));
        setString(row.get(), "sizeString", size.get());
        setString(row.get(), "name", entry->name.get());
        rows->addObject(row.get());
    }
    sortRows();
    listener_->paneRowsChanged(this, selectionAfterListing(false), true);
}

void HVFXPane::sortRows()
{
    std::vector<std::pair<PaneRowOrder, YSmartPtr<YDictionary>>> sorted;
    sorted.reserve(rows->count());
    for (uint64_t i = 0; i < rows->count(); ++i) {
        YSmartPtr<YDictionary> row = YCastPtr<YDictionary>(rows->objectAtIndex(i));
        sorted.emplace_back(PaneRowOrder(row.get()), row);
    }
    bool sharesList = !currentFolder;
    bool ascending = sortAscending != 0;
    bool bySize = sortKey == 0;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) {
        return sharesList ? shareRowOrderBefore(a.first, b.first, ascending)
                          : folderRowOrderBefore(a.first, b.first, bySize, ascending);
    });
    rows = YMutableArray::array();
    for (const auto& row : sorted) rows->addObject(row.second.get());
}

std::set<uint64_t> HVFXPane::selectionAfterListing(bool sharesList)
{
    std::set<uint64_t> chosen;
    if (selectAfterPath) {
        for (uint64_t i = 0; i < rows->count(); ++i) {
            YSmartPtr<YString> key;
            if (sharesList) {
                YDictionary* row = YCastPtr<YDictionary>(rows->objectAtIndex(i));
                auto* share = YCastPtr<HVPFileClientShare>(
                    shares->objectAtIndex(static_cast<uint64_t>(row->longLongForKey(rowKey("shareIndex").get()))));
                key = share ? share->path : nullptr;
            } else {
                key = rowPath(i);
            }
            if (key && key->isEqualToString(selectAfterPath.get())) chosen.insert(i);
        }
        selectAfterPath = nullptr;
        if (!chosen.empty()) {
            selection = chosen;
            return chosen;
        }
    }
    for (uint64_t i = 0; i < rows->count(); ++i)
        if (savedSelection->containsObject(nameOf(YCastPtr<YDictionary>(rows->objectAtIndex(i))).get()))
            chosen.insert(i);
    selection = chosen;
    return chosen;
}

YSmartPtr<YString> HVFXPane::rowPath(uint64_t row) const
{
    if (!currentFolder || row >= rows->count()) return nullptr;
    return HVPFTUtils::childPath(currentFolder.get(), nameOf(YCastPtr<YDictionary>(rows->objectAtIndex(row))).get());
}

void HVFXPane::listFolder(const YString* path)
{
    busy = true;
    listener_->paneControlsChanged(this);
    YSmartPtr<HVFXBrowseDirTask> task = YMake<HVFXBrowseDirTask>(isLocal, fileManager, separator.get(), path);
    task->onStateChanged.addSynchronous(this, &HVFXPane::listed);
    if (listingTask) {
        listingTask->onStateChanged.removeTarget(this);
        listingTask->cancel(true);
    }
    listingTask = task;
    listener_->paneStartedTask(this, task.get());
    task->start();
}

void HVFXPane::listed(HVFXTask* task)
{
    if (!task->isFinished) return;
    task->onStateChanged.removeTarget(this);
    if (listingTask.get() == task) listingTask = nullptr;
    busy = false;
    auto* browse = YCastPtr<HVFXBrowseDirTask>(task);
    if (browse && task->result == 0) setListing(browse->path.get(), browse->entries.get());
    listener_->paneControlsChanged(this);
}

void HVFXPane::navigate(const YString* path, bool push)
{
    pushPending = push;
    if (!path) {
        YLog(kPaneTag, this, kYLogLevelInfo, "%s: navigating to shares.", side());
        showShares();
        listener_->paneControlsChanged(this);
        return;
    }
    YLog(kPaneTag, this, kYLogLevelInfo, "%s: navigating to path: [%s].", side(), path->UTF8String());
    listFolder(path);
}

void HVFXPane::home()
{
    YLog(kPaneTag, this, kYLogLevelInfo, "%s: home.", side());
    navigate(nullptr, true);
}

void HVFXPane::back()
{
    YLog(kPaneTag, this, kYLogLevelInfo, "%s: back.", side());
    if (history->count() == 0) return;
    YSmartPtr<YObject> last = history->lastObject();
    history->removeObjectAtIndex(history->count() - 1);
    YString* path = YCastPtr<YString>(last.get());
    navigate(path && path->length() > 0 ? path : nullptr, false);
}

void HVFXPane::up()
{
    YLog(kPaneTag, this, kYLogLevelInfo, "%s: up.", side());
    if (!currentFolder) return;
    auto* share = shares && currentShare < shares->count()
                      ? YCastPtr<HVPFileClientShare>(shares->objectAtIndex(currentShare))
                      : nullptr;
    if (share && share->path && share->path->isEqualToString(currentFolder.get())) {
        YLog(kPaneTag, this, kYLogLevelInfo, "up on shares level.");
        selectAfterPath = share->path;
        navigate(nullptr, true);
        return;
    }
    selectAfterPath = currentFolder;
    YSmartPtr<YString> parent = currentFolder->stringByDeletingLastPathComponent();
    navigate(parent.get(), true);
}

void HVFXPane::down(uint64_t row)
{
    YLog(kPaneTag, this, kYLogLevelInfo, "%s: down: %llu.", side(), static_cast<unsigned long long>(row));
    if (row >= rows->count()) return;
    if (currentFolder) {
        navigate(rowPath(row).get(), true);
        return;
    }
    YDictionary* entry = YCastPtr<YDictionary>(rows->objectAtIndex(row));
    uint64_t index = static_cast<uint64_t>(entry->longLongForKey(rowKey("shareIndex").get()));
    auto* share = shares && index < shares->count() ? YCastPtr<HVPFileClientShare>(shares->objectAtIndex(index)) : nullptr;
    if (!share || !share->path) return;
    currentShare = index;
    navigate(share->path.get(), true);
}

void HVFXPane::pathItemTargets(std::vector<YSmartPtr<YString>>& texts, std::vector<YSmartPtr<YString>>& paths) const
{
    if (!currentFolder) return;
    auto* share = shares && currentShare < shares->count()
                      ? YCastPtr<HVPFileClientShare>(shares->objectAtIndex(currentShare))
                      : nullptr;
    YSmartPtr<YString> native = share && share->nativePath ? share->nativePath : YString::stringWithUTF8String("");
    texts.push_back(native);
    paths.push_back(share && share->path ? share->path : currentFolder);
    YSmartPtr<YArray> components = currentFolder->pathComponents();
    std::string leading;
    for (uint64_t i = 0; components && i < components->count(); ++i) {
        YString* component = YCastPtr<YString>(components->objectAtIndex(i));
        if (!component || component->isEqualToString(YString::stringWithUTF8String("/").get())) continue;
        leading += "/";
        leading += component->UTF8String();
        YSmartPtr<YString> part = YString::stringWithUTF8String(leading.c_str());
        YSmartPtr<YString> shown = HVFXTask::pathWithSeparator(part.get(), separator.get());
        if (native->length() > 0 && native->rangeOfString(shown.get()).location != YNotFound) continue;
        texts.push_back(shown);
        paths.push_back(part);
    }
}

YSmartPtr<YArray> HVFXPane::pathItems() const
{
    std::vector<YSmartPtr<YString>> texts;
    std::vector<YSmartPtr<YString>> paths;
    pathItemTargets(texts, paths);
    YSmartPtr<YMutableArray> items = YMutableArray::array();
    items->addObject(YLocalizedString("All Shares", "[Desktop] File manager - path items").get());
    for (const auto& text : texts) items->addObject(text.get());
    return items;
}

bool HVFXPane::selectPathItem(uint64_t item)
{
    YLog(kPaneTag, this, kYLogLevelInfo, "%s: path selector: %llu.", side(), static_cast<unsigned long long>(item));
    if (item == 0) return false;
    std::vector<YSmartPtr<YString>> texts;
    std::vector<YSmartPtr<YString>> paths;
    pathItemTargets(texts, paths);
    if (item - 1 < paths.size()) navigate(paths[item - 1].get(), true);
    return true;
}

bool HVFXPane::reload()
{
    YLog(kPaneTag, this, kYLogLevelInfo, "%s: reload.", side());
    saveSelection();
    if (!currentFolder) return false;
    YLog(kPaneTag, this, kYLogLevelInfo, "%s: updating dir: [%s].", side(), currentFolder->UTF8String());
    listFolder(currentFolder.get());
    return true;
}

void HVFXPane::saveSelection()
{
    YSmartPtr<YMutableArray> names = YMutableArray::array();
    for (uint64_t index : selection)
        if (index < rows->count()) names->addObject(nameOf(YCastPtr<YDictionary>(rows->objectAtIndex(index))).get());
    savedSelection = names;
}

void HVFXPane::setSort(uint8_t key, uint8_t ascending)
{
    YLog(kPaneTag, this, kYLogLevelInfo, "%s: set sort: %d %d.", side(), key, ascending);
    if (key == sortKey && ascending == sortAscending) return;
    sortKey = key;
    sortAscending = ascending;
    resort();
}

void HVFXPane::resort()
{
    saveSelection();
    sortRows();
    std::set<uint64_t> chosen;
    for (uint64_t i = 0; i < rows->count(); ++i)
        if (savedSelection->containsObject(nameOf(YCastPtr<YDictionary>(rows->objectAtIndex(i))).get()))
            chosen.insert(i);
    selection = chosen;
    listener_->paneRowsChanged(this, chosen, false);
}

void HVFXPane::relist()
{
    if (currentFolder) listFolder(currentFolder.get());
}

void HVFXPane::setSelection(const std::set<uint64_t>& rowIndexes)
{
    selection = rowIndexes;
    listener_->paneControlsChanged(this);
}

void HVFXPane::setShowHidden(bool show)
{
    showHidden = show;
    if (!currentFolder) return;
    saveSelection();
    listFolder(currentFolder.get());
}

bool HVFXPane::isSelectionOneFolder() const
{
    if (selection.size() != 1 || *selection.begin() >= rows->count()) return false;
    return YCastPtr<YDictionary>(rows->objectAtIndex(*selection.begin()))->boolForKey(rowKey("isDir").get());
}

YSmartPtr<HVFXTask> HVFXPane::renameRow(uint64_t row, const YString* newName)
{
    YLog(kPaneTag, this, kYLogLevelInfo, "%s: rename: %llu, [%s].", side(), static_cast<unsigned long long>(row),
         newName ? newName->UTF8String() : "NULL");
    if (!currentFolder || row >= rows->count() || !newName) return nullptr;
    YSmartPtr<YString> oldName = nameOf(YCastPtr<YDictionary>(rows->objectAtIndex(row)));
    if (oldName->isEqualToString(newName)) {
        YLog(kPaneTag, this, kYLogLevelInfo, "name was not changed.");
        return nullptr;
    }
    // A name with a separator in it would move the item elsewhere.
    std::string name = newName->UTF8String();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        YLog(kPaneTag, this, kYLogLevelWarn, "rename: [%s] is not a plain name.", name.c_str());
        return nullptr;
    }
    YLog(kPaneTag, this, kYLogLevelInfo, "%s: renaming.", side());
    YSmartPtr<HVFXRenameTask> task = YMake<HVFXRenameTask>(
        isLocal, fileManager, separator.get(), rowPath(row).get(),
        HVPFTUtils::childPath(currentFolder.get(), newName).get());
    task->onStateChanged.addSynchronous(this, &HVFXPane::renamed);
    listener_->paneStartedTask(this, task.get());
    task->start();
    return task;
}

void HVFXPane::renamed(HVFXTask* task)
{
    if (!task->isFinished) return;
    task->onStateChanged.removeTarget(this);
    auto* rename = YCastPtr<HVFXRenameTask>(task);
    if (!rename || task->result != 0) return;
    selectAfterPath = rename->newPath;
    if (currentFolder) listFolder(currentFolder.get());
}

uint64_t HVFXPane::selectedFileBytes() const
{
    uint64_t total = 0;
    for (uint64_t index : selection) {
        if (index >= rows->count()) continue;
        YDictionary* row = YCastPtr<YDictionary>(rows->objectAtIndex(index));
        int64_t size = row->longLongForKey(rowKey("size").get());
        if (!row->boolForKey(rowKey("isDir").get()) && size > 0) total += static_cast<uint64_t>(size);
    }
    return total;
}

YSmartPtr<YString> HVFXLargeTransferWarning(uint64_t bytes)
{
    if (bytes <= 1048576) return nullptr;
    YSmartPtr<YString> amount;
    if (bytes > 1073741823) {
        YSmartPtr<YString> format = YLocalizedString("%.2f GB", "[Desktop] FT - large transfer amount");
        amount = YString::stringWithFormat(format->UTF8String(), static_cast<double>(bytes) / 1073741824.0);
    } else {
        YSmartPtr<YString> format = YLocalizedString("%.1f MB", "[Desktop] FT - large transfer amount");
        amount = YString::stringWithFormat(format->UTF8String(), static_cast<double>(bytes) / 1048576.0);
    }
    YSmartPtr<YString> text =
        YLocalizedString("This will transfer large amount of data (%s).", "[Desktop] FT - large transfer warning");
    return YString::stringWithFormat(text->UTF8String(), amount->UTF8String());
}
