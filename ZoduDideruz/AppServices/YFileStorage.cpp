/*
 * Stores byte blobs as files in one folder, turning a key into a file name by escaping its code
 * units. Reads, removals and date queries go through existingPathForKey, which tries the plain
 * name and then the strict one, while writes go to the plain name. The sole state is the folder
 * path, so setFolder has to come first; without it pathForKey yields null and the calls built on
 * it answer with none or an invalid-arguments result. Items are classified with lstat before a
 * write or an unlink, so that folders are turned down.
 */
#include "ZoduDideruz/AppServices/YFileStorage.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YFileAttributes.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YResultPosix.h"
#include "ZoduDideruz/AppServices/YFileReplacement.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

const YClassName YFileStorage::kClassName = "YFileStorage";

namespace {

// Temporary files start with this; every "%" of a key's name is followed by a hex digit or "u".
const char* const kTemporaryPrefix = "%t";
// A new file is private: the storages hold key files among other things.
constexpr uint32_t kNewFileMode = 0600;

bool isLetterOrDigit(YUniChar unit)
{
    // Must come before the low-byte test: the lone surrogate 0xD841 has low byte 0x41, "A", and
    // would otherwise be copied into a name that cannot be encoded as UTF-8.
    if (unit >= 0xD800 && unit <= 0xDFFF) return false;
    unsigned low = unit & 0xFF;
    return (low >= '0' && low <= '9') || (low >= 'A' && low <= 'Z') || (low >= 'a' && low <= 'z');
}

bool isPlainExtra(YUniChar unit)
{
    // Compares the whole unit, unlike the letter test: U+012E has the low byte of "." but is still
    // escaped, as "%u012e".
    return unit == u' ' || unit == u'-' || unit == u'.' || unit == u'_';
}

enum class ItemKind { None, File, Link, Folder, Other };

// The item itself (links not followed), with a link to a folder counted as a folder.
ItemKind itemKind(const YString* path)
{
    struct stat info {};
    // Any lstat failure counts as None, not just a missing item. A path whose parent is a regular
    // file also lands here, and the write that follows reports the error.
    if (!path || ::lstat(path->fileSystemRepresentation(), &info) != 0) return ItemKind::None;
    if (S_ISREG(info.st_mode)) return ItemKind::File;
    if (S_ISDIR(info.st_mode)) return ItemKind::Folder;
    if (!S_ISLNK(info.st_mode)) return ItemKind::Other;
    struct stat target {};
    // A dangling link makes stat fail and so stays a Link, which can be replaced or removed.
    if (::stat(path->fileSystemRepresentation(), &target) == 0 && S_ISDIR(target.st_mode))
        return ItemKind::Folder;
    return ItemKind::Link;
}

// Picks the mode for a write: an existing regular file with 0640 keeps 0640, while a new file, or
// one that takes the place of a link, gets 0600.
uint32_t modeToKeep(const YString* path)
{
    struct stat info {};
    if (::lstat(path->fileSystemRepresentation(), &info) == 0 && S_ISREG(info.st_mode))
        return info.st_mode & 07777;
    return kNewFileMode;
}

} // namespace

void* YFileStorage::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YResult YFileStorage::setFolder(const YString* folder)
{
    // The path is kept even when creating the directory fails below, so later calls still work
    // against that path and fail in the file system.
    folder_ = folder ? YCast<YString>(folder->copy()) : nullptr;
    if (!folder_ || folder_->length() == 0) return kYResultInvalidArguments;
    YSmartPtr<YFileManager> manager = YFileManager::defaultManager();
    if (!manager) return kYResultFail;
    return manager->createPrivateDirectoryAtPath(folder_);
}

YSmartPtr<YString> YFileStorage::fileNameForKey(const YString* key, bool strict)
{
    // "/" is 0x2f and becomes "%2f", so a key such as "a/b" remains one path component. A null key
    // gives an empty name.
    YSmartPtr<YMutableString> name = YMutableString::string();
    uint64_t length = key ? key->length() : 0;
    for (uint64_t i = 0; i < length; ++i) {
        YUniChar unit = key->characterAtIndex(i);
        // The fixed digit count keeps names apart: a tab followed by "a" gives "%09a", while
        // U+009A gives "%9a". A character outside the BMP is two units and so becomes two "%u"
        // escapes.
        if (isLetterOrDigit(unit) || (!strict && isPlainExtra(unit)))
            name->appendCharacter(unit);
        else if (unit < 0x100)
            name->appendFormat("%%%02x", static_cast<unsigned>(unit));
        else
            name->appendFormat("%%u%04x", static_cast<unsigned>(unit));
    }
    return name;
}

bool YFileStorage::isRefusedKey(const YString* key)
{
    if (!key) return true;
    uint64_t length = key->length();
    for (uint64_t i = 0; i < length; ++i)
        if (key->characterAtIndex(i) != u'.') return false;
    // Reached by the empty key too, since the loop then has nothing to look at.
    return true;
}

YSmartPtr<YString> YFileStorage::pathForKey(const YString* key, bool strict) const
{
    if (!folder_ || isRefusedKey(key)) return nullptr;
    return folder_->stringByAppendingPathComponent(fileNameForKey(key, strict));
}

YSmartPtr<YString> YFileStorage::existingPathForKey(const YString* key) const
{
    YSmartPtr<YString> plain = pathForKey(key, false);
    if (!plain) return nullptr;
    // Any kind of item counts, so a folder at the plain path is returned and hides a file under
    // the strict name.
    if (itemKind(plain) != ItemKind::None) return plain;
    YSmartPtr<YString> strict = pathForKey(key, true);
    if (strict && itemKind(strict) != ItemKind::None) return strict;
    return nullptr;
}

YSmartPtr<YData> YFileStorage::dataForKey(const YString* key) const
{
    YSmartPtr<YString> path = existingPathForKey(key);
    if (!path) return nullptr;
    YSmartPtr<YFileManager> manager = YFileManager::defaultManager();
    return manager ? YSmartPtr<YData>(manager->contentsAtPath(path)) : nullptr;
}

YResult YFileStorage::setDataForKey(const YData* data, const YString* key)
{
    YSmartPtr<YString> plain = pathForKey(key, false);
    if (!plain) return kYResultInvalidArguments;
    if (!data) return kYResultFail;
    ItemKind kind = itemKind(plain);
    // A link to a file passes this check; the rename then replaces the link itself and leaves its
    // target alone.
    if (kind == ItemKind::Folder || kind == ItemKind::Other) return kYResultFileExists;
    YResult result = YFileReplacement::replace(plain->fileSystemRepresentation(), data, kTemporaryPrefix,
                                               modeToKeep(plain));
    // Returning here keeps the file under the strict name when the write failed, as it may be the
    // only copy.
    if (result != kYResultOK) return result;
    // The plain file now holds the bytes; an older file under the strict name would only shadow
    // nothing, so it goes (a folder there is left alone).
    YSmartPtr<YString> strict = pathForKey(key, true);
    // For a key without the extra characters, such as "abc", both names are equal, and unlinking
    // would delete the file just written.
    if (strict && !strict->isEqualToString(plain)) {
        ItemKind old = itemKind(strict);
        if (old == ItemKind::File || old == ItemKind::Link) ::unlink(strict->fileSystemRepresentation());
    }
    return kYResultOK;
}

YResult YFileStorage::removeDataForKey(const YString* key)
{
    // existingPathForKey gives null both for a refused key and for a missing file, so the refused
    // key is told apart first.
    if (!pathForKey(key, false)) return kYResultInvalidArguments;
    YSmartPtr<YString> path = existingPathForKey(key);
    if (!path) return kYResultOK;
    ItemKind kind = itemKind(path);
    if (kind == ItemKind::None) return kYResultOK;
    if (kind != ItemKind::File && kind != ItemKind::Link) return kYResultNoPermission;
    // ENOENT means the file vanished after the lookup, which is the outcome the caller wanted.
    if (::unlink(path->fileSystemRepresentation()) == 0 || errno == ENOENT) return kYResultOK;
    YResult result = YResultPosix::lastError();
    // Failures are negative, so a code that is not negative is turned into kYResultFail rather
    // than passing for success.
    return result < 0 ? result : kYResultFail;
}

YSmartPtr<YDate> YFileStorage::modificationDateForKey(const YString* key) const
{
    YSmartPtr<YString> path = existingPathForKey(key);
    YSmartPtr<YFileManager> manager = YFileManager::defaultManager();
    if (!path || !manager) return nullptr;
    YSmartPtr<YMutableDictionary> attributes = manager->attributesOfItemAtPath(path, nullptr);
    if (!attributes) return nullptr;
    return attributes->dateForKey(YString::stringWithUTF8String(kYFileManagerFileModificationDate));
}
