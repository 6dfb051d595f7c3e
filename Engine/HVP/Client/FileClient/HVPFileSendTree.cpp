/*
 * Turns a local path into a depth-first run of coded messages, handed to the sink one at a time.
 * sendItem starts the walk, sendEntry picks a sender by the item's type, and sendFolder calls
 * sendEntry again for its entries, so a folder's create-item comes before its contents and its
 * level-up after them. A negative code from a sender, the sink or the observer's afterBlocking or
 * readyToSend passes up through the recursion and ends the walk. The observer's blocking calls
 * bracket the folder listing and the chunk reads.
 */
#include "Engine/HVP/Client/FileClient/HVPFileSendTree.h"

#include "Engine/HVP/Protocol/File/HVPFileProto.h"
#include "Engine/HVP/FT/MHVPFileJobSession.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YFileAttributes.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResultPosix.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/Common/YWriteByteBuffer.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kHVPFileSendTreeTag = "HVPFileClient";

double secondsOf(const timespec& time)
{
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

std::string lastComponent(const std::string& path)
{
    // Trailing slashes go first, so "/tmp/docs/" gives "docs" and not an empty name.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// The folder's entry names, sorted, without "." and "..".
YResult listFolder(const std::string& path, std::vector<std::string>* names)
{
    DIR* folder = ::opendir(path.c_str());
    if (!folder) return YResultPosix::lastError();
    while (dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names->push_back(name);
    }
    ::closedir(folder);
    // readdir promises no order; sorting makes the message order repeatable for the same tree.
    std::sort(names->begin(), names->end());
    return 0;
}

} // namespace

// Without an observer the pointer refers to the object's own defaultObserver_, so the walk needs
// no null checks. An observer passed in is not owned and must outlive the walk.
HVPFileSendTree::HVPFileSendTree(int64_t id, Sink sink, Observer* observer)
    : id_(id), sink_(std::move(sink)), observer_(observer ? observer : &defaultObserver_)
{
}

// The coded buffer lives only until the sink returns, so a sink that keeps the bytes must copy
// them.
template <class Message> YResult HVPFileSendTree::send(const Message& message)
{
    YWriteByteBuffer coded;
    YResult result = HVPFileWriteMessage(&coded, id_, message);
    return result < 0 ? result : sink_(coded.bytes(), coded.length());
}

YSmartPtr<YDictionary> HVPFileSendTree::attributesOf(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return nullptr;
    YSmartPtr<YMutableDictionary> out = YMutableDictionary::dictionary();
    // The mask drops the file type bits and keeps the rest: 0100644 becomes 0644.
    out->setObjectForKey(YNumber::numberWithUnsignedInt(info.st_mode & 07777).get(),
                         YFileAttributeString(kYFilePosixPermissions).get());
    out->setObjectForKey(YDate::dateWithTimeIntervalSince1970(secondsOf(info.st_mtim)).get(),
                         YFileAttributeString(kYFileManagerFileModificationDate).get());
    out->setObjectForKey(YDate::dateWithTimeIntervalSince1970(secondsOf(info.st_atim)).get(),
                         YFileAttributeString(kYFileManagerAccessDate).get());
    return out;
}

YResult HVPFileSendTree::sendItem(const std::string& path)
{
    // The item path starts at the last component: for "/tmp/docs" the entry "a" is opened as
    // "/tmp/docs/a" but told to the observer as "docs/a".
    return sendEntry(path, lastComponent(path));
}

YResult HVPFileSendTree::sendEntry(const std::string& path, const std::string& itemPath)
{
    struct stat info {};
    // This also covers an entry deleted between the listing of its folder and its turn here: the
    // whole walk ends, not just that entry.
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? kYResultFail : YResultPosix::lastError();
    if (S_ISLNK(info.st_mode)) return sendLink(path, itemPath);
    if (S_ISDIR(info.st_mode)) return sendFolder(path, itemPath);
    if (S_ISREG(info.st_mode)) return sendFile(path, itemPath);
    // Success without a message, so the enclosing folder goes on to its next entry.
    return 0;
}

YResult HVPFileSendTree::sendLink(const std::string& path, const std::string& itemPath)
{
    observer_->itemStarted(kHVPFileSessionItemSymbolicLink, itemPath);
    YLog(kHVPFileSendTreeTag, this, kYLogLevelDebug, "sending symlink %s", path.c_str());
    std::string target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0) {
        YLog(kHVPFileSendTreeTag, this, kYLogLevelDebug, "failed to obtain symlink dest");
        return YResultPosix::lastError();
    }
    // readlink writes no terminator and returns the length, so the string is cut to that length
    // before it is used.
    target.resize(static_cast<size_t>(length));
    HVPFileMsgSessionCreateItem item;
    item.kind = HVPFileMsgSessionCreateItem::kLink;
    item.name = YStr(lastComponent(path).c_str());
    item.linkTarget = YStr(target.c_str());
    item.attributes = attributesOf(path);
    YResult result = send(item);
    if (result == 0) observer_->itemSent(kHVPFileSessionItemSymbolicLink);
    return result;
}

YResult HVPFileSendTree::sendFolder(const std::string& path, const std::string& itemPath)
{
    observer_->itemStarted(kHVPFileSessionItemFolder, itemPath);
    YLog(kHVPFileSendTreeTag, this, kYLogLevelDebug, "sending dir %s", path.c_str());
    HVPFileMsgSessionCreateItem item;
    item.kind = HVPFileMsgSessionCreateItem::kFolder;
    item.name = YStr(lastComponent(path).c_str());
    item.attributes = attributesOf(path);
    YResult result = send(item);
    if (result < 0) return result;
    observer_->itemSent(kHVPFileSessionItemFolder);
    std::vector<std::string> names;
    observer_->beforeBlocking();
    result = listFolder(path, &names);
    // Called even when the listing failed, to keep the pair matched; its stop code wins over the
    // listing's error.
    const YResult resumed = observer_->afterBlocking();
    if (resumed < 0) return resumed;
    for (size_t i = 0; result == 0 && i < names.size(); ++i)
        result = sendEntry(path + "/" + names[i], itemPath + "/" + names[i]);
    // No level-up follows a failure, so the receiver is still inside this folder when the walk
    // ends.
    if (result < 0) return result;
    YLog(kHVPFileSendTreeTag, this, kYLogLevelDebug, "levelup");
    return send(HVPFileMsgSessionLevelUp{});
}

YResult HVPFileSendTree::sendFile(const std::string& path, const std::string& itemPath)
{
    observer_->itemStarted(kHVPFileSessionItemFile, itemPath);
    YLog(kHVPFileSendTreeTag, this, kYLogLevelDebug, "sending file %s", path.c_str());
    // O_NOFOLLOW makes the open fail if a link has replaced the file since sendEntry looked at it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        YLog(kHVPFileSendTreeTag, this, kYLogLevelDebug, "Fail on create read handle, stopping");
        return YResultPosix::lastError();
    }
    // The announced size comes from the open descriptor, the same file the data is read from. From
    // here to the close nothing returns early, so the descriptor is released on failures too.
    struct stat info {};
    YResult result = ::fstat(fd, &info) == 0 ? 0 : YResultPosix::lastError();
    HVPFileMsgSessionCreateItem item;
    item.kind = HVPFileMsgSessionCreateItem::kFile;
    item.name = YStr(lastComponent(path).c_str());
    item.size = info.st_size;
    item.attributes = attributesOf(path);
    if (result == 0) result = send(item);
    if (result == 0) {
        observer_->itemSent(kHVPFileSessionItemFile);
        result = sendFileData(fd, static_cast<uint64_t>(info.st_size));
    }
    ::close(fd);
    return result;
}

YResult HVPFileSendTree::sendFileData(int fd, uint64_t size)
{
    buffer_.resize(kChunkSize);
    uint64_t sent = 0;
    while (sent < size) {
        observer_->beforeBlocking();
        ssize_t got = 0;
        // Capping at what remains of the announced size keeps a file that grows meanwhile from
        // sending more than it promised. For 600000 bytes the reads ask for 262144, 262144 and
        // 75712.
        do got = ::read(fd, buffer_.data(), std::min<uint64_t>(kChunkSize, size - sent));
        while (got < 0 && errno == EINTR);
        // The error is taken from errno before afterBlocking runs, since that call may change
        // errno.
        const YResult readResult = got < 0 ? YResultPosix::lastError() : 0;
        YResult result = observer_->afterBlocking();
        if (result < 0) return result;
        if (readResult < 0) {
            YLog(kHVPFileSendTreeTag, this, kYLogLevelDebug, "Fail on read, stopping");
            return readResult;
        }
        // Shorter than it was when announced.
        if (got == 0) return kYResultFail;
        if ((result = observer_->readyToSend()) < 0) return result;
        HVPFileMsgSessionFileData data;
        // The message points into buffer_ without owning it; the next read overwrites the bytes,
        // which is fine because send has finished with them by then.
        data.data = buffer_.data();
        data.length = static_cast<uint64_t>(got);
        if ((result = send(data)) < 0) return result;
        sent += static_cast<uint64_t>(got);
        observer_->bytesSent(static_cast<uint64_t>(got));
    }
    return 0;
}
