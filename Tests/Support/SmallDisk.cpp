/*
 * Mounts a tmpfs of limited size that a test can fill up or turn read-only. mounted_ gates the
 * rest: fill(), setReadOnly() and the destructor act only after a successful mount.
 */
#include "Tests/Support/SmallDisk.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

namespace halvane::test {

SmallDisk::SmallDisk(const std::string& folder, uint64_t bytes) : folder_(folder)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder_, ignored);
    if (::geteuid() != 0) {
        error_ = "mounting a tmpfs needs root";
        return;
    }
    std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        error_ = std::string("mount: ") + std::strerror(errno);
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk()
{
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

bool SmallDisk::fill()
{
    if (!mounted_) return false;
    // Appending lets a second fill() go on behind the old filler; rewriting blocks it already
    // holds would succeed even on a full disk.
    int fd = ::open((folder_ + "/.filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::vector<char> block(4096, 'x');
    int error = 0;
    for (;;) {
        ssize_t put = ::write(fd, block.data(), block.size());
        if (put < 0 && errno == EINTR) continue;
        if (put > 0) continue;
        error = put < 0 ? errno : ENOSPC;
        break;
    }
    // Whatever is left is smaller than a block: take it byte by byte.
    while (error == ENOSPC && ::write(fd, block.data(), 1) == 1) {
    }
    ::close(fd);
    // Any other error, such as EIO, means that the writing stopped before the disk was full.
    return error == ENOSPC;
}

bool SmallDisk::setReadOnly(bool readOnly)
{
    if (!mounted_) return false;
    // A remount replaces the flags, so nosuid and nodev must be named again to stay in force.
    unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", folder_.c_str(), "tmpfs", flags, nullptr) == 0;
}

} // namespace halvane::test
