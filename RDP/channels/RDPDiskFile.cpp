#include "RDP/channels/RDPDiskFile.h"

#include "RDP/channels/RDPIRP.h"
#include "RDP/portability/WinConversion.h"
#include "RDP/portability/WinFilePattern.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kRDPDiskFileTag = "diskFile";
constexpr uint64_t kRDPDiskFileEpochOffset = 116444736000000000ull;
constexpr uint32_t kRDPDiskFileWriteAccess = 0x50000006; // GENERIC_WRITE, GENERIC_ALL, FILE_WRITE_DATA, FILE_APPEND_DATA
constexpr uint32_t kRDPDiskFileDeleteAccess = 0x00010000;
constexpr uint32_t kRDPDiskFileReadOnly = 0x1;
constexpr uint32_t kRDPDiskFileHidden = 0x2;
constexpr uint32_t kRDPDiskFileDirectoryAttribute = 0x10;
constexpr uint32_t kRDPDiskFileTemporary = 0x100;
constexpr int kRDPDiskFileMaximumDepth = 256;

const char* rdpDiskFileDispositionName(uint32_t disposition)
{
    static const char* const names[] = {"FILE_SUPERSEDE", "FILE_OPEN", "FILE_CREATE",
                                        "FILE_OPEN_IF", "FILE_OVERWRITE", "FILE_OVERWRITE_IF"};
    return disposition < 6 ? names[disposition] : "unknown disposition";
}

int rdpDiskFileFlags(uint32_t disposition)
{
    switch (disposition) {
    case FILE_SUPERSEDE: return O_CREAT | O_TRUNC;
    case FILE_OPEN: return 0;
    case FILE_CREATE: return O_CREAT | O_EXCL;
    case FILE_OPEN_IF: return O_CREAT;
    case FILE_OVERWRITE: return O_TRUNC;
    case FILE_OVERWRITE_IF: return O_CREAT | O_TRUNC;
    default: return -1;
    }
}

// The directory below the descriptor removed with everything in it, never following a symlink
// (a symlink is unlinked, not entered); false when something stayed.
bool rdpDiskFileRemoveTree(int parent, const char* name, int depth)
{
    if (depth > kRDPDiskFileMaximumDepth) return false;
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        YLog(kRDPDiskFileTag, nullptr, kYLogLevelWarn, "stat %s failed.", name);
        return false;
    }
    DIR* dir = fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (ok) {
        errno = 0;
        dirent* entry = readdir(dir);
        if (!entry) break;
        if (!std::strcmp(entry->d_name, ".") || !std::strcmp(entry->d_name, "..")) continue;
        struct stat st;
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            YLog(kRDPDiskFileTag, nullptr, kYLogLevelWarn, "stat %s failed.", entry->d_name);
            ok = false;
        } else if (S_ISDIR(st.st_mode)) {
            ok = rdpDiskFileRemoveTree(fd, entry->d_name, depth + 1);
        } else if (unlinkat(fd, entry->d_name, 0) != 0) {
            YLog(kRDPDiskFileTag, nullptr, kYLogLevelWarn, "unlink %s failed.", entry->d_name);
            ok = false;
        }
    }
    closedir(dir);
    if (ok && unlinkat(parent, name, AT_REMOVEDIR) != 0) {
        YLog(kRDPDiskFileTag, nullptr, kYLogLevelWarn, "rmdir %s failed.", name);
        ok = false;
    }
    return ok;
}

// renameat, which without ReplaceIfExists leaves a file already under the new name as it is
// (EEXIST); 0 or the error.
int rdpDiskFileRename(int oldParent, const std::string& oldLeaf, int newParent, const std::string& newLeaf, bool replace)
{
    if (replace) return renameat(oldParent, oldLeaf.c_str(), newParent, newLeaf.c_str()) == 0 ? 0 : errno;
    if (renameat2(oldParent, oldLeaf.c_str(), newParent, newLeaf.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL) return errno;
    // A file system without RENAME_NOREPLACE: looked at first, then renamed.
    struct stat st;
    if (fstatat(newParent, newLeaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    return renameat(oldParent, oldLeaf.c_str(), newParent, newLeaf.c_str()) == 0 ? 0 : errno;
}

void rdpDiskFilePutName(RDPIRP* irp, const std::vector<WCHAR>& units)
{
    for (WCHAR unit : units) {
        RDPIRPPut8(irp, uint8_t(unit & 0xFF));
        RDPIRPPut8(irp, uint8_t(unit >> 8));
    }
}

std::vector<WCHAR> rdpDiskFileUnits(const std::string& name)
{
    std::vector<WCHAR> out;
    if (name.empty()) return out;
    WCHAR* units = nullptr;
    const int count = ConvertToUnicode(CP_UTF8, 0, name.data(), int(name.size()), &units, 0);
    if (count > 0) out.assign(units, units + count);
    std::free(units);
    return out;
}

} // namespace

const YClassName RDPDiskFile::kClassName = "RDPDiskFile";

RDPDiskFile::RDPDiskFile(uint32_t fileId, RDPSharedFolder* folder, std::string relativePath)
    : fileId_(fileId), folder_(folder), relative_(std::move(relativePath))
{
}

RDPDiskFile::~RDPDiskFile()
{
    if (dir_) closedir(dir_);
    else if (fd_ >= 0) ::close(fd_);
    if (deleteOnClose_) removeOnClose();
}

void* RDPDiskFile::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

uint64_t RDPDiskFile::fileTime(int64_t seconds)
{
    return uint64_t(seconds) * 10000000ull + kRDPDiskFileEpochOffset;
}

uint32_t RDPDiskFile::attributes(const std::string& name, const struct stat& st)
{
    uint32_t out = 0;
    if (!(st.st_mode & S_IWUSR)) out |= kRDPDiskFileReadOnly;
    if (!name.empty() && name[0] == '.') out |= kRDPDiskFileHidden;
    if (S_ISDIR(st.st_mode)) out |= kRDPDiskFileDirectoryAttribute;
    return out;
}

std::string RDPDiskFile::name() const
{
    const std::string& whole = relative_.empty() ? folder_->path() : relative_;
    size_t end = whole.size();
    while (end > 1 && whole[end - 1] == '/') --end;
    const size_t slash = whole.rfind('/', end - 1);
    const size_t begin = slash == std::string::npos ? 0 : slash + 1;
    return whole.substr(begin, end - begin);
}

int RDPDiskFile::open(uint32_t desiredAccess, uint32_t createDisposition, uint32_t createOptions)
{
    struct stat st;
    const int found = folder_->statBeneath(relative_, &st);
    if (found == -EACCES) return EACCES;
    if (found < 0) {
        isDirectory_ = createOptions & FILE_DIRECTORY_FILE;
        if (isDirectory_) {
            std::string leaf;
            const int parent = folder_->openParent(relative_, &leaf);
            if (parent < 0) return -parent;
            const int made = mkdirat(parent, leaf.c_str(), 0777) == 0 ? 0 : errno;
            ::close(parent);
            if (made) return made;
            YLog(kRDPDiskFileTag, this, kYLogLevelDebug, "created dir %s...", relative_.c_str());
        }
    } else {
        isDirectory_ = S_ISDIR(st.st_mode);
    }
    if (isDirectory_) return openDirectory();
    if ((desiredAccess & kRDPDiskFileDeleteAccess) && (createOptions & FILE_DELETE_ON_CLOSE)) deleteOnClose_ = true;
    const int flags = rdpDiskFileFlags(createDisposition);
    if (flags < 0) return EINVAL;
    const int access = (desiredAccess & kRDPDiskFileWriteAccess) ? O_RDWR : O_RDONLY;
    const int fd = folder_->openBeneath(relative_, flags | access, 0666);
    if (fd < 0) {
        YLog(kRDPDiskFileTag, this, kYLogLevelDebug, "error %s file !%s!...", rdpDiskFileDispositionName(createDisposition),
             relative_.c_str());
        // A file that was never made must not be removed by the close.
        deleteOnClose_ = false;
        return -fd;
    }
    fd_ = fd;
    YLog(kRDPDiskFileTag, this, kYLogLevelDebug, "%s file !%s!...", rdpDiskFileDispositionName(createDisposition),
         relative_.c_str());
    return 0;
}

int RDPDiskFile::openDirectory()
{
    const int fd = folder_->openBeneath(relative_, O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        YLog(kRDPDiskFileTag, this, kYLogLevelDebug, "opened dir !%s! fail", relative_.c_str());
        return -fd;
    }
    dir_ = fdopendir(fd);
    if (!dir_) {
        const int error = errno;
        ::close(fd);
        return error;
    }
    YLog(kRDPDiskFileTag, this, kYLogLevelDebug, "opened dir %s...", relative_.c_str());
    return 0;
}

int RDPDiskFile::statOpen(struct stat* st) const
{
    const int fd = dir_ ? dirfd(dir_) : fd_;
    return fd >= 0 && fstat(fd, st) == 0 ? 0 : -1;
}

void RDPDiskFile::removeOnClose()
{
    std::string leaf;
    const int parent = folder_->openParent(relative_, &leaf);
    if (parent < 0) {
        YLog(kRDPDiskFileTag, this, kYLogLevelWarn, "unlink %s failed.", relative_.c_str());
        return;
    }
    struct stat st;
    if (fstatat(parent, leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
        rdpDiskFileRemoveTree(parent, leaf.c_str(), 0);
    else if (unlinkat(parent, leaf.c_str(), 0) != 0)
        YLog(kRDPDiskFileTag, this, kYLogLevelWarn, "unlink %s failed.", relative_.c_str());
    ::close(parent);
}

uint32_t RDPDiskFile::queryInformation(uint32_t informationClass, RDPIRP* irp)
{
    struct stat st;
    if (statOpen(&st) != 0) {
        YLog(kRDPDiskFileTag, this, kYLogLevelWarn, "cannot stat");
        RDPIRPPut32(irp, 0);
        return STATUS_UNSUCCESSFUL;
    }
    const uint32_t attributes =
        RDPDiskFile::attributes(name(), st) | (deleteOnClose_ ? kRDPDiskFileTemporary : 0);
    switch (informationClass) {
    case 4: // FileBasicInformation
        YLog(kRDPDiskFileTag, this, kYLogLevelDebug, "FileBasicInformation %d on %s (%d).", int(informationClass),
             relative_.c_str(), int(fileId_));
        RDPIRPPut32(irp, 36);
        RDPIRPPut64(irp, fileTime(st.st_mtime));
        RDPIRPPut64(irp, fileTime(st.st_atime));
        RDPIRPPut64(irp, fileTime(st.st_mtime));
        RDPIRPPut64(irp, fileTime(st.st_ctime));
        RDPIRPPut32(irp, attributes);
        return STATUS_SUCCESS;
    case 5: // FileStandardInformation
        YLog(kRDPDiskFileTag, this, kYLogLevelDebug, "FileStandardInformation %d on %s (%d).", int(informationClass),
             relative_.c_str(), int(fileId_));
        RDPIRPPut32(irp, 22);
        RDPIRPPut64(irp, uint64_t(st.st_size));
        RDPIRPPut64(irp, uint64_t(st.st_size));
        RDPIRPPut32(irp, uint32_t(st.st_nlink));
        RDPIRPPut8(irp, deleteOnClose_ ? 1 : 0);
        RDPIRPPut8(irp, S_ISDIR(st.st_mode) ? 1 : 0);
        return STATUS_SUCCESS;
    case 35: // FileAttributeTagInformation
        YLog(kRDPDiskFileTag, this, kYLogLevelDebug, "FileAttributeTagInformation %d on %s (%d).",
             int(informationClass), relative_.c_str(), int(fileId_));
        RDPIRPPut32(irp, 8);
        RDPIRPPut32(irp, attributes);
        RDPIRPPut32(irp, 0);
        return STATUS_SUCCESS;
    default:
        YLog(kRDPDiskFileTag, this, kYLogLevelWarn, "invalid FsInformationClass %d", int(informationClass));
        RDPIRPPut32(irp, 0);
        return STATUS_UNSUCCESSFUL;
    }
}

uint32_t RDPDiskFile::setInformation(uint32_t informationClass, wStream* buffer, uint32_t length)
{
    switch (informationClass) {
    case 4: // FileBasicInformation
        return setBasic(buffer, length);
    case 10: // FileRenameInformation
        return rename(buffer, length);
    case 13: // FileDispositionInformation
        if (length == 0) {
            deleteOnClose_ = true;
        } else {
            deleteOnClose_ = ws_get_u8(buffer) != 0;
        }
        YLog(kRDPDiskFileTag, this, kYLogLevelDebug, "setInfo FileDispositionInformation %d on %s(%d) ok.",
             int(informationClass), relative_.c_str(), int(fileId_));
        return STATUS_SUCCESS;
    case 19: // FileAllocationInformation
    case 20: // FileEndOfFileInformation
        return setSize(buffer, length, informationClass == 19);
    default:
        YLog(kRDPDiskFileTag, this, kYLogLevelWarn, "invalid FsInformationClass %d", int(informationClass));
        return STATUS_UNSUCCESSFUL;
    }
}

uint32_t RDPDiskFile::setBasic(wStream* buffer, uint32_t length)
{
    struct stat st;
    if (length < 36 || fd_ < 0 || fstat(fd_, &st) != 0) return STATUS_UNSUCCESSFUL;
    ws_advance(buffer, 16);
    const uint64_t lastWrite = ws_get_u64(buffer);
    ws_advance(buffer, 8);
    const uint32_t fileAttributes = ws_get_u32(buffer);
    if (lastWrite != 0 && lastWrite != UINT64_MAX) {
        struct timespec times[2] = {{0, UTIME_OMIT}, {0, 0}};
        const int64_t ticks = int64_t(lastWrite - kRDPDiskFileEpochOffset);
        times[1].tv_sec = ticks / 10000000;
        if (futimens(fd_, times) != 0) return STATUS_UNSUCCESSFUL;
    }
    if (fileAttributes != 0) {
        const mode_t mode =
            (fileAttributes & kRDPDiskFileReadOnly) ? (st.st_mode & ~S_IWUSR) : (st.st_mode | S_IWUSR);
        if (mode != st.st_mode && fchmod(fd_, mode & 07777) != 0) return STATUS_UNSUCCESSFUL;
    }
    YLog(kRDPDiskFileTag, this, kYLogLevelDebug, "setInfo FileBasicInformation %d on %s(%d) ok.", 4, relative_.c_str(),
         int(fileId_));
    return STATUS_SUCCESS;
}

uint32_t RDPDiskFile::rename(wStream* buffer, uint32_t length)
{
    if (length < 6) return STATUS_UNSUCCESSFUL;
    const bool replace = ws_get_u8(buffer) != 0;
    ws_advance(buffer, 1); // RootDirectory
    const uint32_t nameLength = ws_get_u32(buffer);
    if (nameLength > length - 6) return STATUS_UNSUCCESSFUL;
    std::string target;
    const int refused = RDPSharedFolder::relativePath(buffer->cursor, nameLength, &target);
    if (refused) return refused == EACCES ? STATUS_ACCESS_DENIED : STATUS_UNSUCCESSFUL;
    std::string oldLeaf, newLeaf;
    const int oldParent = folder_->openParent(relative_, &oldLeaf);
    const int newParent = folder_->openParent(target, &newLeaf);
    int error = oldParent < 0 ? -oldParent : newParent < 0 ? -newParent : 0;
    if (!error) error = rdpDiskFileRename(oldParent, oldLeaf, newParent, newLeaf, replace);
    if (oldParent >= 0) ::close(oldParent);
    if (newParent >= 0) ::close(newParent);
    if (error) {
        YLog(kRDPDiskFileTag, this, kYLogLevelWarn, "rename %s to %s failed", relative_.c_str(), target.c_str());
        return RDPSharedFolderStatus(error);
    }
    YLog(kRDPDiskFileTag, this, kYLogLevelDebug, "renamed %s to %s", relative_.c_str(), target.c_str());
    relative_ = target;
    return STATUS_SUCCESS;
}

uint32_t RDPDiskFile::setSize(wStream* buffer, uint32_t length, bool allocation)
{
    if (length < 8 || fd_ < 0) return STATUS_UNSUCCESSFUL;
    const uint64_t size = ws_get_u64(buffer);
    if (size > uint64_t(INT64_MAX)) return STATUS_UNSUCCESSFUL;
    struct stat st;
    if (fstat(fd_, &st) != 0) return STATUS_UNSUCCESSFUL;
    // An allocation size only ever cuts: a larger one leaves the end of the file where it is.
    if (allocation && int64_t(size) >= st.st_size) return STATUS_SUCCESS;
    if (ftruncate(fd_, off_t(size)) != 0) return STATUS_UNSUCCESSFUL;
    YLog(kRDPDiskFileTag, this, kYLogLevelDebug, "setInfo FileAllocationInformation %d on %s(%d) ok.",
         allocation ? 19 : 20, relative_.c_str(), int(fileId_));
    return STATUS_SUCCESS;
}

bool RDPDiskFile::nextEntry(std::string* entry)
{
    for (;;) {
        dirent* found = readdir(dir_);
        if (!found) return false;
        const bool dots = !std::strcmp(found->d_name, ".") || !std::strcmp(found->d_name, "..");
        if (!hasPattern_) {
            *entry = found->d_name;
            return true;
        }
        if (dots) continue;
        if (FilePatternMatchA(found->d_name, pattern_.c_str())) {
            *entry = found->d_name;
            return true;
        }
    }
}

uint32_t RDPDiskFile::queryDirectory(uint32_t informationClass, bool initialQuery, const std::string& path,
                                     RDPIRP* irp)
{
    if (!dir_) {
        RDPIRPPut32(irp, 0);
        return STATUS_UNSUCCESSFUL;
    }
    if (initialQuery) {
        rewinddir(dir_);
        const size_t slash = path.find_last_of("\\/");
        pattern_ = slash == std::string::npos ? path : path.substr(slash + 1);
        hasPattern_ = !path.empty();
    }
    const char* className = informationClass == 1    ? "FileDirectoryInformation"
                            : informationClass == 2  ? "FileFullDirectoryInformation"
                            : informationClass == 3  ? "FileBothDirectoryInformation"
                            : informationClass == 12 ? "FileNamesInformation"
                                                     : nullptr;
    std::string entry;
    if (!className || !nextEntry(&entry)) {
        if (!className) YLog(kRDPDiskFileTag, this, kYLogLevelWarn, "invalid FsInformationClass %d", int(informationClass));
        else YLog(kRDPDiskFileTag, this, kYLogLevelDebug, "  pattern %s not found.", pattern_.c_str());
        RDPIRPPut32(irp, 0);
        RDPIRPPut8(irp, 0);
        return STATUS_NO_MORE_FILES;
    }
    struct stat st = {};
    const std::string child = relative_.empty() ? entry : relative_ + "/" + entry;
    if (folder_->statBeneath(child, &st) != 0 && fstatat(dirfd(dir_), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        YLog(kRDPDiskFileTag, this, kYLogLevelWarn, "stat %s failed. errno = %d", child.c_str(), errno);
        std::memset(&st, 0, sizeof st);
        st.st_mode = S_IWUSR;
    }
    YLog(kRDPDiskFileTag, this, kYLogLevelDebug, "  pattern %s matched %s", pattern_.c_str(), entry.c_str());
    YLog(kRDPDiskFileTag, this, kYLogLevelDebug, "%s", className);
    const std::vector<WCHAR> units = rdpDiskFileUnits(entry);
    const uint32_t nameBytes = uint32_t(units.size() * 2);
    const uint32_t fixed = informationClass == 1 ? 64 : informationClass == 2 ? 68 : informationClass == 3 ? 93 : 12;
    RDPIRPPut32(irp, fixed + nameBytes);
    RDPIRPPut32(irp, 0); // NextEntryOffset
    RDPIRPPut32(irp, 0); // FileIndex
    if (informationClass != 12) {
        RDPIRPPut64(irp, fileTime(st.st_mtime));
        RDPIRPPut64(irp, fileTime(st.st_atime));
        RDPIRPPut64(irp, fileTime(st.st_mtime));
        RDPIRPPut64(irp, fileTime(st.st_ctime));
        RDPIRPPut64(irp, uint64_t(st.st_size));
        RDPIRPPut64(irp, uint64_t(st.st_size));
        RDPIRPPut32(irp, attributes(entry, st));
    }
    RDPIRPPut32(irp, nameBytes);
    if (informationClass == 2 || informationClass == 3) RDPIRPPut32(irp, 0); // EaSize
    if (informationClass == 3) {
        RDPIRPPut8(irp, 0); // ShortNameLength
        RDPIRPPutZeros(irp, 24);
    }
    rdpDiskFilePutName(irp, units);
    return STATUS_SUCCESS;
}
