#include "Engine/RemoteConnection/HVHyperConnection.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"
#include "ZoduDideruz/Sockets/YSocketAddressResolver.h"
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

YSmartPtr<YMutableDictionary> HVHyperConnection::clientInfoRecord(const YString* machineUID,
                                                                  const YString* targetMachineUID,
                                                                  const YString* token,
                                                                  const YArray* interfaceAddresses, bool udpEnabled)
{
    YSmartPtr<YMutableDictionary> record = YMutableDictionary::dictionary();
    record->setOptionalObjectForKey(const_cast<YString*>(machineUID), YStr("machineuid"));
    record->setOptionalObjectForKey(const_cast<YString*>(targetMachineUID), YStr("targetmachineuid"));
    record->setOptionalObjectForKey(const_cast<YString*>(token), YStr("token"));
    YSmartPtr<YMutableArray> addresses = YMutableArray::array();
    for (uint64_t i = 0; interfaceAddresses && i < interfaceAddresses->count(); ++i) {
        YSocketAddress* address = YCastPtr<YSocketAddress>(interfaceAddresses->objectAtIndex(i));
        if (YSmartPtr<YString> text = address ? address->stringValue() : nullptr) addresses->addObject(text);
    }
    record->setObjectForKey(addresses, YStr("internal_addresses"));
    record->setObjectForKey(YString::stringWithFormat("%d.%d", 1, 1), YStr("hyperversion"));
    if (udpEnabled) record->setObjectForKey(YArray::arrayWithObject(YStr("yudp")), YStr("udp_protocols"));
    return record;
}

YSmartPtr<YMutableArray> HVHyperConnection::candidateEndpoints(const YArray* list, const char* scheme)
{
    YSmartPtr<YMutableArray> endpoints = YMutableArray::array();
    YSmartPtr<YString> wanted = YStr(scheme);
    for (uint64_t i = 0; list && i < list->count(); ++i) {
        YSmartPtr<YString> text = list->stringAtIndex(i);
        YSmartPtr<YURL> url = text ? YURL::URLWithString(text) : nullptr;
        if (!url || !url->scheme() || !url->scheme()->isEqualToString(wanted) || !url->host() || !url->port())
            continue;
        YSmartPtr<YSocketAddress> address = YSocketAddressResolver::firstAddressForHost(url->host());
        if (!address) continue;
        endpoints->addObject(YSocketEndpoint::endpointWithAddress(address, url->port()->intValue()));
    }
    return endpoints;
}

void HVHyperConnection::readPeerInfo(const HVHyperMessage* message)
{
    YSmartPtr<YDictionary> body = message ? message->body() : nullptr;
    YLogObject(kHVHyperConnectionTag, this, kYLogLevelDebug, body);
    if (!body) return;
    if (YSmartPtr<YDictionary> record = YCast<YDictionary>(body->objectForKey(YStr("peerinfo")).get()))
        peerInfo_ = HVHyperPeerInfo::peerInfoWithRecord(record);
    YSmartPtr<YString> externalIP = YCast<YString>(body->objectForKey(YStr("external_ip")).get());
    YSmartPtr<YNumber> externalPort = YCast<YNumber>(body->objectForKey(YStr("external_port")).get());
    if (externalIP && externalPort) {
        // A text that is no numeric address leaves no endpoint, as the hub gave none usable.
        externalEndpoint_ = YSocketEndpoint::endpointWithString(externalIP, externalPort->intValue());
    }
}

bool HVHyperConnection::peerSupportsYUDP() const
{
    return peerInfo_ && peerInfo_->supportsUDPProtocol("yudp");
}
