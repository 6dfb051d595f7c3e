#include "Client/Desktop/Sources/Models/Viewer/HVViewerWithActions.h"

#include "Engine/Clipboard/HVClipboard.h"
#include "Engine/Clipboard/HVPasteboard.h"
#include "Engine/Clipboard/HVPasteboardManager.h"
#include "Engine/RemoteConnection/HVRemoteConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "Engine/RemoteConnection/MHVPlaybackControl.h"
#include "Engine/RemoteConnection/MHVScreenLocking.h"
#include "Engine/RemoteConnection/MHVViewResize.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTimer.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

const YClassName HVViewerWithActions::kClassName = "HVViewerWithActions";

namespace {

const char* const kHVViewerWithActionsTag = "ViewerA";
constexpr YIntSize kHVViewerWithActionsDefaultSize{1024, 768};
// Larger than any screen; keeps the truncation to integers defined.
constexpr float kHVViewerWithActionsLargestSide = 1.0e6f;

bool viewerSetting(const char* key)
{
    YSmartPtr<YAppSettings> settings = YAppSettings::sharedSettings();
    return settings && YAppSettings::boolForKey(settings.get(), YStr(key).get());
}

template <class Interface> Interface* sessionInterface(MHVViewerDelegate* delegate)
{
    HVRemoteConnection* session = delegate ? delegate->remoteConnection() : nullptr;
    return session ? static_cast<Interface*>(session->cast(Interface::kClassName)) : nullptr;
}

} // namespace

HVViewerWithActions::HVViewerWithActions(MHVViewerDelegate* delegate) : delegate_(delegate)
{
    YLog(kHVViewerWithActionsTag, this, kYLogLevelDebug, "constructor.");
    isInputLockIndicatorEnabled_ = viewerSetting("isInputLockIndicatorEnabled");
    // Read once: later changes reach a viewer only through "autofocusSet".
    isAutofocusEnabled_ = viewerSetting("isViewerAutofocusEnabled");
}

HVViewerWithActions::~HVViewerWithActions()
{
    YLog(kHVViewerWithActionsTag, this, kYLogLevelDebug, "destructor.");
    stopTimers();
}

void* HVViewerWithActions::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (std::string_view(name) == "HVViewer") return self();
    return YObject::cast(name);
}

void HVViewerWithActions::setConnectionType(const YString* type)
{
    connectionType_ = const_cast<YString*>(type);
}

// --- Life cycle and timers.

void HVViewerWithActions::initViewer(bool observe)
{
    updateViewerSettings(observe);
    if (delegate_) delegate_->attachViewer(this);
    // Each new timer releases (after invalidating) the one it replaces.
    stopTimers();
    statisticsTimer_ = YTimer::scheduledTimer(YMakeSelectorMethod(this, &HVViewerWithActions::statisticsTimerFired).get(),
                                              true, nullptr, kStatisticsInterval);
    playerTimer_ = YTimer::scheduledTimer(YMakeSelectorMethod(this, &HVViewerWithActions::playerTimerFired).get(), true,
                                          nullptr, kPlayerInterval);
    recordingTimer_ = YTimer::scheduledTimer(YMakeSelectorMethod(this, &HVViewerWithActions::recordingTimerFired).get(),
                                             true, nullptr, kRecordingInterval);
}

void HVViewerWithActions::cleanup()
{
    YLog(kHVViewerWithActionsTag, this, kYLogLevelDebug, "cleanup.");
    if (delegate_) delegate_->detachViewer();
    delegate_ = nullptr;
    stopTimers();
}

void HVViewerWithActions::stopTimers()
{
    for (YSmartPtr<YTimer>* timer : {&statisticsTimer_, &playerTimer_, &recordingTimer_}) {
        if (*timer) (*timer)->invalidate();
        *timer = nullptr;
    }
}

bool HVViewerWithActions::isTimerRunning() const
{
    return statisticsTimer_ || playerTimer_ || recordingTimer_;
}

void HVViewerWithActions::statisticsTimerFired(YTimer*)
{
    if (!delegate_) return;
    if (HVRemoteConnectionInfo* info = delegate_->connectionInfo()) info->updateRates();
    if (isConnectionInfoShown_) updateConnectionInfo();
}

void HVViewerWithActions::playerTimerFired(YTimer*)
{
    if (!delegate_) return;
    if (isPlayingRecording()) updatePlayer(false);
}

void HVViewerWithActions::recordingTimerFired(YTimer*)
{
    if (!delegate_) return;
    updateRecControl();
}

// --- Window and settings.

void HVViewerWithActions::windowDidBecomeKey()
{
    if (!isAutofocusEnabled_ && delegate_) delegate_->viewerActivated();
}

void HVViewerWithActions::windowDidResignKey()
{
    if (delegate_) delegate_->viewerDeactivated();
}

void HVViewerWithActions::readAppSettings()
{
    isInputLockIndicatorEnabled_ = viewerSetting("isInputLockIndicatorEnabled");
    isDefaultSyncClipboard_ = viewerSetting("isDefaultSyncClipboard");
    const bool pause = viewerSetting("pauseViewerOnHide");
    if (!pause && pauseViewerOnHide_) {
        YLog(kHVViewerWithActionsTag, this, kYLogLevelDebug, "pause on hide switched to DISABLED, forcing viewer resume.");
        if (HVRemoteConnection* session = delegate_ ? delegate_->remoteConnection() : nullptr) session->resume();
    }
    pauseViewerOnHide_ = pause;
}

void HVViewerWithActions::windowShown()
{
    HVRemoteConnection* session = delegate_ ? delegate_->remoteConnection() : nullptr;
    if (!pauseViewerOnHide_ || !session) return;
    YLog(kHVViewerWithActionsTag, this, kYLogLevelDebug, "viewer window shown, resuming connection.");
    session->resume();
}

void HVViewerWithActions::windowHidden()
{
    HVRemoteConnection* session = delegate_ ? delegate_->remoteConnection() : nullptr;
    if (!pauseViewerOnHide_ || !session) return;
    YLog(kHVViewerWithActionsTag, this, kYLogLevelDebug, "viewer window hidden, pausing connection.");
    session->pause();
}

void HVViewerWithActions::viewerWindowClosed(YDictionary* windowState)
{
    if (delegate_) delegate_->viewerClosed(windowState);
}

void HVViewerWithActions::setRendererError(const YString* text)
{
    if (text) YLog(kHVViewerWithActionsTag, this, kYLogLevelWarn, "renderer view error: %s.", YUTF8OrEmpty(text));
    rendererError_ = const_cast<YString*>(text);
}

void HVViewerWithActions::setZoomControlStates(bool zoomActualEnabled, bool zoomFitEnabled)
{
    // The menus and the toolbar are made anew from the states: only a change is worth it.
    if (zoomActualEnabled == isZoomActualEnabled_ && zoomFitEnabled == isZoomFitEnabled_) return;
    isZoomActualEnabled_ = zoomActualEnabled;
    isZoomFitEnabled_ = zoomFitEnabled;
    updateModels();
}

// --- State.

YSmartPtr<RFBServerSettings> HVViewerWithActions::settings() const
{
    HVRemoteConnection* session = delegate_ ? delegate_->remoteConnection() : nullptr;
    return session ? session->settingsCopy() : nullptr;
}

bool HVViewerWithActions::isObserveMode() const
{
    return delegate_ && (delegate_->isObserving() || delegate_->isObserveOnly());
}

bool HVViewerWithActions::isObserveOnly() const
{
    return delegate_ && delegate_->isObserveOnly();
}

bool HVViewerWithActions::isPlayingRecording() const
{
    return delegate_ && delegate_->isPlayback();
}

int32_t HVViewerWithActions::keyboardMode() const
{
    return delegate_ ? delegate_->keyboardMode() : 0;
}

double HVViewerWithActions::recordingDuration() const
{
    if (!delegate_) return 0;
    const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    return now - delegate_->recordingStartTime();
}

MHVScreenLocking* HVViewerWithActions::screenLocking() const
{
    return sessionInterface<MHVScreenLocking>(delegate_);
}

MHVPlaybackControl* HVViewerWithActions::playbackControl() const
{
    return sessionInterface<MHVPlaybackControl>(delegate_);
}

MHVViewResize* HVViewerWithActions::viewResize() const
{
    return sessionInterface<MHVViewResize>(delegate_);
}

bool HVViewerWithActions::isScreenLockSupported() const
{
    MHVScreenLocking* locking = screenLocking();
    return locking && locking->isScreenLockingSupported();
}

bool HVViewerWithActions::canChangeScreenLock() const
{
    MHVScreenLocking* locking = screenLocking();
    return locking && locking->isScreenLockStateKnown() && !isScreenLockPending_;
}

bool HVViewerWithActions::isScreenLocked() const
{
    MHVScreenLocking* locking = screenLocking();
    return locking && locking->isScreenLocked();
}

bool HVViewerWithActions::isProvidingResizeHint() const
{
    MHVViewResize* resize = viewResize();
    return resize && resize->isProvidingResizeHint();
}

YIntSize HVViewerWithActions::resizeHint(int64_t oldWidth, int64_t oldHeight, int64_t newWidth, int64_t newHeight) const
{
    MHVViewResize* resize = viewResize();
    return resize ? resize->resizeHint(oldWidth, oldHeight, newWidth, newHeight) : YIntSize{newWidth, newHeight};
}

void HVViewerWithActions::setSize(int64_t width, int64_t height)
{
    YLog(kHVViewerWithActionsTag, this, kYLogLevelDebug, "setSize: %d x %d.", int(width), int(height));
    if (MHVViewResize* resize = viewResize()) resize->setSize(width, height);
}

int32_t HVViewerWithActions::closeDenialReason() const
{
    HVRemoteConnection* session = delegate_ ? delegate_->remoteConnection() : nullptr;
    return session ? session->closeDenialReason() : kCloseDenialNone;
}

// --- Reconnects.

void HVViewerWithActions::autoreconnectStarted(const YString*)
{
    if (!delegate_) return;
    YLog(kHVViewerWithActionsTag, this, kYLogLevelInfo, "autoreconnect: started.");
    if (HVRemoteConnectionInfo* info = delegate_->connectionInfo()) info->markReconnectStarted();
    isReconnecting_ = true;
}

void HVViewerWithActions::autoreconnectFinished()
{
    if (!delegate_) return;
    YLog(kHVViewerWithActionsTag, this, kYLogLevelInfo, "autoreconnect: finished.");
    if (HVRemoteConnectionInfo* info = delegate_->connectionInfo()) info->markReconnectFinished();
    isReconnecting_ = false;
}

// --- Screen lock.

void HVViewerWithActions::requestScreenLock()
{
    MHVScreenLocking* locking = screenLocking();
    if (!locking || locking->isScreenLocked()) return;
    requestLockMessage();
}

void HVViewerWithActions::lockScreenWithMessage(const YString* message)
{
    MHVScreenLocking* locking = screenLocking();
    if (!locking) return;
    locking->setScreenLocked(true, message && message->length() > 0 ? message : nullptr);
    isScreenLockPending_ = true;
    updateModels();
}

void HVViewerWithActions::cancelScreenLock()
{
    isScreenLockPending_ = false;
    updateModels();
}

void HVViewerWithActions::unlockScreen()
{
    MHVScreenLocking* locking = screenLocking();
    if (!locking) return;
    locking->setScreenLocked(false, nullptr);
    isScreenLockPending_ = true;
    updateModels();
}

// --- Connection information.

YSmartPtr<YString> HVViewerWithActions::connectionInfoText() const
{
    HVRemoteConnectionInfo* info = delegate_ ? delegate_->connectionInfo() : nullptr;
    if (!info) return nullptr;
    YSmartPtr<YString> name = info->entryName(), address = info->userName(), statistics = info->panelText();
    std::string text = std::string(YUTF8OrEmpty(name.get())) + "\n" + YUTF8OrEmpty(address.get()) + "\n" +
                       YUTF8OrEmpty(statistics.get());
    return YStr(text.c_str());
}

void HVViewerWithActions::copyConnectionInfo()
{
    YSmartPtr<YString> text = connectionInfoText();
    YSmartPtr<HVPasteboardManager> manager = HVPasteboardManager::sharedManager();
    YSmartPtr<HVPasteboard> pasteboard;
    if (!text || !manager ||
        manager->createPasteboard(YStr(HVPasteboardManager::kGeneralPboardName).get(), &pasteboard) != kYResultOK ||
        !pasteboard)
        return;
    std::string bytes = text->UTF8String();
    YSmartPtr<YData> data = YData::dataWithBytes(bytes.data(), bytes.size());
    pasteboard->clear();
    YResult status = pasteboard->putItemFlavor(1, YStr(HVClipboard::kUTF8TextType).get(), data.get(), 0);
    if (status != kYResultOK)
        YLog(kHVViewerWithActionsTag, this, kYLogLevelWarn, "connection info not copied: %d.", int32_t(status));
}

// --- Initial size.

YIntSize HVViewerWithActions::initialSize(const RFBServerSettings* settings, bool* stored)
{
    if (stored) *stored = false;
    YSmartPtr<YDictionary> app = settings ? settings->appSpecificSettings() : nullptr;
    if (!app) {
        YLog(kHVViewerWithActionsTag, nullptr, kYLogLevelDebug, "no app specific settings.");
        return kHVViewerWithActionsDefaultSize;
    }
    YSmartPtr<YDictionary> state = app->dictionaryForKey(YStr("windowState").get());
    if (!state) {
        YLog(kHVViewerWithActionsTag, nullptr, kYLogLevelWarn, "bad window state dict.");
        return kHVViewerWithActionsDefaultSize;
    }
    YSmartPtr<YNumber> width = state->numberForKey(YStr("contentWidth").get());
    YSmartPtr<YNumber> height = state->numberForKey(YStr("contentHeight").get());
    // A size that is no finite number counts as missing; a huge one is capped by the placement.
    if (!width || !height || !std::isfinite(width->doubleValue()) || !std::isfinite(height->doubleValue())) {
        YLog(kHVViewerWithActionsTag, nullptr, kYLogLevelWarn, "bad contentWidth or contentHeight.");
        return kHVViewerWithActionsDefaultSize;
    }
    float w = std::clamp(width->floatValue(), 420.0f, kHVViewerWithActionsLargestSide);
    float h = std::clamp(height->floatValue(), 300.0f, kHVViewerWithActionsLargestSide);
    YLog(kHVViewerWithActionsTag, nullptr, kYLogLevelDebug, "::initialSize(): stored content size: %f x %f.", double(w),
         double(h));
    if (stored) *stored = true;
    return YIntSize{int64_t(w), int64_t(h)};
}
