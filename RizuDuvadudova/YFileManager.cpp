#include "RizuDuvadudova/YFileManager.h"

#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YDirectoryEnumerator.h"
#include "RizuDuvadudova/YFileManagerEnumerator.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResultPosix.h"
#include "RizuDuvadudova/YString.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

const YClassName YFileManager::kClassName = "YFileManager";

namespace {

const char* const kYFileManagerTag = "FileManager";
constexpr int64_t kLargestWholeFile = 2147483646;
constexpr mode_t kPrivateFolderMode = 0700;

bool writeAll(int fd, const uint8_t* bytes, uint64_t length)
{
    uint64_t written = 0;
    while (written < length) {
        ssize_t put = ::write(fd, bytes + written, std::min<uint64_t>(length - written, SSIZE_MAX));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return false;
        if (put == 0) {
            errno = EIO;
            return false;
        }
        written += static_cast<uint64_t>(put);
    }
    return true;
}

// Where a write of `path` must land: the final target when the path is a symbolic link, so that
// replacing the file keeps the link.
std::string replacedFile(const char* path)
{
    struct stat info {};
    if (::lstat(path, &info) == 0 && S_ISLNK(info.st_mode)) {
        char* resolved = ::realpath(path, nullptr);
        if (resolved) {
            std::string target(resolved);
            std::free(resolved);
            return target;
        }
    }
    return path;
}

std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void syncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The temporary file keeps the old file's permission bits and, where allowed, its owners; a new
// file gets 0644.
void takeOverModeAndOwner(int fd, const std::string& target)
{
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0) {
        ::fchmod(fd, 0644);
        return;
    }
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Not ours to give away: the file then belongs to the writer, as any rewrite would.
    }
    ::fchmod(fd, old.st_mode & 07777);
}

} // namespace

void* YFileManager::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YFileManager> YFileManager::defaultManager()
{
    return sharedManagerWithFactory(YClassFactory::sharedFactory());
}

YSmartPtr<YFileManager> YFileManager::sharedManagerWithFactory(YClassFactory* factory)
{
    if (!factory) return nullptr;
    return YCast<YFileManager>(factory->sharedInstance(true, kClassName));
}

YSmartPtr<YMutableData> YFileManager::contentsAtPath(const YString* path)
{
    YSmartPtr<YFileHandlePosix> handle = YFileHandlePosix::fileHandleForReadingAtPath(path);
    if (!handle) return nullptr;
    int64_t size = handle->seekToEndOfFile();
    if (size < 0 || size > kLargestWholeFile) return nullptr;
    YSmartPtr<YMutableData> data = YMutableData::dataWithLength(static_cast<uint64_t>(size));
    if (!data || data->length() != static_cast<uint64_t>(size)) return nullptr;
    if (size == 0) return data;
    if (handle->seekToFileOffset(0) != 0) return nullptr;
    auto* bytes = static_cast<uint8_t*>(data->mutableBytes());
    uint64_t total = 0;
    while (total < static_cast<uint64_t>(size)) {
        uint64_t got = 0;
        YResult result = handle->readData(bytes + total, static_cast<uint64_t>(size) - total, &got);
        // A file that shrank meanwhile gives what it still holds, never a zero-filled tail.
        if (result == kYResultEOF) break;
        if (result != 0) return nullptr;
        total += got;
    }
    data->setLength(total);
    return data;
}

YResult YFileManager::createFileAtPath(const YString* path, const YData* data)
{
    if (!path || path->length() == 0) return kYResultInvalidArguments;
    if (!data) return kYResultFail;
    std::string target = replacedFile(path->fileSystemRepresentation());
    std::string folder = folderOf(target);
    std::string name = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
    std::string temporary = (folder == "/" ? "" : folder) + "/." + name + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        YResult result = YResultPosix::lastError();
        YLog(kYFileManagerTag, this, kYLogLevelWarn, "cannot create a temporary file beside %s: %s.", target.c_str(),
             YResultMessage(result));
        return result;
    }
    takeOverModeAndOwner(fd, target);
    bool stored =
        writeAll(fd, static_cast<const uint8_t*>(data->bytes()), data->length()) && ::fsync(fd) == 0;
    int error = errno;
    if (::close(fd) != 0 && stored) {
        stored = false;
        error = errno;
    }
    if (stored && ::rename(temporary.c_str(), target.c_str()) != 0) {
        stored = false;
        error = errno;
    }
    if (!stored) {
        ::unlink(temporary.c_str());
        YResult result = YResultPosix::resultFromErrno(error);
        YLog(kYFileManagerTag, this, kYLogLevelWarn, "writing %s failed: %s.", target.c_str(), YResultMessage(result));
        return result;
    }
    syncFolder(folder);
    return kYResultOK;
}

YResult YFileManager::createPrivateDirectoryAtPath(const YString* path)
{
    if (!path || path->length() == 0) return kYResultInvalidArguments;
    const char* bytes = path->fileSystemRepresentation();
    struct stat info {};
    if (::lstat(bytes, &info) != 0) {
        if (errno != ENOENT) return YResultPosix::lastError();
        YSmartPtr<YDictionary> attributes =
            YDictionary::dictionaryWithObjectForKey(YNumber::numberWithUnsignedInt(kPrivateFolderMode),
                                                    YString::stringWithUTF8String(kYFilePosixPermissions));
        YResult made = createDirectoryAtPath(path, true, attributes);
        if (made != kYResultOK) return made;
        // The rights apply to the first folder made; a deeper one gets the usual rights.
        return ::chmod(bytes, kPrivateFolderMode) == 0 ? kYResultOK : YResultPosix::lastError();
    }
    if (S_ISLNK(info.st_mode)) {
        bool isDirectory = false;
        return fileExistsAtPath(path, &isDirectory) && isDirectory ? kYResultOK : kYResultFail;
    }
    if (!S_ISDIR(info.st_mode)) return kYResultFail;
    if ((info.st_mode & 077) == 0) return kYResultOK;
    if (::chmod(bytes, info.st_mode & kPrivateFolderMode) != 0) {
        YResult result = YResultPosix::lastError();
        YLog(kYFileManagerTag, this, kYLogLevelWarn, "cannot narrow the rights of %s: %s.", path->UTF8String(),
             YResultMessage(result));
        return result;
    }
    YLog(kYFileManagerTag, this, kYLogLevelInfo, "narrowed %s from %03o to the owner's rights.", path->UTF8String(),
         static_cast<unsigned>(info.st_mode & 0777));
    return kYResultOK;
}

bool YFileManager::isSymbolicLinkAtPath(const YString*)
{
    return false;
}

YResult YFileManager::setAttributesOfItemAtPath(const YDictionary*, const YString*)
{
    return kYResultFail;
}

YSmartPtr<YDirectoryEnumerator> YFileManager::enumeratorAtPath(const YString* path)
{
    YSmartPtr<YDirectoryEnumerator> enumerator;
    if (openEnumeratorAtPath(path, enumerator) < 0) return nullptr;
    return enumerator;
}

YSmartPtr<YFileManagerEnumerator> YFileManager::recursiveEnumeratorAtPath(const YString* path)
{
    YSmartPtr<YDirectoryEnumerator> top = enumeratorAtPath(path);
    if (!top) return nullptr;
    return YMake<YFileManagerEnumerator>(this, path, top.get());
}

YResult YFileManager::copyItemAtPath(const YString*, const YString*)
{
    return kYResultFail;
}
YResult YFileManager::moveItemAtPath(const YString*, const YString*)
{
    return kYResultFail;
}
YResult YFileManager::createSymbolicLinkAtPath(const YString*, const YString*)
{
    return kYResultFail;
}

YResult YFileManager::destinationOfSymbolicLinkAtPath(const YString*, YSmartPtr<YString>&)
{
    return kYResultNotImplemented;
}

YResult YFileManager::unlockItemAtPath(const YString*)
{
    return kYResultFail;
}

YResult YFileManager::fileHandleForReadingAtPath(const YString* path, YSmartPtr<YFileHandle>& handle)
{
    return YFileHandlePosix::fileHandleForReading(path, handle);
}

YResult YFileManager::fileHandleForWritingAtPath(const YString* path, YSmartPtr<YFileHandle>& handle)
{
    return YFileHandlePosix::fileHandleForWriting(path, handle);
}

YResult YFileManager::fileHandleForAppendingAtPath(const YString* path, YSmartPtr<YFileHandle>& handle)
{
    return YFileHandlePosix::fileHandleForAppending(path, handle);
}

YResult YFileManager::startAccessingSandboxBookmark(const YData*, YSmartPtr<YString>&)
{
    return kYResultFail;
}
YResult YFileManager::stopAccessingSandboxBookmark(const YData*)
{
    return kYResultFail;
}
YResult YFileManager::pathForSandboxBookmark(const YData*, YSmartPtr<YString>&)
{
    return kYResultFail;
}
YResult YFileManager::sandboxBookmarkDataForPath(const YString*, YSmartPtr<YData>&)
{
    return kYResultFail;
}
