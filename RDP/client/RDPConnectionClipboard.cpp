// The session's side of the clipboard: the user interface's clipboards queued for the session
// thread, the clipboard channel's events answered, and the five event lists that carry clipboard
// objects to the user interface. Log lines name formats, types and sizes, never contents.

#include "RDP/channels/RDPChanMan.h"
#include "RDP/client/RDPClipboard.h"
#include "RDP/client/RDPClipboardRequestEvent.h"
#include "RDP/client/RDPClipboardSendEvent.h"
#include "RDP/client/RDPConnection.h"

#include "Engine/ServerList/RDPSettings.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kRDPConnectionClipboardTag = "RDPConnection";

// The clipboard as an RDP one: itself, or a copy of its types and data.
YSmartPtr<RDPClipboard> rdpConnectionClipboardOf(HVClipboard* clipboard)
{
    if (RDPClipboard* own = YCastPtr<RDPClipboard>(clipboard)) return YSmartPtr<RDPClipboard>(own);
    YSmartPtr<RDPClipboard> copy = YMake<RDPClipboard>();
    if (!clipboard) return copy;
    YSmartPtr<YMutableArray> types = clipboard->types();
    for (uint64_t i = 0; types && i < types->count(); ++i) {
        YSmartPtr<YString> type = types->stringAtIndex(i);
        copy->setDataForType(type.get(), clipboard->dataForType(type.get()).get());
    }
    return copy;
}

} // namespace

// Args comes from the list and Values from the call, so the two packs are deduced apart and each
// value is cast to the parameter type the list declares. The callers in the processing methods
// already hold the session lock, so the mutex must let the same thread lock it again.
template <class... Args, class... Values>
void RDPConnection::fireClipboard(YCallback<MHVClipboardOperations*, Args...>& list, Values... values)
{
    Lock lock(sessionMutex());
    if (list.isEmpty()) return;
    // Keeps the connection alive until the call returns, even if a callback drops the last other
    // reference to it.
    YSmartPtr<HVRemoteConnection> hold(this);
    list.call(static_cast<MHVClipboardOperations*>(this), static_cast<Args>(values)...);
}

void RDPConnection::resetClipboard()
{
    clipboardExchange_.reset();
}

YSmartPtr<HVClipboard> RDPConnection::newClipboard()
{
    return YMake<RDPClipboard>();
}

// Both public send methods end here and differ only in the log line. While reconnecting the
// clipboard is refused and nothing is queued. With auto sync off, or without settings, the result
// is still kYResultOK although no event is queued.
YResult RDPConnection::queueClipboardSend(HVClipboard* clipboard, const char* logLine)
{
    Lock lock(sessionMutex());
    if (lifecycle_.isReconnecting()) return kResultReconnecting;
    YSmartPtr<RDPClipboard> own = rdpConnectionClipboardOf(clipboard);
    YLog(kRDPConnectionClipboardTag, this, kYLogLevelDebug, "%s (%d types, %llu bytes)", logLine,
         int(own->types()->count()), static_cast<unsigned long long>(own->totalDataSize()));
    RDPSettings* entry = rdpSettings();
    if (entry && entry->isClipboardAutoSyncEnabled()) queueEvent(new RDPClipboardSendEvent(own.get()));
    return kYResultOK;
}

YResult RDPConnection::sendClipboardPromises(HVClipboard* clipboard)
{
    return queueClipboardSend(clipboard, "clipboard: C->S: sending promises.");
}

YResult RDPConnection::sendClipboardData(HVClipboard* clipboard)
{
    return queueClipboardSend(clipboard, "clipboard: C->S: sending data.");
}

YResult RDPConnection::requestClipboardData(HVClipboard* wanted)
{
    Lock lock(sessionMutex());
    if (lifecycle_.isReconnecting()) return kResultReconnecting;
    YLog(kRDPConnectionClipboardTag, this, kYLogLevelDebug, "clipboard: S->C: sending data request.");
    YSmartPtr<RDPClipboard> own = rdpConnectionClipboardOf(wanted);
    // Nothing named: the text is asked for.
    if (!wanted) own->setFormatPromise(RDPClipboard::kFormatUnicodeText);
    queueEvent(new RDPClipboardRequestEvent(own.get()));
    return kYResultOK;
}

// Consumes the event: without a channel manager it is freed here, otherwise it goes to sendEvent,
// so callers must not touch it afterwards. Null is accepted and gives false, which lets callers
// pass on a failed allocation. The caller must hold the lock on entry and holds it again on
// return.
bool RDPConnection::pushClipboardEvent(Lock& lock, RDP_EVENT* event)
{
    if (!event) return false;
    YSmartPtr<RDPChanMan> chanMan = attempt_.channels();
    if (!chanMan) {
        hrdp_event_free(event);
        return false;
    }
    // The session is unlocked while the channel manager runs, so session state read before this
    // call may have changed after it. The local chanMan reference keeps the manager alive even if
    // the attempt lets go of it meanwhile.
    lock.unlock();
    const int32_t result = chanMan->sendEvent(event);
    lock.lock();
    return result == 0;
}

// Runs for a queued local clipboard. The exchange first records the contents and then decides: if
// the server is waiting for data they go out as the response, otherwise their formats are
// announced in a list.
YResult RDPConnection::processClipboardSend(Lock& lock, RDPClipboard* clipboard)
{
    YLog(kRDPConnectionClipboardTag, this, kYLogLevelDebug, "processing cbSendEvent.");
    if (clipboard->isEmpty() && clipboardExchange_.isDataRequestPending())
        YLog(kRDPConnectionClipboardTag, this, kYLogLevelDebug, "no cb data for cb request.");
    if (clipboardExchange_.takeLocal(clipboard) == RDPConnectionClipboardExchange::SendStep::kRespond) {
        sendClipboardResponse(lock);
        return kYResultOK;
    }
    auto* list = reinterpret_cast<RDP_CB_FORMAT_LIST_EVENT*>(hrdp_event_new(RDP_EVENT_CLASS_CLIPRDR, 2, nullptr, nullptr));
    if (!list) return kYResultOK;
    uint16_t count = 0;
    const uint32_t* formats = clipboard->announcedFormats(&count);
    // One spare element keeps the size above zero, so a null result can only mean a failed
    // allocation. With two formats, 12 bytes are allocated and 8 copied; after a failure the list
    // announces zero formats.
    list->formats = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * (count + 1u)));
    if (list->formats && count) std::memcpy(list->formats, formats, sizeof(uint32_t) * count);
    list->num_formats = list->formats ? count : 0;
    pushClipboardEvent(lock, &list->event);
    return kYResultOK;
}

YResult RDPConnection::processClipboardRequest(Lock& lock, RDPClipboard* clipboard)
{
    YLog(kRDPConnectionClipboardTag, this, kYLogLevelDebug, "processing cbRequestEvent.");
    // Recorded before the push, because the push unlocks the session and the server's answer is
    // matched to the oldest recorded request.
    clipboardExchange_.addRequest(clipboard);
    auto* request = reinterpret_cast<RDP_CB_DATA_REQUEST_EVENT*>(hrdp_event_new(RDP_EVENT_CLASS_CLIPRDR, 3, nullptr, nullptr));
    if (!request) return kYResultOK;
    request->format = clipboard->preferredFormat();
    pushClipboardEvent(lock, &request->event);
    fireClipboard(onWaitingForData);
    return kYResultOK;
}

// Answers the server's waiting request with the held contents in their preferred format, which
// takeServerRequest set to the format asked for. Missing data, empty data or data longer than a
// 32-bit size can express is not copied, and the response still goes out, so the server is not
// left waiting.
void RDPConnection::sendClipboardResponse(Lock& lock)
{
    YSmartPtr<RDPClipboard> held = clipboardExchange_.held();
    YSmartPtr<YData> data = held ? held->dataForFormat(held->preferredFormat()) : nullptr;
    auto* response = reinterpret_cast<RDP_CB_DATA_RESPONSE_EVENT*>(hrdp_event_new(RDP_EVENT_CLASS_CLIPRDR, 4, nullptr, nullptr));
    bool pushed = false;
    if (response) {
        if (data && data->length() > 0 && data->length() <= UINT32_MAX) {
            response->data = static_cast<BYTE*>(std::malloc(size_t(data->length())));
            if (response->data) {
                std::memcpy(response->data, data->bytes(), size_t(data->length()));
                response->size = uint32_t(data->length());
            }
        }
        YLog(kRDPConnectionClipboardTag, this, kYLogLevelDebug, "clipboard response of %u bytes", response->size);
        pushed = pushClipboardEvent(lock, &response->event);
    }
    // Listeners get 0 when the channel manager took the response and -1 when it did not or when no
    // event could be created.
    fireClipboard(onDataSent, int32_t(pushed ? 0 : -1));
    // Ends the request whether or not the push worked; the local reference keeps the contents
    // valid until here.
    clipboardExchange_.responseSent(held.get());
}

void RDPConnection::clipboardMonitorReady(Lock& lock)
{
    YLog(kRDPConnectionClipboardTag, this, kYLogLevelDebug, "cbMonitorReadyEvent");
    auto* list = reinterpret_cast<RDP_CB_FORMAT_LIST_EVENT*>(hrdp_event_new(RDP_EVENT_CLASS_CLIPRDR, 2, nullptr, nullptr));
    // This list is pushed without any formats filled in; a null one is handled by
    // pushClipboardEvent.
    pushClipboardEvent(lock, reinterpret_cast<RDP_EVENT*>(list));
    clipboardExchange_.markReady();
    RDPSettings* entry = rdpSettings();
    // The defaults below are applied only the first time auto sync becomes available, so a later
    // ready event does not turn it back on after it was switched off.
    if (!entry || entry->isClipboardAutoSyncAvailable()) return;
    entry->setClipboardAutoSyncAvailable(true);
    entry->setClipboardAutoSyncEnabled(true);
    entry->setClipboardCanSendPromises(true);
    entry->setClipboardCanUserRequest(false);
    entry->setClipboardCanUserSend(false);
    fire(onSettingsChanged);
}

// Dispatches one event from the server's side; the event is only read here, not freed. The type
// numbers match those used for outgoing events: 2 is a format list, 3 a data request and 4 a data
// response.
void RDPConnection::processClipboardEvent(Lock& lock, RDP_EVENT* event)
{
    YLog(kRDPConnectionClipboardTag, this, kYLogLevelDebug, "rdpProcessCliprdrEvent %d", int(event->eventType));
    RDPSettings* entry = rdpSettings();
    switch (event->eventType) {
    case 1: clipboardMonitorReady(lock); break;
    case 2: {
        YLog(kRDPConnectionClipboardTag, this, kYLogLevelDebug, "cbFormatListEvent");
        if (!entry || !entry->isClipboardAutoSyncEnabled()) break;
        YSmartPtr<RDPClipboard> promises = YMake<RDPClipboard>();
        promises->setServerFormats(reinterpret_cast<RDP_CB_FORMAT_LIST_EVENT*>(event));
        // A list that yields no types here is dropped without telling the user interface.
        if (promises->types()->count() == 0) break;
        YLog(kRDPConnectionClipboardTag, this, kYLogLevelDebug, "clipboard: S->C: got promises.");
        fireClipboard(onPromisesReceived, static_cast<HVClipboard*>(promises.get()));
        break;
    }
    case 3: {
        const uint32_t format = reinterpret_cast<RDP_CB_DATA_REQUEST_EVENT*>(event)->format;
        YLog(kRDPConnectionClipboardTag, this, kYLogLevelDebug, "cbDataRequestEvent format %d", int(format));
        YSmartPtr<RDPClipboard> wanted;
        // Held contents answer at once; so does a format nothing here can give, rather than the
        // server waiting.
        if (clipboardExchange_.takeServerRequest(format, &wanted) ==
            RDPConnectionClipboardExchange::RequestStep::kRespond) {
            sendClipboardResponse(lock);
            break;
        }
        YLog(kRDPConnectionClipboardTag, this, kYLogLevelDebug, "clipboard: C->S: got data request.");
        // No response is sent yet. The request stays pending, so when the user interface later
        // sends data, takeLocal returns kRespond and processClipboardSend answers the server.
        fireClipboard(onDataRequested, static_cast<HVClipboard*>(wanted.get()));
        break;
    }
    case 4: {
        YLog(kRDPConnectionClipboardTag, this, kYLogLevelDebug, "cbDataResponseEvent");
        // The request is taken off the queue before its data is checked, so a response that cannot
        // be used still consumes its request and the next response meets the right one.
        YSmartPtr<RDPClipboard> filled = clipboardExchange_.takeRequest();
        if (!filled) {
            YLog(kRDPConnectionClipboardTag, this, kYLogLevelDebug, "-- we get cb response, but no client request --");
            break;
        }
        if (filled->setServerData(reinterpret_cast<RDP_CB_DATA_RESPONSE_EVENT*>(event)) != 0) break;
        YLog(kRDPConnectionClipboardTag, this, kYLogLevelDebug, "clipboard: S->C: got data.");
        fireClipboard(onDataReceived, static_cast<HVClipboard*>(filled.get()));
        break;
    }
    default:
        YLog(kRDPConnectionClipboardTag, this, kYLogLevelDebug, "unknown clipboard event type %d", int(event->eventType));
        break;
    }
}
