/*
 * Stores, reads, lists and removes named files directly inside one folder. setLocalPath has to
 * come first: until a folder is set, storing and removing report invalid arguments, and reading
 * and listing give null. The operations on a single file get their path from pathForName, which
 * turns bad names away before any system call. Storing and listing share the temporary prefix, so
 * that an unfinished write does not show up as an entry.
 */
#include "Engine/ServerList/HVServerFolderStorage.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YResultPosix.h"
#include "ZoduDideruz/AppServices/YFileReplacement.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

const YClassName HVServerFolderStorage::kClassName = "HVServerFolderStorage";

// Answers for its own class name and leaves other names to the base, which is what lets casts by
// name find this class.
void* HVServerFolderStorage::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YCloudFileStorage::cast(name);
}

namespace {

const char* const kTemporaryPrefix = ".%hvtmp";
// Entry files are private: device files and old key files sit beside them.
constexpr uint32_t kNewFileMode = 0600;

} // namespace

// Refusing "/" keeps a name from reaching into another folder, and refusing names made only of
// dots covers "." and "..". A name such as ".a" passes, since one other character is enough.
bool HVServerFolderStorage::isRefusedName(const YString* name)
{
    if (!name || name->length() == 0) return true;
    bool onlyDots = true;
    for (uint64_t i = 0; i < name->length(); ++i) {
        YUniChar unit = name->characterAtIndex(i);
        if (unit == '/' || unit == 0) return true;
        if (unit != '.') onlyDots = false;
    }
    return onlyDots;
}

YResult HVServerFolderStorage::setLocalPath(const YString* folder)
{
    if (!folder || folder->length() == 0) return kYResultInvalidArguments;
    // Kept before the directory is created, so localPath() returns the new folder even when
    // creation fails.
    folder_ = const_cast<YString*>(folder);
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    return files->createPrivateDirectoryAtPath(folder);
}

void HVServerFolderStorage::setExcludedNames(const YArray* names)
{
    // Null clears the list, after which listings skip only temporary files.
    excluded_ = names ? YArray::arrayWithArray(names) : nullptr;
}

YSmartPtr<YString> HVServerFolderStorage::pathForName(const YString* name) const
{
    if (!folder_ || isRefusedName(name)) return nullptr;
    return folder_->stringByAppendingPathComponent(name);
}

bool HVServerFolderStorage::isExcluded(const YString* name) const
{
    if (!excluded_) return false;
    for (uint64_t i = 0; i < excluded_->count(); ++i)
        if (excluded_->objectAtIndex(i)->isEqual(name)) return true;
    return false;
}

YResult HVServerFolderStorage::storeData(const YData* data, const YString* name)
{
    YSmartPtr<YString> path = pathForName(name);
    if (!path) return kYResultInvalidArguments;
    if (!data) return kYResultFail;
    struct stat info {};
    uint32_t mode = kNewFileMode;
    // lstat looks at the name itself and not at a link's target. An existing regular file keeps
    // its permission bits, so 0640 stays 0640; a new file, or one replacing a link, gets 0600.
    if (::lstat(path->fileSystemRepresentation(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return kYResultFileExists;
        if (S_ISREG(info.st_mode)) mode = info.st_mode & 07777;
    }
    return YFileReplacement::replace(path->fileSystemRepresentation(), data, kTemporaryPrefix, mode);
}

YSmartPtr<YData> HVServerFolderStorage::contentsOfFile(const YString* name)
{
    YSmartPtr<YString> path = pathForName(name);
    struct stat info {};
    // Here stat follows links, so a link to a regular file can be read, in line with what the
    // listing reports.
    if (!path || ::stat(path->fileSystemRepresentation(), &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    return YFileManager::defaultManager()->contentsAtPath(path);
}

YSmartPtr<YArray> HVServerFolderStorage::contentsOfDirectory(const YString* path)
{
    const bool isRoot = path && (path->length() == 0 || path->compareCString(".", kYStringEncodingUTF8) == 0 ||
                                 path->compareCString("/", kYStringEncodingUTF8) == 0);
    if (!folder_ || !isRoot) return nullptr;
    DIR* folder = ::opendir(folder_->fileSystemRepresentation());
    if (!folder) return nullptr;
    YSmartPtr<YMutableArray> names = YMutableArray::array();
    // The descriptor belongs to the open directory and is released by closedir, so it must not be
    // closed separately.
    int descriptor = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        if (std::strncmp(entry->d_name, kTemporaryPrefix, std::strlen(kTemporaryPrefix)) == 0) continue;
        if (entry->d_type != DT_REG) {
            // Links and file systems that give no type are asked; a link counts as what it names.
            struct stat info {};
            if (entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN) continue;
            // Flags of 0 make fstatat follow links, so dangling links and links to folders are
            // left out.
            if (::fstatat(descriptor, entry->d_name, &info, 0) != 0 || !S_ISREG(info.st_mode)) continue;
        }
        YSmartPtr<YString> name = YString::stringWithUTF8String(entry->d_name);
        if (!name || isExcluded(name)) continue;
        names->addObject(name);
    }
    ::closedir(folder);
    return names;
}

YResult HVServerFolderStorage::removeItem(const YString* name)
{
    YSmartPtr<YString> path = pathForName(name);
    if (!path) return kYResultInvalidArguments;
    struct stat info {};
    if (::lstat(path->fileSystemRepresentation(), &info) != 0) return kYResultOK;
    if (S_ISDIR(info.st_mode)) return kYResultNoPermission;
    // ENOENT means that the file vanished after the lstat above, which is the result wanted. For a
    // link, unlink removes the link and not its target.
    if (::unlink(path->fileSystemRepresentation()) == 0 || errno == ENOENT) return kYResultOK;
    YResult result = YResultPosix::lastError();
    // Makes sure that a failed unlink returns a negative code even if the errno conversion does
    // not give one.
    return result < 0 ? result : kYResultFail;
}
