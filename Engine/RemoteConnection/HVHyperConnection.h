#pragma once
// The cloud hub's connection to an agent, as the HVP client sees it once the hub delivered the
// session's streams: how the streams travel (mode), the key the agent expects the streams to be
// encrypted with, where the agent was reached, and how further sockets to it are made. The hub
// work that establishes it fills these in; until then everything is empty (mode 0).

#include "Engine/RemoteConnection/HVHyperMessage.h"
#include "Engine/RemoteConnection/HVHyperPeerInfo.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "ZoduDideruz/Sockets/YSocket.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

#include <cstdint>

class HVHyperConnection : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    enum Mode : int32_t { kModeUnknown = 0, kModeTCP = 1, kModeYUDP = 2, kModeTunnel = 3, kModeWSLocal = 4 };

    void* cast(YClassName name) const override;

    int32_t mode();
    void setMode(int32_t mode);
    // The stream-encryption key, or null.
    YSmartPtr<YData> streamKey();
    void setStreamKey(const YData* key);
    // The far end of the direct stream; null for the tunnel.
    YSmartPtr<YSocketEndpoint> remoteEndpoint();
    void setRemoteEndpoint(const YSocketEndpoint* endpoint);
    // A further, unconnected socket to the agent: in tcp mode a TCP socket of the remote
    // endpoint's family with keep-alive; in yudp mode the peer-to-peer socket; else none.
    virtual YSmartPtr<YSocket> newChannelSocket();
    // 0 in tunnel mode, else what the transport answers to its query.
    int32_t transportQuery();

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

protected:
    // The peer-to-peer socket of yudp mode (none until the hub made one).
    virtual YSmartPtr<YSocket> udpChannelSocket();
    // The transport's answer to the query (0 until the hub has a transport).
    virtual int32_t queryTransport();

private:
    YMutexInline mutex_;
    int32_t mode_ = kModeUnknown;
    YSmartPtr<YData> streamKey_;
    YSmartPtr<YSocketEndpoint> remoteEndpoint_;
    // The hub's view, kept on the hub connection's thread.
    YSmartPtr<HVHyperPeerInfo> peerInfo_;
    YSmartPtr<YSocketEndpoint> externalEndpoint_;
};
