#pragma once
// The servers folder as a plain local store of named files (cloud file storage kind 0, never
// synchronised): the entry file store of the server list when synchronisation is off. Names are relative names used as they are (a cloud store
// mirrors the same names), so a name must be one file name of the folder itself: names that
// are empty, made only of dots, or hold "/" or NUL are refused (-5) and never reach the file
// system. Writes replace a file whole through a temporary file in the folder, whose name
// starts with ".%hvtmp" and which the listing leaves out, as it does the excluded names.
// Used on the main thread.

#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudFileStorage.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

class YData;

class HVServerFolderStorage : public YCloudFileStorage {
    Y_DECLARE_CLASS_NAME()
public:
    HVServerFolderStorage() = default;
    void* cast(YClassName name) const override;

    // Kind 0 only; never enabled, so its state is always 0 and it raises no events.
    bool setServerKind(YCloudFileStorageServerKind kind) override { return kind == kYCloudFileStorageServerNone; }
    YCloudFileStorageServerKind serverKind() const override { return kYCloudFileStorageServerNone; }
    bool isAvailable() const override { return true; }
    YResult setEnabled(bool, const YString*) override { return 0; }
    bool isEnabled() const override { return false; }
    YCloudFileStorageSyncState syncState() override { return kYCloudFileStorageSyncOff; }
    void setAuxiliaryObjects(YObject*, YObject*) override {}
    void setCloudConnection(HVGSConnection*) override {}

    // Keeps the folder, creating it for the user alone with its missing parents (an existing one
    // others may use is narrowed); 0, or the file manager's failure.
    YResult setLocalPath(const YString* folder) override;
    YSmartPtr<YString> localPath() const { return folder_; }
    // Names that listings skip.
    void setExcludedNames(const YArray* names) override;

    // 0 when every byte is stored; -5 for a refused name or no folder, -1 for no data, else the
    // failing step's code. A folder at the name stays (-503).
    YResult storeData(const YData* data, const YString* name) override;
    // The whole file, or null (refused name, no file, a folder, unreadable).
    YSmartPtr<YData> contentsOfFile(const YString* name) override;
    // The regular files of the folder (".", "/" or ""; other paths give null), excluded names and
    // temporary files left out, in listing order; null when the folder cannot be read.
    YSmartPtr<YArray> contentsOfDirectory(const YString* path) override;
    // 0, also when nothing is there; -5 for a refused name; -8 when a folder is there (it stays).
    YResult removeItem(const YString* name) override;

    // Empty, only dots, or holding "/" or NUL.
    static bool isRefusedName(const YString* name);

private:
    YSmartPtr<YString> pathForName(const YString* name) const;
    bool isExcluded(const YString* name) const;

    YSmartPtr<YString> folder_;
    YSmartPtr<YArray> excluded_;
};
