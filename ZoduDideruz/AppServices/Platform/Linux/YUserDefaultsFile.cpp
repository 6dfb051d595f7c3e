/*
 * Keeps settings in memory in front of a property-list file. The constructor fills values_ through
 * load or leaves it empty, and keepDamagedFile tries to move an unusable file away. Setting and
 * removing change only values_ and raise dirty_; synchronize, which the destructor also calls when
 * changes are pending, has writeFile write the whole dictionary and clears dirty_ once that
 * succeeds. copyAtDepth guards both ways in, values read from the file and values set by callers,
 * so values_ holds only immutable property-list trees. mutex_ covers values_ and dirty_ once the
 * object is in use.
 */
#include "ZoduDideruz/AppServices/Platform/Linux/YUserDefaultsFile.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YFileAttributes.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPropertyList.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YConfigHome.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YFileReplacement.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const YClassName YUserDefaultsFile::kClassName = "YUserDefaultsFile";

namespace {

const char* const kYUserDefaultsFileTag = "AppSettings";
constexpr uint32_t kFileMode = 0600;
constexpr uint32_t kFolderMode = 0700;
// How many kept copies of damaged files may pile up before one more is left in place.
constexpr int kMostKeptCopies = 1000;

// "/etc/x" gives "/etc", "/x" gives "/" rather than an empty text, and a bare "x" gives ".".
std::string folderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Renames without replacing anything already at the new name.
bool renameWithoutReplacing(const char* from, const char* to, int* error)
{
    // The kernel checks and renames in one step, so a file that appears at the new name in the
    // meantime is not lost.
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
    *error = errno;
    // EINVAL and ENOSYS mean the flag or the call is not supported; any other error, such as
    // EEXIST for a taken name, goes to the caller.
    if (*error != EINVAL && *error != ENOSYS) return false;
    // File systems without the flag: a hard link refuses an existing name as well.
    if (::link(from, to) != 0) {
        *error = errno;
        return false;
    }
    ::unlink(from);
    return true;
}

// The file a write must replace: the target of a symbolic link, so the link stays.
std::string replacedFile(const std::string& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        // With a null buffer realpath allocates the result, which is why it is freed below.
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            std::string target(resolved);
            std::free(resolved);
            return target;
        }
    }
    return path;
}

} // namespace

// A null path is allowed: the settings then live in memory only, and a synchronize with pending
// changes fails.
YUserDefaultsFile::YUserDefaultsFile(const YString* path)
    : path_(path ? YCast<YString>(path->copy()) : nullptr), values_(YMutableDictionary::dictionary())
{
    // No lock is taken: no other thread can know the object yet.
    load();
}

YUserDefaultsFile::~YUserDefaultsFile()
{
    // Nobody is left to tell of a failure now: the log line is all.
    quiet_ = true;
    if (dirty_) synchronize();
}

void* YUserDefaultsFile::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YObject* YUserDefaultsFile::create()
{
    return new YUserDefaultsFile(defaultPath());
}

void YUserDefaultsFile::registerClass()
{
    YClassFactory::sharedFactory()->registerClass(kClassName, &YUserDefaultsFile::create);
}

YSmartPtr<YUserDefaultsFile> YUserDefaultsFile::standardDefaults()
{
    return YCast<YUserDefaultsFile>(YClassFactory::sharedFactory()->sharedInstance(true, kClassName));
}

YSmartPtr<YString> YUserDefaultsFile::defaultPath()
{
    std::string config = YConfigHomeFolder();
    if (config.empty()) return nullptr;
    std::string path = config + "/Halvane/settings.plist";
    return YString::stringWithBytes(path.data(), path.size(), kYStringEncodingUTF8);
}

void YUserDefaultsFile::load()
{
    if (!path_) return;
    struct stat info {};
    if (::lstat(path_->fileSystemRepresentation(), &info) != 0) {
        // No file at all is an ordinary first start, so nothing is logged and later writes are
        // allowed.
        if (errno != ENOENT) keepDamagedFile("it cannot be examined");
        return;
    }
    YSmartPtr<YFileManager> manager = YFileManager::defaultManager();
    YSmartPtr<YMutableData> bytes = manager ? manager->contentsAtPath(path_) : nullptr;
    if (!bytes) {
        keepDamagedFile("it cannot be read");
        return;
    }
    YSmartPtr<YObject> root = YPropertyList::objectWithBinaryData(bytes);
    if (!root) {
        keepDamagedFile("it is no binary property list");
        return;
    }
    // copyAtDepth would accept an array too, so the root's class is checked first and gets its own
    // reason in the log.
    if (!YCastPtr<YDictionary>(root)) {
        keepDamagedFile("its root is no dictionary");
        return;
    }
    // Depth 0 is the root, so its values are checked at depth 1, just as propertyListCopy checks a
    // value being set. The copy also refuses keys that are no strings.
    YSmartPtr<YDictionary> values = YCast<YDictionary>(copyAtDepth(root, 0));
    if (!values) {
        keepDamagedFile("it holds values that settings cannot hold");
        return;
    }
    // Reached only when all checks passed; each earlier return leaves the empty dictionary of the
    // constructor. dirty_ stays false, since loading is no change to write back.
    values_ = YMutableDictionary::dictionaryWithDictionary(values);
}

bool YUserDefaultsFile::keepDamagedFile(const char* reason)
{
    std::string from = path_->fileSystemRepresentation();
    int error = 0;
    for (int copy = 1; copy <= kMostKeptCopies; ++copy) {
        std::string to = from + (copy == 1 ? std::string(".broken") : ".broken-" + std::to_string(copy));
        if (renameWithoutReplacing(from.c_str(), to.c_str(), &error)) {
            keptCopyPath_ = YString::stringWithBytes(to.data(), to.size(), kYStringEncodingUTF8);
            YLog(kYUserDefaultsFileTag, this, kYLogLevelWarn,
                 "the settings file %s is damaged (%s); kept as %s, starting empty.", from.c_str(), reason,
                 to.c_str());
            return true;
        }
        // A taken name leads to the next number. Another name would not cure other errors, so the
        // loop ends.
        if (error != EEXIST && error != ENOTEMPTY) break;
    }
    writeBlocked_ = true;
    YLog(kYUserDefaultsFileTag, this, kYLogLevelWarn,
         "the settings file %s is damaged (%s) and cannot be moved aside; starting empty, the file stays.",
         from.c_str(), reason);
    return false;
}

YSmartPtr<YString> YUserDefaultsFile::keptCopyPath() const
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return keptCopyPath_;
}

YSmartPtr<YObject> YUserDefaultsFile::objectForKey(const YString* key) const
{
    if (!key) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // The object can be used after the lock is gone, because stored values are immutable and a
    // later set puts another object in place.
    return values_->objectForKey(key);
}

bool YUserDefaultsFile::setObjectForKey(const YObject* value, const YString* key)
{
    if (!key) return false;
    // The deep copy is made before locking, so a big value does not hold up other threads. A
    // refused value leaves the old one in place.
    YSmartPtr<YObject> stored = propertyListCopy(value);
    if (!stored) return false;
    YSmartPtr<YObject> storedKey = key->copy();
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    values_->setObjectForKey(stored, storedKey);
    dirty_ = true;
    return true;
}

void YUserDefaultsFile::removeObjectForKey(const YString* key)
{
    if (!key) return;
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // Removing an absent key is no change and must not cause a write.
    if (!values_->objectForKey(key)) return;
    values_->removeObjectForKey(key);
    dirty_ = true;
}

YSmartPtr<YDictionary> YUserDefaultsFile::dictionaryRepresentation() const
{
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    // Copying the dictionary alone is enough for a snapshot, as the values in it are immutable.
    return YDictionary::dictionaryWithDictionary(values_);
}

YResult YUserDefaultsFile::synchronize()
{
    // Asked before the lock: the class factory makes the shared store under its own lock, and
    // the store reads this file, so the file's lock is never held while the factory is asked.
    YSmartPtr<YFileManager> manager = YFileManager::defaultManager();
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    if (!dirty_) return kYResultOK;
    // The lock is held during the write: a set that came between writing and clearing dirty_ would
    // otherwise count as written without being in the file.
    YResult result = writeFile(manager.get());
    if (result == kYResultOK) {
        dirty_ = false;
        // Only the first success after a failure is posted, while each failure is: fail, fail,
        // success, success posts three times.
        if (failing_ && !quiet_) post(YAppSettings::kWrittenAgainNotification, result);
        failing_ = false;
        return result;
    }
    const char* reason = YResultReason(result);
    YLog(kYUserDefaultsFileTag, this, kYLogLevelWarn, "cannot write the settings to %s: %s.",
         path_ ? path_->fileSystemRepresentation() : "(no path)", reason ? reason : YResultMessage(result));
    if (!quiet_) post(YAppSettings::kNotWrittenNotification, result);
    // dirty_ stays true, so the next call tries the whole write again.
    failing_ = true;
    return result;
}

void YUserDefaultsFile::post(const char* name, YResult result) const
{
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    if (path_) info->setObjectForKey(path_, YString::stringWithUTF8String("path"));
    info->setObjectForKey(YNumber::numberWithInt(result), YString::stringWithUTF8String("result"));
    // No sender: the file may be going away when its last pending changes fail.
    YNotificationCenter::defaultCenter()->postNotificationNameOnMainThread(
        YString::stringWithUTF8String(name), nullptr, info);
}

YResult YUserDefaultsFile::writeFile(YFileManager* manager)
{
    if (!path_ || writeBlocked_) return kYResultFail;
    YSmartPtr<YData> bytes = YPropertyListWriter::binaryDataWithObject(values_);
    if (!bytes) return kYResultFail;
    // The folder and the temporary name come from the link's target, since a rename works only
    // within one file system.
    std::string target = replacedFile(path_->fileSystemRepresentation());
    std::string folder = folderOf(target);
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        if (!manager) return kYResultFail;
        YSmartPtr<YDictionary> attributes =
            YDictionary::dictionaryWithObjectForKey(YNumber::numberWithUnsignedInt(kFolderMode),
                                                    YString::stringWithUTF8String(kYFilePosixPermissions));
        YResult made = manager->createDirectoryAtPath(
            YString::stringWithBytes(folder.data(), folder.size(), kYStringEncodingUTF8), true, attributes);
        if (made != kYResultOK) return made;
    }
    std::string prefix = "." + nameOf(target) + ".";
    return YFileReplacement::replace(target, bytes, prefix.c_str(), kFileMode);
}

YSmartPtr<YObject> YUserDefaultsFile::propertyListCopy(const YObject* value)
{
    // A value sits one level below the file's root dictionary.
    return copyAtDepth(value, 1);
}

YSmartPtr<YObject> YUserDefaultsFile::copyAtDepth(const YObject* value, int32_t depth)
{
    if (!value) return nullptr;
    // Text and data are copied so that the caller cannot change what is stored; numbers and dates
    // are shared as they are.
    if (YCastPtr<YString>(value) || YCastPtr<YData>(value)) return value->copy();
    if (YCastPtr<YNumber>(value) || YCastPtr<YDate>(value)) return const_cast<YObject*>(value);
    // Tested after the plain values, so a string at the limit still passes while an array or
    // dictionary there is refused, even an empty one. This also ends the recursion for a container
    // that holds itself.
    if (depth >= kYPropertyListMaxDepth) return nullptr;
    if (const YArray* array = YCastPtr<YArray>(value)) {
        YSmartPtr<YMutableArray> copied = YMutableArray::array();
        for (uint64_t i = 0; i < array->count(); ++i) {
            YSmartPtr<YObject> element = copyAtDepth(array->objectAtIndex(i), depth + 1);
            // One refused element refuses the whole tree, so no value is stored with parts
            // missing.
            if (!element) return nullptr;
            copied->addObject(element);
        }
        return YArray::arrayWithArray(copied);
    }
    if (const YDictionary* dictionary = YCastPtr<YDictionary>(value)) {
        YSmartPtr<YMutableDictionary> copied = YMutableDictionary::dictionary();
        YSmartPtr<YMutableArray> keys = dictionary->allKeys();
        for (uint64_t i = 0; i < keys->count(); ++i) {
            YObject* key = keys->objectAtIndex(i);
            if (!YCastPtr<YString>(key)) return nullptr;
            YSmartPtr<YObject> element = copyAtDepth(dictionary->objectForKey(key), depth + 1);
            if (!element) return nullptr;
            copied->setObjectForKey(element, key->copy());
        }
        return YDictionary::dictionaryWithDictionary(copied);
    }
    return nullptr;
}
