#pragma once
// The local folder a Dropbox file storage keeps in step: its path, the names the sync leaves out
// (the state file, the temporary files of whole-file replacement and the names the user
// excluded), the items the last scan found that the cloud has not named yet, and the way from a
// cloud path to the item's path in the folder, refused when it would leave the folder or pass
// through a symbolic link inside it.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

#include <map>
#include <string>

// Temporary files of whole-file replacement start with this; the scan skips them.
inline constexpr const char* kYDropboxLocalFolderTemporaryPrefix = ".hvcloudsync.";

class YDropboxLocalFolder {
public:
    struct Item {
        YSmartPtr<YString> path;
        bool isDirectory = false;
    };
    // Keyed by the precomposed relative path; the path as found on disk in the item.
    using Items = std::map<std::string, Item>;

    YDropboxLocalFolder();

    void setPath(const YString* path) { path_ = const_cast<YString*>(path); }
    YString* path() const { return path_.get(); }
    // The folder's state file; null without a folder.
    YSmartPtr<YString> stateFilePath(const char* name) const;
    void setExcludedNames(const YArray* names);
    bool isExcludedName(const YString* name) const;

    // The item's path in the folder, or null when the relative path would leave it or pass
    // through a symbolic link inside it.
    YSmartPtr<YString> localPathOf(const YString* path) const;
    // "/" and the precomposed relative path.
    static YSmartPtr<YString> cloudPathOf(const YString* path);
    static std::string keyOf(const YString* path);

    // Forgets the items found before and finds the folder's files and folders again, but for the
    // excluded names.
    void rescan();
    // The cloud named the item: it is no longer only local.
    void forget(const YString* path) { items_.erase(keyOf(path)); }
    // The items only local, handed over once.
    Items takeItems();

private:
    YSmartPtr<YString> path_;
    YSmartPtr<YArray> excluded_;
    Items items_;
};
