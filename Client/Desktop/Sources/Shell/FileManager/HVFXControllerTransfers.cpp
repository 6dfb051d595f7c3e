#include "Client/Desktop/Sources/Shell/FileManager/HVFXControllerTransfers.h"

#include "Client/Desktop/Sources/Shell/FileManager/HVFXSessionTask.h"
#include "Client/Desktop/Sources/Shell/FileManager/HVFXTemporaryFolders.h"
#include "RizuDuvadudova/YLog.h"

namespace {

const char* const kTransfersTag = "FXController";

} // namespace

HVFXControllerTransfers::HVFXControllerTransfers(const void* logContext) : logContext_(logContext) {}

HVFXControllerTransfers::~HVFXControllerTransfers() = default;

void HVFXControllerTransfers::setUp(HVPFileClient* client, HVFXTransferClient* transfers)
{
    if (transfers) {
        transfers_ = transfers;
    } else {
        ownTransfers_ = std::make_unique<HVFXFileClientTransfers>(client);
        transfers_ = ownTransfers_.get();
    }
}

YResult HVFXControllerTransfers::makeConnectionFolder(const std::string& serverUid, const std::string& base)
{
    YResult made = HVFXTemporaryFolders::makeConnectionFolder(serverUid, base, &connectionFolder_);
    if (made == 0)
        YLog(kTransfersTag, logContext_, kYLogLevelDebug, "creating connection temp folder: [%s].",
             connectionFolder_.c_str());
    else
        YLog(kTransfersTag, logContext_, kYLogLevelWarn, "temp folder [%s] creation error: %s.",
             base.empty() ? "HVFT_" : base.c_str(), YResultMessage(made));
    return made;
}

std::string HVFXControllerTransfers::makeTaskFolder(YResult* made)
{
    std::string folder;
    *made = connectionFolder_.empty() ? kYResultFail
                                      : HVFXTemporaryFolders::makeTaskFolder(connectionFolder_, &folder);
    if (*made == 0) {
        YLog(kTransfersTag, logContext_, kYLogLevelDebug, "creating task temp folder: [%s].", folder.c_str());
        return folder;
    }
    YLog(kTransfersTag, logContext_, kYLogLevelWarn, "temp folder [%s] creation error: %s.",
         connectionFolder_.c_str(), YResultMessage(*made));
    return "";
}

void HVFXControllerTransfers::removeConnectionFolder()
{
    if (connectionFolder_.empty()) return;
    YLog(kTransfersTag, logContext_, kYLogLevelInfo, "removing connection temp folder: [%s].",
         connectionFolder_.c_str());
    YResult removed = HVFXTemporaryFolders::removeFolder(connectionFolder_);
    if (removed != 0)
        YLog(kTransfersTag, logContext_, kYLogLevelWarn, "connection temp folder [%s] remove error: %s.",
             connectionFolder_.c_str(), YResultMessage(removed));
}

YSmartPtr<HVFXTask> HVFXControllerTransfers::sendTask(const YArray* localPaths, const YString* remoteFolder)
{
    return YMake<HVFXSessionTask>(true, transfers_, localPaths, remoteFolder, kHVFXSessionOrdinary);
}

YSmartPtr<HVFXTask> HVFXControllerTransfers::receiveTask(const YArray* remotePaths,
                                                         const YString* localFolder, int32_t kind)
{
    YSmartPtr<HVFXTask> task = YMake<HVFXSessionTask>(false, transfers_, remotePaths, localFolder, kind);
    if (kind == kHVFXSessionQuickLook) quickLookTask_ = task;
    if (kind == kHVFXSessionOpen) openTask_ = task;
    return task;
}

void HVFXControllerTransfers::expectFiles(int32_t kind, YArray* localPaths)
{
    if (kind == kHVFXSessionQuickLook) quickLookFiles_ = localPaths;
    if (kind == kHVFXSessionOpen) filesToOpen_ = localPaths;
}

bool HVFXControllerTransfers::takeFetch(const HVFXTask* task, YSmartPtr<YArray>* files, bool* quickLook)
{
    *quickLook = task == quickLookTask_.get();
    if (!*quickLook && task != openTask_.get()) return false;
    *files = *quickLook ? quickLookFiles_ : filesToOpen_;
    (*quickLook ? quickLookTask_ : openTask_) = nullptr;
    (*quickLook ? quickLookFiles_ : filesToOpen_) = nullptr;
    return true;
}

void HVFXControllerTransfers::forgetFetches()
{
    quickLookTask_ = nullptr;
    openTask_ = nullptr;
}
