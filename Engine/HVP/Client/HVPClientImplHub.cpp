/*
 * Chooses where a relay goes. relaySocket and relayEndpoint test dispatcher, then hub, in the same
 * order, so a socket and its endpoint match only if neither member changes between the two calls.
 */
#include "Engine/HVP/Client/HVPClientImplHub.h"

#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/YSocketVirtual.h"

#include <utility>

bool HVPClientImplHub::wantsVirtualChannels() const
{
    return connection_ && connection_->mode() != HVHyperConnection::kModeTCP;
}

YSmartPtr<YSocketDispatcherVirtual> HVPClientImplHub::takeDispatcher()
{
    // The move leaves the member null, so later relays fall back to the hub.
    return std::move(dispatcher_);
}

void HVPClientImplHub::cancelDispatcher()
{
    if (dispatcher_) dispatcher_->cancel();
}

YSmartPtr<YSocket> HVPClientImplHub::relaySocket() const
{
    if (dispatcher_) return dispatcher_->socket();
    if (connection_) return connection_->newChannelSocket();
    return YSocketPosix::streamSocket(kYSocketFamilyIPv4);
}

YSmartPtr<YSocketEndpoint> HVPClientImplHub::relayEndpoint() const
{
    if (dispatcher_) return YSocketEndpoint::endpointWithIPv4(0, 1);
    if (connection_) return connection_->remoteEndpoint();
    return nullptr;
}
