#include "Client/Desktop/Sources/Shell/FileManager/HVFXPane.h"

#include "Engine/HVP/FT/HVPFileClientShare.h"
#include "Engine/HVP/FT/HVPFileDirEntry.h"
#include "Engine/HVP/FT/HVPFTUtils.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

const YClassName HVFXPane::kClassName = "HVFXPane";

namespace {

const char* const kPaneTag = "FXController";

const HVFXPaneRows::Keys& keys()
{
    return HVFXPaneRows::keys();
}

void setNumber(YMutableDictionary* row, const YString* key, int64_t value)
{
    row->setObjectForKey(YNumber::numberWithLongLong(value).get(), const_cast<YString*>(key));
}

void setString(YMutableDictionary* row, const YString* key, const YString* value)
{
    row->setObjectForKey(const_cast<YString*>(value), const_cast<YString*>(key));
}

// Negative, zero or positive; `ascending` false reverses.
int orderOf(int64_t a, int64_t b, bool ascending)
{
    int order = a < b ? -1 : (a > b ? 1 : 0);
    return ascending ? order : -order;
}

bool hasSize(const YDictionary* row)
{
    return !row->boolForKey(keys().isSizeNotReady.get()) && row->objectForKey(keys().dirSize.get());
}

} // namespace

namespace {

// Texts folded for a case-insensitive order, many in one buffer, each once rather than at every
// comparison. Folding goes code point by code point with ICU's default simple folding, as
// YString's case-insensitive comparison does, and the folded code points are kept as UTF-8, whose
// bytes order as the code points do; so comparing the bytes of two folded texts orders them as
// that comparison would. (A lone surrogate is encoded as its value, which keeps its place too.)
class FoldedTexts {
public:
    // `units` bounds the UTF-16 units of all the texts to come.
    FoldedTexts(uint64_t count, uint64_t units)
    {
        spans_.reserve(count);
        folded_.reserve(units * 3);
    }

    void add(const YString* text)
    {
        const size_t at = folded_.size();
        const YUniChar* units = text ? text->UTF16String() : nullptr;
        const uint64_t length = units ? text->length() : 0;
        for (uint64_t i = 0; i < length;) append(foldedCodePoint(units, i, length));
        spans_.emplace_back(at, folded_.size() - at);
    }
    std::string_view operator[](size_t index) const
    {
        return std::string_view(folded_).substr(spans_[index].first, spans_[index].second);
    }

private:
    static UChar32 foldedCodePoint(const YUniChar* units, uint64_t& i, uint64_t end)
    {
        UChar32 c = units[i++];
        if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
        if (U16_IS_LEAD(c) && i < end && U16_IS_TRAIL(units[i])) c = U16_GET_SUPPLEMENTARY(c, units[i++]);
        return u_foldCase(c, U_FOLD_CASE_DEFAULT);
    }
    void append(UChar32 c)
    {
        if (c < 0x80) {
            byte(c);
        } else if (c < 0x800) {
            byte(0xC0 | (c >> 6));
            byte(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            byte(0xE0 | (c >> 12));
            byte(0x80 | ((c >> 6) & 0x3F));
            byte(0x80 | (c & 0x3F));
        } else {
            byte(0xF0 | (c >> 18));
            byte(0x80 | ((c >> 12) & 0x3F));
            byte(0x80 | ((c >> 6) & 0x3F));
            byte(0x80 | (c & 0x3F));
        }
    }
    void byte(UChar32 value) { folded_.push_back(static_cast<char>(value)); }

    std::string folded_;
    std::vector<std::pair<size_t, size_t>> spans_;
};

// What a row is ordered by, read once, so that a sort of many rows compares names and numbers
// instead of looking keys up at every comparison. The texts belong to the row.
struct PaneRowOrder {
    const YString* name = nullptr;
    bool isDir = false;
    int64_t size = 0;
    bool sized = false;
    int64_t dirSize = 0;
    bool isVolume = false;
    const YString* nativePath = nullptr;
};

const YString* emptyText()
{
    static const YSmartPtr<YString> empty = YString::stringWithUTF8String("");
    return empty.get();
}

PaneRowOrder orderOfRow(const YDictionary* row)
{
    PaneRowOrder order;
    order.name = row->stringForKey(keys().name.get()).get();
    if (!order.name) order.name = emptyText();
    order.isDir = row->boolForKey(keys().isDir.get());
    order.size = row->longLongForKey(keys().size.get());
    order.sized = hasSize(row);
    order.dirSize = order.sized ? row->longLongForKey(keys().dirSize.get()) : 0;
    order.isVolume = (row->longLongForKey(keys().shareFlags.get()) & kHVFXShareVolume) != 0;
    order.nativePath = row->stringForKey(keys().shareNativePath.get()).get();
    return order;
}

// A folded name or native path against another: negative, zero or positive.
int foldedOrder(std::string_view a, std::string_view b)
{
    // std::string_view compares its bytes as unsigned, as UTF-8's order needs.
    return a.compare(b);
}

// `folded` is the name folded, read only when ordering by name.
bool folderRowOrderBefore(const PaneRowOrder& a, std::string_view aFolded, const PaneRowOrder& b,
                          std::string_view bFolded, bool bySize, bool ascending)
{
    if (!bySize) {
        int order = foldedOrder(aFolded, bFolded);
        return ascending ? order < 0 : order > 0;
    }
    if (a.isDir != b.isDir) return a.isDir;
    if (!a.isDir) return orderOf(a.size, b.size, ascending) < 0;
    if (a.sized != b.sized) return a.sized;
    if (a.sized) {
        int order = orderOf(a.dirSize, b.dirSize, ascending);
        if (order != 0) return order < 0;
    }
    return a.name->compare(b.name) < 0;
}

// `folded` is the native path folded.
bool shareRowOrderBefore(const PaneRowOrder& a, std::string_view aFolded, const PaneRowOrder& b,
                         std::string_view bFolded, bool ascending)
{
    if (a.isVolume != b.isVolume) return a.isVolume;
    if (!a.nativePath || !b.nativePath) return b.nativePath != nullptr && !a.nativePath;
    int order = foldedOrder(aFolded, bFolded);
    return ascending ? order < 0 : order > 0;
}

// The order the pane shows its rows in, as the index of the row that goes at each place;
// `orders` holds what each row is ordered by. The sort is stable: rows that order alike keep the
// order they came in.
std::vector<uint32_t> sortedOrder(const std::vector<PaneRowOrder>& orders, bool sharesList, bool bySize,
                                  bool ascending)
{
    const uint64_t count = orders.size();
    const bool byText = sharesList || !bySize;
    const auto textOf = [sharesList](const PaneRowOrder& order) { return sharesList ? order.nativePath : order.name; };
    uint64_t units = 0;
    for (const PaneRowOrder& order : orders)
        if (byText && textOf(order)) units += textOf(order)->length();
    FoldedTexts folded(byText ? count : 0, units);
    for (const PaneRowOrder& order : orders)
        if (byText) folded.add(textOf(order));
    // What moves in the sort, many times over: the row's index with its folded text beside it, so
    // that comparing by name reads nothing else.
    struct Sorted {
        const char* folded;
        uint32_t foldedLength;
        uint32_t index;
        std::string_view text() const { return std::string_view(folded, foldedLength); }
    };
    std::vector<Sorted> sorted(count);
    for (uint64_t i = 0; i < count; ++i) {
        const std::string_view text = byText ? folded[i] : std::string_view();
        sorted[i] = {text.data(), static_cast<uint32_t>(text.size()), static_cast<uint32_t>(i)};
    }
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Sorted& a, const Sorted& b) {
        const PaneRowOrder& first = orders[a.index];
        const PaneRowOrder& second = orders[b.index];
        if (sharesList) return shareRowOrderBefore(first, a.text(), second, b.text(), ascending);
        if (bySize) return folderRowOrderBefore(first, a.text(), second, b.text(), true, ascending);
        const int order = foldedOrder(a.text(), b.text());
        return ascending ? order < 0 : order > 0;
    });
    std::vector<uint32_t> order;
    order.reserve(count);
    for (const Sorted& row : sorted) order.push_back(row.index);
    return order;
}

// What a row is ordered by, read from the row where it is made (sizes and counting marks are set
// on made rows only), else from its entry's facts.
PaneRowOrder orderAt(const HVFXPaneRows* rows, uint64_t index)
{
    if (const YMutableDictionary* made = rows->madeRowAtIndex(index)) return orderOfRow(made);
    PaneRowOrder order;
    order.name = rows->nameAtIndex(index);
    order.isDir = rows->isDirAtIndex(index);
    order.size = rows->sizeAtIndex(index);
    return order;
}

} // namespace

bool HVFXFolderRowBefore(const YDictionary* a, const YDictionary* b, bool bySize, bool ascending)
{
    PaneRowOrder first = orderOfRow(a), second = orderOfRow(b);
    FoldedTexts folded(2, first.name->length() + second.name->length());
    folded.add(first.name);
    folded.add(second.name);
    return folderRowOrderBefore(first, folded[0], second, folded[1], bySize, ascending);
}

bool HVFXShareRowBefore(const YDictionary* a, const YDictionary* b, bool ascending)
{
    PaneRowOrder first = orderOfRow(a), second = orderOfRow(b);
    FoldedTexts folded(2, (first.nativePath ? first.nativePath->length() : 0) +
                              (second.nativePath ? second.nativePath->length() : 0));
    folded.add(first.nativePath);
    folded.add(second.nativePath);
    return shareRowOrderBefore(first, folded[0], second, folded[1], ascending);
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
    rows = YMake<HVFXPaneRows>();
    for (uint64_t i = 0; shares && i < shares->count(); ++i) {
        HVPFileClientShare* share = YCastPtr<HVPFileClientShare>(shares->objectAtIndex(i));
        if (!share) continue;
        YSmartPtr<YString> name = share->name ? share->name : YString::stringWithUTF8String("");
        YSmartPtr<YString> native = share->nativePath ? share->nativePath : YString::stringWithUTF8String("");
        if (!(share->flags & kHVFXShareVolume) && !name->isEqualToString(native.get()))
            name = YString::stringWithFormat("%s (%s)", name->UTF8String(), native->UTF8String());
        YSmartPtr<YMutableDictionary> row = YMutableDictionary::dictionary();
        setString(row.get(), keys().name.get(), name.get());
        row->setObjectForKey(YNumber::numberTrue().get(), keys().isDir.get());
        setNumber(row.get(), keys().type.get(), 0);
        setNumber(row.get(), keys().size.get(), -1);
        setString(row.get(), keys().sizeString.get(), YString::stringWithUTF8String("").get());
        setNumber(row.get(), keys().shareIndex.get(), static_cast<int64_t>(i));
        setNumber(row.get(), keys().shareFlags.get(), share->flags);
        setString(row.get(), keys().shareNativePath.get(), native.get());
        rows->addRow(row.get());
    }
    sortRows();
    listener_->paneRowsChanged(this, selectionAfterListing(true), true);
}

void HVFXPane::setListing(const YString* path, const YArray* entries)
{
    pushIfPending();
    currentFolder = const_cast<YString*>(path);
    const uint64_t count = entries ? entries->count() : 0;
    // The entries shown, with what each is ordered by; the rows are made in the sorted order.
    std::vector<HVPFileDirEntry*> shown;
    std::vector<PaneRowOrder> orders;
    shown.reserve(count);
    orders.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        HVPFileDirEntry* entry = YCastPtr<HVPFileDirEntry>(entries->objectAtIndex(i));
        if (!entry || !entry->name || (entry->isHidden && !showHidden)) continue;
        PaneRowOrder order;
        order.name = entry->name.get();
        order.isDir = entry->type == kHVPFileItemTypeDirectory ||
                      (entry->hasLinkTargetType && entry->linkTargetType == kHVPFileItemTypeDirectory);
        order.size = entry->size;
        shown.push_back(entry);
        orders.push_back(order);
    }
    YSmartPtr<HVFXPaneRows> listed = YMake<HVFXPaneRows>();
    listed->reserve(shown.size());
    for (uint32_t index : sortedOrder(orders, false, sortKey == 0, sortAscending != 0)) {
        const HVPFileDirEntry* entry = shown[index];
        listed->addEntry(entry->name.get(), entry->size, entry->type, orders[index].isDir);
    }
    rows = listed;
    listener_->paneRowsChanged(this, selectionAfterListing(false), true);
}

void HVFXPane::sortRows()
{
    std::vector<PaneRowOrder> orders;
    orders.reserve(rows->count());
    for (uint64_t i = 0; i < rows->count(); ++i) orders.push_back(orderAt(rows.get(), i));
    rows = rows->reordered(sortedOrder(orders, !currentFolder, sortKey == 0, sortAscending != 0));
}

std::set<uint64_t> HVFXPane::selectionAfterListing(bool sharesList)
{
    std::set<uint64_t> chosen;
    if (selectAfterPath) {
        for (uint64_t i = 0; i < rows->count(); ++i) {
            if (!sharesList) {
                if (rowHasPath(i, selectAfterPath.get())) chosen.insert(i);
                continue;
            }
            YDictionary* row = YCastPtr<YDictionary>(rows->objectAtIndex(i));
            auto* share = YCastPtr<HVPFileClientShare>(
                shares->objectAtIndex(static_cast<uint64_t>(row->longLongForKey(keys().shareIndex.get()))));
            if (share && share->path && share->path->isEqualToString(selectAfterPath.get())) chosen.insert(i);
        }
        selectAfterPath = nullptr;
        if (!chosen.empty()) {
            selection = chosen;
            return chosen;
        }
    }
    for (uint64_t i = 0; savedSelection->count() > 0 && i < rows->count(); ++i)
        if (savedSelection->containsObject(rows->nameAtIndex(i)))
            chosen.insert(i);
    selection = chosen;
    return chosen;
}

YSmartPtr<YString> HVFXPane::rowPath(uint64_t row) const
{
    if (!currentFolder || row >= rows->count()) return nullptr;
    return HVPFTUtils::childPath(currentFolder.get(), rows->nameAtIndex(row));
}

bool HVFXPane::rowHasPath(uint64_t row, const YString* path) const
{
    if (!currentFolder || !path || row >= rows->count() || !path->hasSuffix(rows->nameAtIndex(row))) return false;
    YSmartPtr<YString> own = rowPath(row);
    return own && own->isEqualToString(path);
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
    uint64_t index = static_cast<uint64_t>(entry->longLongForKey(keys().shareIndex.get()));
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
        if (index < rows->count()) names->addObject(rows->nameAtIndex(index));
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
        if (savedSelection->containsObject(rows->nameAtIndex(i)))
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
    return rows->isDirAtIndex(*selection.begin());
}

YSmartPtr<HVFXTask> HVFXPane::renameRow(uint64_t row, const YString* newName)
{
    YLog(kPaneTag, this, kYLogLevelInfo, "%s: rename: %llu, [%s].", side(), static_cast<unsigned long long>(row),
         newName ? newName->UTF8String() : "NULL");
    if (!currentFolder || row >= rows->count() || !newName) return nullptr;
    YSmartPtr<YString> oldName(rows->nameAtIndex(row));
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
        int64_t size = rows->sizeAtIndex(index);
        if (!rows->isDirAtIndex(index) && size > 0) total += static_cast<uint64_t>(size);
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
