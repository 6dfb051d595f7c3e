#pragma once
// The servers folder as a plain local store of named files: the entry file store of the server
// list when synchronisation is off. Names are relative names used as they are (a cloud store
// mirrors the same names), so a name must be one file name of the folder itself: names that
// are empty, made only of dots, or hold "/" or NUL are refused (-5) and never reach the file
// system. Writes replace a file whole through a temporary file in the folder, whose name
// starts with ".%hvtmp" and which the listing leaves out, as it does the excluded names.
// Used on the main thread.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class YData;

class HVServerFolderStorage : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVServerFolderStorage() = default;
    void* cast(YClassName name) const override;

    // Keeps the folder, creating it for the user alone with its missing parents (an existing one
    // others may use is narrowed); 0, or the file manager's failure.
    YResult setLocalPath(const YString* folder);
    YSmartPtr<YString> localPath() const { return folder_; }
    // Names that listings skip.
    void setExcludedNames(const YArray* names);

    // 0 when every byte is stored; -5 for a refused name or no folder, -1 for no data, else the
    // failing step's code. A folder at the name stays (-503).
    YResult storeData(const YData* data, const YString* name);
    // The whole file, or null (refused name, no file, a folder, unreadable).
    YSmartPtr<YData> contentsOfFile(const YString* name) const;
    // The regular files of the folder ("." only; other paths give null), excluded names and
    // temporary files left out, in listing order; null when the folder cannot be read.
    YSmartPtr<YArray> contentsOfDirectory(const YString* path) const;
    // 0, also when nothing is there; -5 for a refused name; -8 when a folder is there (it stays).
    YResult removeItem(const YString* name);

    // Empty, only dots, or holding "/" or NUL.
    static bool isRefusedName(const YString* name);

private:
    YSmartPtr<YString> pathForName(const YString* name) const;
    bool isExcluded(const YString* name) const;

    YSmartPtr<YString> folder_;
    YSmartPtr<YArray> excluded_;
};
