// The session: its common part, the transmitting side and the receiving side's handling of the
// server's commands; the download's tree on disk is RFBAppleFileTransferSessionDownload's.

#include "Engine/RFB/FileCopy/RFBAppleFileTransferSession.h"

#include "Engine/RFB/FileCopy/RFBAppleFileTransferItem.h"
#include "Engine/RFB/FileCopy/RFBAppleFileTransferManagerImpl.h"
#include "Engine/RFB/RFBNetworkDest.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YThread.h"
#include "ZoduDideruz/ZLib/YZLibHelper.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

using namespace RFBAppleFileTransferItem;

// The identity that cast() compares with the requested class.
const YClassName RFBAppleFileTransferSession::kClassName = "RFBAppleFileTransferSession";

namespace {
constexpr const char* kAFTSessionTag = "AFTSession";

// Keeps whole seconds; the nanoseconds are dropped.
Date dateOf(const struct timespec& time)
{
    return Date{true, int64_t(time.tv_sec)};
}

// The entries of a folder in the order the system lists them, without "." and "..".
bool listFolder(const std::string& path, std::vector<std::string>* names)
{
    DIR* folder = opendir(path.c_str());
    // The callers log errno after a false result. An empty folder returns true and adds no names.
    if (!folder) return false;
    while (dirent* entry = readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        names->push_back(entry->d_name);
    }
    closedir(folder);
    return true;
}
} // namespace

// The manager may be null, as each callback is made behind a null test. Without a writer, send()
// reports kYResultNotReady.
RFBAppleFileTransferSession::RFBAppleFileTransferSession(uint32_t sessionId,
                                                         RFBAppleFileTransferManagerImpl* manager,
                                                         RFBNetworkDest* writer)
    : sessionId_(sessionId), manager_(manager), writer_(writer)
{
}

RFBAppleFileTransferSession::~RFBAppleFileTransferSession() = default;

// Answers for this class and leaves other names to the base class.
void* RFBAppleFileTransferSession::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// Maps errno to the results the session works with. Errors not listed, such as EIO or EEXIST,
// become kYResultFail.
YResult RFBAppleFileTransferSession::resultForError(int error)
{
    if (error == EACCES || error == EPERM) return kResultAccessDenied;
    // A full disk is worth saying as such; what else goes wrong is a failure to the server.
    if (error == ENOSPC) return kYResultFileNoSpace;
    if (error == EDQUOT) return kYResultFileQuotaExceeded;
    return kYResultFail;
}

// Narrows a result to one of two codes: a full disk, for example, is kYResultFileNoSpace inside
// the session but kErrorFailed here.
uint16_t RFBAppleFileTransferSession::errorCodeForResult(YResult result)
{
    return result == kResultAccessDenied ? kErrorAccessDenied : kErrorFailed;
}

// Finds a name that is free at the moment of the check by adding a counter before the extension:
// "/dl/report.txt" becomes "/dl/report 1.txt", then "/dl/report 2.txt". It reserves nothing; the
// caller creates or moves the item afterwards.
std::string RFBAppleFileTransferSession::uniquePath(const std::string& path)
{
    struct stat info {};
    // lstat() looks at the link itself, so a dangling link also counts as a taken name.
    if (lstat(path.c_str(), &info) != 0) return path;
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string name = path.substr(folder.size());
    const size_t dot = name.rfind('.');
    std::string base = name, extension;
    // Just the last dot splits the name, so "a.tar.gz" gives "a.tar 1.gz". A leading dot doesn't
    // count as an extension: ".profile" gives ".profile 1".
    if (dot != std::string::npos && dot > 0) {
        base = name.substr(0, dot);
        extension = name.substr(dot + 1);
        YLog(kAFTSessionTag, nullptr, kYLogLevelDebug, "name: [%s], [%s].", base.c_str(), extension.c_str());
    }
    for (uint64_t counter = 1;; ++counter) {
        std::string candidate =
            folder + base + " " + std::to_string(counter) + (extension.empty() ? "" : "." + extension);
        if (lstat(candidate.c_str(), &info) != 0) return candidate;
    }
}

// Like the other getters it locks mutex_, so it must not be called by code that holds it already.
uint16_t RFBAppleFileTransferSession::errorCode() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return errorCode_;
}

uint64_t RFBAppleFileTransferSession::totalSize() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return totalSize_;
}

uint64_t RFBAppleFileTransferSession::bytesDone() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return bytesDone_;
}

// The smart pointer is copied under the lock, so the caller's string stays alive even if the
// session replaces its own.
YSmartPtr<YString> RFBAppleFileTransferSession::resultName() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return resultName_;
}

YSmartPtr<YString> RFBAppleFileTransferSession::revealPath() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return revealPath_;
}

// Sends under this session's id. It does not lock mutex_, and callers release it first, so a slow
// write doesn't hold up the getters.
YResult RFBAppleFileTransferSession::send(uint16_t command, const std::vector<uint8_t>& payload)
{
    YSmartPtr<YData> data = YData::dataWithBytes(payload.data(), payload.size());
    return writer_ ? writer_->sendAppleFileTransferMessage(1, command, sessionId_, data.get())
                   : kYResultNotReady;
}

// Lets the transmitting thread go past waitUntilReady(). The flag stays set for the rest of the
// upload, so it holds back just the first chunk.
void RFBAppleFileTransferSession::markReady()
{
    std::lock_guard<std::mutex> guard(mutex_);
    ready_ = true;
    readyChanged_.notify_all();
}

// The other methods read manager_ under the same lock and skip their callback once it is null.
void RFBAppleFileTransferSession::detachFromManager()
{
    YLog(kAFTSessionTag, this, kYLogLevelDebug, "detaching from manager.");
    std::lock_guard<std::mutex> guard(mutex_);
    manager_ = nullptr;
}

// Records why the session failed, ends it and hands the result back, so callers can write "return
// fail(...)". Must be called without mutex_, which both this method and abort() lock.
YResult RFBAppleFileTransferSession::fail(YResult result)
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // The first error wins; failures that follow from it do not replace its code.
        if (errorCode_ == 0) errorCode_ = errorCodeForResult(result);
    }
    abort();
    return result;
}

// Ends the session once, whoever calls first. The flags are set under the lock, then the server is
// told, a download's container is removed, and the manager hears of it last. The calls out are
// made without mutex_, because the manager may come back into methods that lock it.
void RFBAppleFileTransferSession::abort()
{
    RFBAppleFileTransferManagerImpl* manager = nullptr;
    YSmartPtr<YThread> thread;
    uint16_t code = 0;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (aborted_) return;
        aborted_ = true;
        manager = manager_;
        // Taking the pointer here leaves just one path that can report the end: this one,
        // onSessionEnd() or onEndStatus().
        manager_ = nullptr;
        thread = thread_;
        code = errorCode_;
        cancelled_ = true;
        // Wakes an upload that is still waiting in waitUntilReady(), which returns false once
        // aborted_ is set.
        readyChanged_.notify_all();
    }
    send(kCancel, {});
    if (!transmitter_) {
        // Gone before anyone hears of the stop.
        std::lock_guard<std::mutex> guard(mutex_);
        download_.removeContainer();
    }
    // Held over the call: the manager drops its reference when it removes the session.
    YSmartPtr<RFBAppleFileTransferSession> hold(this);
    if (manager) manager->sessionStopped(sessionId_, code);
    // Comes last because abort() can run on the transmitting thread itself, by way of fail().
    if (transmitter_ && thread) thread->cancel();
}

// Transmitting -------------------------------------------------------------------------------

void RFBAppleFileTransferSession::startAsTransmitter(const YString* localPath, const YString* serverFolder)
{
    YLog(kAFTSessionTag, this, kYLogLevelInfo,
         "starting session as transmitter, local path %@, server folder %@.", localPath, serverFolder);
    YSmartPtr<YThread> thread;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        transmitter_ = true;
        ready_ = false;
        errorCode_ = 0;
        localPath_ = localPath ? localPath->UTF8String() : "";
        serverFolder_ = serverFolder ? serverFolder->UTF8String() : "";
        // The thread keeps the session alive while it runs (the target's object is retained).
        thread_ = YThread::threadWithTarget(
            YMakeSelector(this, &RFBAppleFileTransferSession::transmitBody).get(), "AFTSession_TX", true);
        thread = thread_;
    }
    // Outside the block above because fail() locks mutex_.
    if (!thread || thread->start() < 0) fail(kYResultFail);
}

// True when either the session was aborted or the calling thread was cancelled. Locks mutex_, so
// it must be called without it.
bool RFBAppleFileTransferSession::threadCancelled() const
{
    YSmartPtr<YThread> current = YThread::currentThread();
    std::lock_guard<std::mutex> guard(mutex_);
    return aborted_ || (current && current->isCancelled());
}

// Runs the upload on its own thread: add up the sizes, ask the server to receive, announce the
// totals, send the tree and close with SessionEnd. The totals come first since SessionInfo has to
// precede the items.
void RFBAppleFileTransferSession::transmitBody()
{
    YSmartPtr<RFBAppleFileTransferSession> hold(this);
    YLog(kAFTSessionTag, this, kYLogLevelDebug, "TX: start.");
    RFBAppleFileTransferManagerImpl* manager = nullptr;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        manager = manager_;
    }
    if (manager) manager->sessionCalculatingSize(sessionId_);
    Totals totals;
    countItem(localPath_, &totals);
    {
        std::lock_guard<std::mutex> guard(mutex_);
        totalSize_ = totals.size;
        bytesDone_ = 0;
        // Read again because counting a large tree takes time, and the manager may have detached
        // meanwhile.
        manager = manager_;
    }
    YLog(kAFTSessionTag, this, kYLogLevelDebug,
         "TX: size %lld, fileCount %lld, forkCount %lld, folderCount %lld.", (long long)totals.size,
         (long long)totals.files, (long long)totals.files, (long long)totals.folders);
    if (manager) manager->sessionSizeKnown(sessionId_, totals.size);
    std::vector<uint8_t> request;
    if (encodePathRequest(0, serverFolder_, &request) < 0 || send(kStartFileReceive, request) < 0) {
        fail(kYResultFail);
        return;
    }
    SessionInfo info;
    info.totalSize = totals.size;
    // Rounds the total up to a multiple of 4096: 1 gives 4096, 4096 stays 4096, 4097 gives 8192,
    // and 0 stays 0.
    info.paddedSize = (totals.size + 4095) / 4096 * 4096;
    info.fileCount = info.forkCount = totals.files;
    info.folderCount = totals.folders;
    if (send(kSessionInfo, encodeSessionInfo(info)) < 0) {
        fail(kYResultFail);
        return;
    }
    // No fail() is needed here: the error paths in sendItem() and the methods below it have called
    // it already, or the session was cancelled.
    if (sendItem(localPath_, 0) < 0) return;
    // Keeps SessionEnd from being sent for an upload that was cancelled after its last item.
    if (threadCancelled()) {
        YLog(kAFTSessionTag, this, kYLogLevelDebug, "TX: cancelled.");
        return;
    }
    YLog(kAFTSessionTag, this, kYLogLevelDebug, "sending: SessionEnd.");
    if (send(kSessionEnd, {}) < 0) fail(kYResultFail);
    YLog(kAFTSessionTag, this, kYLogLevelDebug, "TX: done.");
}

// Adds up a tree by recursion. A folder counts as one folder whatever its size on disk; its files
// add their sizes.
void RFBAppleFileTransferSession::countItem(const std::string& path, Totals* totals)
{
    YLog(kAFTSessionTag, this, kYLogLevelDebug, "traversing %s.", path.c_str());
    struct stat info {};
    // Links add nothing to the totals, as they are sent without file data. An item that can't be
    // examined is left out here and skipped by sendItem() too.
    if (lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode) || threadCancelled()) return;
    if (S_ISDIR(info.st_mode)) {
        std::vector<std::string> names;
        // A folder that can't be listed isn't counted, but counting goes on with the rest.
        if (!listFolder(path, &names)) {
            YLog(kAFTSessionTag, this, kYLogLevelInfo, "directory reading error: %s", std::strerror(errno));
            return;
        }
        for (const std::string& name : names)
            countItem(path + "/" + name, totals);
        ++totals->folders;
        return;
    }
    totals->size += uint64_t(info.st_size);
    ++totals->files;
}

// Sends one item and, for a folder, its contents after it. The receiving side relies on this
// order: a folder's NewItem comes first and its entries follow with a level one higher, so for
// "top/sub/file" the levels are 0, 1 and 2.
YResult RFBAppleFileTransferSession::sendItem(const std::string& path, uint32_t level)
{
    if (threadCancelled()) return kYResultCancelled;
    struct stat info {};
    // An item that disappeared since its folder was listed is skipped, and the upload goes on.
    if (lstat(path.c_str(), &info) != 0) return kYResultOK;
    if (S_ISLNK(info.st_mode)) {
        // Some file systems report a size of 0 for a link, so the buffer has 256 bytes to spare.
        std::vector<char> target(size_t(info.st_size) + 256);
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0) return fail(kYResultFail);
        // readlink() writes no terminating NUL, so the string is built from the returned length.
        const std::string destination(target.data(), size_t(length));
        YLog(kAFTSessionTag, this, kYLogLevelDebug, "sending symlink: %s -> %s.", path.c_str(),
             destination.c_str());
        return sendNewItem(path, kTypeLink, level, destination);
    }
    if (S_ISDIR(info.st_mode)) {
        if (YResult r = sendNewItem(path, kTypeFolder, level, ""); r < 0) return r;
        std::vector<std::string> names;
        if (!listFolder(path, &names)) {
            YLog(kAFTSessionTag, this, kYLogLevelInfo, "directory reading error: %s", std::strerror(errno));
            return fail(resultForError(errno));
        }
        for (const std::string& name : names)
            if (YResult r = sendItem(path + "/" + name, level + 1); r < 0) return r;
        return kYResultOK;
    }
    if (YResult r = sendNewItem(path, kTypeFile, level, ""); r < 0) return r;
    // The size measured above is fixed for the whole transfer; bytes appended to the file later
    // are not sent.
    return sendFileData(path, uint64_t(info.st_size));
}

YResult RFBAppleFileTransferSession::sendNewItem(const std::string& path, uint8_t type, uint32_t level,
                                                 const std::string& target)
{
    struct stat info {};
    // The item is examined again by path. Unlike in sendItem(), failure here ends the session, as
    // the item was there a moment ago and has to be announced.
    if (lstat(path.c_str(), &info) != 0) return fail(resultForError(errno));
    NewItem item;
    item.type = type;
    if (type == kTypeLink) {
        // Nine bytes are copied: the eight letters and the 0x80 byte, without the literal's
        // terminating NUL.
        std::memcpy(item.finderInfo, "slnkrhap\x80", 9);
    }
    // For a link, lstat() gives the length of its target text as the size.
    item.size = type == kTypeFolder ? 0 : uint64_t(info.st_size);
    // Linux keeps no creation date; the content's modification date stands in for it.
    item.creation = dateOf(info.st_mtim);
    item.modification = dateOf(info.st_mtim);
    item.attributeModification = dateOf(info.st_ctim);
    item.access = item.attributeModification;
    item.level = level;
    // Sends the permission bits together with setuid, setgid and sticky; the file type bits are
    // masked off.
    item.permissions = uint16_t(info.st_mode & 07777);
    item.name = lastPathComponent(path);
    item.target = target;
    YLog(kAFTSessionTag, this, kYLogLevelDebug, "sending: NewItem, type %d, level %d, name %s, symlink %s.",
         type, int(level), item.name.c_str(), target.empty() ? "N/A" : target.c_str());
    if (send(kNewItem, encodeNewItem(item)) < 0) return fail(kYResultFail);
    return kYResultOK;
}

// Returns true once the session is ready, and false when it was aborted or the calling thread
// cancelled.
bool RFBAppleFileTransferSession::waitUntilReady()
{
    std::unique_lock<std::mutex> lock(mutex_);
    YSmartPtr<YThread> current = YThread::currentThread();
    while (!ready_ && !aborted_) {
        if (current && current->isCancelled()) return false;
        // The wait is cut into 10 ms steps because cancelling the thread does not signal the
        // condition variable; the loop has to look at isCancelled() itself. markReady() and
        // abort() do signal it and end the wait early.
        readyChanged_.wait_for(lock, std::chrono::milliseconds(10));
    }
    return !aborted_;
}

// Sends a file as FileData messages, each a 4-byte length followed by the bytes. An empty file
// sends none: its NewItem is enough for the receiver to create it.
YResult RFBAppleFileTransferSession::sendFileData(const std::string& path, uint64_t size)
{
    std::vector<uint8_t> payload;
    for (uint64_t offset = 0; offset < size; offset += kChunkSize) {
        if (threadCancelled()) return kYResultCancelled;
        // The last chunk is what is left: a file one byte longer than two chunks is sent as two
        // full chunks and one of a single byte.
        const size_t chunk = size_t(std::min<uint64_t>(kChunkSize, size - offset));
        payload.resize(4 + chunk);
        // Opened for the chunk only, so no file stays open between chunks.
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            YLog(kAFTSessionTag, this, kYLogLevelInfo, "file opening error: %s.", std::strerror(errno));
            return fail(resultForError(errno));
        }
        // pread() takes the position explicitly, which suits a descriptor opened anew for each
        // chunk. The data goes behind the 4 bytes kept for the length.
        const ssize_t got = pread(fd, payload.data() + 4, chunk, off_t(offset));
        // Saved before close(), which may change errno.
        const int error = errno;
        close(fd);
        if (got < 0) {
            YLog(kAFTSessionTag, this, kYLogLevelInfo, "file reading error: %s, chunkSize %d, bytesRead %d.",
                 std::strerror(error), int(chunk), 0);
            return fail(resultForError(error));
        }
        // A short read means the file shrank after it was measured. The announced size can no
        // longer be met, so the session fails.
        if (size_t(got) != chunk) {
            YLog(kAFTSessionTag, this, kYLogLevelWarn, "file reading size mismatch.");
            return fail(kYResultFail);
        }
        if (!waitUntilReady()) return kYResultCancelled;
        const uint32_t length = uint32_t(chunk);
        // Most significant byte first: a chunk of 300 bytes (0x12C) is written as 00 00 01 2C.
        payload[0] = uint8_t(length >> 24);
        payload[1] = uint8_t(length >> 16);
        payload[2] = uint8_t(length >> 8);
        payload[3] = uint8_t(length);
        if (send(kFileData, payload) < 0) return fail(kYResultFail);
        // Checked after the send too, so a session stopped in the meantime reports no more
        // progress.
        if (threadCancelled()) return kYResultCancelled;
        RFBAppleFileTransferManagerImpl* manager = nullptr;
        uint64_t done = 0;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            bytesDone_ += chunk;
            done = bytesDone_;
            manager = manager_;
        }
        if (manager) manager->sessionProgress(sessionId_, done);
    }
    return kYResultOK;
}

// Commands ------------------------------------------------------------------------------------

void RFBAppleFileTransferSession::handleCommand(uint16_t command, const YData* payload)
{
    const uint8_t* bytes = payload ? static_cast<const uint8_t*>(payload->bytes()) : nullptr;
    const size_t length = payload ? size_t(payload->length()) : 0;
    static const uint8_t kEmpty[1] = {};
    // A missing payload becomes a valid pointer with length 0, so the handlers can rely on length
    // alone.
    if (!bytes) bytes = kEmpty;
    switch (command) {
    case kStartFileSend:
    case kStartFileReceive:
        if (length >= 10) {
            // The path's length stands at offset 8 and its text at 10. It is limited to the bytes
            // present: a stated length of 100 in a 30-byte payload logs 20. The text has no
            // terminator, hence the explicit width.
            const size_t pathLength = std::min<size_t>(readU16(bytes + 8), length - 10);
            YLog(kAFTSessionTag, this, kYLogLevelDebug, "received: %d %d %.*s.", int(readU32(bytes)),
                 int(readU32(bytes + 4)), int(pathLength), reinterpret_cast<const char*>(bytes + 10));
        }
        return;
    case kCancel:
        YLog(kAFTSessionTag, this, kYLogLevelDebug, "received: Cancel.");
        // The server gave the download up (the item went, or it refuses to send it): nothing
        // more comes, so the session stops rather than wait for ever. An upload waits on for its
        // EndStatus, which carries the server's reason.
        if (!transmitter_) fail(kYResultFail);
        return;
    case kSessionInfo:
    case kNewItem:
    case kFileData:
    case kCompressedFileData:
    case kSessionEnd:
    case kEndStatus:
    case kReceiverStatus:
        if (YResult r = handleReceived(command, bytes, length); r < 0) {
            YLog(kAFTSessionTag, this, kYLogLevelWarn, "command processing failed!");
            fail(r);
        }
        return;
    default:
        YLog(kAFTSessionTag, this, kYLogLevelInfo, "unknown FileCopy command %d.", int(command));
        YLog(kAFTSessionTag, this, kYLogLevelWarn, "command processing failed!");
        fail(kYResultFail);
        return;
    }
}

// Receiving ----------------------------------------------------------------------------------

YResult RFBAppleFileTransferSession::handleReceived(uint16_t command, const uint8_t* bytes, size_t length)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Set by abort() and onSessionEnd(); anything arriving later is ignored without an error.
    if (cancelled_) {
        YLog(kAFTSessionTag, this, kYLogLevelDebug, "cancelled.");
        return kYResultOK;
    }
    const bool transmitterCommand = command == kEndStatus || command == kReceiverStatus;
    // Equal values mean the command fits: a receiver (false) with NewItem (false) passes, a
    // receiver with EndStatus (true) does not.
    if (transmitter_ != transmitterCommand) {
        YLog(kAFTSessionTag, this, kYLogLevelWarn,
             transmitter_ ? "we are TX, invalid command." : "we are RX, invalid command.");
        return kYResultFail;
    }
    switch (command) {
    case kSessionInfo:
        return onSessionInfo(bytes, length);
    case kNewItem:
        return onNewItem(bytes, length);
    case kFileData:
        return onFileData(bytes, length);
    case kCompressedFileData:
        return onCompressedFileData(bytes, length);
    case kSessionEnd: {
        // onSessionEnd() takes the lock itself, because it must release it before it tells the
        // manager.
        lock.unlock();
        return onSessionEnd();
    }
    case kEndStatus:
        lock.unlock();
        return onEndStatus(bytes, length);
    default:
        // handleCommand() forwards a fixed set of commands, so just ReceiverStatus gets here. Its
        // progress is logged and changes nothing.
        if (length < 8) return kYResultFail;
        YLog(kAFTSessionTag, this, kYLogLevelDebug, "ReceiverStatus: progress %f.",
             std::bit_cast<double>(readU64(bytes)));
        return kYResultOK;
    }
}

// Resets the session for a download and asks the server for the path. The direction has to be set
// before the request goes out, or the first reply could be refused as a command for the other
// side.
void RFBAppleFileTransferSession::startAsReceiver(const YString* localFolder, const YString* serverPath)
{
    YLog(kAFTSessionTag, this, kYLogLevelInfo,
         "starting session as receiver, local folder %@, server path %@.", localFolder, serverPath);
    std::vector<uint8_t> request;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        transmitter_ = false;
        cancelled_ = false;
        errorCode_ = 0;
        download_.begin(localFolder ? localFolder->UTF8String() : "",
                        serverPath ? serverPath->UTF8String() : "");
        // Clearing the request carries an encoding failure out of the locked block, where fail()
        // can be called.
        if (encodePathRequest(1, download_.serverPath(), &request) < 0) request.clear();
    }
    YLog(kAFTSessionTag, this, kYLogLevelDebug, "sending: StartFileSend.");
    if (request.empty() || send(kStartFileSend, request) < 0) fail(kYResultFail);
    YLog(kAFTSessionTag, this, kYLogLevelDebug, "sending: StartFileSend done.");
}

// Called with mutex_ held. Sets the total that progress is measured against and has the download
// create its container.
YResult RFBAppleFileTransferSession::onSessionInfo(const uint8_t* bytes, size_t length)
{
    SessionInfo info;
    if (decodeSessionInfo(bytes, length, &info) < 0) return kYResultFail;
    YLog(kAFTSessionTag, this, kYLogLevelDebug,
         "SessionInfo: fileSize %lld, paddedFileSize %lld, fileCount %lld, forkCount %lld, folderCount %lld, "
         "allocSize %d.",
         (long long)info.totalSize, (long long)info.paddedSize, (long long)info.fileCount,
         (long long)info.forkCount, (long long)info.folderCount, int(info.allocationSize));
    // Allows one SessionInfo for each container; a repeated one fails the session and leaves the
    // totals as they were.
    if (download_.hasContainer()) return kYResultFail;
    totalSize_ = info.totalSize;
    bytesDone_ = 0;
    if (YResult r = download_.createContainer(); r < 0) return r;
    RFBAppleFileTransferManagerImpl* manager = manager_;
    const uint64_t total = totalSize_;
    // Released for the callback and locked again before returning, because the lock in
    // handleReceived() will unlock it. The pointer and the total are copied while it is still
    // held.
    mutex_.unlock();
    if (manager) manager->sessionSizeKnown(sessionId_, total);
    mutex_.lock();
    return kYResultOK;
}

// Decodes the item and leaves its placement to the download. Nothing is created when decoding
// fails.
YResult RFBAppleFileTransferSession::onNewItem(const uint8_t* bytes, size_t length)
{
    NewItem item;
    if (decodeNewItem(bytes, length, &item) < 0) return kYResultFail;
    YLog(kAFTSessionTag, this, kYLogLevelDebug, "NewItem: itemType %d, level %d, name %s, symlink %s.",
         item.type, int(item.level & 0xFFFF), item.name.c_str(),
         item.target.empty() ? "N/A" : item.target.c_str());
    return download_.addItem(item);
}

YResult RFBAppleFileTransferSession::onFileData(const uint8_t* bytes, size_t length)
{
    if (length < 4) return kYResultFail;
    const uint32_t chunk = readU32(bytes);
    YLog(kAFTSessionTag, this, kYLogLevelDebug, "FileData: chunk size %d.", int(chunk));
    // Compares the stated size with what follows the 4-byte field: 12 bytes of payload allow a
    // chunk of 8. Bytes beyond the chunk are ignored.
    if (chunk > length - 4) return kYResultFail;
    if (YResult r = download_.write(bytes + 4, chunk); r < 0) return r;
    // Counted after the write succeeded, so a chunk that failed does not show as progress.
    bytesDone_ += chunk;
    download_.setProgressAttribute(bytesDone_, totalSize_);
    RFBAppleFileTransferManagerImpl* manager = manager_;
    const uint64_t done = bytesDone_;
    mutex_.unlock();
    if (manager) manager->sessionProgress(sessionId_, done);
    mutex_.lock();
    return kYResultOK;
}

// Unpacks a chunk completely in memory before writing it, so damaged data leaves the file as it
// was. Progress counts the unpacked bytes, the same unit as in onFileData().
YResult RFBAppleFileTransferSession::onCompressedFileData(const uint8_t* bytes, size_t length)
{
    YLog(kAFTSessionTag, this, kYLogLevelDebug, "received: CompressedFileData.");
    if (length < 10) return kYResultFail;
    const uint32_t uncompressed = readU32(bytes + 2), compressed = readU32(bytes + 6);
    YLog(kAFTSessionTag, this, kYLogLevelDebug,
         "CompressedFileData: type %d, compressed size %d, uncompressed size %d.", int(readU16(bytes)),
         int(compressed), int(uncompressed));
    // Computed in 64 bits so that a large stated size can't wrap and seem to match. The mismatch
    // is only logged; the limit below takes care of the reading.
    if (uint64_t(compressed) + 10 != length)
        YLog(kAFTSessionTag, this, kYLogLevelWarn, "compressed data size %d do not match packet size %d.",
             int(compressed), int(length));
    // Refused before anything is allocated for it.
    if (uncompressed > kMaximumUncompressedLength) return kYResultFail;
    const size_t available = std::min<size_t>(compressed, length - 10);
    // The nothrow form returns null when memory runs out, which becomes an ordinary failure and
    // not an exception.
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[uncompressed ? uncompressed : 1]);
    if (!out) return kYResultFail;
    uint64_t produced = uncompressed;
    // The unpacked length must equal the stated one exactly; a shorter result counts as a
    // decompression error too.
    if (YZLibHelper::uncompressBuffer(bytes + 10, available, out.get(), &produced) < 0 ||
        produced != uncompressed)
        return kYResultZLibError;
    if (YResult r = download_.write(out.get(), uncompressed); r < 0) return r;
    bytesDone_ += uncompressed;
    RFBAppleFileTransferManagerImpl* manager = manager_;
    const uint64_t done = bytesDone_;
    mutex_.unlock();
    if (manager) manager->sessionProgress(sessionId_, done);
    mutex_.lock();
    return kYResultOK;
}

// Has the download put in its final place, records the outcome and reports it. A failed move is
// also a finished session: it is reported with an error code and the container's path, and returns
// success to handleCommand().
YResult RFBAppleFileTransferSession::onSessionEnd()
{
    std::unique_lock<std::mutex> lock(mutex_);
    YLog(kAFTSessionTag, this, kYLogLevelDebug, "received: SessionEnd.");
    RFBAppleFileTransferSessionDownload::Placement placement;
    // An error here returns with manager_ still set, so the fail() that follows in handleCommand()
    // can report the stop.
    if (YResult r = download_.place(&placement); r < 0) return r;
    RFBAppleFileTransferManagerImpl* manager = manager_;
    manager_ = nullptr;
    if (!placement.moved) {
        errorCode_ = errorCodeForResult(resultForError(placement.error));
        revealPath_ = YString::stringWithUTF8String(placement.container.c_str());
    } else {
        errorCode_ = 0;
        const std::string given = lastPathComponent(placement.target);
        // "report.txt" placed as "report 1.txt" reports the new name; an unchanged name reports
        // null.
        resultName_ = given != placement.name ? YString::stringWithUTF8String(given.c_str()) : nullptr;
        revealPath_ = YString::stringWithUTF8String(placement.target.c_str());
    }
    cancelled_ = true;
    const uint16_t code = errorCode_;
    // Copied under the lock, so the strings passed to the manager stay alive during the call.
    YSmartPtr<YString> result = resultName_, reveal = revealPath_;
    lock.unlock();
    // Keeps the session alive through the callback, in which the manager may drop its own
    // reference.
    YSmartPtr<RFBAppleFileTransferSession> hold(this);
    if (manager) manager->sessionFinished(sessionId_, code, result.get(), reveal.get());
    return kYResultOK;
}

// The server's verdict on an upload, which ends the session whether the code is an error or 0.
// Called without mutex_, which it locks for the state change alone.
YResult RFBAppleFileTransferSession::onEndStatus(const uint8_t* bytes, size_t length)
{
    uint16_t code = 0;
    std::string name;
    if (decodeEndStatus(bytes, length, &code, &name) < 0) return kYResultFail;
    RFBAppleFileTransferManagerImpl* manager = nullptr;
    YSmartPtr<YThread> thread;
    YSmartPtr<YString> result;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        errorCode_ = code;
        resultName_ = name.empty() ? nullptr : YString::stringWithUTF8String(name.c_str());
        revealPath_ = nullptr;
        result = resultName_;
        thread = thread_;
        manager = manager_;
        manager_ = nullptr;
        // With this set, waitUntilReady() and threadCancelled() stop the transmitting thread, and
        // a later abort() returns at once without sending Cancel.
        aborted_ = true;
    }
    YLog(kAFTSessionTag, this, kYLogLevelDebug, "EndStatus: error %d, name %s.", int(code), name.c_str());
    if (thread) thread->cancel();
    YSmartPtr<RFBAppleFileTransferSession> hold(this);
    if (manager) manager->sessionFinished(sessionId_, code, result.get(), nullptr);
    return kYResultOK;
}
