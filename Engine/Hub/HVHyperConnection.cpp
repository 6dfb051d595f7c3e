#include "Engine/Hub/HVHyperConnection.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YURL.h"
#include "ZoduDideruz/NetScanner/YNetIfaceList.h"
#include "ZoduDideruz/Sockets/YSocketAddressResolver.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"
#include "ZoduDideruz/YUDP/YSocketYUDP.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"

const YClassName HVHyperConnection::kClassName = "HVHyperConnection";

namespace {
constexpr const char* kHVHyperConnectionTag = "HVHyperConn";
} // namespace

HVHyperConnection::HVHyperConnection() = default;

void* HVHyperConnection::cast(YClassName name) const
{
    return name == kClassName ? self() : YObject::cast(name);
}

int32_t HVHyperConnection::mode() { return transport_.mode(); }

void HVHyperConnection::setMode(int32_t mode) { transport_.setMode(mode); }

YSmartPtr<YData> HVHyperConnection::streamKey() { return transport_.streamKey(); }

void HVHyperConnection::setStreamKey(const YData* key) { transport_.setStreamKey(key); }

YSmartPtr<YSocketEndpoint> HVHyperConnection::remoteEndpoint() { return transport_.remoteEndpoint(); }

void HVHyperConnection::setRemoteEndpoint(const YSocketEndpoint* endpoint) { transport_.setRemoteEndpoint(endpoint); }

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
    YSmartPtr<YSocketEndpoint> local = transport_.localUDPEndpoint();
    return local ? YSocketYUDP::socketBoundTo(local) : nullptr;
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

HVHyperConnection::HVHyperConnection(const YString* token, const YArray* tunnels, const YString* sessionID,
                                     const YString* machineUID, const YString* targetMachineUID,
                                     HVHyperSettings* settings)
    : settings_(settings ? settings : YMake<HVHyperSettings>().get()), tunnels_(const_cast<YArray*>(tunnels)),
      machineUID_(const_cast<YString*>(machineUID)), targetMachineUID_(const_cast<YString*>(targetMachineUID)),
      connecting_(targetMachineUID != nullptr), token_(const_cast<YString*>(token)),
      sessionID_(const_cast<YString*>(sessionID))
{
}

HVHyperConnection::~HVHyperConnection()
{
    stop();
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "~HVHyperConnection");
}

YResult HVHyperConnection::start(YRunLoop* runLoop)
{
    YLogObject(kHVHyperConnectionTag, this, kYLogLevelDebug, tunnels_);
    runLoop_ = runLoop;
    YSmartPtr<YNetIfaceList> interfaces = YNetIfaceList::create();
    YSmartPtr<YMutableDictionary> info = clientInfoRecord(machineUID_, targetMachineUID_, token_,
                                                          interfaces ? interfaces->allAddresses() : nullptr,
                                                          settings_->udpEnabled);
    proto_ = YMake<HVHyperProto>(runLoop_, tunnels_, info, settings_->proxySettings);
    proto_->didFail.addSynchronous(this, &HVHyperConnection::hyperFailed);
    proto_->didRead.addSynchronous(this, &HVHyperConnection::onMessageRead);
    proto_->didWrite.addSynchronous(this, &HVHyperConnection::onMessageWritten);
    if (proto_->connect(settings_->webSocketEnabled) < 0) {
        failed.call(this, kYResultGSNoTunnelsCanBeConnected);
        return kYResultGSNoTunnelsCanBeConnected;
    }
    failTimer_ = runLoop_->addTimer(YMakeSelectorMethod(this, &HVHyperConnection::onFailTimer), false, "hyperfail",
                                    kFailInterval);
    return kYResultOK;
}

// ---- messages

void HVHyperConnection::onMessageRead(HVHyperProto*, HVHyperMessage* message, YIOPlistStream* stream)
{
    YSmartPtr<HVHyperConnection> keep(this);
    YSmartPtr<YSocket> socket = stream ? stream->socket() : nullptr;
    YSmartPtr<YSocketEndpoint> remote = socket ? socket->peerEndpoint() : nullptr;
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "didRead %Y on %Y", message, remote.get());
    if (stopped_) return;
    if (connecting_) clientMessage(message, stream);
    else serverMessage(message, stream);
}

void HVHyperConnection::onMessageWritten(HVHyperProto*, HVHyperMessage* message, YIOPlistStream*)
{
    YSmartPtr<HVHyperConnection> keep(this);
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "didWrite %Y", message);
    if (stopped_ || connecting_ || !message || !message->hasName("starttunnel")) return;
    establishedServer(proto_->mainInputStream(), proto_->mainOutputStream(), kModeTunnel);
}

void HVHyperConnection::hyperFailed(HVHyperProto*, YResult result)
{
    YSmartPtr<HVHyperConnection> keep(this);
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "proto failed %d", result);
    if (stopped_) return;
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "hyper failed");
    removeFailTimer();
    failed.call(this, result);
}

void HVHyperConnection::chooseMainStream(YIOPlistStream* stream)
{
    YSmartPtr<YDictionary> info = proto_->selectMainStream(stream);
    // Read by the connector's report from other threads.
    transport_.takeTunnelInfo(info);
}

void HVHyperConnection::send(HVHyperMessage* message)
{
    proto_->sendMessage(message, nullptr);
    proto_->readMessage(nullptr);
}

void HVHyperConnection::clientMessage(HVHyperMessage* message, YIOPlistStream* stream)
{
    if (message->hasName("peerinfo")) clientPeerInfo(message, stream);
    else if (message->hasName("starttunnel")) {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "got server starttunel reply, established");
        establishedServer(proto_->mainInputStream(), proto_->mainOutputStream(), kModeTunnel);
    } else if (message->hasName("candidates")) clientCandidates(message);
    else if (message->hasName("p2p")) clientP2PReply(message);
    else {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "unknown message client %Y, ignoring", message->name().get());
        proto_->readMessage(stream);
    }
}

void HVHyperConnection::clientPeerInfo(HVHyperMessage* message, YIOPlistStream* stream)
{
    chooseMainStream(stream);
    readPeerInfo(message);
    const int32_t order = peerVersionOrder();
    if (order != 0) {
        failed.call(this, order < 0 ? kYResultHyperPeerOutdated : kYResultHyperPeerNewer);
        return;
    }
    if (settings_->udpEnabled && startUDP() == 0) return;
    startTunnel();
}

void HVHyperConnection::clientCandidates(HVHyperMessage* message)
{
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "candidates from server");
    YSmartPtr<YDictionary> body = message->body();
    YSmartPtr<YArray> server = body ? body->arrayForKey(YStr("candidates")) : nullptr;
    YLogObject(kHVHyperConnectionTag, this, kYLogLevelDebug, server);
    YSmartPtr<YNumber> nat = body ? body->numberForKey(YStr("nat")) : nullptr;
    candidates_.setServer(server, nat ? nat->intValue() : HVHyperUDP::kNoResult);
    if (!server || server->count() == 0) {
        if (candidates_.hasOwnUDP()) {
            createP2P();
            p2p_->startConnectAttempts(nullptr);
        } else {
            YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "empty candidates on both sides, going tunnel");
            startTunnel();
        }
        return;
    }
    YSmartPtr<YMutableArray> udp = candidateEndpoints(server, "udp");
    tcp_.setPeerCandidates(candidateEndpoints(server, "tcp"));
    if (udp->count() > 0 && candidates_.hasOwnUDP()) {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "there is a chance we can UDP");
        createP2P();
        p2p_->startConnectAttempts(udp);
        return;
    }
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "there is no chance we can UDP, starting TCP or tunnel");
    startTCP();
}

void HVHyperConnection::clientP2PReply(HVHyperMessage* message)
{
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "message p2p reply");
    YSmartPtr<YSocketEndpoint> acked = p2p_ ? p2p_->ackedEndpoint() : nullptr;
    YSmartPtr<YSocketPosix> udp = p2p_ ? p2p_->socket() : nullptr;
    transport_.setLocalUDPEndpoint(udp ? udp->localEndpoint() : nullptr);
    YSmartPtr<YDictionary> body = message->body();
    YSmartPtr<YString> protocol = body ? body->stringForKey(YStr("udp_protocol")) : nullptr;
    if (!protocol) protocol = YStr("yudp");
    if (protocol->isEqualToString(YStr("yudp")) && udp) yudpSocket_ = YSocketYUDP::socketWithDatagramSocket(udp);
    else YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "unknown udp protocol %Y requested", protocol.get());
    if (!yudpSocket_ || !acked) {
        startTunnel();
        return;
    }
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "Connecting %Y to %Y", yudpSocket_->description().get(), acked.get());
    const YResult result = yudpSocket_->connectAsync(runLoop_, acked,
                                                     YMakeSelectorMethod(this, &HVHyperConnection::onYUDPConnect),
                                                     "HVHyperConnection udp connect");
    if (result != kYResultSocketInProgress && result != kYResultOK) onYUDPConnect(yudpSocket_, result);
}

void HVHyperConnection::onYUDPConnect(YSocket* socket, YResult result)
{
    YSmartPtr<HVHyperConnection> keep(this);
    if (stopped_ || established_) return;
    if (result != kYResultOK) {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "udp %Y fail, starting tunnel", socket);
        startTunnel();
        return;
    }
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "udp %Y connected", socket);
    startClientDirectStream(socket);
}

void HVHyperConnection::serverMessage(HVHyperMessage* message, YIOPlistStream* stream)
{
    if (message->hasName("peerinfo")) {
        readPeerInfo(message);
        proto_->readMessage(stream);
        if (settings_->udpEnabled) startUDP();
    } else if (message->hasName("starttunnel")) {
        chooseMainStream(stream);
        proto_->sendMessage(HVHyperMessage::response("starttunnel", nullptr), stream);
    } else if (message->hasName("candidates")) {
        chooseMainStream(stream);
        YSmartPtr<YDictionary> body = message->body();
        YSmartPtr<YArray> client = body ? body->arrayForKey(YStr("candidates")) : nullptr;
        if (!client) client = YArray::array();
        YSmartPtr<YNumber> nat = body ? body->numberForKey(YStr("nat")) : nullptr;
        candidates_.setClient(client, nat ? nat->intValue() : HVHyperUDP::kNoResult);
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "candidates from client %Y, NAT %d", client.get(),
             candidates_.clientNAT());
        answerCandidates();
    } else if (message->hasName("p2p")) {
        serverP2PRequest(message);
    } else {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "unknown message server %Y, ignoring", message->name().get());
        proto_->readMessage(stream);
    }
}

void HVHyperConnection::serverP2PRequest(HVHyperMessage* message)
{
    if (p2p_) p2p_->stop();
    YSmartPtr<YDictionary> body = message->body();
    YSmartPtr<YString> address = body ? body->stringForKey(YStr("remoteAddress")) : nullptr;
    YSmartPtr<YNumber> port = body ? body->numberForKey(YStr("remotePort")) : nullptr;
    YSmartPtr<YString> protocol = body ? body->stringForKey(YStr("udp_protocol")) : nullptr;
    if (!protocol) protocol = YStr("udt");
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "message p2p from client, %Y:%d", address.get(),
         port ? port->intValue() : 0);
    YSmartPtr<YSocketPosix> udp = p2p_ ? p2p_->socket() : nullptr;
    if (protocol->isEqualToString(YStr("yudp")) && udp) yudpSocket_ = YSocketYUDP::socketWithDatagramSocket(udp);
    else YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "unknown udp protocol requested: %Y", protocol.get());
    if (yudpSocket_ && yudpSocket_->listen(10) == kYResultOK)
        yudpSocket_->acceptAsync(runLoop_, YMakeSelectorMethod(this, &HVHyperConnection::onYUDPAccept),
                                 "HVHyperConnection p2p udp accept");
    proto_->sendMessage(HVHyperMessage::response(
                            "p2p", YDictionary::dictionaryWithObjectForKey(protocol, YStr("udp_protocol"))),
                        nullptr);
    proto_->readMessage(nullptr);
}

void HVHyperConnection::onYUDPAccept(YServerSocket* listener, YResult result, YSocket* accepted)
{
    YSmartPtr<HVHyperConnection> keep(this);
    if (stopped_) return;
    if (result != kYResultOK || !accepted) {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "main %Y accept fail, ignoring", listener);
        return;
    }
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "agent udp accepted");
    startServerDirectStream(accepted);
}

// ---- UDP probing and peer-to-peer

YResult HVHyperConnection::startUDP()
{
    if (prober_) return kYResultFail;
    YSmartPtr<YMutableArray> reflectors = proto_->udpEndpoints();
    if (reflectors->count() < 2) {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "less than 2 UDP tunnels avail, not starting UDP");
        return kYResultFail;
    }
    prober_ = YMake<HVHyperUDP>(sessionID_, reflectors, settings_->udpPorts, kProbeTimeout);
    prober_->didFinish.addSynchronous(this, &HVHyperConnection::udpFinish);
    prober_->didFail.addSynchronous(this, &HVHyperConnection::onProbingFailed);
    prober_->start(runLoop_);
    return kYResultOK;
}

void HVHyperConnection::udpFinish(HVHyperUDP*, int32_t natCase, YArray* candidates)
{
    YSmartPtr<HVHyperConnection> keep(this);
    if (candidates) YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "udpFinish: NAT %d %Y", natCase, candidates);
    else YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "udpFinish: NAT %d null candidates", natCase);
    if (stopped_) return;
    if (connecting_) {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "sending candidates to server");
        sendCandidates(candidates, natCase);
        return;
    }
    candidates_.setServer(candidates ? candidates : YArray::array().get(), natCase);
    answerCandidates();
}

void HVHyperConnection::onProbingFailed(HVHyperUDP*)
{
    YSmartPtr<HVHyperConnection> keep(this);
    if (stopped_) return;
    if (connecting_) {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "client: udp failed, sending zero candidates to agent");
        sendCandidates(YArray::array(), HVHyperUDP::kNoResult);
        return;
    }
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "server: udp failed, sending empty candidates");
    candidates_.setServer(YArray::array(), HVHyperUDP::kNoResult);
    answerCandidates();
}

void HVHyperConnection::sendCandidates(const YArray* list, int32_t natCase)
{
    YSmartPtr<YMutableArray> own = buildCandidates(list);
    candidates_.setOwnUDP(candidateEndpoints(own, "udp"));
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "sending candidates %Y", own.get());
    if (settings_->udpEnabled && prober_) {
        createP2P();
        p2p_->startPartyWait();
    }
    YSmartPtr<YMutableDictionary> body = YMutableDictionary::dictionary();
    body->setObjectForKey(own, YStr("candidates"));
    body->setObjectForKey(YNumber::numberWithInt(natCase), YStr("nat"));
    send(connecting_ ? HVHyperMessage::request("candidates", body) : HVHyperMessage::response("candidates", body));
}

void HVHyperConnection::answerCandidates()
{
    if (settings_->udpEnabled && proto_->udpEndpoints()->count() >= 2) {
        YSmartPtr<YArray> client = candidates_.client();
        YSmartPtr<YArray> server = candidates_.server();
        if (!client || !server) {
            YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "don't yet have candidates (%p client) (%p server)",
                 client.get(), server.get());
            return;
        }
        sendCandidates(server, candidates_.serverNAT());
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "we've client candidates, creating p2p and starting connect attempts");
        createP2P();
        p2p_->startConnectAttempts(candidateEndpoints(client, "udp"));
        return;
    }
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "we don't have UDP (or UDP tunnels), sending empty candidates");
    sendCandidates(YArray::array(), HVHyperUDP::kNoResult);
}

void HVHyperConnection::createP2P()
{
    if (p2p_) return;
    p2p_ = YMake<HVHyperP2P>(runLoop_, token_, prober_ ? prober_->socket().get() : nullptr, machineUID_,
                             peerInfo_ ? peerInfo_->machineUID().get() : nullptr);
    p2p_->didConnect.addSynchronous(this, &HVHyperConnection::onP2PAcked);
    p2p_->didFail.addSynchronous(this, &HVHyperConnection::onP2PFailed);
}

void HVHyperConnection::onP2PAcked(HVHyperP2P* stage, YSocketEndpoint* endpoint)
{
    YSmartPtr<HVHyperConnection> keep(this);
    if (stopped_) return;
    if (!connecting_) {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "we have P2P acked as server %Y", endpoint);
        return;
    }
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "we have P2P acked as client, sending p2p %Y", endpoint);
    stage->stop();
    YSmartPtr<YMutableDictionary> body = YMutableDictionary::dictionary();
    body->setObjectForKey(endpoint->address()->stringValue(), YStr("remoteAddress"));
    body->setObjectForKey(YNumber::numberWithInt(endpoint->port()), YStr("remotePort"));
    body->setObjectForKey(YStr(peerSupportsYUDP() && settings_->udpEnabled ? "yudp" : "udt"), YStr("udp_protocol"));
    send(HVHyperMessage::request("p2p", body));
}

void HVHyperConnection::onP2PFailed(HVHyperP2P*)
{
    YSmartPtr<HVHyperConnection> keep(this);
    if (stopped_) return;
    if (connecting_) startTCP();
    else YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "p2p failed, waiting client");
}

// ---- TCP and the tunnel

void HVHyperConnection::startTCP()
{
    if (!tcp_.hasPeerCandidates() || !settings_->tcpEnabled) {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "p2p failed, no tcp, starting tunnel");
        startTunnel();
        return;
    }
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "we have TCP enabled and TCP candidates");
    tcp_.connectAll(runLoop_, YMakeSelectorMethod(this, &HVHyperConnection::onTCPConnect),
                    YMakeSelectorMethod(this, &HVHyperConnection::onTCPTimer), kTCPInterval);
}

void HVHyperConnection::onTCPTimer(YRunLoop*, int32_t)
{
    YSmartPtr<HVHyperConnection> keep(this);
    tcp_.timerFired();
    if (stopped_ || established_) return;
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "TCP timed out, starting tunnel");
    startTunnel();
}

void HVHyperConnection::onTCPConnect(YSocket* socket, YResult result)
{
    YSmartPtr<HVHyperConnection> keep(this);
    if (stopped_ || established_) return;
    if (result != kYResultOK) {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "local tcp connect error, ignoring");
        return;
    }
    YSmartPtr<YSocketEndpoint> remote = socket->peerEndpoint();
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "local tcp client connected to %Y", remote.get());
    startClientDirectStream(socket);
}

void HVHyperConnection::startTunnel()
{
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "starting tunnel");
    send(HVHyperMessage::request("starttunnel", nullptr));
}

// ---- direct streams

void HVHyperConnection::startClientDirectStream(YSocket* socket)
{
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "starting client direct stream");
    YSmartPtr<YIOStream> stream = YIOStream::streamWithSocket(runLoop_, socket, "client direct stream");
    static const uint8_t zero = 0;
    stream->write(&zero, 1, nullptr);
    stream->read(1, YMakeSelectorMethod(this, &HVHyperConnection::onClientDirectRead), nullptr);
    clientStreams_.push_back(stream);
}

void HVHyperConnection::onClientDirectRead(YIOStream* stream, YData*, YResult result)
{
    YSmartPtr<HVHyperConnection> keep(this);
    YSmartPtr<YIOStream> held(stream);
    if (result != kYResultOK) {
        YSmartPtr<YSocket> socket = stream->socket();
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "client direct stream %Y read fail, ignoring",
             socket ? socket->peerEndpoint().get() : nullptr);
        stream->stop();
        dropStream(clientStreams_, stream);
        return;
    }
    if (established_ || stopped_) {
        stream->stop();
        dropStream(clientStreams_, stream);
        return;
    }
    establishedClient(stream);
}

void HVHyperConnection::startServerDirectStream(YSocket* socket)
{
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "starting server direct stream %Y", socket);
    YSmartPtr<YIOStream> stream = YIOStream::streamWithSocket(runLoop_, socket, "server direct stream");
    stream->read(1, YMakeSelectorMethod(this, &HVHyperConnection::onServerDirectRead), nullptr);
    serverStreams_.push_back(stream);
}

void HVHyperConnection::onServerDirectRead(YIOStream* stream, YData*, YResult result)
{
    YSmartPtr<HVHyperConnection> keep(this);
    if (stopped_) return;
    if (result != kYResultOK) {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "server direct stream read fail");
        fail(result);
        return;
    }
    static const uint8_t zero = 0;
    stream->write(&zero, 1, YMakeSelectorMethod(this, &HVHyperConnection::onServerDirectWritten));
}

void HVHyperConnection::onServerDirectWritten(YIOStream* stream, YResult result)
{
    YSmartPtr<HVHyperConnection> keep(this);
    YSmartPtr<YIOStream> held(stream);
    if (stopped_) return;
    if (result != kYResultOK) {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "server direct stream write fail");
        fail(result);
        return;
    }
    YSmartPtr<YSocket> socket = stream->socket();
    if (established_) {
        stream->stop();
        dropStream(serverStreams_, stream);
        return;
    }
    if (YServerSocket* winner = tcp_.takeWinner(socket.get())) {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "server direct stream written %Y, listener tcp %Y, we're ready",
             socket.get(), winner->localEndpoint().get());
    } else {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "server direct stream written %Y, yudp, we're ready", socket.get());
    }
    // The session reads the socket itself from now on.
    stream->stop();
    dropStream(serverStreams_, stream);
    const int32_t mode = YCastPtr<YSocketYUDP>(socket.get()) ? kModeYUDP : kModeTCP;
    establishedServer(YSocketInputStream::streamWithSocket(socket), YSocketOutputStream::streamWithSocket(socket), mode);
}

void HVHyperConnection::dropStream(std::vector<YSmartPtr<YIOStream>>& streams, const YIOStream* stream)
{
    for (auto it = streams.begin(); it != streams.end(); ++it) {
        if (it->get() == stream) {
            streams.erase(it);
            return;
        }
    }
}

// ---- ends

void HVHyperConnection::establishedClient(YIOStream* stream)
{
    YSmartPtr<YSocket> socket = stream->socket();
    const int32_t mode = YCastPtr<YSocketYUDP>(socket.get()) ? kModeYUDP : kModeTCP;
    setRemoteEndpoint(socket->peerEndpoint());
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "client direct stream read, we're ready %s mode at remote %Y",
         HVHyperTransport::modeName(mode), remoteEndpoint().get());
    stream->stop();
    dropStream(clientStreams_, stream);
    establish(YSocketInputStream::streamWithSocket(socket), YSocketOutputStream::streamWithSocket(socket), mode);
}

void HVHyperConnection::establishedServer(YInputStream* input, YOutputStream* output, int32_t mode)
{
    if (!connecting_) YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "established server");
    establish(input, output, mode);
}

void HVHyperConnection::establish(YInputStream* input, YOutputStream* output, int32_t mode)
{
    if (established_ || stopped_) return;
    established_ = true;
    setMode(mode);
    stopUDP();
    stopTCP();
    if (mode != kModeTunnel && proto_) {
        proto_->cancel();
        proto_ = nullptr;
    }
    removeFailTimer();
    connected.call(this, input, output);
}

void HVHyperConnection::stopUDP()
{
    if (p2p_) {
        p2p_->stop();
        p2p_ = nullptr;
    }
    if (!yudpSocket_) return;
    if (connecting_) {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "stopping UDP connect");
        yudpSocket_->cancelConnectAsync();
    } else {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "stopping UDP accept");
        yudpSocket_->cancelAcceptAsync();
    }
}

void HVHyperConnection::stopTCP()
{
    tcp_.stop(connecting_, runLoop_);
}

void HVHyperConnection::removeFailTimer()
{
    if (failTimer_ >= 0 && runLoop_) runLoop_->removeTimer(failTimer_);
    failTimer_ = -1;
}

void HVHyperConnection::onFailTimer(YRunLoop*, int32_t)
{
    YSmartPtr<HVHyperConnection> keep(this);
    failTimer_ = -1;
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "hyper failed by timer");
    stop();
    failed.call(this, kYResultTimeout);
}

void HVHyperConnection::fail(YResult result)
{
    failed.call(this, result);
}

void HVHyperConnection::stop()
{
    if (stopped_) return;
    removeFailTimer();
    if (proto_) {
        proto_->cancel();
        proto_ = nullptr;
    }
    if (prober_) {
        prober_->stop();
        prober_ = nullptr;
    }
    if (p2p_) {
        p2p_->stop();
        p2p_ = nullptr;
    }
    if (yudpSocket_) {
        yudpSocket_->cancelConnectAsync();
        yudpSocket_->cancelAcceptAsync();
    }
    stopTCP();
    for (const YSmartPtr<YIOStream>& stream : serverStreams_) stream->stop();
    for (const YSmartPtr<YIOStream>& stream : clientStreams_) stream->stop();
    serverStreams_.clear();
    clientStreams_.clear();
    stopped_ = true;
}

// ---- candidates

YSmartPtr<YMutableArray> HVHyperConnection::buildCandidates(const YArray* probed)
{
    YSmartPtr<YSocketAddress> peerExternal = peerInfo_ ? peerInfo_->externalAddress() : nullptr;
    YSmartPtr<YSocketAddress> ownExternal = externalEndpoint_ ? externalEndpoint_->address() : nullptr;
    YSmartPtr<YMutableArray> given = probed ? YMutableArray::arrayWithArray(probed) : YMutableArray::array();
    if (!peerExternal) {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "different external addresses %s vs %Y", "(null)",
             externalEndpoint_.get());
        return given;
    }
    if (ownExternal && ownExternal->isEqual(peerExternal)) {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "same external IP addresses, allowing TCP entry points");
    } else if (ownExternal && peerExternal->isPrivate() && ownExternal->isPrivate()) {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug,
             "external IPs are private network, maybe we're over VPN, allowing TCP entry points");
    } else {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "different external addresses %Y vs %Y",
             peerExternal->stringValue().get(), externalEndpoint_.get());
        return given;
    }
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "same external address");
    YSmartPtr<YMutableArray> result = YMutableArray::array();
    YSmartPtr<YNetIfaceList> interfaces = YNetIfaceList::create();
    YSmartPtr<YMutableArray> addresses = interfaces ? interfaces->allAddresses() : nullptr;
    if (!connecting_ && addresses && settings_->tcpEnabled)
        tcp_.listen(runLoop_, addresses, settings_->tcpPorts, YMakeSelectorMethod(this, &HVHyperConnection::onTCPAccept),
                    result);
    YSmartPtr<YSocketEndpoint> local = prober_ ? prober_->localEndpoint() : nullptr;
    if (local && addresses) {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "local udp count %d", static_cast<int32_t>(addresses->count()));
        for (uint64_t i = 0; i < addresses->count(); ++i)
            result->addObject(HVHyperUDP::udpURLString(YCastPtr<YSocketAddress>(addresses->objectAtIndex(i)), local->port()));
    } else {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "no udp, so no udp candidates");
    }
    result->addObjectsFromArray(given);
    return result;
}

void HVHyperConnection::onTCPAccept(YServerSocket* listener, YResult result, YSocket* accepted)
{
    YSmartPtr<HVHyperConnection> keep(this);
    if (stopped_) return;
    if (result != kYResultOK || !accepted) {
        YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "local tcp accept fail, ignoring");
        return;
    }
    YLog(kHVHyperConnectionTag, this, kYLogLevelDebug, "agent tcp accepted on %Y", listener->localEndpoint().get());
    tcp_.noteAccepted(accepted, listener);
    startServerDirectStream(accepted);
}

// ---- accessors

YSmartPtr<YString> HVHyperConnection::modeName()
{
    return YStr(HVHyperTransport::modeName(mode()));
}

YSmartPtr<YMutableDictionary> HVHyperConnection::transportInfo()
{
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    info->setObjectForKey(YStr(HVHyperTransport::transportName(mode())), YStr("mode"));
    info->setOptionalObjectForKey(transport_.tunnelInfo(), YStr("tunnel_info"));
    return info;
}

bool HVHyperConnection::isRemoteAddressPrivate()
{
    if (mode() == kModeTunnel) return false;
    YSmartPtr<YSocketEndpoint> remote = remoteEndpoint();
    return remote && remote->address() && remote->address()->isPrivate();
}

YSmartPtr<YSocket> HVHyperConnection::directSocket()
{
    const int32_t current = mode();
    if (current == kModeTCP) return tcp_.winningListener();
    if (current == kModeYUDP) return yudpSocket_;
    return nullptr;
}

YSmartPtr<YString> HVHyperConnection::peerMachineUID() const
{
    return peerInfo_ ? peerInfo_->machineUID() : nullptr;
}

int32_t HVHyperConnection::peerVersionOrder() const
{
    const int32_t major = peerInfo_ ? peerInfo_->versionMajor() : 0;
    const int32_t minor = peerInfo_ ? peerInfo_->versionMinor() : 0;
    if (major < 1 || (major == 1 && minor < 1)) return -1;
    if (major > 1 || minor > 1) return 1;
    return 0;
}
