#include "Engine/RemoteConnection/HVHyperConnection.h"

#include "RizuDuvadudova/YLog.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"

#include <mutex>

namespace {
constexpr const char* kHVHyperConnectionTag = "HVHyperConnection";
}

const YClassName HVHyperConnection::kClassName = "HVHyperConnection";

void* HVHyperConnection::cast(YClassName name) const
{
    return name == kClassName ? self() : YObject::cast(name);
}

int32_t HVHyperConnection::mode()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return mode_;
}

void HVHyperConnection::setMode(int32_t mode)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    mode_ = mode;
}

YSmartPtr<YData> HVHyperConnection::streamKey()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return streamKey_;
}

void HVHyperConnection::setStreamKey(const YData* key)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    streamKey_ = key ? YData::dataWithBytes(key->bytes(), key->length()) : nullptr;
}

YSmartPtr<YSocketEndpoint> HVHyperConnection::remoteEndpoint()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return remoteEndpoint_;
}

void HVHyperConnection::setRemoteEndpoint(const YSocketEndpoint* endpoint)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    remoteEndpoint_ = const_cast<YSocketEndpoint*>(endpoint);
}

YSmartPtr<YSocket> HVHyperConnection::newChannelSocket()
{
    const int32_t current = mode();
    if (current == kModeYUDP) return udpChannelSocket();
    if (current != kModeTCP) return nullptr;
    YSmartPtr<YSocketEndpoint> endpoint = remoteEndpoint();
    YSmartPtr<YSocketPosix> socket = YSocketPosix::streamSocket(endpoint && endpoint->address() ? endpoint->address()->family() : kYSocketFamilyIPv4);
    if (socket && socket->setKeepAlive(1) < 0) {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "clientSocket set keep alive failed");
    }
    return socket;
}

int32_t HVHyperConnection::transportQuery()
{
    return mode() == kModeTunnel ? 0 : queryTransport();
}

YSmartPtr<YSocket> HVHyperConnection::udpChannelSocket()
{
    return nullptr;
}

int32_t HVHyperConnection::queryTransport()
{
    return 0;
}
