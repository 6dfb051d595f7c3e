#include "Client/Desktop/Sources/Shell/FileManager/HVFXController.h"

#include "Client/Desktop/Sources/Shell/FileManager/HVFXSharesTask.h"
#include "Client/Desktop/Sources/Shell/HVServerConnection.h"
#include "Engine/HVP/Client/FileClient/HVPFileClient.h"
#include "Engine/HVP/FT/HVPFileManagerAsync.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YFileManager.h"
#include "RizuDuvadudova/YLocalizedString.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSystemDirectories.h"
#include "ZoduDideruz/AppServices/YDeviceInfo.h"

const YClassName HVFXController::kClassName = "HVFXController";

namespace {

const char* const kControllerTag = "FXController";

YSmartPtr<YString> controllerKey(const char* text)
{
    return YString::stringWithUTF8String(text);
}

} // namespace

YObject* HVFXController::create()
{
    return new HVFXController();
}

void HVFXController::registerClass()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    if (factory->indexOfClass(true, kClassName) == YNotFound)
        factory->registerImplementation(kClassName, MHVFXController::kClassName, &HVFXController::create, 0);
}

HVFXController::HVFXController() = default;

HVFXController::~HVFXController()
{
    YLog(kControllerTag, this, kYLogLevelDebug, "destructor.");
    if (!cleanedUp_ && local_) tearDown();
}

void* HVFXController::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == MHVFXController::kClassName)
        return const_cast<MHVFXController*>(static_cast<const MHVFXController*>(this));
    return YObject::cast(name);
}

void HVFXController::setUp(HVServerConnection* connection, YObject* fileClient, RFBServerSettings* settings)
{
    HVPFileClient* client = YCastPtr<HVPFileClient>(fileClient);
    if (!client) {
        YLog(kControllerTag, this, kYLogLevelWarn, "no file client.");
        return;
    }
    start(connection, client, settings, Options());
    showWindow();
}

void HVFXController::start(HVServerConnection* owner, HVPFileClient* client, HVCommonSettings* settings,
                           const Options& options)
{
    owner_ = owner;
    remoteClient_ = client;
    remoteSettings_ = settings;
    localManager_ = YMake<HVPFileManagerAsync>(YFileManager::defaultManager().get());
    transfers_.setUp(client, options.transfers);
    YSmartPtr<YString> uid = settings ? settings->serverUid() : nullptr;
    transfers_.makeConnectionFolder(uid ? uid->UTF8String() : "", options.temporaryBase);
    local_ = YMake<HVFXPane>(true, localManager_.get(), YString::stringWithUTF8String("/").get(), this);
    remote_ = YMake<HVFXPane>(false, client,
                              HVFXTask::separatorForCode(client ? client->capabilities() : 0).get(), this);
    bridge_ = std::make_unique<HVFXWindowControllerBridge>(this, options.window);
    if (!options.mountTable.empty()) bridge_->setVolumeSources(options.mountTable, options.labelFolder);
    updateLocalShares();
    updateRemoteShares();
}

void HVFXController::cleanup()
{
    if (cleanedUp_) return;
    YSmartPtr<HVFXController> hold(this);
    tearDown();
}

void HVFXController::tearDown()
{
    YLog(kControllerTag, this, kYLogLevelInfo, "cleanup.");
    cleanedUp_ = true;
    if (bridge_) bridge_->close();
    cancelAllTasks();
    if (localManager_) localManager_->stop();
    stopEventTimer();
    transfers_.removeConnectionFolder();
}

void HVFXController::showWindow()
{
    if (bridge_) bridge_->show();
}

void HVFXController::windowClosed()
{
    YLogAction(kControllerTag, this, "window closed.");
    // The closing ends a session that has no viewer of its own (file transfer only); a session
    // with a viewer goes on without its file manager window.
    if (owner_ && !owner_->viewer()) owner_->viewerClosed(nullptr);
}

// Navigation -------------------------------------------------------------------------------

HVFXPane* HVFXController::leaving(bool local)
{
    cancelSizeTask(local);
    return paneOf(local);
}

void HVFXController::localSelectPath(uint64_t item)
{
    if (!leaving(true)->selectPathItem(item)) updateLocalShares();
}

void HVFXController::remoteSelectPath(uint64_t item)
{
    if (!leaving(false)->selectPathItem(item)) updateRemoteShares();
}

void HVFXController::localReload()
{
    if (!local_->reload()) updateLocalShares();
}

void HVFXController::remoteReload()
{
    if (!remote_->reload()) updateRemoteShares();
}

void HVFXController::toggleShowHidden()
{
    showHidden_ = !showHidden_;
    local_->setShowHidden(showHidden_);
    remote_->setShowHidden(showHidden_);
}

void HVFXController::updateLocalShares()
{
    YLog(kControllerTag, this, kYLogLevelInfo, "local: updating shares.");
    YSmartPtr<YArray> shares =
        HVFXLocalShares::shares(bridge_->localVolumes(), YSystemDirectories::instance().get());
    local_->setShares(shares.get());
    bridge_->updateControls();
}

void HVFXController::updateRemoteShares()
{
    YLog(kControllerTag, this, kYLogLevelInfo, "remote: updating shares.");
    remote_->busy = true;
    bridge_->updateControls();
    runTask(YMake<HVFXSharesTask>(remoteClient_.get()).get(), false);
}

// Queries ----------------------------------------------------------------------------------

YSmartPtr<YString> HVFXController::localTitle() const
{
    YSmartPtr<YDeviceInfo> info = YDeviceInfo::sharedInfo();
    YSmartPtr<YString> name = info ? info->computerName() : nullptr;
    return name ? name : YString::stringWithUTF8String("");
}

YSmartPtr<YString> HVFXController::remoteTitle() const
{
    YSmartPtr<YString> name = remoteSettings_ ? remoteSettings_->name() : nullptr;
    return name ? name : YString::stringWithUTF8String("");
}

bool HVFXController::canSendToRemote() const
{
    return local_->isInFolder() && remote_->isInFolder() && !local_->selection.empty() && !local_->busy &&
           !remote_->busy;
}

bool HVFXController::canReceiveFromRemote() const
{
    return local_->isInFolder() && remote_->isInFolder() && !remote_->busy && !remote_->selection.empty();
}

bool HVFXController::canDropOnRemote(int64_t row) const
{
    if (remote_->busy) return false;
    if (row < 0) return remote_->isInFolder();
    if (static_cast<uint64_t>(row) >= remote_->rows->count()) return false;
    return YCastPtr<YDictionary>(remote_->rows->objectAtIndex(static_cast<uint64_t>(row)))
        ->boolForKey(controllerKey("isDir").get());
}

bool HVFXController::canActOn(const HVFXPane* pane) const
{
    return pane->isInFolder() && !pane->selection.empty() && !pane->busy;
}

// What the panes tell -----------------------------------------------------------------------

void HVFXController::paneRowsChanged(HVFXPane* pane, const std::set<uint64_t>& selection, bool scroll)
{
    if (!bridge_) return;
    if (pane->isLocal)
        bridge_->updateLocalItems(selection, scroll);
    else
        bridge_->updateRemoteItems(selection, scroll);
}

void HVFXController::paneControlsChanged(HVFXPane*)
{
    if (bridge_) bridge_->updateControls();
}

void HVFXController::paneStartedTask(HVFXPane* pane, HVFXTask* task)
{
    addTask(task, pane->isLocal);
}

void HVFXController::rowsOfPaneChanged(HVFXPane* pane, bool scroll)
{
    paneRowsChanged(pane, pane->selection, scroll);
}

void HVFXController::updateItem(const HVFXPane* pane, uint64_t row)
{
    if (pane->isLocal)
        bridge_->updateLocalItem(row);
    else
        bridge_->updateRemoteItem(row);
}

// Sizes ------------------------------------------------------------------------------------

void HVFXController::applySizes(bool local, const YDictionary* results)
{
    HVFXPane* pane = paneOf(local);
    if (!results || !pane->isInFolder()) return;
    for (uint64_t i = 0; i < pane->rows->count(); ++i) {
        YSmartPtr<YString> path = pane->rowPath(i);
        YDictionary* result = path ? YCastPtr<YDictionary>(results->objectForKey(path.get())) : nullptr;
        if (!result) continue;
        YMutableDictionary* row = YCastPtr<YMutableDictionary>(pane->rows->objectAtIndex(i));
        row->setObjectForKey(
            YNumber::numberWithBool(result->boolForKey(controllerKey("isRunning").get())).get(),
            controllerKey("isSizeNotReady").get());
        if (result->longLongForKey(controllerKey("status").get()) != 0) {
            row->setObjectForKey(YString::stringWithUTF8String("").get(), controllerKey("sizeString").get());
        } else if (result->objectForKey(controllerKey("bytes").get())) {
            int64_t bytes = result->longLongForKey(controllerKey("bytes").get());
            row->setObjectForKey(YNumber::numberWithLongLong(bytes).get(), controllerKey("dirSize").get());
            row->setObjectForKey(HVRemoteConnectionInfo::sizeString(static_cast<uint64_t>(bytes)).get(),
                                 controllerKey("sizeString").get());
        }
    }
    pane->resort();
}

void HVFXController::cancelSizeTask(bool local)
{
    YSmartPtr<HVFXStatsTask> task = sizeTaskOf(local);
    if (!task) return;
    // The state handler applies what was counted and forgets the task.
    task->cancel(false);
    sizeTaskOf(local) = nullptr;
}
