// The file manager's actions on the rows of either pane: folders made, deleted and renamed,
// copies between the panes, Quick Look and Open (remote files through a private folder of their
// own), reveal, folder sizes and row icons. Each runs as a task of the task list.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXController.h"

#include "Client/Desktop/Sources/Shell/FileManager/HVFXCreateDirTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXDeleteItemsTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXGetIconTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXSessionTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXTemporaryFolders.h"
#include "Engine/HVP/FT/HVPFTUtils.h"
#include "Engine/HVP/FT/HVPFileClientShare.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSelectorMethod.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// Turns the row numbers the window passes in into paths, then into tasks that runTask adds to the
// list and starts; local previews, opening and reveal go straight to the window's bridge instead.
// Rows are resolved to paths when the action is called, since a row number only holds for the
// present listing. Copies in both directions are built by transfers_ and run as tasks of the
// remote side. Quick Look and Open of remote files share one route: makeTaskFolder, fetchList,
// receive, then expectFiles with the local paths to wait for. Once cleanedUp_ is set, no action
// starts a task.
const char* const kActionsTag = "FXController";

YSmartPtr<YString> actionsKey(const char* text)
{
    return YString::stringWithUTF8String(text);
}

const char* sideName(const HVFXPane* pane)
{
    return pane->isLocal ? "local" : "remote";
}

// Null for a row past the end: with 3 rows, row 3 gives null. The pane's rows keep ownership of
// the entry.
YDictionary* rowAt(const HVFXPane* pane, uint64_t row)
{
    return row < pane->rows->count() ? YCastPtr<YDictionary>(pane->rows->objectAtIndex(row)) : nullptr;
}

// Rows without a path are dropped, so the result can be shorter than the set, or empty. The set is
// ordered, so rows {5, 2} give the path of row 2 first.
YSmartPtr<YMutableArray> rowPaths(const HVFXPane* pane, const std::set<uint64_t>& rows)
{
    YSmartPtr<YMutableArray> paths = YMutableArray::array();
    for (uint64_t row : rows)
        if (YSmartPtr<YString> path = pane->rowPath(row)) paths->addObject(path.get());
    return paths;
}

} // namespace

// On a shares list the row number is a display position, while shareIndex in the entry is the
// position in pane->shares: if row 0 carries shareIndex 2, the path is that of shares[2]. A
// negative index turns into a huge unsigned value and fails the range check. The result is null
// for a missing row, or a share without a path, and callers must stop there.
YSmartPtr<YString> HVFXController::rowPathOrShare(const HVFXPane* pane, uint64_t row) const
{
    if (pane->isInFolder()) return pane->rowPath(row);
    YDictionary* entry = rowAt(pane, row);
    if (!entry || !pane->shares) return nullptr;
    uint64_t index = static_cast<uint64_t>(entry->longLongForKey(actionsKey("shareIndex").get()));
    auto* share = index < pane->shares->count()
                      ? YCastPtr<HVPFileClientShare>(pane->shares->objectAtIndex(index))
                      : nullptr;
    return share ? share->path : nullptr;
}

void HVFXController::createFolder(HVFXPane* pane, const YString* name)
{
    YLogAction(kActionsTag, this, "%s: create.", sideName(pane));
    // The name is joined to the current folder, so it must be one component: "a/b" or ".." would
    // lead to another folder. A refused name ends here with no task.
    if (cleanedUp_ || !pane->isInFolder() || !name ||
        !HVFXTemporaryFolders::isPlainComponent(name->UTF8String()))
        return;
    YSmartPtr<YString> path = HVPFTUtils::childPath(pane->currentFolder.get(), name);
    YLog(kActionsTag, this, kYLogLevelInfo, "%s: creating dir: [%s].", sideName(pane), path->UTF8String());
    runTask(
        YMake<HVFXCreateDirTask>(pane->isLocal, pane->fileManager, pane->separator.get(), path.get()).get(),
        pane->isLocal);
}

void HVFXController::deleteRows(HVFXPane* pane, const std::set<uint64_t>& rows)
{
    YLogAction(kActionsTag, this, "%s: delete.", sideName(pane));
    // The paths are fixed before the task exists, so a later sort or reload of the pane cannot
    // change what gets deleted.
    YSmartPtr<YMutableArray> paths = rowPaths(pane, rows);
    if (cleanedUp_ || paths->count() == 0) return;
    YLog(kActionsTag, this, kYLogLevelInfo, "%s: deleting: %s", sideName(pane),
         paths->description()->UTF8String());
    runTask(YMake<HVFXDeleteItemsTask>(pane->isLocal, pane->fileManager, pane->separator.get(), paths.get())
                .get(),
            pane->isLocal);
}

YSmartPtr<YString> HVFXController::remoteDestination(int64_t row) const
{
    // A negative row means no particular row, and the current folder is the destination. A null
    // destination from either branch is caught in send.
    if (row < 0) return remote_->currentFolder;
    return rowPathOrShare(remote_.get(), static_cast<uint64_t>(row));
}

void HVFXController::localSend(const std::set<uint64_t>& rows, int64_t remoteRow)
{
    YLogAction(kActionsTag, this, "local: send.");
    send(rowPaths(local_.get(), rows).get(), remoteDestination(remoteRow).get());
}

void HVFXController::localSendPaths(const YArray* paths, int64_t remoteRow)
{
    YLogAction(kActionsTag, this, "local: send paths.");
    send(paths, remoteDestination(remoteRow).get());
}

void HVFXController::remoteSend(const std::set<uint64_t>& rows, int64_t localRow)
{
    YLogAction(kActionsTag, this, "remote: send.");
    YSmartPtr<YString> folder =
        localRow < 0 ? local_->currentFolder : local_->rowPath(static_cast<uint64_t>(localRow));
    receive(rowPaths(remote_.get(), rows).get(), folder.get(), kHVFXSessionOrdinary);
}

void HVFXController::send(const YArray* localPaths, const YString* remoteFolder)
{
    if (cleanedUp_ || !localPaths || localPaths->count() == 0 || !remoteFolder) return;
    YLog(kActionsTag, this, kYLogLevelInfo, "sending: %s", localPaths->description()->UTF8String());
    // False even though the sources are local: the local side's event handler does nothing, so the
    // transfer's lines reach the event log only through the remote side.
    runTask(transfers_.sendTask(localPaths, remoteFolder).get(), false);
}

// Null means that nothing was started. Otherwise the returned task is already in the list and
// running.
YSmartPtr<HVFXTask> HVFXController::receive(const YArray* remotePaths, const YString* localFolder,
                                            int32_t kind)
{
    if (cleanedUp_ || !remotePaths || remotePaths->count() == 0 || !localFolder) return nullptr;
    YLog(kActionsTag, this, kYLogLevelInfo, "receiving: %s", remotePaths->description()->UTF8String());
    YSmartPtr<HVFXTask> task = transfers_.receiveTask(remotePaths, localFolder, kind);
    runTask(task.get(), false);
    return task;
}

std::string HVFXController::makeTaskFolder()
{
    YResult made = kYResultOK;
    std::string folder = transfers_.makeTaskFolder(&made);
    if (made == 0) return folder;
    // Nothing falls back to a shared folder: the copy is not made, and the log tells why.
    YSmartPtr<YString> format = YLocalizedString("Transfer: error: %s", "[Desktop] FT Task - event");
    addEvent(YString::stringWithFormat(format->UTF8String(), HVFXErrorSentence(made)->UTF8String()).get());
    return "";
}

// Remote names become local paths only when they are one plain component; the rows of the others
// are left out of the fetch.
namespace {

// The two lists run in parallel: the same index in both is the same file, at its source and at its
// fetched copy.
struct FetchList {
    YSmartPtr<YMutableArray> remotePaths = YMutableArray::array();
    YSmartPtr<YMutableArray> localPaths = YMutableArray::array();
};

FetchList fetchList(const HVFXPane* pane, const std::vector<uint64_t>& rows, const std::string& folder,
                    const void* logContext)
{
    FetchList list;
    for (uint64_t row : rows) {
        YSmartPtr<YString> name = rowAt(pane, row)->stringForKey(actionsKey("name").get());
        // A missing name becomes the empty string, which the check below refuses like any other
        // name that is not plain.
        std::string plain = name ? name->UTF8String() : "";
        if (!HVFXTemporaryFolders::isPlainComponent(plain)) {
            YLog(kActionsTag, logContext, kYLogLevelWarn, "skipping [%s]: not a plain name.", plain.c_str());
            continue;
        }
        list.remotePaths->addObject(pane->rowPath(row).get());
        list.localPaths->addObject(YString::stringWithUTF8String((folder + "/" + plain).c_str()).get());
    }
    return list;
}

} // namespace

void HVFXController::quickLook(HVFXPane* pane, const std::set<uint64_t>& rows)
{
    YLogAction(kActionsTag, this, "%s: quicklook.", sideName(pane));
    if (cleanedUp_ || !pane->isInFolder()) return;
    YSmartPtr<YMutableArray> folders = YMutableArray::array();
    std::vector<uint64_t> files;
    for (uint64_t row : rows) {
        YMutableDictionary* entry = YCastPtr<YMutableDictionary>(rowAt(pane, row));
        if (!entry) continue;
        if (!entry->boolForKey(actionsKey("isDir").get())) {
            files.push_back(row);
            continue;
        }
        folders->addObject(pane->rowPath(row).get());
        // The placeholder and the flag are written into the row's own entry, and updateItem then
        // has the window show them until the computed size replaces both.
        entry->setObjectForKey(YString::stringWithUTF8String("...").get(), actionsKey("sizeString").get());
        entry->setObjectForKey(YNumber::numberTrue().get(), actionsKey("isSizeNotReady").get());
        updateItem(pane, row);
    }
    // The folders' paths were read before the rows could move.
    if (folders->count() > 0) computeSizes(pane->isLocal, folders.get());
    if (files.empty()) return;
    if (pane->isLocal) {
        YSmartPtr<YMutableArray> paths = YMutableArray::array();
        for (uint64_t row : files)
            paths->addObject(pane->rowPath(row).get());
        bridge_->quickLookLocalFiles(paths.get());
        return;
    }
    // The sizes are already under way here, so failing to make the private folder costs only the
    // file previews.
    std::string folder = makeTaskFolder();
    if (folder.empty()) return;
    FetchList list = fetchList(pane, files, folder, this);
    if (list.remotePaths->count() == 0) return;
    // The copies are awaited only if a transfer really started.
    if (receive(list.remotePaths.get(), YString::stringWithUTF8String(folder.c_str()).get(),
                kHVFXSessionQuickLook))
        transfers_.expectFiles(kHVFXSessionQuickLook, list.localPaths.get());
}

void HVFXController::open(HVFXPane* pane, const std::set<uint64_t>& rows)
{
    YLogAction(kActionsTag, this, "%s: open.", sideName(pane));
    if (cleanedUp_ || rows.empty()) return;
    // A pane shows one folder at a time, so on the shares list only the lowest selected row is
    // entered and the others are ignored.
    if (!pane->isInFolder()) {
        leaving(pane->isLocal)->down(*rows.begin());
        return;
    }
    // Optional rather than a plain number because row 0 can be a folder too.
    std::optional<uint64_t> firstFolder;
    std::vector<uint64_t> files;
    for (uint64_t row : rows) {
        YDictionary* entry = rowAt(pane, row);
        if (!entry) continue;
        if (!entry->boolForKey(actionsKey("isDir").get()))
            files.push_back(row);
        else if (!firstFolder)
            firstFolder = row;
    }
    if (!files.empty() && pane->isLocal) {
        YSmartPtr<YMutableArray> paths = YMutableArray::array();
        for (uint64_t row : files)
            paths->addObject(pane->rowPath(row).get());
        bridge_->openLocalFiles(paths.get());
    } else if (!files.empty()) {
        std::string folder = makeTaskFolder();
        // Without a private folder the list stays empty and nothing is fetched, but the selected
        // folder is still entered below.
        FetchList list = folder.empty() ? FetchList() : fetchList(pane, files, folder, this);
        if (list.remotePaths->count() > 0 &&
            receive(list.remotePaths.get(), YString::stringWithUTF8String(folder.c_str()).get(),
                    kHVFXSessionOpen))
            transfers_.expectFiles(kHVFXSessionOpen, list.localPaths.get());
    }
    // Entering the folder comes last because it replaces the pane's rows, and the file rows above
    // would then name other entries. With sub and a.txt selected in the root, /a.txt is requested
    // first, then the pane moves to /sub.
    if (firstFolder) leaving(pane->isLocal)->down(*firstFolder);
}

void HVFXController::localReveal(uint64_t row)
{
    YLogAction(kActionsTag, this, "local: reveal: %llu.", static_cast<unsigned long long>(row));
    if (cleanedUp_) return;
    // Revealing a row of the shares list also makes that share the current one, while the pane
    // stays on the list.
    if (!local_->isInFolder()) {
        YDictionary* entry = rowAt(local_.get(), row);
        if (entry)
            local_->currentShare =
                static_cast<uint64_t>(entry->longLongForKey(actionsKey("shareIndex").get()));
    }
    YSmartPtr<YString> path = rowPathOrShare(local_.get(), row);
    // The selector carries the path, so a refusal that comes back later still knows its item,
    // wherever the pane has moved by then.
    if (path)
        bridge_->revealInFinder(path.get(),
                                YMakeSelector(this, &HVFXController::revealRefused, path.get()).get());
}

void HVFXController::revealRefused(YString* path)
{
    // The refusal can arrive after the clean-up, hence both checks.
    if (!cleanedUp_ && bridge_) bridge_->openContainingFolder(path);
}

void HVFXController::computeSizes(bool local, const YArray* paths)
{
    if (cleanedUp_ || !paths || paths->count() == 0) return;
    HVFXPane* pane = paneOf(local);
    YLog(kActionsTag, this, kYLogLevelInfo, "%s: getting stats: %s", sideName(pane),
         paths->description()->UTF8String());
    // Each side has one slot for its size computation. The old task is cancelled while the slot
    // still holds it, and the new one is stored before it runs, so that handlers can find it
    // there.
    cancelSizeTask(local);
    YSmartPtr<HVFXStatsTask> task =
        YMake<HVFXStatsTask>(local, pane->fileManager, pane->separator.get(), paths);
    sizeTaskOf(local) = task;
    runTask(task.get(), local);
}

void HVFXController::requestIcon(uint64_t row, bool local)
{
    if (cleanedUp_) return;
    HVFXPane* pane = paneOf(local);
    YSmartPtr<YString> path = rowPathOrShare(pane, row);
    if (!path) return;
    // Compared by path and side, so repeated requests for a row while its icon is being fetched
    // add no second task.
    if (isFetchingIcon(path.get(), local)) return;
    runTask(YMake<HVFXGetIconTask>(local, pane->fileManager, pane->separator.get(), path.get()).get(), local);
}
