#pragma once
// The cloud gateway connector (see HVConnectorGS). One recursive mutex guards every field and
// both events. The request lives on the main thread, as the cloud session's messages do; the hub
// connection lives on the Vevud thread's run loop, which keeps running after the outcome (a
// tunnel or YUDP session moves on it) until cancel or a new answer replaces it.
//
// Only the first outcome of an attempt is reported: the hub connection can fail (its transport
// dropped) and later still complete a path, and a session that was told it failed must not be
// handed streams afterwards. A later outcome is logged and dropped.

#include "Engine/Connectors/HVConnectorGS.h"
#include "Engine/Hub/HVHyperConnection.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YThread.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSConnection.h"
#include "ZoduDideruz/HTTPProto/GS/HVGSMessage.h"

#include <mutex>

class HVConnectorGSImpl : public HVConnectorGS {
    Y_DECLARE_CLASS_NAME()
public:
    static void registerClass();
    HVConnectorGSImpl();
    ~HVConnectorGSImpl() override;
    void* cast(YClassName name) const override;

    void connect(const YString* machineUID, const YString* token, bool tcpEnabled) override;
    void removeAllCallbacks() override;
    void cancel() override;
    YSmartPtr<HVHyperConnection> hyperConnection() override;
    void sendClientConnect() override;

    // The Vevud thread, while one runs.
    YSmartPtr<YThread> thread();
    // The request in flight or last sent.
    YSmartPtr<HVGSMessage> request();

private:
    using Lock = std::unique_lock<YMutexInline>;
    static YObject* createConnector();

    void sendOnMainThread();
    void cancelRequest();
    void releaseRequest(HVGSMessage* message);
    void onClientConnectAnswer(HVGSMessage* message, YDictionary* answer);
    void onClientConnectFailed(HVGSMessage* message, YResult code);
    // The hub connection, given the stream key (or null) before its thread starts.
    void startHyperConnection(Lock& lock, YArray* tunnels, YString* token, YData* streamKey);
    // The key of an answer naming "aes128_cbc" with a 16-byte "cryptkey"; null (logged) for an
    // answer without one or naming another cipher; -10004 for a key of another length.
    YResult streamKeyOfAnswer(YDictionary* answer, YSmartPtr<YData>* key);
    void fail(YResult code);
    bool takeOutcome(const char* what);
    void threadMain();
    void stopThread(Lock& lock);
    void onHyperConnected(HVHyperConnection* hub, YInputStream* input, YOutputStream* output);
    void onHyperFailed(HVHyperConnection* hub, YResult code);

    mutable YMutexInline mutex_;
    YSmartPtr<YRunLoop> runLoop_;
    YSmartPtr<YString> machineUID_;
    YSmartPtr<YString> token_;
    bool tcpEnabled_ = true;
    YSmartPtr<HVGSConnection> session_;
    YSmartPtr<HVHyperConnection> hub_;
    YSmartPtr<HVGSMessage> request_;
    // The request holds this object (one reference) from its send until its answer or cancel.
    bool requestHeld_ = false;
    bool cancelled_ = false;
    YSmartPtr<YThread> thread_;
    YSmartPtr<YInputStream> input_;
    YSmartPtr<YOutputStream> output_;
    // An event of this attempt has fired.
    bool reported_ = false;
    // The hub connection belongs to this attempt: from the answer on, not while a new connect
    // waits for its answer (the old one may still run and report).
    bool hubCurrent_ = false;
};
