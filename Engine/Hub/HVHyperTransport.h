#pragma once
// What a hub connection established, as the VESK client's threads read it after the connected
// event: the mode, the stream-encryption key, the far end of the direct stream, the local UDP
// endpoint further YUDP channels bind to and the tunnel's info, each read and written under one
// lock.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

#include <cstdint>

class HVHyperTransport {
public:
    // "Unknown", "TCP", "YUDP", "Tunnel" or "WSLocal" for a mode.
    static const char* modeName(int32_t mode);
    // "unknown", "tcp", "yudp", "tunnel" or "wslocal" for a mode.
    static const char* transportName(int32_t mode);

    int32_t mode();
    void setMode(int32_t mode);
    // A copy of the key's bytes, or null.
    YSmartPtr<YData> streamKey();
    void setStreamKey(const YData* key);
    YSmartPtr<YSocketEndpoint> remoteEndpoint();
    void setRemoteEndpoint(const YSocketEndpoint* endpoint);
    YSmartPtr<YSocketEndpoint> localUDPEndpoint();
    void setLocalUDPEndpoint(YSocketEndpoint* endpoint);
    YSmartPtr<YDictionary> tunnelInfo();
    // The first info given is kept.
    void takeTunnelInfo(YDictionary* info);

private:
    YMutexInline mutex_;
    int32_t mode_ = 0;
    YSmartPtr<YData> streamKey_;
    YSmartPtr<YSocketEndpoint> remoteEndpoint_;
    YSmartPtr<YSocketEndpoint> localUDPEndpoint_;
    YSmartPtr<YDictionary> tunnelInfo_;
};
