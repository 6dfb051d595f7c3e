#include "Engine/HVP/Session/HVRemoteConnectionHVPLink.h"

#include "Engine/HVP/Client/HVPClient.h"
#include "Engine/HVP/HVPTransportDest.h"
#include "Engine/HVP/HVPTransportSrc.h"
#include "RizuDuvadudova/YData.h"

#include <algorithm>

HVRemoteConnectionHVPLink::HVRemoteConnectionHVPLink() = default;

HVRemoteConnectionHVPLink::~HVRemoteConnectionHVPLink() = default;

YSmartPtr<HVPClient> HVRemoteConnectionHVPLink::clientReference() const
{
    return client_;
}

void HVRemoteConnectionHVPLink::setClient(HVPClient* client)
{
    client_ = client;
}

YSmartPtr<HVPTransportSrc> HVRemoteConnectionHVPLink::sourceReference() const
{
    return source_;
}

void HVRemoteConnectionHVPLink::setSource(HVPTransportSrc* source)
{
    source_ = source;
}

void HVRemoteConnectionHVPLink::setNetworkEndpoint(YObject* endpoint)
{
    networkEndpoint_ = endpoint;
}

void HVRemoteConnectionHVPLink::takeAgentDetails(const std::vector<int64_t>& features, YData* token,
                                                 HVPTransportDest* destination)
{
    offersSound_ = std::find(features.begin(), features.end(), 0) != features.end();
    sessionToken_ = token;
    destination_ = destination;
}

void HVRemoteConnectionHVPLink::forgetSessionToken()
{
    sessionToken_ = nullptr;
}

void HVRemoteConnectionHVPLink::stopClientOrSource()
{
    if (client_) {
        client_->cancel();
        client_ = nullptr;
    } else if (source_) {
        source_->stop();
        source_ = nullptr;
    }
}

void HVRemoteConnectionHVPLink::dropTransport(bool keepSource)
{
    if (!keepSource) source_ = nullptr;
    destination_ = nullptr;
}
