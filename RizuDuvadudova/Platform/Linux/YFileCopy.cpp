/*
 * Copies one item of any file type, folders with all they hold, together with mode, times,
 * extended attributes and, where permitted, owner. The entry point looks at the source without
 * following links and picks a routine by type; the folder routine calls back into the entry point
 * for each child. The helpers report failure through errno, which the routines turn into their
 * result, with 0 for success. Each routine creates its destination itself and fails if something
 * is already there.
 */
#include "RizuDuvadudova/Platform/Linux/YFileCopy.h"

#include "RizuDuvadudova/YLog.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const kYFileCopyTag = "FileManagerPosix";

// Closes the descriptor on each way out of the copy. A return of errno has taken its value before
// this destructor runs, so the close cannot change the reported error.
struct Descriptor {
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0) ::close(fd);
    }
};

bool copyBytes(int from, int to)
{
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        ssize_t got = ::read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        ssize_t written = 0;
        // write may take less than it was given. If 65536 bytes were read and 40000 were written,
        // the next call starts at offset 40000 with the remaining 25536.
        while (written < got) {
            ssize_t put = ::write(to, buffer.data() + written, static_cast<size_t>(got - written));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) {
                // A write of 0 bytes sets no errno. Without a value here the caller could return
                // 0, which means success.
                if (put == 0) errno = EIO;
                return false;
            }
            written += put;
        }
    }
}

// The attribute names of an item, NUL-separated; `fd` >= 0 reads through the descriptor, else the
// path itself (links not followed).
bool attributeNames(int fd, const std::string& path, std::vector<char>& names)
{
    for (;;) {
        ssize_t size = fd >= 0 ? ::flistxattr(fd, nullptr, 0) : ::llistxattr(path.c_str(), nullptr, 0);
        // A file system without extended attributes counts as having none: the list stays as the
        // caller passed it, and the copy goes on.
        if (size < 0) return errno == ENOTSUP;
        names.resize(static_cast<size_t>(size));
        if (size == 0) return true;
        ssize_t got = fd >= 0 ? ::flistxattr(fd, names.data(), names.size())
                              : ::llistxattr(path.c_str(), names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<size_t>(got));
            return true;
        }
        // ERANGE means the list grew between asking for its size and reading it, so both calls are
        // repeated.
        if (errno != ERANGE) return false;
    }
}

// Uses the same two-call scheme as the name list. An attribute with an empty value succeeds with
// an empty vector.
bool attributeValue(int fd, const std::string& path, const char* name, std::vector<char>& value)
{
    for (;;) {
        ssize_t size =
            fd >= 0 ? ::fgetxattr(fd, name, nullptr, 0) : ::lgetxattr(path.c_str(), name, nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<size_t>(size));
        if (size == 0) return true;
        ssize_t got = fd >= 0 ? ::fgetxattr(fd, name, value.data(), value.size())
                              : ::lgetxattr(path.c_str(), name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

// Every extended attribute of the source, ACLs (system.posix_acl_*) included. An attribute that
// the destination's file system cannot hold is logged and left out; other failures fail the copy.
bool copyAttributes(int from, const std::string& source, int to, const std::string& destination)
{
    std::vector<char> names;
    if (!attributeNames(from, source, names)) return false;
    std::vector<char> value;
    for (size_t at = 0; at < names.size();) {
        const char* name = names.data() + at;
        // Steps over the name and its NUL. The list "user.a", "user.b" takes 14 bytes, so the
        // position goes 0, 7, 14 and the loop ends.
        at += std::char_traits<char>::length(name) + 1;
        if (!attributeValue(from, source, name, value)) {
            // The attribute was removed after the names were listed, so there is nothing left to
            // copy.
            if (errno == ENODATA) continue;
            return false;
        }
        // The flag 0 creates the attribute or replaces one that the new item already has.
        int set = to >= 0 ? ::fsetxattr(to, name, value.data(), value.size(), 0)
                          : ::lsetxattr(destination.c_str(), name, value.data(), value.size(), 0);
        if (set != 0) {
            if (errno != ENOTSUP && errno != EPERM) return false;
            YLog(kYFileCopyTag, nullptr, kYLogLevelWarn, "copy: attribute %s not kept on %s.", name,
                 destination.c_str());
        }
    }
    return true;
}

// Owners where the caller may give them (root, or the same owner), then mode, then times.
bool finishItem(const std::string& destination, const struct stat& info, int fd)
{
    if (!S_ISLNK(info.st_mode)) {
        // The owner is set before the mode because a change of owner can clear the set-user-ID and
        // set-group-ID bits, which the mask 07777 below carries over. A refused change of owner
        // does not fail the copy.
        int owned = fd >= 0 ? ::fchown(fd, info.st_uid, info.st_gid)
                            : ::lchown(destination.c_str(), info.st_uid, info.st_gid);
        (void)owned;
        int moded =
            fd >= 0 ? ::fchmod(fd, info.st_mode & 07777) : ::chmod(destination.c_str(), info.st_mode & 07777);
        if (moded != 0) return false;
    } else if (::lchown(destination.c_str(), info.st_uid, info.st_gid) != 0) {
        // Links the caller cannot give away stay the caller's.
    }
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    // For a link the times must go to the link itself; following it would change the target's
    // times.
    int timed = fd >= 0 ? ::futimens(fd, times)
                        : ::utimensat(AT_FDCWD, destination.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return timed == 0;
}

int copyFile(const std::string& source, const std::string& destination, const struct stat& info)
{
    // The item was a regular file when examined. If a link has taken its place since, O_NOFOLLOW
    // makes the open fail.
    Descriptor from{::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
    if (from.fd < 0) return errno;
    // O_EXCL refuses an existing destination with EEXIST. The mode 0600 keeps the content private
    // to its owner until finishItem sets the real mode.
    Descriptor to{::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
    if (to.fd < 0) return errno;
    if (!copyBytes(from.fd, to.fd)) return errno;
    if (!finishItem(destination, info, to.fd)) return errno;
    if (!copyAttributes(from.fd, source, to.fd, destination)) return errno;
    // Setting an access ACL may touch the mode's group bits; the times go last.
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (::futimens(to.fd, times) != 0) return errno;
    return 0;
}

int copyLink(const std::string& source, const std::string& destination, const struct stat& info)
{
    std::string text;
    if (!YFileCopy::readLink(source, text)) return errno;
    if (::symlink(text.c_str(), destination.c_str()) != 0) return errno;
    // The descriptors of -1 select the path-based calls that do not follow links, so the
    // attributes are those of the link and not of its target.
    if (!copyAttributes(-1, source, -1, destination)) return errno;
    return finishItem(destination, info, -1) ? 0 : errno;
}

// Handles FIFOs, sockets and device nodes, which are created anew and not read. The device number
// from st_rdev matters only for device nodes.
int copySpecial(const std::string& source, const std::string& destination, const struct stat& info)
{
    if (::mknod(destination.c_str(), (info.st_mode & S_IFMT) | 0600, info.st_rdev) != 0) return errno;
    if (!finishItem(destination, info, -1)) return errno;
    return copyAttributes(-1, source, -1, destination) ? 0 : errno;
}

int copyFolder(const std::string& source, const std::string& destination, const struct stat& info)
{
    // The folder starts with 0700 so that entries can be created in it even when the source is
    // read-only, such as 0555.
    if (::mkdir(destination.c_str(), 0700) != 0) return errno;
    DIR* folder = ::opendir(source.c_str());
    if (!folder) return errno;
    int failure = 0;
    while (dirent* entry = ::readdir(folder)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        // The first failing child ends the walk, and its error becomes the folder's result.
        failure = YFileCopy::copyItem(source + "/" + name, destination + "/" + name);
        if (failure) break;
    }
    ::closedir(folder);
    if (failure) return failure;
    if (!copyAttributes(-1, source, -1, destination)) return errno;
    // Mode and times come after the children: a read-only mode set earlier would block creating
    // them, and each new entry would update the folder's modification time.
    return finishItem(destination, info, -1) ? 0 : errno;
}

} // namespace

bool YFileCopy::readLink(const std::string& path, std::string& text)
{
    std::vector<char> buffer(1024);
    for (;;) {
        ssize_t got = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (got < 0) return false;
        // readlink adds no NUL and cuts long text silently, so only a result shorter than the
        // buffer is known to be whole. A text of exactly 1024 bytes is read again with 2048.
        if (static_cast<size_t>(got) < buffer.size()) {
            text.assign(buffer.data(), static_cast<size_t>(got));
            return true;
        }
        // A full buffer may have cut the text: try again with room to spare.
        if (buffer.size() >= 1024 * 1024) {
            errno = ENAMETOOLONG;
            return false;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Answers 0 or an errno value. Items made before a failure stay at the destination.
int YFileCopy::copyItem(const std::string& source, const std::string& destination)
{
    struct stat info {};
    // lstat keeps links as links; following them could copy a target from elsewhere or recurse
    // without end through a link to a parent folder.
    if (::lstat(source.c_str(), &info) != 0) return errno;
    if (S_ISDIR(info.st_mode)) return copyFolder(source, destination, info);
    if (S_ISREG(info.st_mode)) return copyFile(source, destination, info);
    if (S_ISLNK(info.st_mode)) return copyLink(source, destination, info);
    return copySpecial(source, destination, info);
}
