/*
 * Mirrors a remote tree on disk as its items arrive one after another. After open(), a stack of
 * entered folders tracks the position: createFolder() pushes, levelUp() pops, and each new item is
 * made against the descriptor on top. At most one file is being filled; making another item,
 * leaving the folder or writing the last byte sends it through completeFile(), which dates it and
 * renames it from its hidden name. finish() settles all that is still entered, while abandon() and
 * the destructor just close everything and drop the unfinished file.
 */
#include "Engine/HVP/Client/FileClient/HVPFileReceiveTree.h"

#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YFileAttributes.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResultPosix.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The announced mode may lack owner write, say 0555, and then an ordinary user could make nothing
// inside; it waits until levelUp().
constexpr mode_t kOwnerWhileFilling = S_IRWXU;
constexpr mode_t kKeptModeBits = 0777;

bool holdsNul(const YString* name)
{
    for (uint64_t i = 0; i < name->length(); ++i)
        if (name->characterAtIndex(i) == 0) return true;
    return false;
}

// A NUL would end the name early for the system: "x\0y" must not become "x".
bool isOneComponent(const YString* name, std::string* out)
{
    // A null name stops here, before holdsNul() would read it. The limit further down counts UTF-8
    // bytes: 128 two-byte letters are 256 bytes, too long for a NAME_MAX of 255.
    const char* text = name && !holdsNul(name) ? name->UTF8String() : nullptr;
    if (!text) return false;
    *out = text;
    // Longer than the system takes for one name: refused as a name, not as a failed creation.
    return !out->empty() && out->size() <= NAME_MAX && *out != "." && *out != ".." &&
           out->find('/') == std::string::npos;
}

// Reads errno, so it has to run straight after the failed call, before another one can change it.
YResult creationResult()
{
    return errno == EEXIST ? kYResultFileExists : YResultPosix::lastError();
}

// The mode of an attribute block, kept to the permission bits; `fallback` without one.
mode_t permissions(const YDictionary* attributes, mode_t fallback)
{
    YSmartPtr<YNumber> number =
        attributes ? attributes->numberForKey(YFileAttributeString(kYFilePosixPermissions).get()) : nullptr;
    return number ? static_cast<mode_t>(number->unsignedIntValue() & kKeptModeBits) : fallback;
}

timespec timeOf(const YDictionary* attributes, const char* key)
{
    YSmartPtr<YDate> date = attributes ? attributes->objectForKeyAs<YDate>(YFileAttributeString(key).get()) : nullptr;
    // UTIME_OMIT leaves this one time as it is, so a single known date can be set alone.
    if (!date) return timespec{0, UTIME_OMIT};
    const double seconds = date->timeIntervalSince1970();
    // Rounding down keeps the nanoseconds from going negative for dates before 1970: -1.25 gives
    // -2 seconds and 750000000 ns.
    const double whole = std::floor(seconds);
    return timespec{static_cast<time_t>(whole), static_cast<long>((seconds - whole) * 1e9)};
}

// Access and modification dates on the item's own descriptor; failures are not the session's.
void applyDates(int fd, const YDictionary* attributes)
{
    const timespec times[2] = {timeOf(attributes, kYFileManagerAccessDate),
                               timeOf(attributes, kYFileManagerFileModificationDate)};
    if (times[0].tv_nsec != UTIME_OMIT || times[1].tv_nsec != UTIME_OMIT) (void)futimens(fd, times);
}

} // namespace

HVPFileReceiveTree::~HVPFileReceiveTree()
{
    // Without finish() first, folders still entered keep the owner-only mode and do not get their
    // dates.
    closeAll();
}

YResult HVPFileReceiveTree::open(const std::string& destination)
{
    closeAll();
    root_ = ::open(destination.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return root_ < 0 ? YResultPosix::lastError() : 0;
}

YResult HVPFileReceiveTree::createFolder(const YString* name, YDictionary* attributes)
{
    std::string component;
    if (!isOneComponent(name, &component)) return kYResultInvalidArguments;
    // The name is checked first, so a refused one leaves the current file filling. The file is
    // settled before the push because its rename needs its own folder on top.
    if (YResult completed = completeFile(); completed != 0) return completed;
    if (mkdirat(top(), component.c_str(), kOwnerWhileFilling) != 0) return creationResult();
    const int fd = openat(top(), component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return YResultPosix::lastError();
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        const YResult failed = YResultPosix::lastError();
        ::close(fd);
        return failed;
    }
    // The creation mask may have taken owner bits away.
    (void)fchmod(fd, kOwnerWhileFilling);
    // The path length before the push lets levelUp() cut the path back: entering "c" in "a/b"
    // stores 3 and gives "a/b/c". Device and inode let reopenTop() recognise the folder later.
    folders_.push_back(Folder{fd, component, attributes, info.st_dev, info.st_ino, folderPath_.size()});
    folderPath_ += (folderPath_.empty() ? "" : "/") + component;
    // The folder that left the nearest ones lets its descriptor go.
    if (folders_.size() > kOpenFolders) {
        // With a limit of 32, entering the 33rd folder closes index 0 and the 34th index 1. One
        // folder at most drops out per step, and it may be closed already after going up and down
        // again.
        Folder& far = folders_[folders_.size() - 1 - kOpenFolders];
        if (far.fd >= 0) ::close(far.fd);
        far.fd = -1;
    }
    return 0;
}

YResult HVPFileReceiveTree::createLink(const YString* name, const YString* target, const YDictionary* attributes)
{
    std::string component;
    if (!isOneComponent(name, &component)) return kYResultInvalidArguments;
    const char* destination = target ? target->UTF8String() : nullptr;
    if (!destination || !*destination) return kYResultInvalidArguments;
    if (YResult completed = completeFile(); completed != 0) return completed;
    if (symlinkat(destination, top(), component.c_str()) != 0) return creationResult();
    // A link's own dates; its mode means nothing here.
    const timespec times[2] = {timeOf(attributes, kYFileManagerAccessDate),
                               timeOf(attributes, kYFileManagerFileModificationDate)};
    if (times[0].tv_nsec != UTIME_OMIT || times[1].tv_nsec != UTIME_OMIT)
        (void)utimensat(top(), component.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return 0;
}

YResult HVPFileReceiveTree::createFile(const YString* name, int64_t size, YDictionary* attributes)
{
    std::string component;
    if (!isOneComponent(name, &component) || size < 0) return kYResultInvalidArguments;
    if (YResult completed = completeFile(); completed != 0) return completed;
    // The name is refused at once when it is taken, as it would be at the end.
    struct stat info {};
    if (fstatat(top(), component.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return kYResultFileExists;
    std::string partial;
    const int fd = createPartialFile(&partial);
    if (fd < 0) return creationResult();
    (void)fchmod(fd, permissions(attributes, 0644));
    // The mode is set already, and one such as 0444 does not hinder the writes to come, since
    // access was checked when the descriptor was opened.
    file_ = fd;
    fileName_ = component;
    partialName_ = partial;
    fileSize_ = size;
    fileWritten_ = 0;
    fileAttributes_ = attributes;
    // An empty file has reached its size already, so it takes its name here and is not current on
    // return.
    if (size == 0) return completeFile();
    return 0;
}

int HVPFileReceiveTree::createPartialFile(std::string* name) const
{
    // Short, so that it fits wherever the final name does; hidden, so that nobody opens it half-made.
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint8_t random[8] = {};
        if (getentropy(random, sizeof random) != 0) return -1;
        std::string candidate = ".hvpart-";
        for (uint8_t byte : random) candidate += kLetters[byte % (sizeof kLetters - 1)];
        const int fd = openat(top(), candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only a collision is worth another random name. After 100 of them errno is still EEXIST,
        // which the caller reports as an existing file.
        if (fd >= 0 || errno != EEXIST) {
            *name = candidate;
            return fd;
        }
    }
    return -1;
}

YResult HVPFileReceiveTree::writeData(const uint8_t* bytes, uint64_t length)
{
    if (file_ < 0) return kYResultFileNotFound;
    // fileWritten_ never passes fileSize_, so the difference is not negative and the cast is
    // exact. With 7 of 10 bytes written, a block of 3 is taken and one of 4 refused whole.
    if (length > static_cast<uint64_t>(fileSize_ - fileWritten_)) return kYResultOverflow;
    uint64_t done = 0;
    while (done < length) {
        const ssize_t wrote = ::write(file_, bytes + done, length - done);
        if (wrote < 0 && errno == EINTR) continue;
        // A full disk says so, rather than that the file came short.
        if (wrote < 0) {
            const YResult failed = YResultPosix::lastError();
            return failed < 0 && failed != kYResultFail ? failed : kYResultIncomplete;
        }
        if (wrote == 0) return kYResultIncomplete;
        done += static_cast<uint64_t>(wrote);
    }
    // Counted only when the whole block is in. After an error some of its bytes may be in the file
    // uncounted, so the file can be discarded but not resumed.
    fileWritten_ += static_cast<int64_t>(length);
    if (fileWritten_ == fileSize_) return completeFile();
    return 0;
}

YResult HVPFileReceiveTree::levelUp()
{
    if (folders_.empty()) return kYResultNoPermission;
    // Settled before the pop, while the file's folder is on top. On failure the folder stays
    // entered but the file is gone, so a second call gets past this step.
    if (YResult completed = completeFile(); completed != 0) return completed;
    Folder folder = folders_.back();
    folders_.pop_back();
    folderPath_.resize(folder.pathLength);
    (void)fchmod(folder.fd, permissions(folder.attributes.get(), 0755));
    // Dates wait until now because making items inside changes the folder's modification time.
    applyDates(folder.fd, folder.attributes.get());
    // Has to come before the close below, as the descriptor of the folder just left is the way to
    // "..".
    const YResult reopened = folders_.empty() || folders_.back().fd >= 0 ? 0 : reopenTop(folder.fd);
    if (folder.fd >= 0) ::close(folder.fd);
    return reopened;
}

YResult HVPFileReceiveTree::reopenTop(int below)
{
    Folder& parent = folders_.back();
    // below is -1 when the folder just left could not be reopened itself. The error then repeats
    // at each level until the destination is reached, whose descriptor stays open; meanwhile top()
    // is -1 and creations fail.
    const int fd = below < 0 ? -1 : openat(below, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return below < 0 ? kYResultFileNotFound : YResultPosix::lastError();
    struct stat info {};
    // The folder below was moved elsewhere: its ".." is not the folder made.
    if (fstat(fd, &info) != 0 || info.st_dev != parent.device || info.st_ino != parent.inode) {
        ::close(fd);
        return kYResultFileNotFound;
    }
    parent.fd = fd;
    return 0;
}

void HVPFileReceiveTree::finish()
{
    // With no file left to fail, each levelUp() below pops one folder even when it returns an
    // error, so the loop ends.
    completeFile();
    while (!folders_.empty()) levelUp();
}

bool HVPFileReceiveTree::hasItem(const YString* name) const
{
    std::string component;
    struct stat info {};
    return isOneComponent(name, &component) && fstatat(top(), component.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

void HVPFileReceiveTree::discardCurrentFile()
{
    if (file_ < 0) return;
    ::close(file_);
    file_ = -1;
    fileAttributes_ = nullptr;
    (void)unlinkat(top(), partialName_.c_str(), 0);
}

void HVPFileReceiveTree::abandon()
{
    discardCurrentFile();
    closeAll();
}

bool HVPFileReceiveTree::isValidName(const YString* name)
{
    std::string component;
    return isOneComponent(name, &component);
}

std::string HVPFileReceiveTree::currentFilePath() const
{
    if (file_ < 0) return "";
    const std::string folder = currentFolder();
    return folder.empty() ? fileName_ : folder + "/" + fileName_;
}

YResult HVPFileReceiveTree::completeFile()
{
    if (file_ < 0) return 0;
    // Set after the last write, which would move the modification time, and while the descriptor
    // is still open.
    applyDates(file_, fileAttributes_.get());
    // close() can bring up a write error that was delayed; the file is then deleted rather than
    // named.
    YResult result = ::close(file_) == 0 ? 0 : YResultPosix::lastError();
    file_ = -1;
    fileAttributes_ = nullptr;
    // The file takes its name only whole, and never over an item made meanwhile.
    if (result == 0 && renameat2(top(), partialName_.c_str(), top(), fileName_.c_str(), RENAME_NOREPLACE) != 0)
        result = creationResult();
    if (result != 0) (void)unlinkat(top(), partialName_.c_str(), 0);
    return result;
}

void HVPFileReceiveTree::closeAll()
{
    // Comes first because the hidden file is deleted relative to the top folder, whose descriptor
    // is closed next.
    discardCurrentFile();
    for (Folder& folder : folders_)
        if (folder.fd >= 0) ::close(folder.fd);
    folders_.clear();
    folderPath_.clear();
    if (root_ >= 0) ::close(root_);
    root_ = -1;
}
