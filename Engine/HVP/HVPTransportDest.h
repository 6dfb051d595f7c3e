#pragma once
// The sending side of one HVP session. In message mode client-core messages go, framed, through
// a 32 KiB buffered stream over the session's output; in transport mode they go to channel 0 of
// the socket's own channels, or of an HVPMultichannelWriter made over the output when the socket
// has none, which then also carries the channel clients' streams and the acks. It holds the
// session's rate information: the socket's, the writer's, or a relay's (HVPProxyRateInfo).

#include "Engine/HVP/HVPMultichannelWriter.h"
#include "Engine/HVP/HVPProxyRateInfo.h"

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "ZoduDideruz/Sockets/MMultichannelDest.h"
#include "ZoduDideruz/Sockets/MNetworkRateInfo.h"

#include <cstdint>

struct HVPCoreRecord;

class HVPTransportDest : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int64_t kBufferSize = 32768;

    HVPTransportDest();
    ~HVPTransportDest() override;
    void* cast(YClassName name) const override;

    void replaceOutputStream(YOutputStream* output, bool useProxyRateInfo);
    void switchToTransport();
    void setVarintFraming();
    bool socketHasChannels();
    // The socket's channels or the own writer's; null before transport mode over a plain socket.
    YSmartPtr<MMultichannelDest> multichannelDest();
    YSmartPtr<MNetworkRateInfo> networkRateInfo();
    // Frames and writes one message (no result: a broken stream shows on the reading side). A
    // legacy body over 65,535 bytes is refused and logged, never written with a cut length.
    void writeMessage(uint32_t type, const HVPCoreRecord* record);
    // A type-2 packet: bytes received (low 32 bits), the last data time and now, both modulo a
    // second. Only with an own writer.
    void sendAck(int64_t now, uint64_t bytesReceived, int64_t lastDataTime);
    // Asks the agent for its acks every `interval` microseconds (transport mode only).
    void sendAckRequest(int64_t interval);
    void handleAck(const void* payload, uint64_t length);
    void setProxyRateInfo(int64_t roundTripMicroseconds, int64_t bytesPerSecond, int64_t bufferedBytes);
    void cancel();

    // The own writer, or null (tests and the transport source ask).
    YSmartPtr<HVPMultichannelWriter> ownWriter();

private:
    void detachCurrentOutputLocked();

    YMutexInline mutex_;
    bool transportMode_ = false;
    bool varintFraming_ = false;
    bool socketHasChannels_ = false;
    YSmartPtr<YOutputStream> rawOutput_;
    YSmartPtr<YOutputStream> currentOutput_;
    YSmartPtr<MMultichannelDest> multiplexer_;
    YSmartPtr<HVPMultichannelWriter> ownWriter_;
    YSmartPtr<MNetworkRateInfo> rateInfo_;
    YSmartPtr<HVPProxyRateInfo> proxyRateInfo_;
};
