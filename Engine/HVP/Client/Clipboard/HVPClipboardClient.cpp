/*
 * Runs the client's end of the clipboard channel as a small state machine under one mutex. Opening
 * the channel sends our capabilities, and the agent's answer replaces the stored server
 * capabilities, which then decide what later sends may contain. Outgoing calls check that the
 * channel is ready, choose a transaction number and pass a coded message to the base class;
 * incoming bytes go from handleMessage through dispatchLocked to onTransferLocked and end in an
 * event for the owner. Public getters lock the mutex again while a caller on the same thread holds
 * it, so it has to be a recursive one.
 */
#include "Engine/HVP/Client/Clipboard/HVPClipboardClient.h"

#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageClientCaps.h"
#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageData.h"
#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageDataRequest.h"
#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessagePromises.h"
#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageServerCaps.h"
#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageStatus.h"

#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"
#include "ZoduDideruz/Media/YMediaCodingFailure.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <mutex>

namespace {
// Tests look log lines up by this tag, so a new name has to be changed there too.
constexpr const char* kHVPClipboardClientTag = "HVPCbClient";
constexpr const char* kHVPClipboardClientSource = "Engine/HVP/Client/Clipboard/HVPClipboardClient";
} // namespace

const YClassName HVPClipboardClient::kClassName = "HVPClipboardClient";

// The server capabilities start as an empty dictionary, not null, so the getters work before the
// agent has answered. Of the client's four entries only "autoSyncAvailable" changes later; it is
// also where the current mode is stored, there is no separate flag.
HVPClipboardClient::HVPClipboardClient()
    : clientCaps_(YMutableDictionary::dictionary()), serverCaps_(YDictionary::dictionary())
{
    clientCaps_->setObjectForKey(YNumber::numberTrue().get(), YStr("autoSyncAvailable").get());
    clientCaps_->setObjectForKey(YNumber::numberFalse().get(), YStr("supportsPromises").get());
    clientCaps_->setObjectForKey(YNumber::numberFalse().get(), YStr("files").get());
    clientCaps_->setObjectForKey(YNumber::numberWithUnsignedInt(kMaxSize).get(), YStr("maxSize").get());
    YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "constructor.");
}

HVPClipboardClient::~HVPClipboardClient()
{
    YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "destructor.");
}

void* HVPClipboardClient::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The interface is a second base class with an address of its own inside the object, so the
    // pointer must be converted before it becomes void*; self() would give the wrong address.
    if (name == MHVPClipboardClient::kClassName) return static_cast<MHVPClipboardClient*>(const_cast<HVPClipboardClient*>(this));
    return HVPClientModule::cast(name);
}

void HVPClipboardClient::start(HVPTransportSrc* source, HVPTransportDest* destination)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "starting clipboard.");
    // The length 9 is the bare name without a terminating zero. The channel number lands in
    // channel_, where stop finds it; channelOpened takes the same mutex and so cannot run on
    // another thread until this call is done.
    openChannel(source, destination, YData::dataWithBytes("CLIPBOARD", 9).get(), &channel_);
}

void HVPClipboardClient::stop()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "stopping clipboard.");
    closeChannel(channel_);
}

bool HVPClipboardClient::isAutoSyncAvailable()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return clientCaps_->boolForKey(YStr("autoSyncAvailable").get());
}

bool HVPClipboardClient::serverSupportsFiles()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return serverCaps_->boolForKey(YStr("files").get());
}

// 0 when the agent has named no "maxSize", which is also the state before its capabilities arrive.
// The send methods take 0 as "no limit".
uint32_t HVPClipboardClient::serverMaxSize()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YSmartPtr<YNumber> size = serverCaps_->numberForKey(YStr("maxSize").get());
    return size ? static_cast<uint32_t>(size->unsignedLongLongValue()) : 0;
}

// The last number taken from our own counter. A send that failed or was cancelled may have used
// it, so it does not prove that a message with this number went out.
uint32_t HVPClipboardClient::lastTransactionID()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return lastTransactionID_;
}

// The number of the agent's latest promises accepted in auto-sync mode; 0 when there were none or
// when the mode was switched off since.
uint32_t HVPClipboardClient::pendingPromiseID()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return pendingPromiseID_;
}

// Expects the mutex held and the channel ready. A failure is passed through YMediaCodingFailure
// with this place in the source; callers look only at whether the result is negative.
YResult HVPClipboardClient::sendClipboardMessage(MDataCoding* message)
{
    const YResult result = sendCodedMessage(message);
    if (result < 0) return YMediaCodingFailure(kHVPClipboardClientSource, __LINE__, result);
    return result;
}

void HVPClipboardClient::setAutoSyncAvailable(bool available)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // Setting the mode it already has sends nothing, so the agent gets a message only for a real
    // change.
    if (available == isAutoSyncAvailable()) return;
    if (!available && pendingPromiseID_ != 0) {
        YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "autosync disabled with pending trx, finalize it.");
        // Without this, a data request made after auto-sync is turned on again would carry the
        // number of promises from before the switch.
        pendingPromiseID_ = 0;
    }
    clientCaps_->setObjectForKey(YNumber::numberWithBool(available).get(), YStr("autoSyncAvailable").get());
    // Before the channel is open the changed dictionary is enough: channelOpened sends it whole.
    if (!isReadyLocked()) return;
    YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "sending changed ClientCaps.");
    HVPClipboardMessageClientCaps caps(clientCaps_.get());
    sendClipboardMessage(&caps);
}

YResult HVPClipboardClient::sendPromises(HVClipboard* clipboard)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!isReadyLocked()) {
        YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "send promises: clipboard client not ready, ignoring");
        return kYResultNotReady;
    }
    // Counted only after the ready check, so a refused call uses up no number. In auto-sync mode
    // sendData repeats this number when the agent asks for the data.
    ++lastTransactionID_;
    if (clipboard && !serverSupportsFiles() && clipboard->hasType(HVClipboard::kFileURLType)) {
        YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "removing file promise.");
        // This edits the caller's own clipboard, not a copy: the file type is gone from it after
        // the call.
        clipboard->removeType(YStr(HVClipboard::kFileURLType).get());
    }
    YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "sending: [%u] Promises.", lastTransactionID_);
    HVPClipboardMessagePromises promises(lastTransactionID_, clipboard);
    return sendClipboardMessage(&promises);
}

// Emptying a type keeps its name in the clipboard, so the agent still sees that it existed. With a
// limit of 1000000, types of 800000 and 300000 bytes total 1100000; the larger is emptied and
// 300000 bytes go out. A single type of 2000000 bytes ends at 0, and the answer is false. A
// clipboard that had no data to begin with also gives false.
bool HVPClipboardClient::fitToServerLimitLocked(HVClipboard* clipboard)
{
    const uint32_t limit = serverMaxSize();
    while (limit != 0 && clipboard->totalDataSize() > limit) {
        YSmartPtr<YString> largest = clipboard->largestType();
        if (!largest) break;
        YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "removing [%s]", YUTF8OrEmpty(largest.get()));
        clipboard->clearDataForType(largest.get());
    }
    return clipboard->totalDataSize() != 0;
}

// Both modes may empty types in the caller's clipboard, as contents refers to the same object.
// Null stands for an empty clipboard: in manual mode that is cancelled like one that does not fit,
// in auto-sync mode it is sent as an empty answer.
YResult HVPClipboardClient::sendData(HVClipboard* clipboard)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!isReadyLocked()) {
        YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "send data: clipboard client not ready, ignoring");
        return kYResultNotReady;
    }
    YSmartPtr<HVClipboard> contents = clipboard ? YSmartPtr<HVClipboard>(clipboard) : YMake<HVClipboard>();
    YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "sending clipboard data.");
    YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "clipboard size: %llu.", static_cast<unsigned long long>(contents->totalDataSize()));
    const uint32_t limit = serverMaxSize();
    if (!isAutoSyncAvailable()) {
        // Manual sends have no promises to refer to, so each takes a new number, before the size
        // is checked: a cancelled send leaves a gap in the numbering.
        ++lastTransactionID_;
        if (!fitToServerLimitLocked(contents.get())) {
            YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "final clipboard is empty (contents don't fit at all?), cancel sending.");
            // The result stays OK although nothing is sent; the owner learns of the cancelled send
            // only through this event.
            onStatus.call(this, kYResultFail);
            return kYResultOK;
        }
    } else if (limit != 0 && contents->totalDataSize() > limit) {
        // The data answers the agent's request for our last promises: the types still go out.
        YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "clipboard size is too big (%llu > %u), removing data.",
             static_cast<unsigned long long>(contents->totalDataSize()), limit);
        // Here all types are emptied, even those that would fit alone: 900000 and 600000 bytes
        // against 1000000 leave two names without data.
        YSmartPtr<YMutableArray> types = contents->types();
        for (uint64_t index = 0; index < types->count(); ++index) contents->clearDataForType(types->stringAtIndex(index).get());
    }
    YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "final clipboard size: %llu.", static_cast<unsigned long long>(contents->totalDataSize()));
    YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "sending: [%u] Data.", lastTransactionID_);
    HVPClipboardMessageData data(lastTransactionID_, contents.get());
    return sendClipboardMessage(&data);
}

YResult HVPClipboardClient::sendDataRequest(HVClipboard* clipboard)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!isReadyLocked()) {
        YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "send data request: clipboard client not ready, ignoring");
        return kYResultNotReady;
    }
    YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "sending clipboard data request.");
    // In auto-sync mode the request names the promises it wants redeemed, for instance 41 after
    // the agent's promises 41, and leaves our counter alone. In manual mode it takes the next
    // number of the counter that sendData uses too.
    const uint32_t number = isAutoSyncAvailable() ? pendingPromiseID_ : ++lastTransactionID_;
    // Fired before the message is sent, so the owner hears it even when sending then fails.
    onWaitingForData.call(this);
    YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "sending: [%u] DataRequest.", number);
    HVPClipboardMessageDataRequest request(number, clipboard);
    const YResult result = sendClipboardMessage(&request);
    // Counted only when sent, or a failed request would later let unasked data through. The mutex
    // is still held, so an answer cannot be handled before the count is up.
    if (result >= 0) ++requestsWaiting_;
    return result;
}

void HVPClipboardClient::channelOpened(HVPTransportDest* destination, uint64_t channel, int64_t result)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // On a refusal no stream is taken, so the client stays not ready and later sends return
    // kYResultNotReady.
    if (result != 0) {
        YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "clipboard open fail");
        errorCallback.call(this, static_cast<int32_t>(result), YStr("clipboard open fail").get());
        return;
    }
    YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "opened.");
    // Taken before onStarted, so a handler already finds the client ready. What it sends from
    // there goes out ahead of our capabilities.
    takeChannelStreamLocked(destination, channel);
    onStarted.call(this);
    HVPClipboardMessageClientCaps caps(clientCaps_.get());
    sendClipboardMessage(&caps);
}

// Only logs, and so needs no lock.
void HVPClipboardClient::channelClosed()
{
    YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "closed.");
}

// The type byte comes first and the rest is left in the decoder for the message class. An empty
// message fails at that byte. A negative result tells the base class that the message was refused.
YResult HVPClipboardClient::handleMessage(const uint8_t* bytes, uint64_t length)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YSmartPtr<YBinaryDecoder> decoder = YMake<YBinaryDecoder>();
    YResult result = decoder->setData(bytes, length);
    uint8_t type = 0;
    if (result >= 0) result = decoder->decodeUInt8(&type, 0, 0);
    if (result < 0) return YMediaCodingFailure(kHVPClipboardClientSource, __LINE__, result);
    YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "got message from server: %d.", type);
    // Needed before dispatch: onTransferLocked takes whatever is neither promises nor a data
    // request for data.
    if (type < kHVPClipboardServerCaps || type > kHVPClipboardStatus) {
        YLog(kHVPClipboardClientTag, this, kYLogLevelWarn, "unknown message: %d.", type);
        return kYResultFail;
    }
    result = dispatchLocked(type, decoder.get());
    if (result < 0) return YMediaCodingFailure(kHVPClipboardClientSource, __LINE__, result);
    return result;
}

YResult HVPClipboardClient::dispatchLocked(uint8_t type, MDataDecoder* decoder)
{
    switch (type) {
    case kHVPClipboardServerCaps: {
        HVPClipboardMessageServerCaps caps;
        const YResult result = caps.decodeWithDecoder(decoder);
        if (result < 0) return result;
        YSmartPtr<YString> text = caps.capabilities()->description();
        YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "got: ServerCaps: %s", YUTF8OrEmpty(text.get()));
        // Replaced as a whole and only after decoding succeeded: a broken message keeps the old
        // capabilities, and a handler of onServerCaps that asks for the limit gets the new one.
        serverCaps_ = caps.capabilities();
        onServerCaps.call(this, serverCaps_.get());
        return kYResultOK;
    }
    case kHVPClipboardStatus: {
        HVPClipboardMessageStatus status;
        const YResult result = status.decodeWithDecoder(decoder);
        if (result < 0) return result;
        YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "got: [%u] Status.", status.transactionID());
        YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "status: %d.", status.status());
        // The agent's code is reduced to two outcomes, so a status of 3 reaches the owner as -1.
        // The transaction number is only logged.
        onStatus.call(this, status.status() == 0 ? kYResultOK : kYResultFail);
        return kYResultOK;
    }
    default:
        return onTransferLocked(type, decoder);
    }
}

// The three transfer messages share a base class, so one is picked by type and decoded through it.
// Decoding comes before the mode check: a broken record is an error even in manual mode, while a
// sound one that the mode rules out is dropped with an OK result.
YResult HVPClipboardClient::onTransferLocked(uint8_t type, MDataDecoder* decoder)
{
    HVPClipboardMessagePromises promises;
    HVPClipboardMessageDataRequest request;
    HVPClipboardMessageData data;
    HVPClipboardMessageTransfer* message = type == kHVPClipboardPromises ? static_cast<HVPClipboardMessageTransfer*>(&promises)
                                           : type == kHVPClipboardDataRequest ? static_cast<HVPClipboardMessageTransfer*>(&request)
                                                                              : static_cast<HVPClipboardMessageTransfer*>(&data);
    const YResult result = message->decodeWithDecoder(decoder);
    if (result < 0) return result;
    const uint32_t number = message->transactionID();
    const bool autoSync = isAutoSyncAvailable();
    if (type == kHVPClipboardPromises) {
        YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "got: [%u] Promises.", number);
        if (!autoSync) {
            YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "Promises in manual mode, ignoring.");
            return kYResultOK;
        }
        // Stored before the event, so a handler that calls sendDataRequest at once sends the right
        // number.
        pendingPromiseID_ = number;
        onPromises.call(this, message->clipboard());
    } else if (type == kHVPClipboardDataRequest) {
        YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "got: [%u] DataRequest.", number);
        if (!autoSync) {
            YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "DataRequest in manual mode, ignoring.");
            return kYResultOK;
        }
        onDataRequest.call(this, message->clipboard());
    } else {
        YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "got: [%u] Data.", number);
        if (!autoSync && requestsWaiting_ == 0) {
            YLog(kHVPClipboardClientTag, this, kYLogLevelDebug, "Data in manual mode without a request of ours, ignoring.");
            return kYResultOK;
        }
        // In auto-sync mode data is delivered even with no request counted; the test keeps the
        // unsigned count from wrapping below 0.
        if (requestsWaiting_ > 0) --requestsWaiting_;
        onData.call(this, message->clipboard());
    }
    return kYResultOK;
}
