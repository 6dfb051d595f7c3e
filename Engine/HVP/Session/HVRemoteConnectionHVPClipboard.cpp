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

} // namespace

// Every handler is bound before start, since an event raised with nothing bound would be lost.
// clipboard_ owns the client; the raw pointer is only borrowed for the set-up.
void HVRemoteConnectionHVP::startClipboard()
{
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "Starting clipboard");
    HVPClipboardClient* client = clipboard_.makeClient();
    client->onStarted.add(this, &HVRemoteConnectionHVP::clipboardStarted);
    client->errorCallback.add(this, &HVRemoteConnectionHVP::clipboardFailed);
    client->onServerCaps.add(this, &HVRemoteConnectionHVP::clipboardServerCaps);
    client->onDataRequest.add(this, &HVRemoteConnectionHVP::clipboardDataRequested);
    client->onStatus.add(this, &HVRemoteConnectionHVP::clipboardDataSent);
    client->onPromises.add(this, &HVRemoteConnectionHVP::clipboardPromisesReceived);
    client->onWaitingForData.add(this, &HVRemoteConnectionHVP::clipboardWaitingForData);
    client->onData.add(this, &HVRemoteConnectionHVP::clipboardDataReceived);
    client->start(link_.source(), link_.destination());
}

// An event from a client that has since been stopped or replaced fails isClient and is dropped, so
// it can't mark the present one as started.
void HVRemoteConnectionHVP::clipboardStarted(MHVPClipboardClient* client)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled() || !clipboard_.isClient(client)) return;
    clipboard_.didStart();
    // Has to follow didStart, which sets the flag that isClipboardChannelReady reports.
    checkChannelsReady();
}

// A failure ends the wait for the clipboard just as a start does: didFail marks the channel ready,
// and the session carries on. hvp() may be null here, which didFail accepts.
void HVRemoteConnectionHVP::clipboardFailed(HVPClientModule* module, int32_t, YString*)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled() || !clipboard_.isClient(module)) return;
    clipboard_.didFail(hvp());
    // The entry's flags may just have changed, but this is announced only once the state is past
    // kHVPStateWaitAuth.
    if (state_ > kHVPStateWaitAuth) fire(onSettingsChanged);
    checkChannelsReady();
}

void HVRemoteConnectionHVP::clipboardServerCaps(MHVPClipboardClient* client, YDictionary* caps)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled() || !clipboard_.isClient(client)) return;
    HVPSettings* entry = hvp();
    // takeServerCaps writes to the entry without a null check, so with no entry the capabilities
    // are dropped here.
    if (!entry) return;
    // Automatic synchronisation may be ruled out for this session: then it is neither announced
    // nor turned on, whatever the agent offers.
    clipboard_.takeServerCaps(caps, !(flags() & kHVInitFlagNoClipboardAutosync), entry);
    fire(onSettingsChanged);
}

// This and the data events below take the mutex, drop the event once the session is cancelled,
// log, then call the listeners. The mutex is still held during that call, so a slow listener holds
// up other threads that need it.
void HVRemoteConnectionHVP::clipboardDataRequested(MHVPClipboardClient*, HVClipboard* clipboard)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled()) return;
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "clipboard: received data request");
    if (!onDataRequested.isEmpty()) onDataRequested.call(this, clipboard);
}

void HVRemoteConnectionHVP::clipboardDataSent(MHVPClipboardClient*, int32_t result)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled()) return;
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "clipboard: data sent: [%s].", YResultMessage(result));
    if (!onDataSent.isEmpty()) onDataSent.call(this, result);
}

void HVRemoteConnectionHVP::clipboardPromisesReceived(MHVPClipboardClient*, HVClipboard* clipboard)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled()) return;
    // A null clipboard is logged as such and still handed on, so listeners have to cope with null.
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "clipboard: received promises: %s",
         clipboard ? YUTF8OrEmpty(clipboard->description().get()) : "(null)");
    if (!onPromisesReceived.isEmpty()) onPromisesReceived.call(this, clipboard);
}

void HVRemoteConnectionHVP::clipboardWaitingForData(MHVPClipboardClient*)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled()) return;
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "clipboard: waiting for data.");
    if (!onWaitingForData.isEmpty()) onWaitingForData.call(this);
}

void HVRemoteConnectionHVP::clipboardDataReceived(MHVPClipboardClient*, HVClipboard* clipboard)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isCancelled()) return;
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "clipboard: received data.");
    if (!onDataReceived.isEmpty()) onDataReceived.call(this, clipboard);
}

YSmartPtr<HVClipboard> HVRemoteConnectionHVP::newClipboard()
{
    return YMake<HVClipboard>();
}

// Gives kYResultFail until didStart has run, and again after a stop or reset; otherwise the
// client's own result.
YResult HVRemoteConnectionHVP::sendClipboardPromises(HVClipboard* clipboard)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "clipboard: sending promises: %s",
         clipboard ? YUTF8OrEmpty(clipboard->description().get()) : "(null)");
    return clipboard_.sendPromises(clipboard);
}

YResult HVRemoteConnectionHVP::sendClipboardData(HVClipboard* clipboard)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "clipboard: sending data.");
    return clipboard_.sendData(clipboard);
}

YResult HVRemoteConnectionHVP::requestClipboardData(HVClipboard* wanted)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "clipboard: sending data request.");
    return clipboard_.sendDataRequest(wanted);
}

// Takes the mutex that the event handlers hold while they call out, so a call in progress on
// another thread ends before the callbacks are cleared.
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

// Hands out an owning reference, so the client stays alive for the caller even if the session
// drops it after the lock is released.
YSmartPtr<HVPClipboardClient> HVRemoteConnectionHVP::clipboardClient() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return clipboard_.client();
}

bool HVRemoteConnectionHVP::isClipboardActive() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return clipboard_.isActive();
}

// Takes no lock, like the three methods below; the exchange relies on the session mutex, so the
// caller has to hold it.
void HVRemoteConnectionHVP::stopClipboardChannel()
{
    if (!clipboard_.hasClient()) return;
    YLog(kHVPClipboardTag, this, kYLogLevelDebug, "stopping clipboard client");
    clipboard_.stop();
}

void HVRemoteConnectionHVP::resetClipboard()
{
    clipboard_.reset();
}

// True after a failure as well as after a start, and still true after stop; resetClipboard clears
// it.
bool HVRemoteConnectionHVP::isClipboardChannelReady() const
{
    return clipboard_.isReady();
}

// The user's automatic synchronisation: true when the entry's value changed.
bool HVRemoteConnectionHVP::applyClipboardSettings(HVPSettings* current, HVPSettings* changed)
{
    // changed is only read; current takes the new value and the send and request flags that follow
    // from it.
    return clipboard_.applyAutoSync(current, changed);
}
