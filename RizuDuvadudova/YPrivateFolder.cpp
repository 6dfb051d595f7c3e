/*
 * Opens, makes and removes folders relative to open descriptors, so a path is resolved as a whole
 * only for the starting folder. The helpers report in two ways: checkOwn and the removal functions
 * return a positive errno, while openOwnAt and makeUniqueAt return a descriptor or a negative
 * errno, which the public methods turn positive again. Names are checked with isPlainName before
 * they are used, so none can step out of its folder. A YPrivateFolder owns its descriptor, and an
 * output folder is assigned only on success.
 */
#include "RizuDuvadudova/YPrivateFolder.h"

#include "RizuDuvadudova/YRandom.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Deeper trees are not the program's: they are left, rather than running out of descriptors.
constexpr int kRemovalDepthLimit = 128;
constexpr int kUniqueAttempts = 100;

// -1 with errno ELOOP for a link (with O_NOFOLLOW), ENOTDIR for anything else that is no folder.
int openFolderAt(int at, const char* name, int flags)
{
    const int fd = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
    if (fd >= 0 || errno != ENOTDIR || !(flags & O_NOFOLLOW)) return fd;
    // The kernel says ENOTDIR for a link too; the caller is told which it was.
    struct stat status {};
    // The right side is evaluated first, so whatever fstatat did to errno is overwritten; if it
    // fails, ENOTDIR stands.
    errno = ::fstatat(at, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode) ? ELOOP : ENOTDIR;
    return -1;
}

// Owned by this user and writable by nobody else; `closed`: no access at all for group or others.
int checkOwn(int fd, bool closed)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0) return errno;
    if (!S_ISDIR(status.st_mode)) return ENOTDIR;
    if (status.st_uid != ::geteuid()) return EPERM;
    // Mode 0755 passes the looser test (0755 & 022 is 0) but not the closed one (0755 & 077 is
    // 055).
    if (status.st_mode & (closed ? 077 : 022)) return EPERM;
    return 0;
}

// Opens (making it 0700 when missing) the folder `name` in `at`, checked; the descriptor or -errno.
int openOwnAt(int at, const std::string& name, bool closed)
{
    // An existing entry is no error here: whatever it is, the open and the check below decide
    // whether it is accepted.
    if (::mkdirat(at, name.c_str(), 0700) != 0 && errno != EEXIST) return -errno;
    const int fd = openFolderAt(at, name.c_str(), O_NOFOLLOW);
    if (fd < 0) return -errno;
    // The reason is kept in a variable, since close may change errno.
    if (const int refused = checkOwn(fd, closed)) {
        ::close(fd);
        return -refused;
    }
    return fd;
}

// Six random bytes each pick one of 62 characters; the -1 leaves out the terminating zero. Byte
// 200 gives 200 % 62 = 14, the letter o. An empty string means that no random bytes could be had.
std::string uniqueName(const std::string& prefix)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[YPrivateFolder::kUniqueLength];
    if (YRandom::fillRandomBytes(bytes, sizeof bytes) != 0) return std::string();
    std::string name = prefix;
    for (unsigned char byte : bytes) name += letters[byte % (sizeof letters - 1)];
    return name;
}

// A folder made new in `at`: nobody else had it, so only its kind is checked after the open.
int makeUniqueAt(int at, const std::string& prefix, std::string* name)
{
    for (int attempt = 0; attempt < kUniqueAttempts; ++attempt) {
        const std::string candidate = uniqueName(prefix);
        if (candidate.empty()) return -EIO;
        if (::mkdirat(at, candidate.c_str(), 0700) != 0) {
            // The name is taken, by whatever kind of entry, so another one is tried, up to
            // kUniqueAttempts times.
            if (errno == EEXIST) continue;
            return -errno;
        }
        const int fd = openFolderAt(at, candidate.c_str(), O_NOFOLLOW);
        if (fd < 0) return -errno;
        // The mode whatever the umask did.
        if (::fchmod(fd, 0700) != 0 || checkOwn(fd, true) != 0) {
            ::close(fd);
            return -EPERM;
        }
        *name = candidate;
        return fd;
    }
    return -EEXIST;
}

int removeAt(int at, const char* name, int depth);

int removeContents(int folder, int depth)
{
    // closedir closes the descriptor given to fdopendir, so the listing gets a duplicate and
    // `folder` stays open for the removals below.
    const int listing = ::dup(folder);
    if (listing < 0) return errno;
    DIR* entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return errno;
    }
    // The names are collected before anything is removed, because removing entries during readdir
    // leaves it open what the listing still returns.
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(entries);
    int result = 0;
    // One failure does not stop the rest: the other entries are still removed, and the last error
    // is returned.
    for (const std::string& name : names)
        if (const int failed = removeAt(folder, name.c_str(), depth + 1)) result = failed;
    return result;
}

int removeAt(int at, const char* name, int depth)
{
    struct stat status {};
    // An entry that is already gone counts as removed, here and at the unlink calls below.
    if (::fstatat(at, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT ? 0 : errno;
    // The status is the entry's own, so a link to a folder lands here and the link itself is
    // unlinked.
    if (!S_ISDIR(status.st_mode)) return ::unlinkat(at, name, 0) == 0 || errno == ENOENT ? 0 : errno;
    // Each level keeps a descriptor open while its contents are removed, so the depth bounds how
    // many are open at once.
    if (depth >= kRemovalDepthLimit) return ELOOP;
    const int folder = openFolderAt(at, name, O_NOFOLLOW);
    if (folder < 0) return errno;
    const int contents = removeContents(folder, depth);
    ::close(folder);
    // A folder that still holds something cannot be removed; the error that kept its contents is
    // more useful than ENOTEMPTY.
    if (contents) return contents;
    return ::unlinkat(at, name, AT_REMOVEDIR) == 0 || errno == ENOENT ? 0 : errno;
}

// An empty prefix matches nothing, and the name must be longer than the prefix: with "drag-", the
// name "drag-a" matches and "drag-" does not.
bool hasPrefix(const std::string& name, const std::string& prefix)
{
    return !prefix.empty() && name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0;
}

// "/a/b" gives "/a" and "b", "/b" gives "/" and "b", "b" gives "." and "b". A trailing slash
// leaves an empty name, which isPlainName refuses.
void splitPath(const std::string& path, std::string* parent, std::string* name)
{
    const size_t slash = path.rfind('/');
    *parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string joined(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

} // namespace

YPrivateFolder::~YPrivateFolder()
{
    close();
}

YPrivateFolder::YPrivateFolder(YPrivateFolder&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_))
{
    // The source gives up the descriptor, or its destructor would close the one now held here.
    other.fd_ = -1;
}

YPrivateFolder& YPrivateFolder::operator=(YPrivateFolder&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.fd_;
        path_ = std::move(other.path_);
        other.fd_ = -1;
    }
    return *this;
}

void YPrivateFolder::close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool YPrivateFolder::isPlainName(const std::string& name)
{
    // The system calls take C strings, so a name with a zero byte inside would be cut there and
    // mean another entry.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

int YPrivateFolder::open(const std::string& base, const std::vector<std::string>& names, YPrivateFolder* folder)
{
    if (base.empty() || names.empty()) return EINVAL;
    // All names are checked before the first folder is made, so a bad one leaves nothing behind.
    for (const std::string& name : names)
        if (!isPlainName(name)) return EINVAL;
    int at = openFolderAt(AT_FDCWD, base.c_str(), 0);
    if (at < 0) return errno;
    std::string path = base;
    for (size_t i = 0; i < names.size(); ++i) {
        // Only the last folder must be closed to others; those on the way need only be unwritable
        // for them. Each parent is closed once its child is open, also when the child was refused.
        const int next = openOwnAt(at, names[i], i + 1 == names.size());
        ::close(at);
        if (next < 0) return -next;
        at = next;
        path = joined(path, names[i]);
    }
    *folder = YPrivateFolder(at, path);
    return 0;
}

int YPrivateFolder::makeUnique(const std::string& base, const std::string& prefix, YPrivateFolder* folder)
{
    if (base.empty() || !isPlainName(prefix)) return EINVAL;
    const int at = openFolderAt(AT_FDCWD, base.c_str(), 0);
    if (at < 0) return errno;
    std::string name;
    const int made = makeUniqueAt(at, prefix, &name);
    ::close(at);
    if (made < 0) return -made;
    *folder = YPrivateFolder(made, joined(base, name));
    return 0;
}

int YPrivateFolder::removePrivate(const std::string& path, const std::string& ownPrefix)
{
    std::string parentPath, name;
    splitPath(path, &parentPath, &name);
    if (!isPlainName(name) || !hasPrefix(name, ownPrefix)) return EINVAL;
    const int parent = openFolderAt(AT_FDCWD, parentPath.c_str(), 0);
    if (parent < 0) return errno;
    int result = 0;
    // A link in the last place fails here with ELOOP, before anything is removed.
    const int folder = openFolderAt(parent, name.c_str(), O_NOFOLLOW);
    if (folder < 0) {
        result = errno;
    } else {
        result = checkOwn(folder, true);
        // Contents go only after the ownership check has passed, and the folder itself only once
        // it was emptied without error.
        if (!result) result = removeContents(folder, 0);
        ::close(folder);
        if (!result && ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) result = errno;
    }
    ::close(parent);
    return result;
}

int YPrivateFolder::makeUniqueChild(const std::string& prefix, YPrivateFolder* child) const
{
    if (fd_ < 0) return EBADF;
    if (!isPlainName(prefix)) return EINVAL;
    std::string name;
    const int made = makeUniqueAt(fd_, prefix, &name);
    if (made < 0) return -made;
    *child = YPrivateFolder(made, joined(path_, name));
    return 0;
}

std::vector<std::string> YPrivateFolder::entryNames(const std::string& prefix) const
{
    std::vector<std::string> names;
    // The duplicate shares its read position with fd_, so without the rewind a second listing
    // would start where the first one ended.
    const int listing = fd_ >= 0 ? ::dup(fd_) : -1;
    DIR* entries = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!entries) {
        // fdopendir takes over the descriptor only when it succeeds. A caller gets an empty list
        // for a failure as well as for an empty folder.
        if (listing >= 0) ::close(listing);
        return names;
    }
    ::rewinddir(entries);
    while (dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        // Unlike hasPrefix, this lets an empty prefix match every name, and a name equal to the
        // prefix too.
        if (name != "." && name != ".." && name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
    }
    ::closedir(entries);
    return names;
}

bool YPrivateFolder::entryStatus(const std::string& name, struct stat* status) const
{
    return fd_ >= 0 && isPlainName(name) && ::fstatat(fd_, name.c_str(), status, AT_SYMLINK_NOFOLLOW) == 0;
}

int YPrivateFolder::removeEntry(const std::string& name, const std::string& ownPrefix) const
{
    if (fd_ < 0) return EBADF;
    if (!isPlainName(name) || !hasPrefix(name, ownPrefix)) return EINVAL;
    return removeAt(fd_, name.c_str(), 0);
}
