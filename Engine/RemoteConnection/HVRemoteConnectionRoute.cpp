/*
 * Turns a session's init arguments into a connector and can later replace that connector without
 * needing the arguments again. init writes the members once its checks have passed, and the other
 * methods work from those members alone. The settings are copied while the SSH host, gateway and
 * hosts table are shared, so successive connectors are all built on the same objects.
 */
#include "Engine/RemoteConnection/HVRemoteConnectionRoute.h"

#include "Engine/Connectors/HVRemoteConnector.h"
#include "Engine/Connectors/MHVCloudTunnelClient.h"
#include "Engine/Hub/HVHyperConnection.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/ServerList/HVGatewaySettings.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ServerList/SSHServerSettings.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

HVRemoteConnectionRoute::HVRemoteConnectionRoute() = default;

HVRemoteConnectionRoute::~HVRemoteConnectionRoute() = default;

YResult HVRemoteConnectionRoute::init(const HVRemoteConnectionInitArgs* args)
{
    if (!args) return kYResultInvalidArguments;
    // An entry that yields no copy returns before any member is written, so a failed init leaves
    // the route as it was.
    YSmartPtr<RFBServerSettings> copy =
        RFBServerSettings::copyOf(YCastPtr<RFBServerSettings>(static_cast<YObject*>(args->settings.get())));
    if (!copy) return kYResultInvalidArguments;
    flags_ = args->flags;
    settings_ = copy;
    sshHost_ = args->sshServer;
    rdGateway_ = args->rdGateway;
    hostsTable_ = args->hostsTable;
    connector_ = HVRemoteConnector::create(settings_.get(), sshHost_.get(), hostsTable_.get(), flags_);
    return kYResultOK;
}

YResult HVRemoteConnectionRoute::renewConnector()
{
    // Cancel comes before the release because another holder, such as a thread blocked in a
    // connect, can keep the old connector alive; dropping this reference alone would not stop it.
    if (connector_) connector_->cancel();
    connector_ = nullptr;
    if (!settings_) return kYResultFail;
    connector_ = HVRemoteConnector::create(settings_.get(), sshHost_.get(), hostsTable_.get(), flags_);
    return connector_ ? kYResultOK : kYResultFail;
}

YSmartPtr<YString> HVRemoteConnectionRoute::transportKindName() const
{
    // Only sessions through the cloud hub have a transport kind.
    YSmartPtr<YObject> client = connector_ ? connector_->cloudTunnelClient() : nullptr;
    // A missing link anywhere in this chain gives a null hub, which counts as kModeUnknown and
    // returns null.
    MHVCloudTunnelClient* tunnel = client ? YCastPtr<MHVCloudTunnelClient>(client.get()) : nullptr;
    YSmartPtr<HVHyperConnection> hub = tunnel ? tunnel->hubConnection() : nullptr;
    switch (hub ? hub->mode() : HVHyperConnection::kModeUnknown) {
    case HVHyperConnection::kModeTCP:
        return YStr("TCP");
    case HVHyperConnection::kModeYUDP:
        return YStr("UDP");
    case HVHyperConnection::kModeTunnel:
        return YStr("Relay");
    default:
        return nullptr;
    }
}

void HVRemoteConnectionRoute::learnMacAddress(const YSocketAddress* peer)
{
    HVRemoteConnector::learnMacAddress(settings_.get(), peer);
}
