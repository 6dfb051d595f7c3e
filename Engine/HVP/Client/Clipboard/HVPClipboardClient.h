#pragma once
// The clipboard channel ("CLIPBOARD"): capabilities both ways, then promises, data requests,
// data and status answers, each numbered by a transaction. In auto-sync mode a change of either
// clipboard is announced at once (promises) and the data moves when the other side asks; in
// manual mode the user pushes the local clipboard or asks for the remote one, and the agent's
// promises and requests are ignored.
//
// The agent's data reaches the owner in manual mode only while a request of ours waits for it,
// one delivery per request, so the agent cannot set the local clipboard unasked.
//
// The client knows nothing of the local pasteboard: it exchanges HVClipboard contents with its
// owner through the event lists, each fired with the client's interface first and the mutex held.

#include "Engine/HVP/Client/Clipboard/MHVPClipboardClient.h"
#include "Engine/HVP/Client/HVPClientModule.h"

#include "Engine/Clipboard/HVClipboard.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableDictionary.h"

#include <cstdint>

class HVPClipboardClient : public HVPClientModule, public MHVPClipboardClient {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // The largest data the client announces to accept.
    static constexpr uint32_t kMaxSize = 1000000;

    HVPClipboardClient();
    ~HVPClipboardClient() override;
    void* cast(YClassName name) const override;
    using YObject::className;

    YCallback<MHVPClipboardClient*> onStarted;
    YCallback<MHVPClipboardClient*, YDictionary*> onServerCaps;
    YCallback<MHVPClipboardClient*, HVClipboard*> onDataRequest;
    // 0 for a successful status, -1 for any other.
    YCallback<MHVPClipboardClient*, int32_t> onStatus;
    YCallback<MHVPClipboardClient*, HVClipboard*> onPromises;
    YCallback<MHVPClipboardClient*> onWaitingForData;
    YCallback<MHVPClipboardClient*, HVClipboard*> onData;

    void start(HVPTransportSrc* source, HVPTransportDest* destination) override;
    void stop() override;
    void setAutoSyncAvailable(bool available) override;
    YResult sendPromises(HVClipboard* clipboard) override;
    YResult sendData(HVClipboard* clipboard) override;
    YResult sendDataRequest(HVClipboard* clipboard) override;

    void channelOpened(HVPTransportDest* destination, uint64_t channel, int64_t result) override;
    void channelClosed() override;
    YResult handleMessage(const uint8_t* bytes, uint64_t length) override;
    // The data the client announces to accept, with room for the items' types and coding.
    int64_t messageLimit() const override { return int64_t(kMaxSize) + 64 * 1024; }

    bool isAutoSyncAvailable();
    bool serverSupportsFiles();
    uint32_t serverMaxSize();
    uint32_t lastTransactionID();
    uint32_t pendingPromiseID();

private:
    bool isReadyLocked() const { return channelStream_ != nullptr; }
    YResult sendClipboardMessage(MDataCoding* message);
    // Empties the largest types until the data fits the agent's limit (manual mode): false when
    // nothing is left to send.
    bool fitToServerLimitLocked(HVClipboard* clipboard);
    YResult dispatchLocked(uint8_t type, MDataDecoder* decoder);
    YResult onTransferLocked(uint8_t type, MDataDecoder* decoder);

    YSmartPtr<YMutableDictionary> clientCaps_;
    YSmartPtr<YDictionary> serverCaps_;
    uint32_t lastTransactionID_ = 0;
    uint32_t pendingPromiseID_ = 0;
    // Our data requests not yet answered by data.
    uint32_t requestsWaiting_ = 0;
};
