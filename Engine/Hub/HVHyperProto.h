#pragma once
// The control connection of one hub connection to the cloud hub. The hub's answer lists tunnel
// entries as URLs; every "tcp" entry (through the proxy the settings give for "tcp") and, when
// allowed, every "ws" and "wss" entry is opened at once. Each stream that opens is greeted with
// "clientinfo" (carrying that stream's own local address and port) and kept as a candidate; the
// owner picks the main stream once the hub has answered on one, and the others are closed. Hub
// messages are a 4-byte little-endian length and a binary property list dictionary.
//
// Everything runs on the run loop given: the calls, every completion and the timer. The lists
// call their handlers at once, in the order added; the owner adds them before connect.

#include "Engine/Hub/HVHyperMessage.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "ZoduDideruz/ProxyClients/YProxySettings.h"
#include "ZoduDideruz/ProxyClients/YSocketConnector.h"
#include "ZoduDideruz/Sockets/YIOPlistStream.h"
#include "ZoduDideruz/WebSocket/YWebSocketClient.h"

#include <cstdint>

class HVHyperProto : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Nothing opened within this time fails the connection with -2.
    static constexpr double kFailInterval = 30.0;

    HVHyperProto(YRunLoop* runLoop, const YArray* tunnels, const YDictionary* clientInfo, YProxySettings* proxy);
    ~HVHyperProto() override;

    void* cast(YClassName name) const override;

    // 0 when at least one entry started opening (the fail timer then runs), -1 when none did.
    int32_t connect(bool allowWebSocket);
    // Makes the stream the main one and closes the other candidates: its connection info ("url",
    // "proxy_url" through a proxy), or null when a main stream was selected before.
    YSmartPtr<YDictionary> selectMainStream(YIOPlistStream* stream);
    // One message at a time on the stream, or on the main stream for null; didWrite follows.
    void sendMessage(HVHyperMessage* message, YIOPlistStream* stream);
    // Reads one more message from the stream (null: the main stream); didRead follows.
    void readMessage(YIOPlistStream* stream);
    YSmartPtr<YIOPlistStream> mainStream() const { return mainStream_; }
    // The byte streams under the main stream, for a relayed tunnel.
    YSmartPtr<YInputStream> mainInputStream() const;
    YSmartPtr<YOutputStream> mainOutputStream() const;
    // The hub's UDP reflectors: one endpoint per "udp" entry with a numeric host, in list order.
    YSmartPtr<YMutableArray> udpEndpoints() const;
    // Stops everything; nothing is reported afterwards.
    void cancel();

    // (hub transport, message, stream).
    YCallback<HVHyperProto*, HVHyperMessage*, YIOPlistStream*> didWrite;
    YCallback<HVHyperProto*, HVHyperMessage*, YIOPlistStream*> didRead;
    // (hub transport, result): -2 nothing opened in time, -10055 every entry lost, -1 a bad
    // message, or the main stream's failure. The object keeps its state; the owner decides.
    YCallback<HVHyperProto*, YResult> didFail;

private:
    // One stream that opened, with what it was opened over.
    struct Candidate {
        YSmartPtr<YIOPlistStream> stream;
        YSmartPtr<YDictionary> info;
        YSmartPtr<YInputStream> input;
        YSmartPtr<YOutputStream> output;
    };

    // Calls the function for every URL of every entry list of the tunnel list.
    template <class Function> void forEachEntry(Function function) const;
    YSmartPtr<YProxyInfo> proxyForURL(const YURL* url) const;
    void startTCP(const YURL* url, YProxyInfo* proxy);
    void startWebSocket(const YURL* url, YProxyInfo* proxy);
    void onTCPConnect(YSocketConnector* connector, YResult result);
    void onWebSocketConnect(YWebSocketClient* client, YResult result);
    void attach(YDictionary* info, YInputStream* input, YOutputStream* output);
    void onWrite(YIOPlistStream* stream, YResult result);
    void onRead(YIOPlistStream* stream, YObject* object, YResult result);
    void onFailTimer(YRunLoop* loop, int32_t timer);
    void checkShouldFail();
    void fail(YResult result);
    void stopFailTimer();
    int64_t candidateIndex(const YIOPlistStream* stream) const;
    void dropCandidate(const YIOPlistStream* stream);
    void cancelPending();
    static void closeCandidate(const Candidate& candidate);

    YSmartPtr<YRunLoop> runLoop_;
    YSmartPtr<YArray> tunnels_;
    YSmartPtr<YMutableDictionary> clientInfo_;
    YSmartPtr<YProxySettings> proxySettings_;
    YSmartPtr<YMutableArray> pendingConnectors_ = YMutableArray::array();
    YSmartPtr<YMutableArray> pendingWebSockets_ = YMutableArray::array();
    std::vector<Candidate> candidates_;
    YSmartPtr<YIOPlistStream> mainStream_;
    Candidate main_;
    int64_t failTimer_ = -1;
    bool cancelled_ = false;
    YSmartPtr<HVHyperMessage> pendingMessage_;
    YSmartPtr<YIOPlistStream::SendCompletion> writeHandler_;
    YSmartPtr<YIOPlistStream::ReceiveDelegate> readHandler_;
};
