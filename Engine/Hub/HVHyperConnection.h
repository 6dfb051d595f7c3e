#pragma once
// The cloud hub's connection to an agent: both sides meet at the hub (HVHyperProto), learn each
// other's addresses, probe their UDP translation (HVHyperUDP), offer candidates and take the
// first path that works: peer-to-peer YUDP (HVHyperP2P), a direct TCP stream to one of the
// answering side's entry points, or the hub's relayed tunnel. Made with a target machine it plays
// the connecting side, without one the answering side. It ends in one connected event with the
// session's streams, or failed events; it stays alive until stop.
//
// Everything but the accessors the HVP client reads after connected (mode, stream key, remote
// endpoint, channel sockets) runs on the run loop given to start, without a lock.

#include "Engine/Hub/HVHyperCandidateLists.h"
#include "Engine/Hub/HVHyperMessage.h"
#include "Engine/Hub/HVHyperP2P.h"
#include "Engine/Hub/HVHyperPeerInfo.h"
#include "Engine/Hub/HVHyperProto.h"
#include "Engine/Hub/HVHyperSettings.h"
#include "Engine/Hub/HVHyperTCPPaths.h"
#include "Engine/Hub/HVHyperTransport.h"
#include "Engine/Hub/HVHyperUDP.h"

#include "RizuDuvadudova/YCallback.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "ZoduDideruz/Sockets/YIOStream.h"
#include "ZoduDideruz/Sockets/YServerSocket.h"
#include "ZoduDideruz/Sockets/YSocket.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

#include <cstdint>
#include <vector>

// The other side's hub version is below 1.1 (its agent is outdated), or above it (this client
// is older than the agent).
inline constexpr YResult kYResultHyperPeerOutdated = -10052;
inline constexpr YResult kYResultHyperPeerNewer = -10053;

class HVHyperConnection : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    enum Mode : int32_t { kModeUnknown = 0, kModeTCP = 1, kModeYUDP = 2, kModeTunnel = 3, kModeWSLocal = 4 };
    static constexpr double kFailInterval = 120.0;
    static constexpr double kTCPInterval = 10.0;
    static constexpr double kProbeTimeout = 15.0;

    // An empty connection (mode 0), for a session that holds streams made elsewhere.
    HVHyperConnection();
    HVHyperConnection(const YString* token, const YArray* tunnels, const YString* sessionID, const YString* machineUID,
                      const YString* targetMachineUID, HVHyperSettings* settings);
    ~HVHyperConnection() override;

    void* cast(YClassName name) const override;

    // 0 once the hub transport began; -10055 (and the failed event) when it could begin nothing.
    YResult start(YRunLoop* runLoop);
    // Ends every part, once; the direct streams still held are closed.
    void stop();

    // (connection, input, output) once established; (connection, code) for every failure.
    YCallback<HVHyperConnection*, YInputStream*, YOutputStream*> connected;
    YCallback<HVHyperConnection*, YResult> failed;

    int32_t mode();
    void setMode(int32_t mode);
    // "Unknown", "TCP", "YUDP", "Tunnel" or "WSLocal".
    YSmartPtr<YString> modeName();
    // "mode" ("unknown", "tcp", "yudp", "tunnel", "wslocal") and, once a tunnel was chosen,
    // "tunnel_info".
    YSmartPtr<YMutableDictionary> transportInfo();
    // The stream-encryption key, or null (this client applies none).
    YSmartPtr<YData> streamKey();
    void setStreamKey(const YData* key);
    // The far end of the direct stream; null for the tunnel and on the answering side.
    YSmartPtr<YSocketEndpoint> remoteEndpoint();
    void setRemoteEndpoint(const YSocketEndpoint* endpoint);
    bool isRemoteAddressPrivate();
    // A further, unconnected socket to the agent: mode 1 a TCP socket of the remote endpoint's
    // family with keep-alive; mode 2 a YUDP socket on the local UDP endpoint; else none.
    virtual YSmartPtr<YSocket> newChannelSocket();
    // 0 in tunnel mode, else what the transport answers to its query.
    int32_t transportQuery();
    // Mode 1: the winning TCP listener (answering side); mode 2: the YUDP socket; else none.
    YSmartPtr<YSocket> directSocket();
    YSmartPtr<YString> peerMachineUID() const;
    // -1, 0 or 1 as the peer's hub version is below, at or above 1.1.
    int32_t peerVersionOrder() const;

    // The record a side presents on every hub stream: its machine, the target (connecting side
    // only: null leaves it out), the one-time token, the text of every interface address, the
    // hub version "1.1" and, with UDP, the one UDP transport "yudp".
    static YSmartPtr<YMutableDictionary> clientInfoRecord(const YString* machineUID, const YString* targetMachineUID,
                                                          const YString* token, const YArray* interfaceAddresses,
                                                          bool udpEnabled);
    // The endpoints of a candidate list's texts of one scheme ("udp" or "tcp"), in order: each host
    // resolved (numeric or a name) to its first address; texts that are no URL, of another scheme,
    // without a port or whose host does not resolve give none.
    static YSmartPtr<YMutableArray> candidateEndpoints(const YArray* list, const char* scheme);

    // Takes the other side's record and this side's external endpoint from a "peerinfo" message;
    // what the message lacks leaves the earlier value.
    void readPeerInfo(const HVHyperMessage* message);
    YSmartPtr<HVHyperPeerInfo> peerInfo() const { return peerInfo_; }
    YSmartPtr<YSocketEndpoint> externalEndpoint() const { return externalEndpoint_; }
    bool peerSupportsYUDP() const;
    // The own candidate list: TCP entry points (answering side, same external address or both
    // private), local UDP candidates, then the probed ones.
    YSmartPtr<YMutableArray> buildCandidates(const YArray* probed);

protected:
    // The peer-to-peer socket of yudp mode.
    virtual YSmartPtr<YSocket> udpChannelSocket();
    // The transport's answer to the query (0 until the hub has a transport).
    virtual int32_t queryTransport();

private:
    // Messages.
    void onMessageRead(HVHyperProto* proto, HVHyperMessage* message, YIOPlistStream* stream);
    void onMessageWritten(HVHyperProto* proto, HVHyperMessage* message, YIOPlistStream* stream);
    void hyperFailed(HVHyperProto* proto, YResult result);
    void clientMessage(HVHyperMessage* message, YIOPlistStream* stream);
    void serverMessage(HVHyperMessage* message, YIOPlistStream* stream);
    void clientPeerInfo(HVHyperMessage* message, YIOPlistStream* stream);
    void clientCandidates(HVHyperMessage* message);
    void clientP2PReply(HVHyperMessage* message);
    void serverP2PRequest(HVHyperMessage* message);
    void chooseMainStream(YIOPlistStream* stream);
    void send(HVHyperMessage* message);

    // UDP probing and peer-to-peer.
    YResult startUDP();
    void udpFinish(HVHyperUDP* prober, int32_t natCase, YArray* candidates);
    void onProbingFailed(HVHyperUDP* prober);
    void sendCandidates(const YArray* list, int32_t natCase);
    void answerCandidates();
    void createP2P();
    void onP2PAcked(HVHyperP2P* stage, YSocketEndpoint* endpoint);
    void onP2PFailed(HVHyperP2P* stage);
    void onYUDPConnect(YSocket* socket, YResult result);
    void onYUDPAccept(YServerSocket* listener, YResult result, YSocket* accepted);

    // TCP and the tunnel.
    void startTCP();
    void onTCPTimer(YRunLoop* loop, int32_t timer);
    void onTCPConnect(YSocket* socket, YResult result);
    void onTCPAccept(YServerSocket* listener, YResult result, YSocket* accepted);
    void startTunnel();

    // Direct streams.
    void startClientDirectStream(YSocket* socket);
    void startServerDirectStream(YSocket* socket);
    void onClientDirectRead(YIOStream* stream, YData* data, YResult result);
    void onServerDirectRead(YIOStream* stream, YData* data, YResult result);
    void onServerDirectWritten(YIOStream* stream, YResult result);
    static void dropStream(std::vector<YSmartPtr<YIOStream>>& streams, const YIOStream* stream);

    // Ends.
    void establishedClient(YIOStream* stream);
    void establishedServer(YInputStream* input, YOutputStream* output, int32_t mode);
    void establish(YInputStream* input, YOutputStream* output, int32_t mode);
    void stopUDP();
    void stopTCP();
    void removeFailTimer();
    void onFailTimer(YRunLoop* loop, int32_t timer);
    void fail(YResult result);

    // Read by the HVP client's threads after connected.
    HVHyperTransport transport_;

    // The exchange, on the run loop's thread.
    YSmartPtr<YRunLoop> runLoop_;
    YSmartPtr<HVHyperSettings> settings_ = YMake<HVHyperSettings>();
    YSmartPtr<YArray> tunnels_;
    YSmartPtr<YString> machineUID_;
    YSmartPtr<YString> targetMachineUID_;
    YSmartPtr<HVHyperProto> proto_;
    bool stopped_ = false;
    YSmartPtr<HVHyperPeerInfo> peerInfo_;
    YSmartPtr<YSocketEndpoint> externalEndpoint_;
    bool connecting_ = false;
    int64_t failTimer_ = -1;
    YSmartPtr<YString> token_;
    YSmartPtr<YString> sessionID_;
    YSmartPtr<HVHyperUDP> prober_;
    YSmartPtr<HVHyperP2P> p2p_;
    HVHyperCandidateLists candidates_;
    YSmartPtr<YServerSocket> yudpSocket_;
    HVHyperTCPPaths tcp_{this};
    std::vector<YSmartPtr<YIOStream>> serverStreams_;
    std::vector<YSmartPtr<YIOStream>> clientStreams_;
    bool established_ = false;
};
