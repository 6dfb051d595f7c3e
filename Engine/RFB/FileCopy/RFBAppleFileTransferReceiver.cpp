// The receiving side of an Apple file copy session: the download rebuilt in its container from
// the server's commands, every item made relative to the descriptor of the folder it goes into.

#include "Engine/RFB/FileCopy/RFBAppleFileTransferItem.h"
#include "Engine/RFB/FileCopy/RFBAppleFileTransferManagerImpl.h"
#include "Engine/RFB/FileCopy/RFBAppleFileTransferSession.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YThread.h"
#include "ZoduDideruz/ZLib/YZLibHelper.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace RFBAppleFileTransferItem;

namespace {
constexpr const char* kAFTReceiverTag = "AFTSession";
// The "user." prefix puts it in the namespace of extended attributes that Linux lets ordinary
// processes set. setProgressAttribute() writes it on the container folder.
constexpr const char* kProgressAttribute = "user.com.apple.progress.fractionCompleted";
// Only the permission bits travel: setuid, setgid and sticky never land.
constexpr mode_t kPermissionMask = 0777;

// Gate for names that come from the server before they are joined to a local folder.
bool receiverIsOneComponent(const std::string& name)
{
    // "a.txt" passes; "", "..", and "a/b" do not. An embedded NUL is refused because c_str() would
    // end the name there, so the system would use a different name from the one checked.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Removes what is in the folder (never following a link), then nothing else: the caller removes
// the folder itself. Folders made read-only on the way are opened up first.
void receiverRemoveContents(int folder)
{
    fchmod(folder, 0700);
    // fdopendir() takes over the descriptor it is given and closedir() closes it. Working on a
    // duplicate keeps the caller's descriptor open for the calls relative to it further down.
    const int listing = dup(folder);
    if (listing < 0) return;
    DIR* entries = fdopendir(listing);
    if (!entries) {
        close(listing);
        return;
    }
    // The names are gathered before anything is removed, because what readdir() returns for a
    // folder that changes during the scan is unspecified.
    std::vector<std::string> names;
    while (dirent* entry = readdir(entries))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
    closedir(entries);
    for (const std::string& name : names) {
        struct stat info {};
        // Removal is best effort: an entry that can't be examined is passed over and no result is
        // reported. A link to a folder shows up here as a link, so it is unlinked itself and its
        // target is left alone.
        if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            // O_NOFOLLOW makes this fail if the entry was swapped for a link after the check
            // above. The removal is still tried then, and succeeds just for an empty folder.
            const int child = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) {
                receiverRemoveContents(child);
                close(child);
            }
            unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(folder, name.c_str(), 0);
        }
    }
}
} // namespace

// Checks that the command fits the session's direction and runs its handler with mutex_ held. The
// handlers for SessionEnd and EndStatus lock mutex_ themselves, so it is released before them: a
// std::mutex can't be locked twice by one thread. Handlers that drop mutex_ around a manager call
// must have locked it again when they return, since the lock object here still counts itself as
// the owner and unlocks at the end.
YResult RFBAppleFileTransferSession::handleReceived(uint16_t command, const uint8_t* bytes, size_t length)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Commands still on their way when the session ended are dropped with success; an error would
    // set off the failure path for a session that is already over.
    if (cancelled_) {
        YLog(kAFTReceiverTag, this, kYLogLevelDebug, "cancelled.");
        return kYResultOK;
    }
    // These two commands go to a sender, the others to a receiver. A receiver that gets EndStatus
    // and a sender that gets NewItem are both refused.
    const bool transmitterCommand = command == kEndStatus || command == kReceiverStatus;
    if (transmitter_ != transmitterCommand) {
        YLog(kAFTReceiverTag, this, kYLogLevelWarn, transmitter_ ? "we are TX, invalid command." : "we are RX, invalid command.");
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
        lock.unlock();
        return onSessionEnd();
    }
    case kEndStatus:
        lock.unlock();
        return onEndStatus(bytes, length);
    default:
        // The payload starts with the bit pattern of a double, so it is reinterpreted and not
        // converted: 0x3FE0000000000000 gives 0.5.
        if (length < 8) return kYResultFail;
        YLog(kAFTReceiverTag, this, kYLogLevelDebug, "ReceiverStatus: progress %f.",
             std::bit_cast<double>(readU64(bytes)));
        return kYResultOK;
    }
}

void RFBAppleFileTransferSession::startAsReceiver(const YString* localFolder, const YString* serverPath)
{
    YLog(kAFTReceiverTag, this, kYLogLevelInfo, "starting session as receiver, local folder %@, server path %@.", localFolder,
         serverPath);
    // Filled under the lock and sent after it, because fail() locks mutex_ itself and would
    // deadlock inside the block. An empty request stands for a path that couldn't be encoded.
    std::vector<uint8_t> request;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        transmitter_ = false;
        cancelled_ = false;
        errorCode_ = 0;
        localFolder_ = localFolder ? localFolder->UTF8String() : "";
        serverPath_ = serverPath ? serverPath->UTF8String() : "";
        if (encodePathRequest(1, serverPath_, &request) < 0) request.clear();
    }
    YLog(kAFTReceiverTag, this, kYLogLevelDebug, "sending: StartFileSend.");
    if (request.empty() || send(kStartFileSend, request) < 0) fail(kYResultFail);
    YLog(kAFTReceiverTag, this, kYLogLevelDebug, "sending: StartFileSend done.");
}

// Creates the container and opens the bottom of the folder stack, which onNewItem() needs. Called
// with mutex_ held.
YResult RFBAppleFileTransferSession::onSessionInfo(const uint8_t* bytes, size_t length)
{
    SessionInfo info;
    if (decodeSessionInfo(bytes, length, &info) < 0) return kYResultFail;
    YLog(kAFTReceiverTag, this, kYLogLevelDebug,
         "SessionInfo: fileSize %lld, paddedFileSize %lld, fileCount %lld, forkCount %lld, folderCount %lld, allocSize %d.",
         (long long)info.totalSize, (long long)info.paddedSize, (long long)info.fileCount, (long long)info.forkCount,
         (long long)info.folderCount, int(info.allocationSize));
    // A second SessionInfo is refused: it would replace the path of the first container, which
    // removeContainer() needs to find it again.
    if (!containerPath_.empty()) return kYResultFail;
    totalSize_ = info.totalSize;
    bytesDone_ = 0;
    const std::string name = lastPathComponent(serverPath_);
    // The name becomes part of a local path here and is the name onSessionEnd() looks for in the
    // container.
    if (!receiverIsOneComponent(name)) return kYResultFail;
    // For server path "/srv/item" and local folder "/dl" this gives "/dl/item.hvdownload", or
    // "/dl/item 1.hvdownload" when that is taken.
    containerPath_ = uniquePath(localFolder_ + "/" + name + ".hvdownload");
    YLog(kAFTReceiverTag, this, kYLogLevelDebug, "SessionInfo: creating container folder: %s.", containerPath_.c_str());
    if (mkdir(containerPath_.c_str(), 0700) != 0) {
        YLog(kAFTReceiverTag, this, kYLogLevelWarn, "container folder creation error: %s.", std::strerror(errno));
        const int error = errno;
        // A set path means that this session owns a container. Left in place, it would make
        // removeContainer() delete a folder the session did not create.
        containerPath_.clear();
        return resultForError(error);
    }
    const int fd = open(containerPath_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return resultForError(errno);
    // The container is entry 0 of the stack and has no mode to apply later, so it keeps 0700.
    folders_.push_back(OpenFolder{fd, 0700, false});
    RFBAppleFileTransferManagerImpl* manager = manager_;
    const uint64_t total = totalSize_;
    // The manager is called without mutex_, so it can use getters such as totalSize() that lock
    // it. What the call needs is copied beforehand.
    mutex_.unlock();
    if (manager) manager->sessionSizeKnown(sessionId_, total);
    mutex_.lock();
    return kYResultOK;
}

// Places one item by its level: an item of level n goes into folders_[n], where level 0 is the
// container. The server sends a folder before its contents, so the stack holds just the chain of
// folders that are still being filled.
YResult RFBAppleFileTransferSession::onNewItem(const uint8_t* bytes, size_t length)
{
    NewItem item;
    if (decodeNewItem(bytes, length, &item) < 0) return kYResultFail;
    YLog(kAFTReceiverTag, this, kYLogLevelDebug, "NewItem: itemType %d, level %d, name %s, symlink %s.", item.type,
         int(item.level & 0xFFFF), item.name.c_str(), item.target.empty() ? "N/A" : item.target.c_str());
    // Without a container from SessionInfo there is no folder to create anything in.
    if (folders_.empty()) return kYResultFail;
    const size_t level = item.level & 0xFFFF;
    // The next item is what ends a file, as no command marks its last chunk.
    closeFile();
    // With container, A and B on the stack (size 3), an item of level 1 leaves B, since 1 < 2, and
    // then stops, since 1 < 1 is false. The item lands in A.
    while (level < folders_.size() - 1) {
        YLog(kAFTReceiverTag, this, kYLogLevelDebug, "step back in folders stack.");
        leaveFolder();
    }
    if (level > folders_.size())
        YLog(kAFTReceiverTag, this, kYLogLevelWarn, "%d steps forward in folder stack (< 1 is valid)!",
             int(level - (folders_.size() - 1)));
    if (!receiverIsOneComponent(item.name)) return kYResultFail;
    const int folder = folders_.back().fd;
    const mode_t mode = mode_t(item.permissions) & kPermissionMask;
    switch (item.type) {
    case kTypeLink:
        YLog(kAFTReceiverTag, this, kYLogLevelDebug, "creating symlink.");
        // The target is stored as text and not resolved here. Only the link's own name is created,
        // relative to the open folder.
        return symlinkat(item.target.c_str(), folder, item.name.c_str()) == 0 ? kYResultOK : resultForError(errno);
    case kTypeFolder: {
        YLog(kAFTReceiverTag, this, kYLogLevelDebug, "creating folder.");
        // Made open to us and given its own mode once it is left, so it can be filled first.
        if (mkdirat(folder, item.name.c_str(), 0700) != 0) return resultForError(errno);
        // The folder is held by descriptor from here on, so its contents are created in this very
        // folder even if its path changes meanwhile.
        const int child = openat(folder, item.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) return resultForError(errno);
        folders_.push_back(OpenFolder{child, mode, true});
        return kYResultOK;
    }
    case kTypeFile: {
        YLog(kAFTReceiverTag, this, kYLogLevelDebug, "creating file.");
        // A name that exists already (a link the server sent before among them) is refused.
        fileFd_ = openat(folder, item.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fileFd_ < 0) {
            YLog(kAFTReceiverTag, this, kYLogLevelInfo, "file handle creation error: %s.", std::strerror(errno));
            return resultForError(errno);
        }
        // The file is created with 0600 and gets this mode in closeFile().
        fileMode_ = mode;
        return kYResultOK;
    }
    default:
        // An item of another type creates nothing. The previous file is closed by now, so data
        // that follows is dropped in writeToFile().
        return kYResultOK;
    }
}

YResult RFBAppleFileTransferSession::writeToFile(const uint8_t* bytes, size_t length)
{
    // Data without an open file is dropped and counts as success, so the session goes on.
    if (fileFd_ < 0) {
        YLog(kAFTReceiverTag, this, kYLogLevelDebug, "cancelled.");
        return kYResultOK;
    }
    size_t written = 0;
    // write() may take less than it is offered: of 100 bytes it may accept 60, and the next round
    // offers the remaining 40. An interrupted call is simply repeated.
    while (written < length) {
        const ssize_t n = write(fileFd_, bytes + written, length - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            YLog(kAFTReceiverTag, this, kYLogLevelWarn, "file write error: %s (%d).", std::strerror(errno), errno);
            return resultForError(errno);
        }
        if (n == 0) {
            YLog(kAFTReceiverTag, this, kYLogLevelWarn, "file write error (bytes written %d of %d).", int(written), int(length));
            return kYResultFail;
        }
        written += size_t(n);
    }
    return kYResultOK;
}

YResult RFBAppleFileTransferSession::onFileData(const uint8_t* bytes, size_t length)
{
    if (length < 4) return kYResultFail;
    const uint32_t chunk = readU32(bytes);
    YLog(kAFTReceiverTag, this, kYLogLevelDebug, "FileData: chunk size %d.", int(chunk));
    // The length check above keeps the subtraction from wrapping. A payload of 20 bytes can carry
    // a chunk of up to 16; a size of 17 is refused before anything is read.
    if (chunk > length - 4) return kYResultFail;
    if (YResult r = writeToFile(bytes + 4, chunk); r < 0) return r;
    bytesDone_ += chunk;
    setProgressAttribute();
    RFBAppleFileTransferManagerImpl* manager = manager_;
    const uint64_t done = bytesDone_;
    mutex_.unlock();
    if (manager) manager->sessionProgress(sessionId_, done);
    mutex_.lock();
    return kYResultOK;
}

YResult RFBAppleFileTransferSession::onCompressedFileData(const uint8_t* bytes, size_t length)
{
    YLog(kAFTReceiverTag, this, kYLogLevelDebug, "received: CompressedFileData.");
    if (length < 10) return kYResultFail;
    const uint32_t uncompressed = readU32(bytes + 2), compressed = readU32(bytes + 6);
    YLog(kAFTReceiverTag, this, kYLogLevelDebug, "CompressedFileData: type %d, compressed size %d, uncompressed size %d.",
         int(readU16(bytes)), int(compressed), int(uncompressed));
    // The header takes 10 bytes: type (2), uncompressed size (4) and compressed size (4). The sum
    // is made in 64 bits because a size near the 32-bit limit would wrap. A mismatch is logged and
    // not refused.
    if (uint64_t(compressed) + 10 != length)
        YLog(kAFTReceiverTag, this, kYLogLevelWarn, "compressed data size %d do not match packet size %d.", int(compressed),
             int(length));
    // Refused before anything is allocated for it.
    if (uncompressed > kMaximumUncompressedLength) return kYResultFail;
    // Reading stays within the packet: with a length of 110 and a stated size of 200, 100 bytes
    // are used; with a stated size of 50, the last 50 are ignored.
    const size_t available = std::min<size_t>(compressed, length - 10);
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[uncompressed ? uncompressed : 1]);
    if (!out) return kYResultFail;
    // Starts as the size of the buffer and is compared after the call, so data that unpacks to
    // another length than the header states is refused before any of it reaches the file.
    uint64_t produced = uncompressed;
    if (YZLibHelper::uncompressBuffer(bytes + 10, available, out.get(), &produced) < 0 || produced != uncompressed)
        return kYResultZLibError;
    if (YResult r = writeToFile(out.get(), uncompressed); r < 0) return r;
    bytesDone_ += uncompressed;
    RFBAppleFileTransferManagerImpl* manager = manager_;
    const uint64_t done = bytesDone_;
    mutex_.unlock();
    if (manager) manager->sessionProgress(sessionId_, done);
    mutex_.lock();
    return kYResultOK;
}

void RFBAppleFileTransferSession::setProgressAttribute()
{
    if (folders_.empty()) return;
    // A download of total size 0 counts as complete, which also avoids dividing by zero. 512 of
    // 2048 bytes gives "0.25".
    const double fraction = totalSize_ ? double(bytesDone_) / double(totalSize_) : 1.0;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%0.2f", fraction);
    // Entry 0 is the container. The result is ignored, so a file system without extended
    // attributes does not stop the download.
    fsetxattr(folders_.front().fd, kProgressAttribute, text, size_t(length), 0);
}

// Does nothing when no file is open, so callers need not check first.
void RFBAppleFileTransferSession::closeFile()
{
    if (fileFd_ < 0) return;
    // The mode comes last, so a read-only file could still be written.
    fchmod(fileFd_, fileMode_);
    close(fileFd_);
    fileFd_ = -1;
}

// Needs a stack that isn't empty. Callers see to that: onNewItem() stops at the container and
// onSessionEnd() at two entries.
void RFBAppleFileTransferSession::leaveFolder()
{
    OpenFolder folder = folders_.back();
    folders_.pop_back();
    if (folder.hasMode) fchmod(folder.fd, folder.mode);
    close(folder.fd);
}

// Drops the stack without applying the modes still waiting, so folders on it stay at 0700.
void RFBAppleFileTransferSession::closeAllFolders()
{
    for (OpenFolder& folder : folders_)
        close(folder.fd);
    folders_.clear();
}

// Deletes the partial download. The open file and folders are closed first, then the container is
// opened again by path as the starting point for the removal. Clearing the path makes a second
// call do nothing.
void RFBAppleFileTransferSession::removeContainer()
{
    closeFile();
    if (containerPath_.empty()) return;
    YLog(kAFTReceiverTag, this, kYLogLevelDebug, "removing container folder %s.", containerPath_.c_str());
    closeAllFolders();
    const int fd = open(containerPath_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        receiverRemoveContents(fd);
        close(fd);
    }
    rmdir(containerPath_.c_str());
    containerPath_.clear();
}

YResult RFBAppleFileTransferSession::onSessionEnd()
{
    std::unique_lock<std::mutex> lock(mutex_);
    YLog(kAFTReceiverTag, this, kYLogLevelDebug, "received: SessionEnd.");
    // The stack is needed as well as the path, since the move below starts from the container's
    // descriptor.
    if (containerPath_.empty() || folders_.empty()) {
        YLog(kAFTReceiverTag, this, kYLogLevelWarn, "server sends SessionEnd before SessionInfo.");
        return kYResultFail;
    }
    closeFile();
    // Every folder below the item gets its mode now; the item's own comes after the move, which
    // a read-only folder would refuse.
    while (folders_.size() > 2)
        leaveFolder();
    // Stays at -1 when the item is a file or a link, as just the container is on the stack then.
    // For a folder it takes over the descriptor, which remains valid after the move.
    OpenFolder top{-1, 0700, false};
    if (folders_.size() == 2) {
        top = folders_.back();
        folders_.pop_back();
    }
    const std::string name = lastPathComponent(serverPath_);
    const std::string target = uniquePath(localFolder_ + "/" + name);
    YLog(kAFTReceiverTag, this, kYLogLevelDebug, "moving resulting item from %s/%s to %s.", containerPath_.c_str(), name.c_str(),
         target.c_str());
    const int moved = renameat(folders_.front().fd, name.c_str(), AT_FDCWD, target.c_str());
    // Saved at once, because fchmod() and close() below may overwrite errno.
    const int error = errno;
    if (top.fd >= 0) {
        if (top.hasMode) fchmod(top.fd, top.mode);
        close(top.fd);
    }
    RFBAppleFileTransferManagerImpl* manager = manager_;
    // Cleared under the lock, so a later abort() finds no manager and doesn't report the end a
    // second time.
    manager_ = nullptr;
    if (moved != 0) {
        // What was received stays in its container, which the user is shown.
        errorCode_ = errorCodeForResult(resultForError(error));
        revealPath_ = YString::stringWithUTF8String(containerPath_.c_str());
        closeAllFolders();
    } else {
        removeContainer();
        errorCode_ = 0;
        const std::string given = lastPathComponent(target);
        // Set just when the item had to be renamed: "item" placed as "item 1" reports "item 1",
        // while an unchanged name reports null.
        resultName_ = given != name ? YString::stringWithUTF8String(given.c_str()) : nullptr;
        revealPath_ = YString::stringWithUTF8String(target.c_str());
    }
    // From here on handleReceived() drops what the server still sends.
    cancelled_ = true;
    const uint16_t code = errorCode_;
    YSmartPtr<YString> result = resultName_, reveal = revealPath_;
    lock.unlock();
    YSmartPtr<RFBAppleFileTransferSession> hold(this);
    if (manager) manager->sessionFinished(sessionId_, code, result.get(), reveal.get());
    return kYResultOK;
}

YResult RFBAppleFileTransferSession::onEndStatus(const uint8_t* bytes, size_t length)
{
    uint16_t code = 0;
    std::string name;
    if (decodeEndStatus(bytes, length, &code, &name) < 0) return kYResultFail;
    RFBAppleFileTransferManagerImpl* manager = nullptr;
    YSmartPtr<YThread> thread;
    YSmartPtr<YString> result;
    {
        // The results are stored and the manager taken in one step under the lock; cancelling and
        // reporting follow outside it.
        std::lock_guard<std::mutex> guard(mutex_);
        errorCode_ = code;
        resultName_ = name.empty() ? nullptr : YString::stringWithUTF8String(name.c_str());
        revealPath_ = nullptr;
        result = resultName_;
        thread = thread_;
        manager = manager_;
        manager_ = nullptr;
        // Stops the transmitting thread at its next check and turns a later abort() into a no-op.
        aborted_ = true;
    }
    YLog(kAFTReceiverTag, this, kYLogLevelDebug, "EndStatus: error %d, name %s.", int(code), name.c_str());
    if (thread) thread->cancel();
    YSmartPtr<RFBAppleFileTransferSession> hold(this);
    if (manager) manager->sessionFinished(sessionId_, code, result.get(), nullptr);
    return kYResultOK;
}
