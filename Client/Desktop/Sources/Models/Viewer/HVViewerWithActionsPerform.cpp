// The named actions of the viewer. Each table compares the action by its text; a parameter of
// another class than the action takes, or none where one is needed, makes it do nothing (the
// player actions still refresh the player).

#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"

#include "Client/Desktop/Sources/Models/Settings/HVKeyMapper.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/ServerList/HVCloudSettings.h"
#include "Engine/ServerList/HVPSettings.h"
#include "Engine/RemoteConnection/MHVPlaybackControl.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>
#include <string>

namespace {

const char* const kHVViewerWithActionsPerformTag = "ViewerA";

struct FileTransferConnectorSlot {
    const void* owner = nullptr;
    HVViewerWithActions::FileTransferConnector connector;
};

// Main thread only, as every action.
FileTransferConnectorSlot& fileTransferConnectorSlot()
{
    static FileTransferConnectorSlot slot;
    return slot;
}

} // namespace

void HVViewerWithActions::setFileTransferConnector(const void* owner, FileTransferConnector connector)
{
    fileTransferConnectorSlot() = FileTransferConnectorSlot{owner, std::move(connector)};
}

void HVViewerWithActions::clearFileTransferConnector(const void* owner)
{
    if (fileTransferConnectorSlot().owner == owner) fileTransferConnectorSlot() = FileTransferConnectorSlot{};
}

HVCommonSettings* HVViewerWithActions::fileTransferSettings(HVCommonSettings* settings)
{
    if (YCastPtr<HVPSettings>(settings)) return settings;
    HVCloudSettings* cloud = YCastPtr<HVCloudSettings>(settings);
    YSmartPtr<YMutableArray> subsettings = cloud ? cloud->subsettings() : nullptr;
    for (uint64_t i = 0; subsettings && i < subsettings->count(); ++i)
        if (HVPSettings* hvp = YCastPtr<HVPSettings>(subsettings->objectAtIndex(i))) return hvp;
    return nullptr;
}

void HVViewerWithActions::openFileTransfer()
{
    HVCommonSettings* settings = fileTransferSettings(delegate_ ? delegate_->settings() : nullptr);
    const FileTransferConnector& connector = fileTransferConnectorSlot().connector;
    if (!settings || !connector) {
        YLog(kHVViewerWithActionsPerformTag, this, kYLogLevelInfo, "no VESK computer to transfer files with.");
        return;
    }
    // The settings stay alive while the file manager's session is set up from them.
    YSmartPtr<HVCommonSettings> hold(settings);
    connector(settings);
}

void HVViewerWithActions::performAction(const char* action, YObject* param)
{
    performAction(YStr(action).get(), param);
}

void HVViewerWithActions::performAction(const YString* action, YObject* param)
{
    const std::string text = action ? action->UTF8String() : std::string("NULL");
    YLogAction(kHVViewerWithActionsPerformTag, this, "%s.", text.c_str());
    if (action && (performModeAction(text) || performSessionAction(text, param) || performPlaybackAction(text, param)))
        return;
    YLog(kHVViewerWithActionsPerformTag, this, kYLogLevelWarn, "unknown action: %s.", text.c_str());
}

bool HVViewerWithActions::performModeAction(std::string_view name)
{
    if (name == "observeModeToggle") {
        const bool wasObserving = isObserveMode();
        if (delegate_) delegate_->setObserveMode(!wasObserving);
        updateViewerSettings(!wasObserving);
        // A session that forces observing keeps it; only a real switch shows the notifier.
        if (!wasObserving && isObserveMode() && !isObserveOnly()) showObservingNotifier();
    } else if (name == "observeMode") {
        if (delegate_) delegate_->setObserveMode(true);
        updateViewerSettings(true);
        showObservingNotifier();
    } else if (name == "controlMode") {
        if (delegate_) delegate_->setObserveMode(false);
        updateViewerSettings(false);
    } else if (name == "zoomActual" || name == "zoomFit") {
        // The concrete viewer zooms its renderer view.
    } else if (name == "screenLock") {
        requestScreenLock();
    } else if (name == "screenUnlock") {
        unlockScreen();
    } else if (name == "connectionInfoShow" || name == "connectionInfoHide") {
        isConnectionInfoShown_ = name == "connectionInfoShow";
        updateModels();
    } else {
        return false;
    }
    return true;
}

bool HVViewerWithActions::performSessionAction(std::string_view name, YObject* param)
{
    MHVViewerDelegate* d = delegate_;
    YNumber* number = YCastPtr<YNumber>(param);
    YString* string = YCastPtr<YString>(param);
    HVRemoteConnection* session = d ? d->remoteConnection() : nullptr;
    if (name == "clipboardAutosyncToggle" || name == "clipboardAutosyncEnable" || name == "clipboardAutosyncDisable") {
        if (d && name == "clipboardAutosyncToggle") d->toggleClipboardAutoSync();
        if (d && name != "clipboardAutosyncToggle") d->setClipboardAutoSync(name == "clipboardAutosyncEnable");
        updateModels();
    } else if (name == "clipboardSend") {
        if (d) d->sendClipboard();
    } else if (name == "clipboardGet") {
        if (d) d->getClipboard();
    } else if (name == "screenshot") {
        if (d) d->takeScreenshot();
    } else if (name == "recordingStart") {
        if (d) d->startRecording();
    } else if (name == "recordingStop") {
        if (d) d->stopRecording();
    } else if (name == "hideLocalCursorToggle") {
        if (d) d->toggleHideLocalCursor();
    } else if (name == "alwaysShowCursorToggle") {
        if (d) d->toggleAlwaysShowCursor();
    } else if (name == "displaySelect") {
        if (d && number) d->setDisplay(number->longLongValue());
    } else if (name == "displayModeSelect") {
        YDictionary* mode = YCastPtr<YDictionary>(param);
        YSmartPtr<YNumber> display = mode ? mode->numberForKey(YStr("displayNum").get()) : nullptr;
        YSmartPtr<YNumber> identifier = mode ? mode->numberForKey(YStr("modeID").get()) : nullptr;
        if (d && display && identifier) d->setDisplayMode(display->longLongValue(), identifier->longLongValue());
    } else if (name == "scaleSet") {
        if (d && string) {
            d->setRDPScale(string);
            updateViewerSettings(isObserveMode());
        }
    } else if (name == "bppSet") {
        if (d && number) d->setBPP(number->intValue());
    } else if (name == "appleQualitySet") {
        if (d && string) d->setAppleQuality(string);
    } else if (name == "veskQualitySet") {
        if (d && string) d->setVESKQuality(string);
    } else if (name == "serverScalingToggle") {
        if (d) d->toggleAppleServerScaling();
    } else if (name == "serverOSSet") {
        if (d && string) d->setServerOS(string);
    } else if (name == "forceQuitSequenceSend" || name == "cadSequenceSend") {
        if (session) session->sendShortcut(YStr(name == "cadSequenceSend" ? "ctrlaltdel" : "force_quit").get(), nullptr);
    } else if (name == "soundToggle") {
        if (d) d->toggleSound();
        updateModels();
    } else if (name == "keyboardModeSet") {
        YSmartPtr<HVKeyMapper> mapper = number && d ? HVKeyMapper::sharedMapper() : nullptr;
        if (mapper) mapper->setMode(d->keyboardProfile(), number->intValue());
        updateModels();
        updateWindowTitle();
    } else if (name == "fileTransfer") {
        openFileTransfer();
    } else if (name == "autofocusSet") {
        if (number) setAutofocusEnabled(number->boolValue());
        updateModels();
    } else {
        return false;
    }
    return true;
}

bool HVViewerWithActions::performPlaybackAction(std::string_view name, YObject* param)
{
    static constexpr std::string_view kPlayerActions[] = {"play",    "pause",      "playPauseToggle", "speedDown",
                                                          "speedUp", "volumeDown", "volumeUp",        "volumeSet"};
    if (std::find(std::begin(kPlayerActions), std::end(kPlayerActions), name) == std::end(kPlayerActions)) return false;
    MHVPlaybackControl* player = playbackControl();
    YNumber* number = YCastPtr<YNumber>(param);
    if (name == "speedDown" || name == "speedUp") {
        if (delegate_ && name == "speedDown") delegate_->playbackSpeedDown();
        if (delegate_ && name == "speedUp") delegate_->playbackSpeedUp();
    } else if (player) {
        if (name == "play") player->play();
        if (name == "pause") player->pause();
        if (name == "playPauseToggle" && !(delegate_ && delegate_->recordingEnded())) {
            if (player->isPlaying())
                player->pause();
            else
                player->play();
        }
        if (name == "volumeDown") player->setVolume(std::max(0.0, player->volume() - 0.1));
        if (name == "volumeUp") player->setVolume(std::min(1.0, player->volume() + 0.1));
        if (name == "volumeSet" && number) player->setVolume(number->doubleValue());
    }
    updatePlayer(true);
    return true;
}
