/*
 * Puts a file in place by writing a temporary one beside it and renaming that over the target. The
 * replacing operations differ in where the bytes come from and whether an existing target may go;
 * they all end in put(), where the first failing step decides the answer. Bytes held in memory
 * pass through writeAll(), whose write call tests swap through the shared gWrite.
 */
#include "ZoduDideruz/AppServices/YFileReplacement.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YResultPosix.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Large writes go out in pieces, so a failing write can leave a partial temporary file behind
// (which the failure path must then remove).
constexpr uint64_t kLargestPiece = 64 * 1024;

std::atomic<YFileReplacement::WriteFunction> gWrite{nullptr};

std::string folderOf(const std::string& path)
{
    // "dir/name" gives dir, "/name" gives / and a bare name gives the current folder.
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void syncFolder(const std::string& folder)
{
    // Best effort: the rename has already happened, so a folder that cannot be opened or flushed
    // does not make the replacement fail.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

void YFileReplacement::setWriteFunctionForTesting(WriteFunction function)
{
    gWrite.store(function);
}

YResult YFileReplacement::writeAll(int fd, const uint8_t* bytes, uint64_t length)
{
    WriteFunction write = gWrite.load();
    uint64_t done = 0;
    // A write may take less than asked, so done moves by what was taken: 150000 bytes go out as
    // 65536, 65536 and 18928 if no piece is cut short. A length of 0 succeeds at once.
    while (done < length) {
        size_t piece = static_cast<size_t>(std::min(length - done, kLargestPiece));
        ssize_t put = write ? write(fd, bytes + done, piece) : ::write(fd, bytes + done, piece);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return YResultPosix::lastError();
        // Without this, a write that takes nothing would keep the loop going for ever.
        if (put == 0) return kYResultFileIOError;
        done += static_cast<uint64_t>(put);
    }
    return kYResultOK;
}

YResult YFileReplacement::replace(const std::string& path, const YData* data, const char* temporaryPrefix,
                                  uint32_t mode)
{
    if (path.empty() || !temporaryPrefix) return kYResultInvalidArguments;
    if (!data) return kYResultFail;
    return put(path, [data](int fd) { return writeAll(fd, static_cast<const uint8_t*>(data->bytes()), data->length()); },
               temporaryPrefix, mode, 0);
}

YResult YFileReplacement::createNew(const std::string& path, const YData* data, const char* temporaryPrefix,
                                    uint32_t mode)
{
    if (path.empty() || !temporaryPrefix) return kYResultInvalidArguments;
    if (!data) return kYResultFail;
    // The kernel checks for an existing target and renames in one step, so a file that appears in
    // the meantime is not lost.
    return put(path, [data](int fd) { return writeAll(fd, static_cast<const uint8_t*>(data->bytes()), data->length()); },
               temporaryPrefix, mode, RENAME_NOREPLACE);
}

YResult YFileReplacement::replaceWriting(const std::string& path, const Writer& write, const char* temporaryPrefix,
                                         uint32_t mode)
{
    if (!write) return kYResultFail;
    return put(path, write, temporaryPrefix, mode, 0);
}

YResult YFileReplacement::put(const std::string& path, const Writer& write, const char* temporaryPrefix,
                              uint32_t mode, unsigned renameFlags)
{
    if (path.empty() || !temporaryPrefix) return kYResultInvalidArguments;
    std::string folder = folderOf(path);
    std::string temporary = (folder == "/" ? "" : folder) + "/" + temporaryPrefix + "XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return YResultPosix::lastError();

    // fchmod ignores the umask, and since the descriptor is already open, a mode such as 0400 does
    // not hinder the writing.
    YResult result = ::fchmod(fd, mode & 07777) == 0 ? kYResultOK : YResultPosix::lastError();
    if (result == kYResultOK) result = write(fd);
    // Flushed before the rename, or a crash could leave the target name on a file whose data never
    // reached the disk.
    if (result == kYResultOK && ::fsync(fd) != 0) result = YResultPosix::lastError();
    // Closed whatever happened before, but a close error counts only when no earlier step failed.
    if (::close(fd) != 0 && result == kYResultOK) result = YResultPosix::lastError();
    if (result == kYResultOK && ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), renameFlags) != 0)
        result = YResultPosix::lastError();
    if (result != kYResultOK) {
        ::unlink(temporary.c_str());
        // An errno the mapping does not know still has to read as a failure.
        return result < 0 ? result : kYResultFail;
    }
    syncFolder(folder);
    return kYResultOK;
}
