/*
 * Turns the UTF-16 paths sent for a redirected drive into names below one shared directory and
 * opens them there. relativePath first reduces the raw bytes to a normalized "/"-separated path;
 * openBeneath then hands that path to the kernel, which applies the boundary again while it
 * follows symlinks. statBeneath and openParent build on openBeneath, so the descriptor taken in
 * openFolder is the base of their lookups. These three report failure as a negative errno, while
 * relativePath returns, and RDPSharedFolderStatus expects, a positive one.
 */
#include "RDP/channels/RDPSharedFolder.h"

#include "RDP/channels/RDPIRP.h"
#include "RDP/portability/WinConversion.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

// openat2 confined beneath the descriptor; escapes (EXDEV) and magic links (ELOOP) count as
// refused access, and so does a kernel without openat2 (nothing could be confined then). Beneath
// the machine's root, absolute symlinks and ".." resolve as usual, at the root itself.
int rdpSharedFolderOpenat2(int directory, bool isRoot, const std::string& relative, int flags, mode_t mode)
{
    open_how how = {};
    how.flags = uint64_t(flags | O_CLOEXEC);
    // Unlike open, openat2 fails with EINVAL when a nonzero mode comes without O_CREAT.
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = (isRoot ? RESOLVE_IN_ROOT : RESOLVE_BENEATH) | RESOLVE_NO_MAGICLINKS;
    const char* path = relative.empty() ? "." : relative.c_str();
    const long fd = syscall(SYS_openat2, directory, path, &how, sizeof how);
    if (fd >= 0) return int(fd);
    const int error = errno;
    // With O_NOFOLLOW, ELOOP is the ordinary answer for a final symlink, so the caller gets it
    // unchanged.
    if (error == EXDEV || error == ENOSYS || (error == ELOOP && !(flags & O_NOFOLLOW))) return -EACCES;
    return -error;
}

// "C:" and the like at the start: a path of another drive, not of this folder.
bool rdpSharedFolderIsDriveName(const std::string& text)
{
    return text.size() >= 2 && text[1] == ':' && ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

} // namespace

const YClassName RDPSharedFolder::kClassName = "RDPSharedFolder";

YSmartPtr<RDPSharedFolder> RDPSharedFolder::openFolder(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    YSmartPtr<RDPSharedFolder> folder = YMake<RDPSharedFolder>();
    folder->path_ = path;
    folder->descriptor_ = fd;
    struct stat st, root;
    // Device and inode identify the root under any spelling, such as "/usr/..". If a stat fails,
    // the flag stays false and the stricter RESOLVE_BENEATH applies.
    folder->isRoot_ = fstat(fd, &st) == 0 && stat("/", &root) == 0 && st.st_dev == root.st_dev && st.st_ino == root.st_ino;
    return folder;
}

RDPSharedFolder::~RDPSharedFolder()
{
    if (descriptor_ >= 0) ::close(descriptor_);
}

void* RDPSharedFolder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool RDPSharedFolder::decodeText(const uint8_t* bytes, uint64_t length, std::string* out)
{
    out->clear();
    std::vector<WCHAR> units(length / 2);
    for (size_t i = 0; i < units.size(); ++i) units[i] = WCHAR(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (!units.empty() && units.back() == 0) units.pop_back();
    // Empty text is valid and must return here, because a conversion count of 0 means failure
    // below.
    if (units.empty()) return true;
    // An inner zero would cut the name short once it is passed on as a C string.
    for (WCHAR unit : units)
        if (unit == 0) return false;
    char* utf8 = nullptr;
    const int count = ConvertFromUnicode(CP_UTF8, 0, units.data(), int(units.size()), &utf8, 0, nullptr, nullptr);
    if (count <= 0) return false;
    out->assign(utf8, size_t(count));
    std::free(utf8);
    return true;
}

// Splits at both separators and joins what remains: "\docs\.\a//b" gives "docs/a/b", and "\" gives
// "". Use the output only when the result is 0.
int RDPSharedFolder::relativePath(const uint8_t* bytes, uint64_t length, std::string* out)
{
    out->clear();
    std::string text;
    if (length % 2 || !decodeText(bytes, length, &text)) return EINVAL;
    // Every path names something of the drive, from its root: a leading "/" is a separator like
    // "\" (xrdp sends the paths of its opens so), never this machine's root.
    if (rdpSharedFolderIsDriveName(text)) return EACCES;
    std::string component;
    for (size_t i = 0; i <= text.size(); ++i) {
        // A separator is imagined after the last character, so the final component is handled by
        // the same branch.
        const char c = i < text.size() ? text[i] : '\\';
        if (c != '\\' && c != '/') {
            component += c;
            continue;
        }
        // Not folded away: if "a" is a symlink, "a/.." need not be the folder that holds "a".
        if (component == "..") return EACCES;
        if (!component.empty() && component != ".") {
            if (!out->empty()) *out += '/';
            *out += component;
        }
        component.clear();
    }
    return 0;
}

int RDPSharedFolder::openBeneath(const std::string& relative, int flags, mode_t mode) const
{
    return rdpSharedFolderOpenat2(descriptor_, isRoot_, relative, flags, mode);
}

int RDPSharedFolder::statBeneath(const std::string& relative, struct stat* st) const
{
    // O_PATH needs no read permission on the file and does not really open a device or FIFO.
    const int fd = openBeneath(relative, O_PATH);
    if (fd < 0) return fd;
    // errno is taken before close can overwrite it.
    const int result = fstat(fd, st) == 0 ? 0 : -errno;
    ::close(fd);
    return result;
}

// "a/b/c" opens "a/b" and names "c"; "c" opens the folder itself. The last component is not looked
// up, so it may be missing or a symlink.
int RDPSharedFolder::openParent(const std::string& relative, std::string* name) const
{
    if (relative.empty()) return -EACCES;
    const size_t slash = relative.rfind('/');
    *name = slash == std::string::npos ? relative : relative.substr(slash + 1);
    return openBeneath(slash == std::string::npos ? std::string() : relative.substr(0, slash), O_PATH | O_DIRECTORY);
}

// Takes a positive errno, so negate the openers' results first; a negative value would fall to the
// default.
uint32_t RDPSharedFolderStatus(int error)
{
    switch (error) {
    case EPERM:
    case EACCES:
        return STATUS_ACCESS_DENIED;
    case ENOENT:
        return STATUS_NO_SUCH_FILE;
    case EBUSY:
        return STATUS_DEVICE_BUSY;
    case EEXIST:
        return STATUS_OBJECT_NAME_COLLISION;
    case EISDIR:
        return STATUS_FILE_IS_A_DIRECTORY;
    default:
        return STATUS_UNSUCCESSFUL;
    }
}
