#include "RDP/core/RdpCore.h"

#include "Engine/RemoteConnection/HVRemoteConnector.h"
#include "RizuDuvadudova/YLog.h"
#include "ZoduDideruz/Sockets/YHostEndpoint.h"

rdpCore* rdp_core_new(rdpInstance* instance)
{
    auto* core = new rdpCore;
    core->instance = instance;
    core->settings = rdp_settings_new(instance);
    core->transport = core->settings ? rdp_transport_create(core->settings) : nullptr;
    if (!core->transport) {
        rdp_core_free(core);
        return nullptr;
    }
    return core;
}

void rdp_core_free(rdpCore* core)
{
    if (!core) return;
    rdp_settings_free(core->settings);
    rdp_transport_destroy(core->transport);
    delete core;
}

void rdp_enter_state(rdpCore* core, uint32_t state)
{
    core->state = state;
    YLog("rdp", nullptr, kYLogLevelDebug, "rdp -> %d", int(state));
}

void rdp_core_record_connect_failure(rdpCore* core, int32_t code)
{
    if (core->connectFailureCode == 0) core->connectFailureCode = code;
}

YResult rdp_run_connection(rdpCore* core, YObject* parameters, double timeout)
{
    rdpClientSettings* settings = core->settings;
    YSmartPtr<YHostEndpoint> endpoint = YHostEndpoint::endpointWithHost(
        YString::stringWithUTF8String(settings->serverHost ? settings->serverHost : "").get(),
        int32_t(settings->port));
    HVRemoteConnector* connector = YCastPtr<HVRemoteConnector>(parameters);
    const YResult opened =
        rdp_transport_open(core->transport, endpoint.get(), connector, settings->tsgEnabled, timeout);
    if (opened < 0) {
        YLog("rdpConnection", nullptr, kYLogLevelDebug,
             "Error: protocol security negotiation or connection failure %d", int(opened));
        return opened;
    }
    // The negotiation, MCS and activation steps are not part of this stack yet: a connection
    // whose transport opened is not active, so it is not reported as one.
    YLog("rdpConnection", nullptr, kYLogLevelDebug, "connection sequence stops after the transport");
    return kYResultNotImplemented;
}

bool rdp_core_disconnect(rdpCore* core)
{
    return rdp_transport_close(core->transport) >= 0;
}
