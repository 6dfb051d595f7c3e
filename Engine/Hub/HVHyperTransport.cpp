#include "Engine/Hub/HVHyperTransport.h"

#include "Engine/Hub/HVHyperConnection.h"

#include <mutex>

int32_t HVHyperTransport::mode()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return mode_;
}

void HVHyperTransport::setMode(int32_t mode)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    mode_ = mode;
}

YSmartPtr<YData> HVHyperTransport::streamKey()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return streamKey_;
}

void HVHyperTransport::setStreamKey(const YData* key)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    streamKey_ = key ? YData::dataWithBytes(key->bytes(), key->length()) : nullptr;
}

YSmartPtr<YSocketEndpoint> HVHyperTransport::remoteEndpoint()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return remoteEndpoint_;
}

void HVHyperTransport::setRemoteEndpoint(const YSocketEndpoint* endpoint)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    remoteEndpoint_ = const_cast<YSocketEndpoint*>(endpoint);
}

YSmartPtr<YSocketEndpoint> HVHyperTransport::localUDPEndpoint()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return localUDPEndpoint_;
}

void HVHyperTransport::setLocalUDPEndpoint(YSocketEndpoint* endpoint)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    localUDPEndpoint_ = endpoint;
}

YSmartPtr<YDictionary> HVHyperTransport::tunnelInfo()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return tunnelInfo_;
}

void HVHyperTransport::takeTunnelInfo(YDictionary* info)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (info && !tunnelInfo_) tunnelInfo_ = info;
}

const char* HVHyperTransport::modeName(int32_t mode)
{
    switch (mode) {
    case HVHyperConnection::kModeTCP: return "TCP";
    case HVHyperConnection::kModeYUDP: return "YUDP";
    case HVHyperConnection::kModeTunnel: return "Tunnel";
    case HVHyperConnection::kModeWSLocal: return "WSLocal";
    default: return "Unknown";
    }
}

const char* HVHyperTransport::transportName(int32_t mode)
{
    switch (mode) {
    case HVHyperConnection::kModeTCP: return "tcp";
    case HVHyperConnection::kModeYUDP: return "yudp";
    case HVHyperConnection::kModeTunnel: return "tunnel";
    case HVHyperConnection::kModeWSLocal: return "wslocal";
    default: return "unknown";
    }
}
