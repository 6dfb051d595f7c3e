// The session's clipboard exchange. Four kinds of server each have their own messages: plain RFB
// cut text, the Apple clipboard (promises first, data on request), the rich clipboard (messages
// 131 to 133) and the extended clipboard (caps, request, notify and provide payloads). The user
// interface hands clipboards in through MHVClipboardOperations; the loop sends the one pending
// clipboard; the reader's reports come in through the delegate operations, which run on the
// session thread under the session mutex and fire the clipboard events.

#include "Engine/RFB/Client/RFBClient.h"
#include "Engine/RFB/Session/RFBClipboard.h"
#include "Engine/RFB/RFBNetworkDest.h"
#include "Engine/RFB/Stream/RFBNetworkSource.h"
#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/ServerList/RFBSettings.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YRandom.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <array>
#include <vector>

namespace {
constexpr const char* kRFBConnectionClipboardTag = "RFBConnection";
constexpr uint32_t kInitFlagClipboard = 0x1;
constexpr uint32_t kInitFlagNoAutoExchange = 0x80;
constexpr int32_t kAppleCommandAutoPasteboard = 21;
constexpr const char* kRichPasteboardName = "Apple CFPasteboard general";
// The rich clipboard's "any sequence" in requests.
constexpr uint32_t kRichAnySequence = 0xFFFFFFFF;
// writePendingClipboard: announced, its data waits for the server's request.
constexpr YResult kDataDeferred = 1;

// Counts what the payload parser takes from the source, so that the session can tell a bad
// payload (consumed whole, the next message aligned) from a failed stream.
class CountingInput : public YInputStream {
public:
    explicit CountingInput(YInputStream* inner) : inner_(inner) {}
    YClassName className() const override { return "RFBConnectionCountingInput"; }
    YResult waitForBytes(double seconds) override { return inner_->waitForBytes(seconds); }
    YResult read(void* buffer, uint64_t length, uint64_t* count) override
    {
        uint64_t got = 0;
        YResult result = inner_->read(buffer, length, &got);
        consumed += got;
        if (count) *count = got;
        return result;
    }
    YResult readFully(void* buffer, uint64_t length, uint64_t* count) override
    {
        uint64_t got = 0;
        YResult result = inner_->readFully(buffer, length, &got);
        consumed += got;
        if (count) *count = got;
        return result;
    }
    uint64_t consumed = 0;

private:
    YInputStream* inner_;
};

// Reads and drops `length` bytes of the source.
YResult skipPayload(YInputStream* source, uint64_t length)
{
    uint8_t chunk[4096];
    while (length) {
        uint64_t piece = std::min<uint64_t>(length, sizeof chunk), count = 0;
        YResult result = source->readFully(chunk, piece, &count);
        if (result != kYResultOK) return result < 0 ? result : kYResultFail;
        length -= piece;
    }
    return kYResultOK;
}

// The plain text of a clipboard in Latin-1, the only character set plain cut text has (null
// without text). A character Latin-1 lacks becomes '?', a surrogate pair one '?': UTF-8 bytes
// would reach the server's applications as other characters.
YSmartPtr<YData> latin1Text(const HVClipboard* clipboard)
{
    YSmartPtr<YString> plain = clipboard->text();
    if (!plain) return nullptr;
    std::vector<uint8_t> bytes;
    bytes.reserve(plain->length());
    for (uint64_t i = 0; i < plain->length(); ++i) {
        const YUniChar unit = plain->characterAtIndex(i);
        const bool pair = unit >= 0xD800 && unit < 0xDC00 && i + 1 < plain->length() &&
                          plain->characterAtIndex(i + 1) >= 0xDC00 && plain->characterAtIndex(i + 1) < 0xE000;
        i += pair;
        bytes.push_back(unit <= 0xFF ? static_cast<uint8_t>(unit) : '?');
    }
    return YData::dataWithBytes(bytes.data(), bytes.size());
}
} // namespace

template <class... Args, class... Values>
void RFBConnection::fireClipboard(YCallback<MHVClipboardOperations*, Args...>& list, Values... values)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (list.isEmpty()) return;
    YSmartPtr<HVRemoteConnection> hold(this);
    list.call(static_cast<MHVClipboardOperations*>(this), static_cast<Args>(values)...);
}

RFBConnection::ClipboardKind RFBConnection::clipboardKind() const
{
    RFBSettings* entry = rfbSettings();
    if (entry && entry->isAppleServer()) return ClipboardKind::Apple;
    if (clipboardState_.rich().isActive()) return ClipboardKind::Rich;
    if (clipboardState_.extended().isActive()) return ClipboardKind::Extended;
    return ClipboardKind::Plain;
}

uint32_t RFBConnection::applePromiseRequestId() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    return clipboardState_.applePromiseRequestId();
}

void RFBConnection::resetClipboardState()
{
    clipboardState_.resetForConnect();
}

YResult RFBConnection::freshAppleRequestId(uint32_t* outId) const
{
    // Never 0 (no request) and never the promise request's id, so that a data response is never
    // taken for the promises. Without the system's random bytes there is no request: a guessable
    // id would let another party answer it.
    for (;;) {
        uint32_t id = 0;
        if (YResult result = YRandom::fillRandomBytes(&id, sizeof id); result != kYResultOK) {
            YLog(kRFBConnectionClipboardTag, this, kYLogLevelWarn, "no random bytes for a clipboard request id (%d).", result);
            return result < 0 ? result : kYResultFail;
        }
        if (id != 0 && id != clipboardState_.applePromiseRequestId()) {
            *outId = id;
            return kYResultOK;
        }
    }
}

// Announcing the mode -------------------------------------------------------------------------

YResult RFBConnection::startClipboard()
{
    RFBServerSettings* entry = settings();
    if (!(flags() & kInitFlagClipboard) || !entry) return kYResultOK;
    if (!(flags() & kInitFlagNoAutoExchange)) {
        entry->setClipboardAutoSyncAvailable(true);
        entry->setClipboardAutoSyncEnabled(true);
    }
    entry->setClipboardCanSendPromises(false);
    entry->setClipboardCanUserRequest(false);
    entry->setClipboardCanUserSend(true);
    return announceClipboardMode(false);
}

YResult RFBConnection::announceClipboardMode(bool notify)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    RFBServerSettings* entry = settings();
    RFBSettings* rfb = rfbSettings();
    if (!entry || !rfb) return kYResultFail;
    const bool noAuto = (flags() & kInitFlagNoAutoExchange) != 0;
    // Init flag 0x80 forbids automatic exchange whatever the entry says.
    const bool autoSync = entry->isClipboardAutoSyncEnabled() && !noAuto;
    YResult result = kYResultOK;
    switch (clipboardKind()) {
    case ClipboardKind::Apple:
        if (reader() && reader()->isCommandSupported(kAppleCommandAutoPasteboard) && !noAuto) {
            uint16_t command = 2;
            if (rfb->appleKeyboardModeSendClipboard()) {
                entry->setClipboardAutoSyncAvailable(false);
                entry->setClipboardCanUserRequest(false);
                entry->setClipboardCanUserSend(false);
            } else {
                entry->setClipboardAutoSyncAvailable(true);
                entry->setClipboardCanSendPromises(true);
                entry->setClipboardCanUserRequest(!autoSync);
                entry->setClipboardCanUserSend(!autoSync);
                command = autoSync ? 1 : 2;
            }
            result = writer() ? writer()->sendAppleAutoPasteboardMessage(command) : kYResultNotReady;
            if (result < 0)
                YLog(kRFBConnectionClipboardTag, this, kYLogLevelDebug, "exception in sendAppleAutoPasteboardMessage()");
        } else {
            const bool typing = rfb->appleKeyboardModeSendClipboard();
            entry->setClipboardAutoSyncAvailable(false);
            entry->setClipboardAutoSyncEnabled(false);
            entry->setClipboardCanSendPromises(false);
            entry->setClipboardCanUserRequest(!typing);
            entry->setClipboardCanUserSend(!typing);
        }
        break;
    case ClipboardKind::Extended: {
        entry->setClipboardAutoSyncAvailable(!noAuto);
        entry->setClipboardCanSendPromises(false);
        entry->setClipboardCanUserRequest(noAuto || !autoSync);
        entry->setClipboardCanUserSend(noAuto || !autoSync);
        YSmartPtr<YData> payload;
        const uint32_t caps = RFBClipboard::capsPayload(autoSync, &payload);
        result =
            writer() ? writer()->sendUltraExtendedClipboardMessage(caps, payload.get()) : kYResultNotReady;
        if (result < 0) YLog(kRFBConnectionClipboardTag, this, kYLogLevelDebug, "exception in sendUltraExtendedClipboardMessage()");
        break;
    }
    case ClipboardKind::Rich:
        entry->setClipboardAutoSyncAvailable(!noAuto);
        entry->setClipboardCanSendPromises(!noAuto);
        entry->setClipboardCanUserRequest(noAuto || !autoSync);
        entry->setClipboardCanUserSend(noAuto || !autoSync);
        break;
    case ClipboardKind::Plain:
        break;
    }
    if (cancelledLocked()) return kYResultCancelled;
    if (notify) fire(onSettingsChanged);
    return result;
}

void RFBConnection::withdrawLocalClipboard()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (clipboardKind() != ClipboardKind::Apple || !reader() || !writer()) return;
    if (!reader()->isCommandSupported(kAppleCommandAutoPasteboard)) return;
    YSmartPtr<YData> scrap = YMake<HVClipboard>()->appleScrapData();
    writer()->sendAppleClipboardSendMessage(scrap.get(), true);
}

// The user interface's operations -------------------------------------------------------------

YSmartPtr<HVClipboard> RFBConnection::newClipboard()
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (!(flags() & kInitFlagClipboard)) return nullptr;
    YSmartPtr<RFBClipboard> clipboard = YMake<RFBClipboard>();
    if (clipboardState_.extended().isActive()) clipboardState_.extended().applyCaps(clipboard.get());
    return clipboard;
}

YResult RFBConnection::keepPendingClipboard(HVClipboard* clipboard, bool automatic)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (!(flags() & kInitFlagClipboard) || !clipboard) return kYResultFail;
    RFBServerSettings* entry = settings();
    if (automatic && (!entry || !entry->isClipboardAutoSyncEnabled() || (flags() & kInitFlagNoAutoExchange)))
        return kYResultOK;
    if (isObserveOnly()) return kYResultOK;
    YSmartPtr<RFBClipboard> kept(YCastPtr<RFBClipboard>(static_cast<YObject*>(clipboard)));
    if (!kept) {
        // A clipboard of the shared kind is taken over type by type, tags included.
        kept = YMake<RFBClipboard>();
        YSmartPtr<YMutableArray> types = clipboard->types();
        for (uint64_t i = 0; types && i < types->count(); ++i) {
            YString* type = YCastPtr<YString>(types->objectAtIndex(i));
            if (!type) continue;
            YSmartPtr<YMutableDictionary> item =
                kept->setDataForType(type, clipboard->dataForType(type).get());
            if (YSmartPtr<YArray> tags = clipboard->tagsForType(type))
                item->setObjectForKey(tags.get(), YStr("tags").get());
        }
    }
    // A newer clipboard replaces one the loop has not sent yet.
    clipboardState_.keepPending(kept);
    return kYResultOK;
}

YResult RFBConnection::sendClipboardPromises(HVClipboard* clipboard)
{
    return keepPendingClipboard(clipboard, true);
}

YResult RFBConnection::sendClipboardData(HVClipboard* clipboard)
{
    return keepPendingClipboard(clipboard, false);
}

YResult RFBConnection::requestClipboardData(HVClipboard* wanted)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isReconnecting()) return kResultReconnecting;
    if (!(flags() & kInitFlagClipboard)) return kYResultFail;
    if (!writer()) return kYResultNotReady;
    switch (clipboardKind()) {
    case ClipboardKind::Apple: {
        uint32_t id = 0;
        if (YResult result = freshAppleRequestId(&id); result < 0) return result;
        clipboardState_.setApplePromiseRequestId(0);
        return writer()->sendAppleClipboardRequestMessage(false, id);
    }
    case ClipboardKind::Rich: {
        if (!clipboardState_.rich().hasPromises())
            return writer()->sendRichClipboardRequestMessage(kRichAnySequence, nullptr, nullptr);
        YSmartPtr<YMutableArray> types = wanted ? wanted->types() : nullptr;
        YString* type = types && types->count() ? YCastPtr<YString>(types->objectAtIndex(0)) : nullptr;
        YLog(kRFBConnectionClipboardTag, this, kYLogLevelDebug, "Requesting RichPasteboard with type: [%s].",
             type ? type->UTF8String() : "NULL");
        if (!type) return kYResultFail;
        return writer()->sendRichClipboardRequestMessage(kRichAnySequence,
                                                         clipboardState_.rich().pasteboardName(), type);
    }
    case ClipboardKind::Extended: {
        uint32_t formats = RFBClipboard::kFormatText;
        if (wanted) {
            formats = (wanted->hasText() ? RFBClipboard::kFormatText : 0) |
                      (wanted->hasRTF() ? RFBClipboard::kFormatRTF : 0) |
                      (wanted->hasHTML() ? RFBClipboard::kFormatHTML : 0) |
                      (wanted->hasDIB() ? RFBClipboard::kFormatDIB : 0);
        }
        return writer()->sendUltraExtendedClipboardMessage(RFBClipboard::kActionRequest | formats, nullptr);
    }
    case ClipboardKind::Plain:
        break;
    }
    return kYResultFail;
}

// Sending the pending clipboard (session thread) ----------------------------------------------

void RFBConnection::sendPendingClipboard(Lock& lock)
{
    if (!clipboardState_.hasPending()) return;
    YSmartPtr<RFBClipboard> clipboard = clipboardState_.takePending();
    const bool promiseOnly = clipboard->isPromiseOnly();
    YResult result = writePendingClipboard(lock, clipboard.get());
    if (cancelledLocked() || result == kDataDeferred) return;
    if (!promiseOnly) fireClipboard(onDataSent, result);
    if (result < 0) YLog(kRFBConnectionClipboardTag, this, kYLogLevelDebug, "clipboard sending failed");
}

YResult RFBConnection::writePendingClipboard(Lock& lock, RFBClipboard* clipboard)
{
    if (clipboard->isEmpty()) {
        YLog(kRFBConnectionClipboardTag, this, kYLogLevelWarn, "empty clipboard in sendClipboard.");
        return kYResultFail;
    }
    YSmartPtr<RFBNetworkDest> dest = writer();
    if (!dest) return kYResultNotReady;
    // The server's caps are the session's newest, whenever the clipboard was made.
    clipboardState_.extended().applyCaps(clipboard);
    YSmartPtr<RFBClipboard> hold(clipboard);
    const bool promiseOnly = clipboard->isPromiseOnly();
    auto unlocked = [&lock](auto&& write) {
        lock.unlock();
        YResult result = write();
        lock.lock();
        return result;
    };
    switch (clipboardKind()) {
    case ClipboardKind::Apple: {
        YSmartPtr<YData> scrap = clipboard->appleScrapData();
        return unlocked([&] { return dest->sendAppleClipboardSendMessage(scrap.get(), promiseOnly); });
    }
    case ClipboardKind::Rich: {
        if (promiseOnly) {
            const uint32_t sequence = clipboardState_.rich().nextSequence();
            YSmartPtr<YString> name = YStr(kRichPasteboardName);
            YSmartPtr<YMutableArray> types = clipboard->types();
            return unlocked(
                [&] { return dest->sendRichClipboardAvailableMessage(sequence, name.get(), types.get()); });
        }
        // The request names the pasteboard it wants; it goes back with the type answered.
        YSmartPtr<YString> pasteboard, type;
        YSmartPtr<YData> data;
        if (YResult answer = clipboardState_.rich().answerRequest(clipboard, &pasteboard, &type, &data);
            answer < 0)
            return answer;
        const uint32_t sequence = clipboardState_.rich().sequence();
        return unlocked([&] {
            return dest->sendRichClipboardDataMessage(sequence, pasteboard.get(), type.get(), data.get());
        });
    }
    case ClipboardKind::Extended:
        if (!clipboardState_.extended().fitsUnasked(clipboard)) {
            // The server takes more than its announced limits only on request: the clipboard
            // is announced and kept for the request.
            clipboardState_.extended().offer(clipboard);
            const uint32_t formats = clipboardState_.extended().offeredFormats(clipboard);
            YResult result = unlocked([&] {
                return dest->sendUltraExtendedClipboardMessage(RFBClipboard::kActionNotify | formats,
                                                               nullptr);
            });
            return result < 0 ? result : kDataDeferred;
        }
        return unlocked([&] {
            uint32_t flags = 0;
            YSmartPtr<YData> payload;
            YResult built = clipboard->providePayload(&flags, &payload);
            return built < 0 ? built : dest->sendUltraExtendedClipboardMessage(flags, payload.get());
        });
    case ClipboardKind::Plain: {
        YLog(kRFBConnectionClipboardTag, this, kYLogLevelDebug, "sending ClientCutText.");
        YSmartPtr<YData> bytes = latin1Text(clipboard);
        if (!bytes || bytes->length() == 0 || bytes->length() > UINT32_MAX) return kYResultFail;
        return unlocked([&] {
            return dest->sendClientCutTextMessage(bytes->bytes(), static_cast<uint32_t>(bytes->length()));
        });
    }
    }
    return kYResultFail;
}

// Answers the server's request with the announced clipboard (session mutex held).
YResult RFBConnection::provideOffered(uint32_t wanted)
{
    if (!clipboardState_.extended().offered() || !writer()) return kYResultFail;
    YSmartPtr<RFBClipboard> clipboard(clipboardState_.extended().offered());
    clipboardState_.extended().prepareAnswer(wanted);
    uint32_t flags = 0;
    YSmartPtr<YData> payload;
    YResult result = clipboard->providePayload(&flags, &payload);
    if (result >= 0) result = writer()->sendUltraExtendedClipboardMessage(flags, payload.get());
    fireClipboard(onDataSent, result);
    return result;
}

// Typing by pasting ---------------------------------------------------------------------------

bool RFBConnection::pastesThroughClipboard() const
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    RFBSettings* entry = rfbSettings();
    return entry && entry->isAppleServer() && entry->appleKeyboardModeSendClipboard() &&
           !hasAnyModifierPressed();
}

YResult RFBConnection::pasteThroughClipboard(const YString* pasted, const YString* layout)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (lifecycle_.isReconnecting()) return kResultReconnecting;
    if (!pasted || !writer()) return kYResultNotReady;
    YSmartPtr<RFBClipboard> clipboard = YMake<RFBClipboard>();
    clipboard->setText(pasted);
    YSmartPtr<YData> scrap = clipboard->appleScrapData();
    if (YResult result = writer()->sendAppleClipboardSendMessage(scrap.get(), false); result < 0)
        return result;
    return sendShortcut(YStr("paste").get(), layout);
}

// The reader's reports ------------------------------------------------------------------------

void RFBConnection::rfbClientDidReceiveCutText(RFBClient*, YString* cut)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    YLog(kRFBConnectionClipboardTag, this, kYLogLevelDebug, "rfbClientDidReceiveCutText");
    RFBServerSettings* entry = settings();
    if (!(flags() & kInitFlagClipboard) || !entry || !entry->isClipboardAutoSyncEnabled()) return;
    YSmartPtr<RFBClipboard> clipboard = YMake<RFBClipboard>();
    clipboard->setText(cut);
    fireClipboard(onDataReceived, static_cast<HVClipboard*>(clipboard.get()));
}

void RFBConnection::rfbClientDidReceivePasteboardChanged(RFBClient*)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (!(flags() & kInitFlagClipboard) || !writer()) return;
    YLog(kRFBConnectionClipboardTag, this, kYLogLevelDebug, "requesting promises.");
    uint32_t id = 0;
    clipboardState_.setApplePromiseRequestId(0);
    if (freshAppleRequestId(&id) < 0) return;
    clipboardState_.setApplePromiseRequestId(id);
    if (YResult result = writer()->sendAppleClipboardRequestMessage(true, id); result < 0)
        YLog(kRFBConnectionClipboardTag, this, kYLogLevelWarn, "sendAppleClipboardRequestMessage() failed: %s (%d).",
             YResultMessage(result), result);
}

void RFBConnection::rfbClientDidReceivePasteboardDataNeeded(RFBClient*)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (!(flags() & kInitFlagClipboard)) return;
    YLog(kRFBConnectionClipboardTag, this, kYLogLevelDebug, "requesting clipboard with data.");
    fireClipboard(onDataRequested, static_cast<HVClipboard*>(nullptr));
}

void RFBConnection::rfbClientWillReceiveClipboardResponse(RFBClient*)
{
    fireClipboard(onWaitingForData);
}

void RFBConnection::rfbClientDidReceiveClipboardResponse(RFBClient*, uint32_t requestId, YData* scrap)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (!(flags() & kInitFlagClipboard) || !scrap) return;
    YSmartPtr<RFBClipboard> clipboard = YMake<RFBClipboard>();
    if (clipboard->setAppleScrapData(scrap) < 0) return;
    YLog(kRFBConnectionClipboardTag, this, kYLogLevelDebug, "got CB, isOnlyPromises: %d, %s", clipboard->isPromiseOnly() ? 1 : 0,
         clipboard->description()->UTF8String());
    if (clipboardState_.isApplePromiseRequest(requestId))
        fireClipboard(onPromisesReceived, static_cast<HVClipboard*>(clipboard.get()));
    else
        fireClipboard(onDataReceived, static_cast<HVClipboard*>(clipboard.get()));
}

void RFBConnection::rfbClientDidReceiveRichClipboardAvailable(RFBClient*, uint32_t sequence, YString* name,
                                                              YArray* types)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    YLog(kRFBConnectionClipboardTag, this, kYLogLevelInfo, "receiving RichClipboardAvailable message %d pb [%s]",
         static_cast<int32_t>(sequence), name ? name->UTF8String() : "(null)");
    if (RFBSettings* entry = rfbSettings()) {
        entry->setServerType(YStr("serverType.vine").get());
        entry->setHostOS(YStr("macosx").get());
    }
    if (!(flags() & kInitFlagClipboard)) return;
    if (!name || !types) {
        clipboardState_.rich().markShown();
        announceClipboardMode(true);
        return;
    }
    YSmartPtr<RFBClipboard> clipboard = YMake<RFBClipboard>();
    if (clipboard->setRichTypes(types) < 0) return;
    clipboardState_.rich().takePromises(name);
    fireClipboard(onPromisesReceived, static_cast<HVClipboard*>(clipboard.get()));
}

void RFBConnection::rfbClientDidReceiveRichClipboardRequest(RFBClient*, uint32_t, YObject* request, YArray* types)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (!(flags() & kInitFlagClipboard) || onDataRequested.isEmpty()) return;
    clipboardState_.rich().takeRequest(request, types);
    YSmartPtr<RFBClipboard> clipboard = YMake<RFBClipboard>();
    if (!types || clipboard->setRichTypes(types) < 0) return;
    fireClipboard(onDataRequested, static_cast<HVClipboard*>(clipboard.get()));
}

void RFBConnection::rfbClientWillReceiveRichClipboardData(RFBClient*)
{
    fireClipboard(onWaitingForData);
}

void RFBConnection::rfbClientDidReceiveRichClipboardData(RFBClient*, YString*, YString* type, YData* data)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (!(flags() & kInitFlagClipboard) || !type) return;
    YSmartPtr<RFBClipboard> clipboard = YMake<RFBClipboard>();
    clipboard->setSingleType(type, data);
    fireClipboard(onDataReceived, static_cast<HVClipboard*>(clipboard.get()));
}

YResult RFBConnection::rfbClientDidReceiveUltraClipboard(RFBClient*, uint32_t flags, RFBNetworkSource* source,
                                                         int64_t length)
{
    std::lock_guard<YMutexInline> lock(sessionMutex());
    if (!(this->flags() & kInitFlagClipboard) || !source || length < 0 || length > INT32_MAX)
        return MRFBClientDelegate::kPayloadNotTaken;
    if (flags & RFBClipboard::kActionCaps) {
        int64_t left = length;
        std::array<uint32_t, 4> maxSizes{};
        for (int bit = 0; bit < 4 && left >= 4; ++bit) {
            if (!(flags & (1u << bit))) continue;
            uint8_t size[4];
            uint64_t count = 0;
            if (YResult r = source->readFully(size, 4, &count); r != kYResultOK)
                return r < 0 ? r : kYResultFail;
            left -= 4;
            maxSizes[bit] = uint32_t(size[0]) << 24 | uint32_t(size[1]) << 16 | uint32_t(size[2]) << 8 | size[3];
        }
        clipboardState_.extended().setServerCaps(flags, maxSizes);
        // Sizes of formats this side does not take (files and above) are read and dropped.
        if (YResult r = skipPayload(source, static_cast<uint64_t>(left)); r < 0) return r;
        if (clipboardState_.extended().activate()) announceClipboardMode(true);
        return kYResultOK;
    }
    if (flags & RFBClipboard::kActionRequest) {
        YLog(kRFBConnectionClipboardTag, this, kYLogLevelDebug, "Ultra: cliprequest");
        if (clipboardState_.extended().offered() && provideOffered(flags) < 0)
            YLog(kRFBConnectionClipboardTag, this, kYLogLevelDebug, "clipboard sending failed");
        return MRFBClientDelegate::kPayloadNotTaken;
    }
    if (flags & RFBClipboard::kActionNotify) {
        YLog(kRFBConnectionClipboardTag, this, kYLogLevelDebug, "Ultra: clipnotify");
        RFBServerSettings* entry = settings();
        if (entry && entry->isClipboardAutoSyncEnabled()) {
            YSmartPtr<RFBClipboard> clipboard = YMake<RFBClipboard>();
            if (flags & RFBClipboard::kFormatText) clipboard->setText(nullptr);
            if (flags & RFBClipboard::kFormatRTF) clipboard->setRTF(nullptr);
            if (flags & RFBClipboard::kFormatHTML) clipboard->setHTML(nullptr);
            if (flags & RFBClipboard::kFormatDIB) clipboard->setDataForType(HVClipboard::kDIBType, nullptr);
            fireClipboard(onPromisesReceived, static_cast<HVClipboard*>(clipboard.get()));
        }
        return MRFBClientDelegate::kPayloadNotTaken;
    }
    if (flags & RFBClipboard::kActionProvide) {
        YLog(kRFBConnectionClipboardTag, this, kYLogLevelDebug, "Ultra: clipProvide");
        fireClipboard(onWaitingForData);
        YSmartPtr<RFBClipboard> clipboard = YMake<RFBClipboard>();
        YSmartPtr<CountingInput> counted = YMake<CountingInput>(source);
        YResult result =
            clipboard->setFromProvidePayload(flags, counted.get(), static_cast<uint32_t>(length));
        if (result < 0) {
            YLog(kRFBConnectionClipboardTag, this, kYLogLevelInfo, "unreadable clipboard payload (%d).", result);
            // A bad payload read whole leaves the stream aligned and the session goes on; a
            // stream that failed under it ends the session.
            return counted->consumed == static_cast<uint64_t>(length) ? kYResultOK : result;
        }
        fireClipboard(onDataReceived, static_cast<HVClipboard*>(clipboard.get()));
        return kYResultOK;
    }
    return MRFBClientDelegate::kPayloadNotTaken;
}
