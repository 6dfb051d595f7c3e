#pragma once
// Where the server list keeps its files: the entry file store over the servers folder, chosen by
// the synchronisation method (the product cloud, else a plain local folder), whether that store
// is in step with the cloud, and the device storage of the settings that stay on this computer.

#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class YCloudFileStorage;
class YFileStorage;

class HVServerListStorage {
public:
    HVServerListStorage();
    ~HVServerListStorage();
    // Either folder may be null: no device file is then kept, and the entry file store gets no
    // local folder.
    void open(const YString* serversFolder, const YString* deviceSettingsFolder);

    YCloudFileStorage* entryStore() const { return entryStore_; }
    YFileStorage* deviceStorage() const { return deviceStorage_; }
    int32_t syncMethod() const { return syncMethod_; }

    // A new entry file store for the method: any but 0 asks for the product cloud's, and a plain
    // folder storage stands in when there is none.
    YCloudFileStorage* makeEntryStore(int32_t method);
    // Puts the new store on the servers folder with the names it leaves out; it is not in step yet.
    void prepareEntryStore();
    void dropEntryStore();

    bool isInStep() const { return inStep_; }
    void setInStep() { inStep_ = true; }

private:
    YSmartPtr<YString> serversFolder_;
    YSmartPtr<YCloudFileStorage> entryStore_;
    YSmartPtr<YFileStorage> deviceStorage_;
    int32_t syncMethod_ = 0;
    bool inStep_ = false;
};
