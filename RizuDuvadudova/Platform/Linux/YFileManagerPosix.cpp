/*
 * Carries out file manager operations on paths with Linux system calls: making folders, reading
 * and setting attributes, listing, copying, moving, linking and removing. Methods turn away an
 * empty path first, then make the call and turn errno into a YResult, mostly with a log line. No
 * state is kept between calls, so each result describes the file system only at that moment. The
 * larger operations build on the smaller: copying hands the work to YFileCopy and uses removal to
 * clean up, while removal walks folders in removeTree. Attributes are set key by key through
 * setOneAttribute.
 */
#include "RizuDuvadudova/Platform/Linux/YFileManagerPosix.h"

#include "RizuDuvadudova/Platform/Linux/YDirectoryEnumeratorPosix.h"
#include "RizuDuvadudova/Platform/Linux/YFileCopy.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YDictionaryEnumerator.h"
#include "RizuDuvadudova/YError.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResultPosix.h"
#include "RizuDuvadudova/YString.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fts.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

const YClassName YFileManagerPosix::kClassName = "YFileManagerPosix";

namespace {

const char* const kYFileManagerPosixTag = "FileManagerPosix";

// Null and zero length count alike, so callers may use the path freely once this has returned
// false.
bool isEmpty(const YString* path)
{
    return !path || path->length() == 0;
}

YSmartPtr<YString> key(const char* text)
{
    return YFileAttributeString(text);
}

double secondsOf(const statx_timestamp& stamp)
{
    return static_cast<double>(stamp.tv_sec) + static_cast<double>(stamp.tv_nsec) / 1e9;
}

void setDate(YMutableDictionary* attributes, const char* name, const statx_timestamp& stamp)
{
    attributes->setObjectForKey(YDate::dateWithTimeIntervalSince1970(secondsOf(stamp)).get(),
                                key(name).get());
}

// Looks at the last component only: "/home/.cache" is hidden, "/.cache/home" is not. The names "."
// and ".." are folder references and do not count.
bool startsWithDot(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    return name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// Extended attributes set through the file manager live in the user namespace.
std::string userAttributeName(const char* name)
{
    // "color" becomes "user.color", and "user.color" stays as it is. "security.x" becomes
    // "user.security.x", so no other namespace can be reached from here.
    if (std::strncmp(name, "user.", 5) == 0) return name;
    return std::string("user.") + name;
}

// The real path of an item, or of its parent joined with its name for an item not there yet.
std::string realPathOf(const char* path)
{
    // realpath allocates the text when given a null buffer, so it has to be freed here.
    if (char* resolved = ::realpath(path, nullptr)) {
        std::string text(resolved);
        std::free(resolved);
        return text;
    }
    std::string whole = path;
    size_t slash = whole.rfind('/');
    // "new" gives parent "." and name "new"; "/new" gives "/" and "new"; "a/b/new" gives "a/b" and
    // "new".
    std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : whole.substr(0, slash));
    std::string name = slash == std::string::npos ? whole : whole.substr(slash + 1);
    char* resolved = ::realpath(parent.c_str(), nullptr);
    // An empty result means that the parent cannot be resolved either.
    if (!resolved) return {};
    std::string text(resolved);
    std::free(resolved);
    // The root is the one real path that ends in a slash; dropping it gives "/new" instead of
    // "//new".
    return (text == "/" ? "" : text) + "/" + name;
}

} // namespace

void* YFileManagerPosix::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YFileManager::cast(name);
}

// Files create() with the shared factory under this class's name and that of YFileManager.
void YFileManagerPosix::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YFileManager::kClassName, create, 1);
}

YObject* YFileManagerPosix::create()
{
    return new YFileManagerPosix();
}

// Linux names are plain bytes and need not be valid UTF-8. Callers must be ready for null and
// decide whether to skip the name or fail.
YSmartPtr<YString> YFileManagerPosix::stringWithFileSystemRepresentation(const char* bytes, uint64_t length)
{
    if (!bytes) return nullptr;
    return YString::stringWithBytes(bytes, length, kYStringEncodingUTF8);
}

// 0777 when the dictionary or the key is missing. mkdir takes the process umask off it, so a umask
// of 022 leaves 0755.
uint32_t YFileManagerPosix::permissionsFromAttributes(const YDictionary* attributes)
{
    if (!attributes) return 0777;
    YSmartPtr<YNumber> number = attributes->numberForKey(key(kYFilePosixPermissions).get());
    return number ? number->unsignedIntValue() : 0777;
}

// Without intermediates a folder that already exists is an error, since mkdir reports EEXIST; with
// them it counts as success.
YResult YFileManagerPosix::createDirectoryAtPath(const YString* path, bool withIntermediateDirectories,
                                                 const YDictionary* attributes)
{
    if (isEmpty(path)) return kYResultInvalidArguments;
    YSmartPtr<YArray> components = path->pathComponents();
    if (!components || components->count() == 0) return kYResultInvalidArguments;
    uint32_t permissions = permissionsFromAttributes(attributes);
    if (withIntermediateDirectories) return createDirectoryWithIntermediates(path, permissions);
    if (::mkdir(path->fileSystemRepresentation(), permissions) == 0) return kYResultOK;
    // Read before logging, which may make calls of its own that change errno.
    YResult result = YResultPosix::lastError();
    YLog(kYFileManagerPosixTag, this, kYLogLevelWarn, "mkdir(%s) 1 error: %s.", path->UTF8String(), YResultMessage(result));
    return result;
}

// Works in two passes over the path's components. With "a" present and "a/b/c" wanted, the first
// pass ends with prefix "a" and index 1, and the second makes "a/b" and then "a/b/c". When all of
// it exists the second pass has nothing to do and the result is kYResultOK.
YResult YFileManagerPosix::createDirectoryWithIntermediates(const YString* path, uint32_t permissions)
{
    YSmartPtr<YArray> components = path->pathComponents();
    YSmartPtr<YString> prefix;
    uint64_t index = 0;
    bool isDirectory = false;
    for (; index < components->count(); ++index) {
        YSmartPtr<YString> component = components->objectAtIndexAs<YString>(index);
        YSmartPtr<YString> next =
            prefix ? prefix->stringByAppendingPathComponent(component.get()) : component;
        // isDirectory is written only when the item exists, so it must not be read before this
        // test.
        if (!fileExistsAtPath(next.get(), &isDirectory)) break;
        // A file stands where a folder is needed, and nothing has been created so far. A link to a
        // folder passes, because fileExistsAtPath follows links.
        if (!isDirectory) return kYResultFail;
        prefix = next;
    }
    // Shows in the log whether the first missing folder failed ("1") or a deeper one ("2").
    const char* which = "1";
    for (; index < components->count(); ++index) {
        YSmartPtr<YString> component = components->objectAtIndexAs<YString>(index);
        prefix = prefix ? prefix->stringByAppendingPathComponent(component.get()) : component;
        // EEXIST is accepted because another process may make the same folder between the first
        // pass and this call. Folders already made stay when a later one fails.
        if (::mkdir(prefix->fileSystemRepresentation(), permissions) != 0 && errno != EEXIST) {
            YResult result = YResultPosix::lastError();
            YLog(kYFileManagerPosixTag, this, kYLogLevelWarn, "mkdir(%s) %s error: %s.", prefix->UTF8String(), which,
                 YResultMessage(result));
            return result;
        }
        which = "2";
        // The caller's permissions go to the first folder made here; those below it get 0777 less
        // the umask.
        permissions = 0777;
    }
    return kYResultOK;
}

// Follows links, so a dangling link counts as not there. False also covers items that cannot be
// reached, for example for lack of permission, and then isDirectory is left as it was.
bool YFileManagerPosix::fileExistsAtPath(const YString* path, bool* isDirectory)
{
    if (isEmpty(path)) return false;
    struct stat info {};
    if (::stat(path->fileSystemRepresentation(), &info) != 0) return false;
    if (isDirectory) *isDirectory = S_ISDIR(info.st_mode);
    return true;
}

// Uses lstat, which examines the link itself; stat would follow it and never report one. Any
// failure gives false.
bool YFileManagerPosix::isSymbolicLinkAtPath(const YString* path)
{
    if (isEmpty(path)) {
        YLog(kYFileManagerPosixTag, this, kYLogLevelDebug, "path invalid!");
        return false;
    }
    struct stat info {};
    if (::lstat(path->fileSystemRepresentation(), &info) != 0) {
        YLog(kYFileManagerPosixTag, this, kYLogLevelDebug, "lstat() error: %s.", YResultMessage(YResultPosix::lastError()));
        return false;
    }
    return S_ISLNK(info.st_mode);
}

// Describes a link itself, not its target. Null on failure, with the reason in `error` if the
// caller passed one.
YSmartPtr<YMutableDictionary> YFileManagerPosix::attributesOfItemAtPath(const YString* path,
                                                                        YSmartPtr<YError>* error)
{
    struct statx info {};
    const char* bytes = path ? path->fileSystemRepresentation() : "";
    // The empty test comes first, so statx is never called with an empty path. The same test below
    // tells that case from a real errno.
    if (isEmpty(path) ||
        ::statx(AT_FDCWD, bytes, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        YResult result = isEmpty(path) ? kYResultInvalidArguments : YResultPosix::lastError();
        if (error) *error = YError::errorWithCode(result);
        return nullptr;
    }
    YSmartPtr<YMutableDictionary> attributes = YMutableDictionary::dictionary();
    attributes->setObjectForKey(key(YFileTypeNameOfMode(info.stx_mode)).get(),
                                key(kYFileManagerFileType).get());
    attributes->setObjectForKey(YNumber::numberWithLongLong(static_cast<int64_t>(info.stx_size)).get(),
                                key(kYFileManagerFileSize).get());
    // File systems that keep no birth time leave it out.
    if (info.stx_mask & STATX_BTIME) setDate(attributes.get(), kYFileManagerFileCreationDate, info.stx_btime);
    // stx_ctime is the time of the last change to the inode, such as a chmod or a rename; it is
    // not the creation time.
    setDate(attributes.get(), kYFileManagerAttributeModificationDate, info.stx_ctime);
    setDate(attributes.get(), kYFileManagerFileModificationDate, info.stx_mtime);
    setDate(attributes.get(), kYFileManagerAccessDate, info.stx_atime);
    attributes->setObjectForKey(YNumber::numberWithUnsignedInt(info.stx_uid).get(),
                                key(kYFileOwnerAccountID).get());
    attributes->setObjectForKey(YNumber::numberWithUnsignedInt(info.stx_gid).get(),
                                key(kYFileGroupOwnerAccountID).get());
    // The whole mode goes in, type bits included: a plain file with 0644 gives 0100644, or 33188.
    // setOneAttribute masks with 07777, so the value can be passed back unchanged.
    attributes->setObjectForKey(YNumber::numberWithUnsignedInt(info.stx_mode).get(),
                                key(kYFilePosixPermissions).get());
    attributes->setObjectForKey(YNumber::numberWithBool(startsWithDot(bytes)).get(),
                                key(kYFileManagerHidden).get());
    return attributes;
}

// The calls behind this follow links, so setting attributes on a link changes its target, whereas
// attributesOfItemAtPath reads the link itself.
YResult YFileManagerPosix::setAttributesOfItemAtPath(const YDictionary* attributes, const YString* path)
{
    if (!attributes || isEmpty(path)) return kYResultFail;
    // Holds the latest remembered failure; a later one overwrites an earlier one, and the
    // remaining keys are still tried.
    YResult remembered = kYResultOK;
    YSmartPtr<YMutableArray> keys = attributes->allKeys();
    for (uint64_t i = 0; keys && i < keys->count(); ++i) {
        YObject* name = keys->objectAtIndex(i);
        YSmartPtr<YObject> value = attributes->objectForKey(name);
        YResult stop = setOneAttribute(YCastPtr<YString>(name), value.get(), path->fileSystemRepresentation(),
                                       remembered);
        // Keys handled before the malformed one stay applied; nothing is rolled back.
        if (stop != 0) return stop;
    }
    return remembered;
}

// One key: failures of the system calls are remembered, malformed values end the whole call (-5).
YResult YFileManagerPosix::setOneAttribute(const YString* name, YObject* value, const char* path,
                                           YResult& remembered)
{
    // False for each text when the key was not a string, so such a key ends at the unknown
    // attribute warning instead of crashing.
    auto is = [name](const char* text) { return name && std::strcmp(name->UTF8String(), text) == 0; };
    YNumber* number = YCastPtr<YNumber>(value);
    if (is(kYFilePosixPermissions) || is(kYFileOwnerAccountID) || is(kYFileGroupOwnerAccountID)) {
        if (!number) return kYResultInvalidArguments;
        // The mask drops the file type bits: 0100644 becomes 0644. An id of -1 tells chown to
        // leave that id alone, so owner and group can be set separately.
        int done = is(kYFilePosixPermissions) ? ::chmod(path, number->unsignedIntValue() & 07777)
                   : is(kYFileOwnerAccountID)
                       ? ::chown(path, number->unsignedIntValue(), static_cast<gid_t>(-1))
                       : ::chown(path, static_cast<uid_t>(-1), number->unsignedIntValue());
        if (done != 0) remembered = YResultPosix::lastError();
        return kYResultOK;
    }
    if (is(kYFileManagerMacOSXExtendedAttribute)) {
        YDictionary* entry = YCastPtr<YDictionary>(value);
        YSmartPtr<YString> attribute = entry ? entry->stringForKey(key("key").get()) : nullptr;
        YSmartPtr<YString> text = entry ? entry->stringForKey(key("value").get()) : nullptr;
        // The value must be a dictionary with strings under "key" and "value"; anything else
        // counts as malformed.
        if (!attribute || !text) return kYResultInvalidArguments;
        const char* bytes = text->UTF8String();
        std::string attributeName = userAttributeName(attribute->UTF8String());
        // Flags of 0 create the attribute or replace it. The value is stored without its closing
        // null byte. A failure is only logged and does not reach `remembered`.
        if (::setxattr(path, attributeName.c_str(), bytes, std::strlen(bytes), 0) != 0)
            YLog(kYFileManagerPosixTag, this, kYLogLevelWarn, "setxattr() failed with %s.",
                 YResultMessage(YResultPosix::lastError()));
        return kYResultOK;
    }
    if (is(kYFileManagerFileCreationDate) || is(kYFileManagerFileModificationDate) ||
        is(kYFileManagerAttributeModificationDate)) {
        YDate* date = YCastPtr<YDate>(value);
        if (!date) return kYResultInvalidArguments;
        // Linux offers no call to set these two dates, so they are checked for type, logged and
        // otherwise passed over as success.
        if (!is(kYFileManagerFileModificationDate)) {
            YLog(kYFileManagerPosixTag, this, kYLogLevelWarn, "setAttributesOfItemAtPath: %s cannot be set on this system.",
                 name->UTF8String());
            return kYResultOK;
        }
        double seconds = date->timeIntervalSince1970();
        // floor, not truncation, keeps the nanoseconds from going negative before 1970: -1.25
        // becomes -2 s and 750000000 ns, where truncation would give -1 s and -250000000 ns, which
        // utimensat refuses.
        double whole = std::floor(seconds);
        // The first entry is the access time, which UTIME_OMIT leaves as it is; the second is the
        // modification time.
        struct timespec times[2] = {{0, UTIME_OMIT},
                                    {static_cast<time_t>(whole), static_cast<long>((seconds - whole) * 1e9)}};
        if (::utimensat(AT_FDCWD, path, times, 0) != 0)
            YLog(kYFileManagerPosixTag, this, kYLogLevelWarn, "utimensat() failed with %s.",
                 YResultMessage(YResultPosix::lastError()));
        return kYResultOK;
    }
    if (is(kYFileManagerHidden)) {
        YLog(kYFileManagerPosixTag, this, kYLogLevelWarn,
             "setAttributesOfItemAtPath: hidden means a leading \".\" here; ignored.");
        return kYResultOK;
    }
    // Unknown keys do not fail, so a dictionary from attributesOfItemAtPath can be passed back
    // whole: its type, size and access date end here with a warning.
    YLog(kYFileManagerPosixTag, this, kYLogLevelWarn, "setAttributesOfItemAtPath: unknown attribute: [%s].",
         name ? name->UTF8String() : "NULL");
    return kYResultOK;
}

// Removes a file, a link or a whole folder with its contents.
YResult YFileManagerPosix::removeItemAtPath(const YString* path)
{
    if (isEmpty(path)) {
        YLog(kYFileManagerPosixTag, this, kYLogLevelDebug, "path invalid!");
        return kYResultInvalidArguments;
    }
    const char* bytes = path->fileSystemRepresentation();
    struct stat info {};
    // lstat: a link is removed itself, dangling or not, and never followed.
    if (::lstat(bytes, &info) != 0) {
        YLog(kYFileManagerPosixTag, this, kYLogLevelDebug, "item not found.");
        // Stands for each lstat failure, also one caused by a folder on the way that may not be
        // searched.
        return kYResultFileNotFound;
    }
    if (S_ISDIR(info.st_mode)) return removeTree(bytes);
    if (::unlink(bytes) == 0) return kYResultOK;
    YResult result = YResultPosix::lastError();
    YLog(kYFileManagerPosixTag, this, kYLogLevelWarn, "remove() error: %s.", YResultMessage(result));
    return result;
}

// Depth first, each folder after its contents. An unreadable folder (or an entry that cannot be
// examined) is noted and the walk goes on; its parent folders then cannot be emptied either, which
// is expected and not a new failure. Any other failure to remove stops the walk.
YResult YFileManagerPosix::removeTree(const char* path)
{
    // fts_open takes a null-terminated list of non-const paths, hence the cast.
    char* roots[] = {const_cast<char*>(path), nullptr};
    // FTS_PHYSICAL reports links as links, so the walk never enters a linked folder and deletes
    // its contents. FTS_NOCHDIR keeps the working directory, which all threads of the process
    // share, from changing during the walk.
    FTS* walk = ::fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR, nullptr);
    if (!walk) return YResultPosix::lastError();
    YResult result = kYResultOK;
    bool incomplete = false;
    while (FTSENT* entry = ::fts_read(walk)) {
        int removed = 0;
        switch (entry->fts_info) {
        // First visit, with the contents still there; the folder comes again as FTS_DP once they
        // have been walked.
        case FTS_D:
            continue;
        case FTS_DNR:
            YLog(kYFileManagerPosixTag, this, kYLogLevelDebug, "dnr");
            // With "a/b" unreadable, this records the result for "b"; the later rmdir of "a" fails
            // with ENOTEMPTY and is passed over, so the caller still gets kYResultNoPermission.
            result = kYResultNoPermission;
            incomplete = true;
            continue;
        case FTS_ERR:
        case FTS_NS:
            YLog(kYFileManagerPosixTag, this, kYLogLevelDebug, "err");
            result = kYResultFail;
            incomplete = true;
            continue;
        case FTS_DP:
            removed = ::rmdir(entry->fts_accpath);
            // Excused only after a noted failure. In a walk without one, a folder that is not
            // empty has gained entries meanwhile, and that is reported.
            if (removed != 0 && incomplete && (errno == ENOTEMPTY || errno == EEXIST)) continue;
            if (removed != 0) YLog(kYFileManagerPosixTag, this, kYLogLevelDebug, "failed to remove dir %d", removed);
            break;
        // Plain files, links, dangling or not, FIFOs, sockets and devices all go through unlink.
        default:
            removed = ::unlink(entry->fts_accpath);
            if (removed != 0) YLog(kYFileManagerPosixTag, this, kYLogLevelDebug, "failed to unlink %d", removed);
            break;
        }
        // Ends the walk, and this error replaces a result noted earlier. What has been deleted by
        // then stays deleted.
        if (removed != 0) {
            result = YResultPosix::lastError();
            break;
        }
    }
    ::fts_close(walk);
    return result;
}

// Lists names only, one level deep and in the order readdir gives them, which is not sorted. An
// empty folder gives an empty array, while null means that it could not be opened.
YSmartPtr<YMutableArray> YFileManagerPosix::contentsOfDirectoryAtPath(const YString* path,
                                                                      YSmartPtr<YError>* error)
{
    DIR* folder = isEmpty(path) ? nullptr : ::opendir(path->fileSystemRepresentation());
    if (!folder) {
        // No call was made for an empty path, so errno would be left over from something else;
        // ENOENT stands in for it.
        int code = isEmpty(path) ? ENOENT : errno;
        YLog(kYFileManagerPosixTag, this, kYLogLevelDebug, "opendir err %d", code);
        YResult result = code ? YResultPosix::resultFromErrno(code) : kYResultFail;
        if (error) *error = YError::errorWithCode(result);
        return nullptr;
    }
    YSmartPtr<YMutableArray> names = YMutableArray::array();
    while (dirent* entry = ::readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        YSmartPtr<YString> name =
            stringWithFileSystemRepresentation(entry->d_name, std::strlen(entry->d_name));
        // One name that cannot be decoded does not spoil the listing, but the caller will not see
        // that item.
        if (!name) {
            YLog(kYFileManagerPosixTag, this, kYLogLevelDebug, "skipping a name that is not UTF-8 in %s.", path->UTF8String());
            continue;
        }
        names->addObject(name.get());
    }
    if (::closedir(folder) != 0)
        YLog(kYFileManagerPosixTag, this, kYLogLevelWarn, "closedir() error: %s.", YResultMessage(YResultPosix::lastError()));
    return names;
}

// `enumerator` is replaced only after a successful open; on a negative result the caller keeps the
// old one.
YResult YFileManagerPosix::openEnumeratorAtPath(const YString* path,
                                                YSmartPtr<YDirectoryEnumerator>& enumerator)
{
    YSmartPtr<YDirectoryEnumeratorPosix> opened = YMake<YDirectoryEnumeratorPosix>(this);
    YResult result = opened->openAtPath(path);
    if (result < 0) return result;
    enumerator = opened;
    return result;
}

// Refuses to copy a folder into itself, leaves the copying to YFileCopy, and on failure clears
// away what was made.
YResult YFileManagerPosix::copyItemAtPath(const YString* source, const YString* destination)
{
    if (isEmpty(source)) {
        YLog(kYFileManagerPosixTag, this, kYLogLevelDebug, "sourcePath invalid!");
        return kYResultInvalidArguments;
    }
    if (isEmpty(destination)) {
        YLog(kYFileManagerPosixTag, this, kYLogLevelDebug, "destinationPath invalid!");
        return kYResultInvalidArguments;
    }
    std::string from = source->fileSystemRepresentation();
    std::string to = destination->fileSystemRepresentation();
    // A folder copied into itself would never end.
    struct stat sourceInfo {};
    // Only a real folder can contain its own destination. lstat keeps a link to a folder out of
    // this, since it is copied as a link.
    bool folder = ::lstat(from.c_str(), &sourceInfo) == 0 && S_ISDIR(sourceInfo.st_mode);
    std::string realSource = folder ? realPathOf(from.c_str()) : std::string();
    // The destination normally does not exist yet, so realPathOf resolves its parent. Comparing
    // real paths also catches a destination that leads back into the source through a link.
    std::string realDestination = folder ? realPathOf(to.c_str()) : std::string();
    // rfind at position 0 tests for a prefix. With source "/a/b", the destination "/a/b/c" is
    // refused, but "/a/bc" is allowed because of the added slash.
    if (!realSource.empty() &&
        (realDestination == realSource || realDestination.rfind(realSource + "/", 0) == 0)) {
        YLog(kYFileManagerPosixTag, this, kYLogLevelDebug, "destinationPath invalid!");
        return kYResultInvalidArguments;
    }
    struct stat existing {};
    // Must be found out before the copy, as afterwards an old item and a new one look the same.
    // lstat makes a dangling link count as existing too.
    bool existedBefore = ::lstat(to.c_str(), &existing) == 0;
    int failure = YFileCopy::copyItem(from, to);
    if (failure == 0) return kYResultOK;
    YResult result = YResultPosix::resultFromErrno(failure);
    YLog(kYFileManagerPosixTag, this, kYLogLevelWarn, "copyfile() error: %s.", YResultMessage(result));
    // What the copy made is taken away again; an item that was there before is never touched.
    if (!existedBefore) removeItemAtPath(destination);
    // The copy's own error is returned; the outcome of the cleanup is ignored.
    return result;
}

// Unlike copying, this replaces an existing destination file, because rename does so in one step.
// rename cannot cross file systems: the EXDEV error goes back to the caller and no copy is tried.
YResult YFileManagerPosix::moveItemAtPath(const YString* source, const YString* destination)
{
    if (isEmpty(source)) {
        YLog(kYFileManagerPosixTag, this, kYLogLevelDebug, "sourcePath invalid!");
        return kYResultInvalidArguments;
    }
    if (isEmpty(destination)) {
        YLog(kYFileManagerPosixTag, this, kYLogLevelDebug, "destinationPath invalid!");
        return kYResultInvalidArguments;
    }
    if (::rename(source->fileSystemRepresentation(), destination->fileSystemRepresentation()) == 0)
        return kYResultOK;
    YResult result = YResultPosix::lastError();
    YLog(kYFileManagerPosixTag, this, kYLogLevelWarn, "rename() error: %s.", YResultMessage(result));
    return result;
}

// `path` is where the link is made and `destination` is the text it holds. The target need not
// exist, and a relative one is looked up from the link's folder, not from the working directory.
YResult YFileManagerPosix::createSymbolicLinkAtPath(const YString* path, const YString* destination)
{
    if (isEmpty(path)) {
        YLog(kYFileManagerPosixTag, this, kYLogLevelDebug, "path invalid!");
        return kYResultInvalidArguments;
    }
    if (isEmpty(destination)) {
        YLog(kYFileManagerPosixTag, this, kYLogLevelInfo, "linkToPath invalid!");
        return kYResultInvalidArguments;
    }
    // symlink takes the target first and the link second, the reverse of this method's parameters.
    // It fails with EEXIST when something is already at `path`.
    if (::symlink(destination->fileSystemRepresentation(), path->fileSystemRepresentation()) == 0)
        return kYResultOK;
    YResult result = YResultPosix::lastError();
    YLog(kYFileManagerPosixTag, this, kYLogLevelWarn, "symlink() error: %s.", YResultMessage(result));
    return result;
}

// Returns the link's text as stored, neither resolved nor checked for existence. `destination` is
// written only on success.
YResult YFileManagerPosix::destinationOfSymbolicLinkAtPath(const YString* path,
                                                           YSmartPtr<YString>& destination)
{
    if (isEmpty(path)) {
        YLog(kYFileManagerPosixTag, this, kYLogLevelDebug, "path invalid!");
        return kYResultFail;
    }
    std::string text;
    if (!YFileCopy::readLink(path->fileSystemRepresentation(), text)) {
        // readLink leaves errno set on failure, so it has to be read before any other call. An
        // item that is not a link ends here too.
        YResult result = YResultPosix::lastError();
        YLog(kYFileManagerPosixTag, this, kYLogLevelWarn, "readlink() error: %s.", YResultMessage(result));
        return result;
    }
    YSmartPtr<YString> decoded = stringWithFileSystemRepresentation(text.data(), text.size());
    if (!decoded) {
        YLog(kYFileManagerPosixTag, this, kYLogLevelDebug, "link text of %s is not UTF-8.", path->UTF8String());
        return kYResultFail;
    }
    destination = decoded;
    return kYResultOK;
}
