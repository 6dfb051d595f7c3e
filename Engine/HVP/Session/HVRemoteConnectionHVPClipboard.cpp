// The HVP session's clipboard: the clipboard channel client started with the other channels, its
// events passed on to the user interface through the clipboard operations, and the entry's
// clipboard flags kept in line with what the agent offers and what the session may do.

#include "Engine/HVP/Client/Clipboard/HVPClipboardClient.h"
#include "Engine/HVP/Session/HVRemoteConnectionHVP.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "Engine/ServerList/HVPSettings.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <mutex>

namespace {

constexpr const char* kHVPClipboardTag = "HVRemoteConnHVP";

bool hvpClipboardCapability(const YDictionary* caps, const char* key)
{
    YNumber* value = caps ? YCastPtr<YNumber>(caps->objectForKey(YStr(key).get()).get()) : nullptr;
    return value && value->boolValue();
}

} // namespace

void HVRemoteConnectionHVP::startClipboard()
{
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "Starting clipboard");
    clipboardClient_ = YMake<HVPClipboardClient>();
    clipboardClient_->onStarted.add(this, &HVRemoteConnectionHVP::clipboardStarted);
    clipboardClient_->errorCallback.add(this, &HVRemoteConnectionHVP::clipboardFailed);
    clipboardClient_->onServerCaps.add(this, &HVRemoteConnectionHVP::clipboardServerCaps);
    clipboardClient_->onDataRequest.add(this, &HVRemoteConnectionHVP::clipboardDataRequested);
    clipboardClient_->onStatus.add(this, &HVRemoteConnectionHVP::clipboardDataSent);
    clipboardClient_->onPromises.add(this, &HVRemoteConnectionHVP::clipboardPromisesReceived);
    clipboardClient_->onWaitingForData.add(this, &HVRemoteConnectionHVP::clipboardWaitingForData);
    clipboardClient_->onData.add(this, &HVRemoteConnectionHVP::clipboardDataReceived);
    clipboardClient_->start(transportSource_.get(), transportDestination_.get());
}

void HVRemoteConnectionHVP::clipboardStarted(MHVPClipboardClient* client)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (cancelled_ || !clipboardClient_ || client != static_cast<MHVPClipboardClient*>(clipboardClient_.get())) return;
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "clipboard started");
    clipboardReady_ = true;
    clipboardActive_ = true;
    checkChannelsReady();
}

void HVRemoteConnectionHVP::clipboardFailed(HVPClientModule* module, int32_t, YString*)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (cancelled_ || !clipboardClient_ || module != static_cast<HVPClientModule*>(clipboardClient_.get())) return;
    clipboardReady_ = true;
    YLog(kHVPClipboardTag, this, kYLogLevelWarn, "clipboard failed, disabling it.");
    if (HVPSettings* entry = hvp())
        for (const char* key : {"clipboard.isAutoSyncAvailable", "clipboard.isAutoSyncEnabled", "clipboard.canUserSend",
                                "clipboard.canUserRequest"})
            entry->setBool(false, YStr(key).get());
    if (state_ > kHVPStateWaitAuth) fire(onSettingsChanged);
    checkChannelsReady();
}

void HVRemoteConnectionHVP::clipboardServerCaps(MHVPClipboardClient* client, YDictionary* caps)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (cancelled_ || !clipboardClient_ || client != static_cast<MHVPClipboardClient*>(clipboardClient_.get())) return;
    HVPSettings* entry = hvp();
    if (!entry) return;
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "got new server caps.");
    // Automatic synchronisation may be ruled out for this session: then it is neither announced
    // nor turned on, whatever the agent offers.
    const bool policyAllowsAutoSync = !(flags() & kHVInitFlagNoClipboardAutosync);
    const bool autoSync = hvpClipboardCapability(caps, "autoSyncAvailable") && policyAllowsAutoSync;
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "autoSyncAvailable: %d.", autoSync ? 1 : 0);
    entry->setBool(autoSync, YStr("clipboard.isAutoSyncAvailable").get());
    entry->setBool(autoSync, YStr("clipboard.isAutoSyncEnabled").get());
    clipboardClient_->setAutoSyncAvailable(policyAllowsAutoSync);
    clipboardFlag_ = hvpClipboardCapability(caps, "getSetAvailable");
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "getSetAvailable: %d.", clipboardFlag_ ? 1 : 0);
    bool userActions = clipboardFlag_;
    if (autoSync) {
        YLog(kHVPClipboardTag, this, kYLogLevelDebug, "have autoSync, forcing getSetAvailable to false.");
        userActions = false;
    }
    entry->setBool(userActions, YStr("clipboard.canUserSend").get());
    entry->setBool(userActions, YStr("clipboard.canUserRequest").get());
    const bool promises = hvpClipboardCapability(caps, "supportsPromises");
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "canSendPromises: %d.", promises ? 1 : 0);
    entry->setBool(promises, YStr("clipboard.canSendPromises").get());
    fire(onSettingsChanged);
}

void HVRemoteConnectionHVP::clipboardDataRequested(MHVPClipboardClient*, HVClipboard* clipboard)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (cancelled_) return;
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "clipboard: received data request");
    if (!onDataRequested.isEmpty()) onDataRequested.call(this, clipboard);
}

void HVRemoteConnectionHVP::clipboardDataSent(MHVPClipboardClient*, int32_t result)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (cancelled_) return;
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "clipboard: data sent: [%s].", YResultMessage(result));
    if (!onDataSent.isEmpty()) onDataSent.call(this, result);
}

void HVRemoteConnectionHVP::clipboardPromisesReceived(MHVPClipboardClient*, HVClipboard* clipboard)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (cancelled_) return;
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "clipboard: received promises: %s",
         clipboard ? YUTF8OrEmpty(clipboard->description().get()) : "(null)");
    if (!onPromisesReceived.isEmpty()) onPromisesReceived.call(this, clipboard);
}

void HVRemoteConnectionHVP::clipboardWaitingForData(MHVPClipboardClient*)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (cancelled_) return;
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "clipboard: waiting for data.");
    if (!onWaitingForData.isEmpty()) onWaitingForData.call(this);
}

void HVRemoteConnectionHVP::clipboardDataReceived(MHVPClipboardClient*, HVClipboard* clipboard)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (cancelled_) return;
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "clipboard: received data.");
    if (!onDataReceived.isEmpty()) onDataReceived.call(this, clipboard);
}

YSmartPtr<HVClipboard> HVRemoteConnectionHVP::newClipboard()
{
    return YMake<HVClipboard>();
}

YResult HVRemoteConnectionHVP::sendClipboardPromises(HVClipboard* clipboard)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "clipboard: sending promises: %s",
         clipboard ? YUTF8OrEmpty(clipboard->description().get()) : "(null)");
    return clipboardActive_ && clipboardClient_ ? clipboardClient_->sendPromises(clipboard) : kYResultFail;
}

YResult HVRemoteConnectionHVP::sendClipboardData(HVClipboard* clipboard)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "clipboard: sending data.");
    return clipboardActive_ && clipboardClient_ ? clipboardClient_->sendData(clipboard) : kYResultFail;
}

YResult HVRemoteConnectionHVP::requestClipboardData(HVClipboard* wanted)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "clipboard: sending data request.");
    return clipboardClient_ ? clipboardClient_->sendDataRequest(wanted) : kYResultFail;
}

void HVRemoteConnectionHVP::removeAllCallbacks()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    onAuthTypesRequested.clear();
    onDataRequested.clear();
    onDataSent.clear();
    onPromisesReceived.clear();
    onWaitingForData.clear();
    onDataReceived.clear();
    HVRemoteConnection::removeAllCallbacks();
}
