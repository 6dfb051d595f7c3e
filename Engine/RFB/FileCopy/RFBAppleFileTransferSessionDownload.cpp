/*
 * Rebuilds a received item from a stream of items and data blocks, relying on the calls coming in
 * order. begin() records the paths, createContainer() puts the container at the bottom of the
 * folder stack, addItem() and write() fill the tree, and place() or removeContainer() ends it. The
 * stack mirrors the item levels: the descriptor at index n is the parent of items at level n. At
 * most one file is open, and the next item closes it, so modes are applied on the way out of files
 * and folders.
 */
#include "Engine/RFB/FileCopy/RFBAppleFileTransferSessionDownload.h"

#include "Engine/RFB/FileCopy/RFBAppleFileTransferItem.h"
#include "Engine/RFB/FileCopy/RFBAppleFileTransferSession.h"
#include "RizuDuvadudova/YLog.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

using namespace RFBAppleFileTransferItem;

namespace {
constexpr const char* kAFTReceiverTag = "AFTSession";
constexpr const char* kProgressAttribute = "user.com.apple.progress.fractionCompleted";
// Only the permission bits travel: setuid, setgid and sticky never land.
constexpr mode_t kPermissionMask = 0777;

// An embedded NUL is refused because c_str() would end there, and the system calls would see a
// shorter name than the one checked.
bool receiverIsOneComponent(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// Removes what is in the folder (never following a link), then nothing else: the caller removes
// the folder itself. Folders made read-only on the way are opened up first.
void receiverRemoveContents(int folder)
{
    fchmod(folder, 0700);
    // closedir() closes the descriptor given to fdopendir(), while the caller's is still needed
    // for the calls below, so the listing gets a duplicate.
    const int listing = dup(folder);
    if (listing < 0) return;
    DIR* entries = fdopendir(listing);
    if (!entries) {
        close(listing);
        return;
    }
    // The names are gathered first, so the folder does not change while it is being read.
    std::vector<std::string> names;
    while (dirent* entry = readdir(entries))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    closedir(entries);
    for (const std::string& name : names) {
        struct stat info {};
        if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            const int child = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0) {
                receiverRemoveContents(child);
                close(child);
            }
            // Works only on an empty folder, hence after the recursion. Failures are passed over,
            // and the rest is still removed.
            unlinkat(folder, name.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(folder, name.c_str(), 0);
        }
    }
}
} // namespace

RFBAppleFileTransferSessionDownload::RFBAppleFileTransferSessionDownload(const void* logContext)
    : logContext_(logContext)
{
}

// Closes descriptors only; a container still on disk stays there.
RFBAppleFileTransferSessionDownload::~RFBAppleFileTransferSessionDownload()
{
    closeFile();
    closeAllFolders();
}

void RFBAppleFileTransferSessionDownload::begin(const std::string& localFolder, const std::string& serverPath)
{
    localFolder_ = localFolder;
    serverPath_ = serverPath;
}

YResult RFBAppleFileTransferSessionDownload::createContainer()
{
    if (!containerPath_.empty()) return kYResultFail;
    const std::string name = lastPathComponent(serverPath_);
    if (!receiverIsOneComponent(name)) return kYResultFail;
    // With "item.hvdownload" taken, this gives "item 1.hvdownload". mkdir() then claims the name
    // and fails if it has been taken since.
    containerPath_ = RFBAppleFileTransferSession::uniquePath(localFolder_ + "/" + name + ".hvdownload");
    YLog(kAFTReceiverTag, logContext_, kYLogLevelDebug, "SessionInfo: creating container folder: %s.",
         containerPath_.c_str());
    if (mkdir(containerPath_.c_str(), 0700) != 0) {
        YLog(kAFTReceiverTag, logContext_, kYLogLevelWarn, "container folder creation error: %s.",
             std::strerror(errno));
        const int error = errno;
        // Forgetting the path keeps removeContainer() from deleting something that was not created
        // here.
        containerPath_.clear();
        return RFBAppleFileTransferSession::resultForError(error);
    }
    const int fd = open(containerPath_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return RFBAppleFileTransferSession::resultForError(errno);
    // The container has no mode to apply later and stays at index 0 until the tree is closed.
    folders_.push_back(OpenFolder{fd, 0700, false});
    return kYResultOK;
}

YResult RFBAppleFileTransferSessionDownload::addItem(const NewItem& item)
{
    if (folders_.empty()) return kYResultFail;
    const size_t level = item.level & 0xFFFF;
    // Nothing else marks the end of the previous file, so it is closed before the new item is even
    // checked. Data after a refused item therefore cannot land in the old file.
    closeFile();
    // With container, a, b and c open (size 4), an item at level 2 leaves only c and lands in b.
    // Level 0 stops at the container, which is never popped here.
    while (level < folders_.size() - 1) {
        YLog(kAFTReceiverTag, logContext_, kYLogLevelDebug, "step back in folders stack.");
        leaveFolder();
    }
    if (level > folders_.size())
        YLog(kAFTReceiverTag, logContext_, kYLogLevelWarn, "%d steps forward in folder stack (< 1 is valid)!",
             int(level - (folders_.size() - 1)));
    if (!receiverIsOneComponent(item.name)) return kYResultFail;
    const int folder = folders_.back().fd;
    // 04755 becomes 0755.
    const mode_t mode = mode_t(item.permissions) & kPermissionMask;
    switch (item.type) {
    case kTypeLink:
        YLog(kAFTReceiverTag, logContext_, kYLogLevelDebug, "creating symlink.");
        return symlinkat(item.target.c_str(), folder, item.name.c_str()) == 0
                   ? kYResultOK
                   : RFBAppleFileTransferSession::resultForError(errno);
    case kTypeFolder: {
        YLog(kAFTReceiverTag, logContext_, kYLogLevelDebug, "creating folder.");
        // Made open to us and given its own mode once it is left, so it can be filled first.
        if (mkdirat(folder, item.name.c_str(), 0700) != 0)
            return RFBAppleFileTransferSession::resultForError(errno);
        const int child = openat(folder, item.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) return RFBAppleFileTransferSession::resultForError(errno);
        folders_.push_back(OpenFolder{child, mode, true});
        return kYResultOK;
    }
    case kTypeFile: {
        YLog(kAFTReceiverTag, logContext_, kYLogLevelDebug, "creating file.");
        // A name that exists already (a link the server sent before among them) is refused.
        fileFd_ =
            openat(folder, item.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fileFd_ < 0) {
            YLog(kAFTReceiverTag, logContext_, kYLogLevelInfo, "file handle creation error: %s.",
                 std::strerror(errno));
            return RFBAppleFileTransferSession::resultForError(errno);
        }
        // Kept until closeFile(); until then the file has at most 0600.
        fileMode_ = mode;
        return kYResultOK;
    }
    // An unknown type is skipped without ending the transfer, and since no file is open, write()
    // drops its data.
    default:
        return kYResultOK;
    }
}

YResult RFBAppleFileTransferSessionDownload::write(const uint8_t* bytes, size_t length)
{
    if (fileFd_ < 0) {
        YLog(kAFTReceiverTag, logContext_, kYLogLevelDebug, "cancelled.");
        return kYResultOK;
    }
    size_t written = 0;
    // write() may take only part of the block: if 40000 of 65536 bytes go out, the next round
    // sends the remaining 25536 from offset 40000.
    while (written < length) {
        const ssize_t n = ::write(fileFd_, bytes + written, length - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            YLog(kAFTReceiverTag, logContext_, kYLogLevelWarn, "file write error: %s (%d).",
                 std::strerror(errno), errno);
            return RFBAppleFileTransferSession::resultForError(errno);
        }
        // Without this, a write that makes no progress would loop forever.
        if (n == 0) {
            YLog(kAFTReceiverTag, logContext_, kYLogLevelWarn, "file write error (bytes written %d of %d).",
                 int(written), int(length));
            return kYResultFail;
        }
        written += size_t(n);
    }
    return kYResultOK;
}

void RFBAppleFileTransferSessionDownload::setProgressAttribute(uint64_t done, uint64_t total)
{
    if (folders_.empty()) return;
    // An empty transfer counts as complete, which also avoids dividing by zero. 1 of 4 gives
    // "0.25", stored without its terminating NUL.
    const double fraction = total ? double(done) / double(total) : 1.0;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%0.2f", fraction);
    fsetxattr(folders_.front().fd, kProgressAttribute, text, size_t(length), 0);
}

void RFBAppleFileTransferSessionDownload::closeFile()
{
    if (fileFd_ < 0) return;
    // The mode comes last, so a read-only file could still be written.
    fchmod(fileFd_, fileMode_);
    close(fileFd_);
    // Marks that no file is open, so closing again does nothing.
    fileFd_ = -1;
}

// Needs a non-empty stack; both callers check the size first.
void RFBAppleFileTransferSessionDownload::leaveFolder()
{
    OpenFolder folder = folders_.back();
    folders_.pop_back();
    if (folder.hasMode) fchmod(folder.fd, folder.mode);
    close(folder.fd);
}

// Applies no modes, unlike leaveFolder(), and keeps containerPath_, so the container can still be
// removed afterwards.
void RFBAppleFileTransferSessionDownload::closeAllFolders()
{
    for (OpenFolder& folder : folders_)
        close(folder.fd);
    folders_.clear();
}

void RFBAppleFileTransferSessionDownload::removeContainer()
{
    closeFile();
    if (containerPath_.empty()) return;
    YLog(kAFTReceiverTag, logContext_, kYLogLevelDebug, "removing container folder %s.",
         containerPath_.c_str());
    closeAllFolders();
    // The stack's descriptors are gone, so the container is reopened by path; O_NOFOLLOW refuses a
    // link standing in its place.
    const int fd = open(containerPath_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        receiverRemoveContents(fd);
        close(fd);
    }
    rmdir(containerPath_.c_str());
    containerPath_.clear();
}

// Returns kYResultOK even when the move fails; callers must look at placement->moved.
YResult RFBAppleFileTransferSessionDownload::place(Placement* placement)
{
    if (containerPath_.empty() || folders_.empty()) {
        YLog(kAFTReceiverTag, logContext_, kYLogLevelWarn, "server sends SessionEnd before SessionInfo.");
        return kYResultFail;
    }
    closeFile();
    // Every folder below the item gets its mode now; the item's own comes after the move, which
    // a read-only folder would refuse.
    while (folders_.size() > 2)
        leaveFolder();
    // Two entries left mean the container and a top-level folder. For a single file only the
    // container is open, and top.fd stays -1.
    OpenFolder top{-1, 0700, false};
    if (folders_.size() == 2) {
        top = folders_.back();
        folders_.pop_back();
    }
    const std::string name = lastPathComponent(serverPath_);
    const std::string target = RFBAppleFileTransferSession::uniquePath(localFolder_ + "/" + name);
    YLog(kAFTReceiverTag, logContext_, kYLogLevelDebug, "moving resulting item from %s/%s to %s.",
         containerPath_.c_str(), name.c_str(), target.c_str());
    const int moved = renameat(folders_.front().fd, name.c_str(), AT_FDCWD, target.c_str());
    // Saved at once, since fchmod() and close() below may overwrite errno.
    const int error = errno;
    if (top.fd >= 0) {
        // The descriptor follows the folder through the rename, so the mode reaches it at its new
        // place, or in the container if the move failed.
        if (top.hasMode) fchmod(top.fd, top.mode);
        close(top.fd);
    }
    placement->moved = moved == 0;
    placement->error = moved == 0 ? 0 : error;
    placement->name = name;
    placement->target = target;
    // Copied before removeContainer() clears the path.
    placement->container = containerPath_;
    if (moved != 0) {
        // What was received stays in its container, which the user is shown.
        closeAllFolders();
    } else {
        // Anything else received beside the item is deleted with the container.
        removeContainer();
    }
    return kYResultOK;
}
