/*
 * Reaches the remote computer of one entry and leaves the caller with streams, a connected socket
 * or a tunnel client. The direct and SSH roads share openSocket, which picks the host, sends the
 * wake packet, connects and examines the socket; connect then either hands out the socket's
 * streams or runs an SSH session over it. The cloud road is asynchronous underneath: the session
 * thread sends a request and sleeps on the condition until a gateway handler records the outcome.
 * One mutex guards the shared state, and the cancelled flag, once set, is never cleared, so a
 * connector serves no further attempt after a cancel.
 */
#include "Engine/Connectors/HVRemoteConnector.h"

#include "Engine/Connectors/HVConnectorGS.h"
#include "Engine/Connectors/HVConnectorSSH.h"
#include "Engine/Hub/HVHyperConnection.h"
#include "Engine/Connectors/MHVCloudTunnelClient.h"

#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YClockAdvanceWait.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"
#include "ZoduDideruz/NetScanner/YARPQuery.h"
#include "ZoduDideruz/NetScanner/YWakeOnLAN.h"
#include "ZoduDideruz/ProxyClients/YProxySettings.h"
#include "ZoduDideruz/ProxyClients/YSocketConnector.h"
#include "ZoduDideruz/Sockets/YHostEndpoint.h"
#include "ZoduDideruz/Sockets/YSocket.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace {

constexpr const char* kHVRemoteConnectorTag = "HVRemoteConnector";
constexpr int64_t kOwnScreenPort = 5900;
constexpr const char* kCloudTunnelClientClass = "HVPClient";

// A null text matches nothing, so a setting that is absent falls through to the default branch of
// its caller.
bool connectorTextIs(const YString* text, const char* expected)
{
    YSmartPtr<YString> other = YStr(expected);
    return text && text->isEqualToString(other.get());
}

} // namespace

const YClassName HVRemoteConnector::kClassName = "HVRemoteConnector";

YSmartPtr<HVRemoteConnector> HVRemoteConnector::create(RFBServerSettings* settings,
                                                       SSHServerSettings* sshHost,
                                                       YMutableDictionary* hostsTable, uint32_t flags)
{
    return YMake<HVRemoteConnector>(settings, sshHost, hostsTable, flags);
}

// The SSH connector is made for a tunnel host or for the SSH connection type, but connect takes
// the SSH road only when there is a tunnel host. The gateway is made only with settings present,
// which is why connectViaCloud may use the settings unchecked once it has found a gateway.
HVRemoteConnector::HVRemoteConnector(RFBServerSettings* settings, SSHServerSettings* sshHost,
                                     YMutableDictionary* hostsTable, uint32_t flags)
    : flags_(flags), settings_(settings), sshHost_(sshHost), hostsTable_(hostsTable)
{
    if (sshHost_ || (settings_ && connectorTextIs(settings_->connectionType().get(), "connectionTypeSSH")))
        sshConnector_ = HVConnectorSSH::create();
    if (settings_ && settings_->useCloud()) makeCloudGateway();
}

// The handlers are posted to the main thread.
void HVRemoteConnector::makeCloudGateway()
{
    cloudGateway_ = HVConnectorGS::create();
    if (!cloudGateway_) return;
    cloudGateway_->connected.add(this, &HVRemoteConnector::onGatewayConnected);
    cloudGateway_->failed.add(this, &HVRemoteConnector::onGatewayFailed);
}

// Needs the mutex held. The handlers come off before the cancel, so that nothing the cancel raises
// is delivered to this object.
void HVRemoteConnector::dropCloudGateway()
{
    if (!cloudGateway_) return;
    cloudGateway_->removeAllCallbacks();
    cloudGateway_->cancel();
    cloudGateway_ = nullptr;
}

HVRemoteConnector::~HVRemoteConnector()
{
    cancel();
    YLog(kHVRemoteConnectorTag, this, kYLogLevelDebug, "~HVRemoteConnector");
}

void* HVRemoteConnector::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// The proxy is used only without a tunnel host. On that road a null stream pointer is allowed and
// simply skipped; with a tunnel host the streams come from the SSH channel, not from the socket.
YResult HVRemoteConnector::connect(YSmartPtr<YInputStream>* input, YSmartPtr<YOutputStream>* output,
                                   bool quiet)
{
    std::unique_lock<YMutexInline> lock(mutex_);
    YResult result = openSocket(!sshHost_);
    if (result < 0) return result;
    if (!sshHost_) {
        if (input) *input = socketConnector_->inputStream();
        if (output) *output = socketConnector_->outputStream();
        return kYResultOK;
    }
    return connectThroughSSH(lock, input, output, quiet);
}

// Called with the mutex held; released around the SSH start and the channel open.
YResult HVRemoteConnector::connectThroughSSH(std::unique_lock<YMutexInline>& lock,
                                             YSmartPtr<YInputStream>* input, YSmartPtr<YOutputStream>* output,
                                             bool quiet)
{
    // Own references, because the mutex is released below and the members may be replaced by
    // another connect meanwhile.
    YSmartPtr<HVConnectorSSH> ssh = sshConnector_;
    YSmartPtr<YSocket> socket = socketConnector_->socket();
    if (!ssh || !socket) {
        YLog(kHVRemoteConnectorTag, this, kYLogLevelWarn, "no SSH tunnel connector");
        if (socket) socket->close();
        return kYResultFail;
    }
    YSmartPtr<RFBServerSettings> settings = settings_;
    YSmartPtr<SSHServerSettings> sshHost = sshHost_;
    // Set before the mutex is let go: a cancel that slips in during the SSH start must already
    // find it, or it would cancel the socket connector under the SSH call.
    socketWithSSH_ = true;
    lock.unlock();
    YResult result = ssh->start(settings.get(), sshHost.get(), socket.get(), true, quiet);
    lock.lock();
    if (result < 0) return result;
    // A cancel that arrived while the session was starting stops here, before a channel is asked
    // for.
    if (cancelled_) return kYResultCancelled;
    lock.unlock();
    result = ssh->openDirectChannel(input, output);
    lock.lock();
    return result;
}

// With a tunnel host the socket still leads to that host, since openSocket chooses the address,
// but no SSH session is started on it.
YResult HVRemoteConnector::connectDirect()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return openSocket(false);
}

YResult HVRemoteConnector::connectViaCloud()
{
    std::unique_lock<YMutexInline> lock(mutex_);
    if (cancelled_) return kYResultCancelled;
    if (!cloudGateway_) {
        YLog(kHVRemoteConnectorTag, this, kYLogLevelWarn, "no cloud gateway connector");
        return kYResultFail;
    }
    // Cleared before the request, so that the answer to an earlier attempt cannot end this wait.
    // The mutex stays held from here until the wait releases it; a handler that runs early blocks
    // on it and cannot have its outcome overwritten by these lines.
    gatewayResult_ = kYResultFail;
    gatewayAnswered_ = false;
    connectedThroughCloud_ = false;
    cloudGateway_->connect(settings_->agentMachineUID(), settings_->cloudConnectToken(), true);
    if (!waitForGateway(lock)) {
        if (cancelled_) return kYResultCancelled;
        // Nothing came: this gateway is given up, and the next attempt gets a new one.
        YLog(kHVRemoteConnectorTag, this, kYLogLevelWarn, "no answer from the cloud gateway");
        dropCloudGateway();
        makeCloudGateway();
        return kYResultTimeout;
    }
    // A cancel wins over an answer that came in at the same moment.
    if (cancelled_) return kYResultCancelled;
    // An answer alone is not success: when the gateway connected but no tunnel client could be
    // made, the handler has stored kYResultFail, and the flag stays false.
    if (gatewayResult_ >= 0) connectedThroughCloud_ = true;
    return gatewayResult_;
}

// Waits (the mutex let go) until the gateway answered or the connector is cancelled, true then;
// false when the cloud wait's time ran out.
bool HVRemoteConnector::waitForGateway(std::unique_lock<YMutexInline>& lock)
{
    return YClockAdvanceWait::waitOnCondition(condition_, *lock.mutex(), kCloudTimeout,
                                              [&] { return gatewayAnswered_ || cancelled_; });
}

void HVRemoteConnector::onGatewayConnected(HVConnectorGS* gateway, YInputStream* input, YOutputStream* output)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // A gateway given up, or a connector cancelled meanwhile: the streams go with it.
    if (gateway != cloudGateway_.get() || cancelled_) return;
    // Provisional: replaced by a failure below when no client can be made. The mutex is held to
    // the end, so the waiting thread sees only the final value.
    gatewayResult_ = kYResultOK;
    gatewayAnswered_ = true;
    // The client of an earlier attempt is ended before its reference is replaced.
    cancelTunnelClient();
    // The HVP client's module sits above this one: its class is found by its name's text.
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    YSmartPtr<YObject> client =
        factory ? factory->createInstance(false, kCloudTunnelClientClass, 0) : nullptr;
    MHVCloudTunnelClient* tunnel = client ? YCastPtr<MHVCloudTunnelClient>(client.get()) : nullptr;
    if (!tunnel) {
        YLog(kHVRemoteConnectorTag, this, kYLogLevelWarn, "no HVP client for the cloud session");
        gatewayResult_ = kYResultFail;
    } else {
        tunnel->setStreams(input, output, gateway->hyperConnection().get());
        cloudTunnelClient_ = client;
    }
    // Reached with or without a client; skipping it on failure would leave the session thread
    // waiting for the time-out.
    condition_.broadcast();
}

void HVRemoteConnector::onGatewayFailed(HVConnectorGS* gateway, int32_t code)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // A late failure from a gateway already given up must not end the wait of the attempt that
    // followed it. A cancelled connector needs no test here, because connectViaCloud checks the
    // flag itself.
    if (gateway != cloudGateway_.get()) return;
    gatewayResult_ = code;
    gatewayAnswered_ = true;
    cancelTunnelClient();
    condition_.broadcast();
}

// Needs the mutex held. Clears the reference as well, so cloudTunnelClient returns null until a
// new client is stored.
void HVRemoteConnector::cancelTunnelClient()
{
    if (!cloudTunnelClient_) return;
    if (MHVCloudTunnelClient* tunnel = YCastPtr<MHVCloudTunnelClient>(cloudTunnelClient_.get()))
        tunnel->cancel();
    cloudTunnelClient_ = nullptr;
}

void HVRemoteConnector::cancel()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // Waking the waiter before the flag is set is sound because the mutex is held through both:
    // the waiter can test its condition only after this method has returned.
    condition_.broadcast();
    if (cancelled_) return;
    YLog(kHVRemoteConnectorTag, this, kYLogLevelDebug, "cancelling..");
    cancelled_ = true;
    // The SSH connector first: it ends a blocked SSH call by shutting the connection down while
    // the socket is still open; closing it first could hand its descriptor to another socket
    // under that call.
    if (sshConnector_) {
        sshConnector_->removeAllCallbacks();
        sshConnector_->cancel();
    }
    if (cloudGateway_) cloudGateway_->removeAllCallbacks();
    // Once SSH has the socket, the SSH connector's cancel above is the one that ends the
    // connection.
    if (socketConnector_ && !socketWithSSH_) socketConnector_->cancel();
    if (cloudGateway_) cloudGateway_->cancel();
    // The client is cancelled but its reference is kept, unlike in cancelTunnelClient, so the
    // session can still fetch it after a cancel.
    if (cloudTunnelClient_) {
        if (MHVCloudTunnelClient* tunnel = YCastPtr<MHVCloudTunnelClient>(cloudTunnelClient_.get()))
            tunnel->cancel();
    }
    YLog(kHVRemoteConnectorTag, this, kYLogLevelDebug, "cancelled");
}

bool HVRemoteConnector::isCancelled() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return cancelled_;
}

YSmartPtr<YObject> HVRemoteConnector::sshConnector() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return sshConnector_;
}

YSmartPtr<YString> HVRemoteConnector::sshHostKeyRefusal() const
{
    // Only the reference is taken under the mutex; the connector is asked after its release, so
    // its own work never runs inside this lock.
    YSmartPtr<HVConnectorSSH> ssh;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        ssh = sshConnector_;
    }
    return ssh ? ssh->hostKeyRefusal() : nullptr;
}

YSmartPtr<YObject> HVRemoteConnector::cloudTunnelClient() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return cloudTunnelClient_;
}

YSmartPtr<HVConnectorGS> HVRemoteConnector::cloudGateway() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return cloudGateway_;
}

YSmartPtr<YDictionary> HVRemoteConnector::cloudTransportInfo() const
{
    // Goes through the locking getter and then works on its own references, so the mutex must not
    // be held by the caller.
    YSmartPtr<HVConnectorGS> gateway = cloudGateway();
    YSmartPtr<HVHyperConnection> hub = gateway ? gateway->hyperConnection() : nullptr;
    return hub ? YSmartPtr<YDictionary>(hub->transportInfo()) : nullptr;
}

bool HVRemoteConnector::isConnectedThroughCloud() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return connectedThroughCloud_;
}

YSmartPtr<RFBServerSettings> HVRemoteConnector::settings() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return settings_;
}

YSmartPtr<YSocketConnector> HVRemoteConnector::socketConnector() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return socketConnector_;
}

YSmartPtr<YHostEndpoint> HVRemoteConnector::endpoint() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return endpoint_;
}

// Read when openSocket starts, so a change affects the next attempt and not one already blocked.
void HVRemoteConnector::setConnectTimeout(double seconds)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    connectTimeout_ = seconds;
}

// Called with the mutex held; releases it around the blocking connect only.
YResult HVRemoteConnector::openSocket(bool useProxy)
{
    // A cancelled connector stays cancelled: a new socket connector would not know it.
    if (cancelled_) return kYResultCancelled;
    if (!settings_) return kYResultInvalidArguments;
    YSmartPtr<YSocketConnector> connector = YSocketConnector::connector();
    // Stored before the mutex is released, since cancel reaches a blocked connect through this
    // member.
    socketConnector_ = connector;
    if (useProxy) {
        if (YSmartPtr<YProxySettings> proxies = YProxySettings::currentSettings())
            connector->setProxySettings(proxies->proxyForScheme(YStr("tcp").get()).get());
    }
    YSmartPtr<YString> host;
    int32_t port = -1;
    chooseHostAndPort(&host, &port);
    // A failed wake does not stop the connect: the computer may be awake already, and an entry
    // without a hardware address lands here on every attempt.
    if (wakeOnLan() < 0) YLog(kHVRemoteConnectorTag, this, kYLogLevelDebug, "Failed to WoL");
    endpoint_ = YHostEndpoint::endpointWithHost(host.get(), port);
    YSmartPtr<YHostEndpoint> endpoint = endpoint_;
    const double timeout = connectTimeout_;

    // Unlocks the mutex itself, not the caller's lock object, and takes it again before any
    // return. The callers' guards therefore still own it when control comes back to them.
    mutex_.unlock();
    YResult result = connector->connect(endpoint.get(), nullptr, timeout);
    mutex_.lock();
    if (result < 0) return result;
    YSmartPtr<YSocket> socket = connector->socket();
    if (!socket) return kYResultRFBClientConnectionError;
    return checkConnectedSocket(socket.get());
}

// A tunnel host comes first, then the RDP gateway of an entry that enables it, then the entry's
// own address. A blank tunnel host means the entry's address with the SSH port: host "  " with
// port 2222 and address "desk" gives "desk" and 2222.
void HVRemoteConnector::chooseHostAndPort(YSmartPtr<YString>* host, int32_t* port) const
{
    *port = -1;
    if (sshHost_) {
        YSmartPtr<YString> tunnelHost = sshHost_->host();
        YSmartPtr<YString> trimmed =
            tunnelHost ? YSmartPtr<YString>(tunnelHost->stringByTrimmingWhitespace()) : YSmartPtr<YString>();
        *host = trimmed && trimmed->length() > 0 ? tunnelHost : settings_->address();
        *port = static_cast<int32_t>(sshHost_->port());
    } else if (connectorTextIs(settings_->connectionType().get(), "connectionTypeRDP") &&
               settings_->boolForKey(YStr("rdp.tsgEnabled").get())) {
        *host = settings_->stringForKey(YStr("rdp.tsgHost").get());
        *port = settings_->intForKey(YStr("rdp.tsgPort").get());
    } else {
        *host = settings_->address();
        *port = static_cast<int32_t>(settings_->port());
    }
    if (!hostsTable_) return;
    YLog(kHVRemoteConnectorTag, this, kYLogLevelDebug, "hosts %s, resolving %s", YDescriptionText(hostsTable_.get()).c_str(),
         YDescriptionText(host->get()).c_str());
    if (!*host) return;
    // The table can replace the host by the first address listed for it; the port is never
    // changed. A host that is not listed, or has an empty list, keeps its name.
    YSmartPtr<YArray> addresses = hostsTable_->arrayForKey(host->get());
    if (addresses && addresses->count() > 0) {
        if (YSmartPtr<YString> first = addresses->stringAtIndex(0)) *host = first;
    }
}

YResult HVRemoteConnector::wakeOnLan()
{
    YSmartPtr<YData> mac = settings_->macAddress();
    if (!mac) {
        YLog(kHVRemoteConnectorTag, this, kYLogLevelDebug, "WoL disabled - don't have mac address");
        return kYResultFail;
    }
    std::string text;
    const auto* bytes = static_cast<const uint8_t*>(mac->bytes());
    // The limit of 16 bytes shortens only the logged text; the sender receives the whole address.
    // Each part fits its four bytes: a colon, two hex digits and the terminator, so the bytes 10
    // and 255 give "0a:ff".
    for (uint64_t i = 0; i < mac->length() && i < 16; ++i) {
        char part[4];
        snprintf(part, sizeof part, i == 0 ? "%02x" : ":%02x", bytes[i]);
        text += part;
    }
    YLog(kHVRemoteConnectorTag, this, kYLogLevelDebug, "WoL ether %s", text.c_str());
    YSmartPtr<YWakeOnLAN> sender = YWakeOnLAN::create();
    YResult result = sender ? sender->wake(mac.get(), nullptr) : kYResultFail;
    YLog(kHVRemoteConnectorTag, this, kYLogLevelDebug, "WoL res %d", result);
    return result;
}

// Runs with the mutex held again. A socket refused here is closed before the error is returned, so
// the caller has nothing to release.
YResult HVRemoteConnector::checkConnectedSocket(YSocket* socket)
{
    YSmartPtr<YSocketEndpoint> peer = socket->peerEndpoint();
    // Done before the checks below, so the address is learned even from a connection that is then
    // refused.
    if (peer) learnMacAddress(settings_.get(), peer->address().get());
    YSmartPtr<YSocketEndpoint> local = socket->localEndpoint();
    if (!local || !local->address()) {
        YLog(kHVRemoteConnectorTag, this, kYLogLevelWarn, "[socketName] error");
        socket->close();
        return kYResultRFBClientConnectionError;
    }
    YLog(kHVRemoteConnectorTag, this, kYLogLevelInfo, "connected, self %s, peer %s", YDescriptionText(local.get()).c_str(),
         YDescriptionText(peer.get()).c_str());
    // Watching for a dead peer is optional; the connection goes on without it.
    if (socket->watchForDeadPeer(kYSocketDeadPeerSeconds) < 0)
        YLog(kHVRemoteConnectorTag, this, kYLogLevelDebug, "no keep-alive on the socket");
    const bool plainEntry = connectorTextIs(settings_->agentKind().get(), "agent.useAgentNone");
    // All conditions must hold: an entry without an agent, port 5900, and a peer address that is
    // either the socket's own local address or loopback. Port 5901 on this computer therefore
    // passes, as does port 5900 on another one.
    if (plainEntry && peer && peer->address() && peer->port() == kOwnScreenPort &&
        (peer->address()->isEqual(local->address().get()) || peer->address()->isLoopback())) {
        YLog(kHVRemoteConnectorTag, this, kYLogLevelWarn, "peer is this computer's own screen");
        socket->close();
        return kYResultConnectToOwnScreen;
    }
    return kYResultOK;
}

// Does nothing on null arguments. When the query finds no address, the one already in the settings
// stays, so a failed lookup never erases what a later wake needs.
void HVRemoteConnector::learnMacAddress(RFBServerSettings* settings, const YSocketAddress* peer)
{
    if (!settings || !peer) return;
    YSmartPtr<YARPQuery> query = YARPQuery::create();
    if (!query) return;
    YSmartPtr<YData> mac;
    if (query->macAddressForAddress(peer, &mac) == kYResultOK && mac) settings->setMacAddress(mac.get());
}
