#pragma once
// The file manager's copies between the panes: the transfer sessions they run on (the file
// client's own, or those a test hands in), the connection's private folder with a folder of its
// own for every Quick Look or Open, and the one Quick Look and one Open fetch in flight with the
// local copies each brings. Main thread only.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXTransferClient.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <memory>
#include <string>

class HVPFileClient;

class HVFXControllerTransfers {
public:
    // `logContext` is the object the log lines name.
    explicit HVFXControllerTransfers(const void* logContext);
    ~HVFXControllerTransfers();

    // `transfers` null: the sessions of `client`, which is not retained.
    void setUp(HVPFileClient* client, HVFXTransferClient* transfers);
    // The connection's private folder below `base` (empty: the runtime or temporary folder).
    YResult makeConnectionFolder(const std::string& serverUid, const std::string& base);
    const std::string& connectionFolder() const { return connectionFolder_; }
    // A fresh folder inside the connection's for one fetch, or empty with the cause in *made.
    std::string makeTaskFolder(YResult* made);
    void removeConnectionFolder();

    // An unstarted copy of local paths into a remote folder.
    YSmartPtr<HVFXTask> sendTask(const YArray* localPaths, const YString* remoteFolder);
    // An unstarted copy of remote paths into a local folder; a Quick Look or Open one becomes
    // that kind's fetch in flight, in place of the one before.
    YSmartPtr<HVFXTask> receiveTask(const YArray* remotePaths, const YString* localFolder, int32_t kind);
    // The local copies the fetch of that kind brings.
    void expectFiles(int32_t kind, YArray* localPaths);
    // A finished copy: when it was the Quick Look's or the Open's fetch, that fetch is over and
    // its files and kind are handed out; false for any other copy.
    bool takeFetch(const HVFXTask* task, YSmartPtr<YArray>* files, bool* quickLook);
    // The fetches in flight forgotten, as the clean-up cancels them.
    void forgetFetches();

    HVFXTask* quickLookTask() const { return quickLookTask_.get(); }
    HVFXTask* openTask() const { return openTask_.get(); }

private:
    const void* logContext_;
    std::unique_ptr<HVFXTransferClient> ownTransfers_;
    HVFXTransferClient* transfers_ = nullptr;
    std::string connectionFolder_;
    YSmartPtr<HVFXTask> quickLookTask_;
    YSmartPtr<YArray> quickLookFiles_;
    YSmartPtr<HVFXTask> openTask_;
    YSmartPtr<YArray> filesToOpen_;
};
