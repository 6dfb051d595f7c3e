/*
 * Tracks what lies on disk under path_ in a map that rescan fills, forget thins out and takeItems
 * empties, so they are meant to run in that order. Keys use precomposed text, letting a cloud name
 * and a disk name match when they differ only in how accents are encoded. In the other direction,
 * localPathOf turns a relative path into one under the folder.
 */
#include "ZoduDideruz/HTTPProto/CloudStorage/YDropboxLocalFolder.h"

#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudDropboxEntry.h"
#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudFileStorageDropbox.h"

#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YFileManagerEnumerator.h"
#include "RizuDuvadudova/YMutableDictionary.h"

namespace {

YSmartPtr<YString> localFolderText(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

const char* localFolderUTF8(const YString* text)
{
    const char* bytes = text ? text->UTF8String() : nullptr;
    return bytes ? bytes : "";
}

} // namespace

YDropboxLocalFolder::YDropboxLocalFolder() : excluded_(YArray::array()) {}

YSmartPtr<YString> YDropboxLocalFolder::stateFilePath(const char* name) const
{
    return path_ ? path_->stringByAppendingPathComponent(localFolderText(name)) : nullptr;
}

void YDropboxLocalFolder::setExcludedNames(const YArray* names)
{
    // Null becomes an empty list because isExcludedName uses excluded_ without a null test.
    excluded_ = names ? YArray::arrayWithArray(names) : YArray::array();
}

YSmartPtr<YString> YDropboxLocalFolder::cloudPathOf(const YString* path)
{
    YSmartPtr<YString> precomposed = path->precomposedStringWithCanonicalMapping();
    return localFolderText((std::string("/") + localFolderUTF8(precomposed)).c_str());
}

std::string YDropboxLocalFolder::keyOf(const YString* path)
{
    // "e" followed by U+0301 becomes the single U+00E9, so both spellings give one key. The
    // temporary string lives until the returned std::string has been built from its bytes.
    return localFolderUTF8(path->precomposedStringWithCanonicalMapping());
}

YSmartPtr<YString> YDropboxLocalFolder::localPathOf(const YString* path) const
{
    YSmartPtr<YString> relative = path_ ? YCloudDropboxEntry::safeRelativePath(path) : nullptr;
    if (!relative) return nullptr;
    YSmartPtr<YArray> components = relative->componentsSeparatedByString(localFolderText("/"));
    YSmartPtr<YString> local = path_;
    YSmartPtr<YFileManager> files = YFileManager::defaultManager();
    for (uint64_t i = 0; i < components->count(); ++i) {
        local = local->stringByAppendingPathComponent(components->stringAtIndex(i));
        // Only parents are tested: for "a/b/c.txt" these are "a" and "a/b", while the last
        // component may itself be a link.
        if (i + 1 < components->count() && files->isSymbolicLinkAtPath(local)) return nullptr;
    }
    return local;
}

bool YDropboxLocalFolder::isExcludedName(const YString* name) const
{
    // A null name counts as excluded, so rescan skips it.
    if (!name) return true;
    if (name->isEqualToString(localFolderText(kYCloudFileStorageDropboxStateFile))) return true;
    if (name->hasPrefix(localFolderText(kYDropboxLocalFolderTemporaryPrefix))) return true;
    return excluded_->containsObject(name);
}

void YDropboxLocalFolder::rescan()
{
    // Cleared before the path test, so having no folder leaves no stale items.
    items_.clear();
    if (!path_) return;
    YSmartPtr<YFileManagerEnumerator> walker = YFileManager::defaultManager()->recursiveEnumeratorAtPath(path_);
    while (walker) {
        YSmartPtr<YString> path = YCast<YString>(walker->nextObject().get());
        if (!path) break;
        if (isExcludedName(path->lastPathComponent())) continue;
        YSmartPtr<YMutableDictionary> attributes = walker->fileAttributes();
        YSmartPtr<YString> type = attributes ? attributes->stringForKey(localFolderText(kYFileManagerFileType)) : nullptr;
        const bool isDirectory = type && type->isEqualToString(localFolderText(kYFileManagerFileTypeDirectory));
        const bool isRegular = type && type->isEqualToString(localFolderText(kYFileManagerFileTypeRegular));
        // Items of another type, or without attributes, are not recorded. If two paths share a
        // key, the later one replaces the earlier.
        if (isDirectory || isRegular) items_[keyOf(path)] = Item{path, isDirectory};
    }
}

YDropboxLocalFolder::Items YDropboxLocalFolder::takeItems()
{
    Items items;
    // The swap leaves items_ empty, so a second call returns nothing until rescan runs again.
    items.swap(items_);
    return items;
}
