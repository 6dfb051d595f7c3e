#pragma once
// A local folder kept in step with a folder in the cloud. Callers read and write files of the
// folder through the storage, which records their changes and sends them later, one request at
// a time (deletions before writes, each kind in recorded order); cloud changes arrive as events
// with paths relative to the folder (a local write raises none). Main thread only; the mutex
// guards the answer of syncState.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YString.h"

#include <mutex>

class HVGSConnection;

using YCloudFileStorageServerKind = int32_t;
inline constexpr YCloudFileStorageServerKind kYCloudFileStorageServerNone = 0;
inline constexpr YCloudFileStorageServerKind kYCloudFileStorageServerDropbox = 2;
inline constexpr YCloudFileStorageServerKind kYCloudFileStorageServerProductCloud = 3;

using YCloudFileStorageSyncState = int32_t;
inline constexpr YCloudFileStorageSyncState kYCloudFileStorageSyncOff = 0;
inline constexpr YCloudFileStorageSyncState kYCloudFileStorageSyncWaitingForSession = 1;
inline constexpr YCloudFileStorageSyncState kYCloudFileStorageSyncSynchronising = 2;
inline constexpr YCloudFileStorageSyncState kYCloudFileStorageSyncInStep = 3;

class YCloudFileStorage : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // The first implementation registered under this class's name that accepts the kind, or null.
    static YSmartPtr<YCloudFileStorage> storageForKind(YCloudFileStorageServerKind kind);

    virtual bool setServerKind(YCloudFileStorageServerKind kind) = 0;
    virtual YCloudFileStorageServerKind serverKind() const = 0;
    virtual bool isAvailable() const = 0;
    // Starts or stops synchronisation; always 0.
    virtual YResult setEnabled(bool enabled, const YString* bearerToken) = 0;
    virtual bool isEnabled() const = 0;
    // Names skipped when the local folder is scanned.
    virtual void setExcludedNames(const YArray* names) = 0;
    virtual YResult setLocalPath(const YString* path) = 0;
    // Writes the file (relative path) and records it as changed.
    virtual YResult storeData(const YData* data, const YString* path) = 0;
    virtual YSmartPtr<YData> contentsOfFile(const YString* path) = 0;
    virtual YSmartPtr<YArray> contentsOfDirectory(const YString* path) = 0;
    // Removes the item and records the deletion.
    virtual YResult removeItem(const YString* path) = 0;
    virtual YCloudFileStorageSyncState syncState() = 0;
    virtual void setAuxiliaryObjects(YObject* first, YObject* second) = 0;
    virtual void setCloudConnection(HVGSConnection* connection) = 0;

    // (storage, relative path).
    YCallback<YCloudFileStorage*, YString*> fileAdded;
    YCallback<YCloudFileStorage*, YString*> fileUpdated;
    YCallback<YCloudFileStorage*, YString*> fileRemoved;
    // (storage, code, text).
    YCallback<YCloudFileStorage*, int32_t, YString*> error;
    YCallback<YCloudFileStorage*> stateChanged;

protected:
    YCloudFileStorage() = default;

    std::recursive_mutex mutex_;
};
