#include "Engine/HVP/Client/FileClient/HVPFileClientSessionJob.h"

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"
#include "Engine/HVP/Client/FileClient/HVPFileClientJobWithStatus.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"

#include <mutex>

const YClassName HVPFileClientSessionJob::kClassName = "HVPFileClientSessionJob";

namespace {

const char* const kHVPFileSessionTag = "HVPFileClient";

YSmartPtr<YArray> arrayOf(const YString* text)
{
    YSmartPtr<YMutableArray> array = YMutableArray::array();
    if (text) array->addObject(const_cast<YString*>(text));
    return array;
}

YSmartPtr<YArray> normalizedPaths(const YArray* paths)
{
    YSmartPtr<YMutableArray> array = YMutableArray::array();
    const uint64_t count = paths ? paths->count() : 0;
    for (uint64_t i = 0; i < count; ++i)
        if (YSmartPtr<YString> path =
                HVPFileClientJobWithStatus::normalizedPath(paths->objectAtIndexAs<YString>(i).get()))
            array->addObject(path.get());
    return array;
}

std::string textOf(const YString* text)
{
    const char* bytes = text ? text->UTF8String() : nullptr;
    return bytes ? bytes : "";
}

const char* const kHVPFileSessionTextContext = "[Desktop] FT Session - error";

// A size as the transfer's sentences give it: bytes, then KB, MB and GB of 1024.
std::string sessionSizeText(int64_t bytes)
{
    const double value = static_cast<double>(bytes);
    char text[64];
    if (bytes < 1024)
        snprintf(text, sizeof text, "%lld bytes", static_cast<long long>(bytes));
    else if (bytes < 1048576)
        snprintf(text, sizeof text, "%.1f KB", value / 1024.0);
    else if (bytes < 1073741824)
        snprintf(text, sizeof text, "%.1f MB", value / 1048576.0);
    else
        snprintf(text, sizeof text, "%.1f GB", value / 1073741824.0);
    return text;
}

// The folder's path with the name after it (the folder's alone without one), kept to the session's
// limit: the end, cut at a separator so that no name is cut into, after "...".
std::string boundedSessionPath(const std::string& folder, const std::string& name)
{
    const size_t length = folder.size() + (folder.empty() || name.empty() ? 0 : 1) + name.size();
    if (length <= HVPFileClientSessionJob::kItemPathLimit)
        return folder.empty() || name.empty() ? folder + name : folder + "/" + name;
    const size_t limit = HVPFileClientSessionJob::kItemPathLimit;
    const size_t room = limit > name.size() + 4 ? limit - name.size() - 4 : 0;
    const size_t cut = folder.find('/', folder.size() > room ? folder.size() - room : 0);
    const std::string tail = cut == std::string::npos ? std::string() : folder.substr(cut);
    return "..." + tail + (name.empty() ? "" : "/" + name);
}

} // namespace

YSmartPtr<HVPFileClientSessionJob> HVPFileClientSessionJob::sendSession(int64_t jobId, HVPFileClient* client,
                                                                        const YArray* localPaths,
                                                                        const YString* remoteFolder)
{
    YSmartPtr<YArray> items =
        localPaths ? YSmartPtr<YArray>(const_cast<YArray*>(localPaths)) : YArray::array();
    return YSmartPtr<HVPFileClientSessionJob>(
        new HVPFileClientSessionJob(jobId, client, false, items, arrayOf(remoteFolder)));
}

YSmartPtr<HVPFileClientSessionJob> HVPFileClientSessionJob::receiveSession(int64_t jobId,
                                                                           HVPFileClient* client,
                                                                           const YArray* remotePaths,
                                                                           const YString* localFolder)
{
    YSmartPtr<YString> folder = HVPFileClientJobWithStatus::normalizedPath(localFolder);
    return YSmartPtr<HVPFileClientSessionJob>(new HVPFileClientSessionJob(
        jobId, client, true, arrayOf(folder.get()), normalizedPaths(remotePaths)));
}

HVPFileClientSessionJob::HVPFileClientSessionJob(int64_t jobId, HVPFileClient* client, bool receive,
                                                 YSmartPtr<YArray> items, YSmartPtr<YArray> targets)
    : HVPFileClientJob(jobId, client), receive_(receive), items_(std::move(items)),
      targets_(std::move(targets))
{
}

HVPFileClientSessionJob::~HVPFileClientSessionJob() = default;

void* HVPFileClientSessionJob::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = HVPFileClientJob::cast(name)) return base;
    if (name == MHVPFileJobWithResult::kClassName)
        return const_cast<MHVPFileJobWithResult*>(static_cast<const MHVPFileJobWithResult*>(this));
    return HVPFileJobKindCast<MHVPFileJobSession>(this, name);
}

void HVPFileClientSessionJob::start()
{
    if (!receive_) {
        client()->startSendSession(this);
        return;
    }
    // The folder to fill is opened before the agent is asked for anything.
    const std::string destination =
        textOf(items_->count() ? items_->objectAtIndexAs<YString>(0).get() : nullptr);
    const YResult opened = destination.empty() ? kYResultInvalidArguments : tree_.open(destination);
    if (opened < 0) {
        YLog(kHVPFileSessionTag, this, kYLogLevelDebug, "cannot open the destination %s: %d",
             destination.c_str(), opened);
        markCancelled();
        onResult.call(this, opened, nullptr);
        return;
    }
    submit();
}

YResult HVPFileClientSessionJob::sendRequest()
{
    if (!receive_) {
        HVPFileMsgStartSendSession request;
        request.folder = targets_->count() ? targets_->objectAtIndexAs<YString>(0) : nullptr;
        return client()->send(jobId(), request);
    }
    HVPFileMsgStartReceiveSession request;
    request.paths = YMutableArray::arrayWithArray(targets_.get());
    return client()->send(jobId(), request);
}

void HVPFileClientSessionJob::deliverStatus(YResult result, YString* text)
{
    // The agent's end while a file is still short of its size is no success.
    if (receive_ && result >= 0 && tree_.hasCurrentFile()) {
        endSession(kYResultIncomplete, shortFileText().get(), true);
        return;
    }
    endSession(result, text, true);
}

HVPFileSessionStatistics HVPFileClientSessionJob::statistics()
{
    std::lock_guard<YMutexInline> guard(jobMutex());
    return statistics_;
}

void HVPFileClientSessionJob::setCurrentItem(const std::string& itemPath)
{
    YSmartPtr<YString> text = YStr(itemPath.c_str());
    std::lock_guard<YMutexInline> guard(jobMutex());
    statistics_.currentItem = text;
}

void HVPFileClientSessionJob::setTotals(const HVPFileMsgSessionStatistics& totals)
{
    std::lock_guard<YMutexInline> guard(jobMutex());
    statistics_.totalFiles = totals.files;
    statistics_.totalFolders = totals.folders;
    statistics_.totalSymbolicLinks = totals.symbolicLinks;
    statistics_.totalBytes = totals.bytes;
    statistics_.totalsKnown = 1;
}

void HVPFileClientSessionJob::countItem(int32_t kind)
{
    std::lock_guard<YMutexInline> guard(jobMutex());
    if (kind == kHVPFileSessionItemFolder) ++statistics_.foldersDone;
    if (kind == kHVPFileSessionItemFile) ++statistics_.filesDone;
    if (kind == kHVPFileSessionItemSymbolicLink) ++statistics_.symbolicLinksDone;
}

void HVPFileClientSessionJob::addBytes(uint64_t count)
{
    const uint64_t now = YMonotonicMicroseconds();
    std::lock_guard<YMutexInline> guard(jobMutex());
    statistics_.bytesDone += count;
    if (!sampled_) {
        sampled_ = true;
    } else if (now - sampleTime_ >= kSpeedSampleMicroseconds) {
        const double seconds = static_cast<double>(now - sampleTime_) / 1000000.0;
        statistics_.speed =
            static_cast<uint64_t>(static_cast<double>(statistics_.bytesDone - sampleBytes_) / seconds);
    } else {
        return;
    }
    sampleTime_ = now;
    sampleBytes_ = statistics_.bytesDone;
}

void HVPFileClientSessionJob::failSession(YResult code, YString* text)
{
    client()->sendStatus(jobId(), code);
    endSession(code, text);
}

void HVPFileClientSessionJob::endSession(YResult code, YString* text, bool evenIfCancelled)
{
    const bool deliver = evenIfCancelled || !isCancelled();
    // A file cut short never stays under its final name.
    if (receive_) {
        if (tree_.hasCurrentFile())
            YLog(kHVPFileSessionTag, this, kYLogLevelDebug, "removing incomplete file %s",
                 tree_.currentFilePath().c_str());
        tree_.discardCurrentFile();
        tree_.finish();
    }
    if (deliver) onResult.call(this, code, text);
    markCancelled();
}

void HVPFileClientSessionJob::endByAgent()
{
    YLog(kHVPFileSessionTag, this, kYLogLevelInfo, "session %lld cancelled by the remote computer",
         (long long)jobId());
    endSession(kYResultCancelled,
               YLocalizedString("cancelled by the remote computer", kHVPFileSessionTextContext).get());
}

void HVPFileClientSessionJob::endByConnection()
{
    endSession(kYResultEOF, YLocalizedString("the connection was interrupted", kHVPFileSessionTextContext).get());
}

YSmartPtr<YString> HVPFileClientSessionJob::shortFileText() const
{
    YSmartPtr<YString> format = YLocalizedString("'%s' ended at %s of %s", kHVPFileSessionTextContext);
    YSmartPtr<YString> text = YString::stringWithFormat(
        format->UTF8String(), tree_.currentFileName().c_str(), sessionSizeText(tree_.currentFileWritten()).c_str(),
        sessionSizeText(tree_.currentFileSize()).c_str());
    YLog(kHVPFileSessionTag, this, kYLogLevelInfo, "%s", text->UTF8String());
    return text;
}

bool HVPFileClientSessionJob::failIfFileShort()
{
    if (!tree_.hasCurrentFile()) return false;
    failSession(kYResultIncomplete, shortFileText().get());
    return true;
}

// Receiving ------------------------------------------------------------------------------------

std::string HVPFileClientSessionJob::itemPathOf(const YString* name) const
{
    return boundedSessionPath(tree_.currentFolder(), textOf(name));
}

YResult HVPFileClientSessionJob::receiveCreateItem(const HVPFileMsgSessionCreateItem& item)
{
    const std::string itemPath = itemPathOf(item.name.get());
    const std::string localPath = textOf(items_->objectAtIndexAs<YString>(0).get()) + "/" + itemPath;
    if (failIfFileShort()) return 0;
    setCurrentItem(itemPath);
    if (!HVPFileReceiveTree::isValidName(item.name.get())) {
        failSession(kYResultInvalidArguments, nullptr);
        return 0;
    }
    // Receiving never replaces anything, a link included.
    if (tree_.hasItem(item.name.get())) {
        failSession(kYResultFileExists, nullptr);
        return 0;
    }
    YResult result = 0;
    int32_t kind = -1;
    const char* failure = nullptr;
    switch (item.kind) {
    case HVPFileMsgSessionCreateItem::kFolder:
        YLog(kHVPFileSessionTag, this, kYLogLevelDebug, "create folder %s", localPath.c_str());
        kind = kHVPFileSessionItemFolder;
        onItem.call(this, kind, YStr(itemPath.c_str()).get());
        result = tree_.createFolder(item.name.get(), item.attributes.get());
        failure = "error creating folder %d";
        break;
    case HVPFileMsgSessionCreateItem::kLink:
        YLog(kHVPFileSessionTag, this, kYLogLevelDebug, "create symlink %s", textOf(item.name.get()).c_str());
        kind = kHVPFileSessionItemSymbolicLink;
        onItem.call(this, kind, YStr(itemPath.c_str()).get());
        result = tree_.createLink(item.name.get(), item.linkTarget.get(), item.attributes.get());
        failure = "error creating symlink %d";
        break;
    case HVPFileMsgSessionCreateItem::kFile:
        YLog(kHVPFileSessionTag, this, kYLogLevelDebug, "create file %s len %lld", localPath.c_str(),
             (long long)item.size);
        kind = kHVPFileSessionItemFile;
        onItem.call(this, kind, YStr(itemPath.c_str()).get());
        result = tree_.createFile(item.name.get(), item.size, item.attributes.get());
        failure = "error creating fh for write %d";
        break;
    default:
        return 0;
    }
    if (result < 0) {
        YLog(kHVPFileSessionTag, this, kYLogLevelDebug, failure, result);
        failSession(result, nullptr);
        return 0;
    }
    countItem(kind);
    return 0;
}

YResult HVPFileClientSessionJob::receiveFileData(const HVPFileMsgSessionFileData& data)
{
    if (!tree_.hasCurrentFile()) {
        failSession(kYResultFileNotFound, nullptr);
        return 0;
    }
    const std::string name = tree_.currentFileName();
    const int64_t announced = tree_.currentFileSize();
    const YResult result = tree_.writeData(data.data, data.length);
    if (result == kYResultOverflow) {
        YSmartPtr<YString> format =
            YLocalizedString("'%s' sent more than its announced %s", kHVPFileSessionTextContext);
        YSmartPtr<YString> text =
            YString::stringWithFormat(format->UTF8String(), name.c_str(), sessionSizeText(announced).c_str());
        YLog(kHVPFileSessionTag, this, kYLogLevelInfo, "%s", text->UTF8String());
        failSession(result, text.get());
        return 0;
    }
    if (result < 0) {
        if (result == kYResultIncomplete)
            YLog(kHVPFileSessionTag, this, kYLogLevelDebug, "Mismated written file size, fail");
        failSession(result, nullptr);
        return 0;
    }
    addBytes(data.length);
    if (!tree_.hasCurrentFile()) YLog(kHVPFileSessionTag, this, kYLogLevelDebug, "file finished");
    return 0;
}

YResult HVPFileClientSessionJob::receiveLevelUp()
{
    if (failIfFileShort()) return 0;
    const YResult result = tree_.levelUp();
    if (result < 0) {
        failSession(result, nullptr);
        return 0;
    }
    const std::string folder = boundedSessionPath(tree_.currentFolder(), "");
    YLog(kHVPFileSessionTag, this, kYLogLevelDebug, "level up to %s",
         folder.empty() ? "(null)" : folder.c_str());
    return 0;
}

bool HVPFileClientSessionJob::receiveFinish()
{
    if (failIfFileShort()) return false;
    tree_.finish();
    if (!isCancelled()) onResult.call(this, kYResultOK, nullptr);
    return true;
}

void HVPFileClientSessionJob::cancelReceive()
{
    if (tree_.hasCurrentFile()) {
        const std::string path =
            textOf(items_->objectAtIndexAs<YString>(0).get()) + "/" + tree_.currentFilePath();
        YLog(kHVPFileSessionTag, this, kYLogLevelDebug, "removing last job incomplete file %s", path.c_str());
        tree_.discardCurrentFile();
    }
    tree_.finish();
    YLog(kHVPFileSessionTag, this, kYLogLevelDebug, "notifying server we want to cancel job %lld",
         (long long)jobId());
    client()->send(jobId(), HVPFileMsgSessionCancel{});
}
