/*
 * Builds, renews and tears down the objects of one connection. The settings come first, the
 * transport is made from them, and negotiation and MCS are made from the transport. The update
 * object, the fast-path state, the bulk decompressor and the input sender do not depend on the
 * transport, so a renewal replaces the transport side and keeps the drawing side as it is. The
 * remaining functions record state and failure codes or pass a call on to one of these objects.
 */
#include "RDP/core/RdpCore.h"

#include "RDP/codec/BulkDecompression.h"
#include "RDP/core/RdpInput.h"
#include "RDP/core/RdpLicense.h"
#include "RDP/core/RdpMcs.h"
#include "RDP/core/RdpNego.h"
#include "RDP/core/RdpSecurity.h"
#include "RDP/core/RdpUpdateSends.h"
#include "RDP/update/RdpFastPath.h"
#include "RDP/update/RdpUpdate.h"

#include "RizuDuvadudova/YLog.h"

#include <cstdlib>

namespace {

// What the last server handed over, and the channels it joined, do not carry to the next one.
void forgetServer(rdpClientSettings* settings)
{
    // The settings outlive the connection, so the pointers are nulled as well as freed and none is
    // left to be freed twice.
    std::free(settings->serverRandomBytes);
    settings->serverRandomBytes = nullptr;
    settings->serverRandomSize = 0;
    std::free(settings->serverCertificateBytes);
    settings->serverCertificateBytes = nullptr;
    settings->serverCertificateSize = 0;
    std::free(settings->clientRandomBytes);
    settings->clientRandomBytes = nullptr;
    settings->clientRandomSize = 0;
    std::free(settings->clientAddressText);
    settings->clientAddressText = nullptr;
    // Just the joined marks go; the channel list and its count stay for the next connection.
    for (uint32_t i = 0; i < settings->staticChannelCount; ++i)
        settings->staticChannels[i].joined = false;
}

} // namespace

rdpCore* rdp_core_new(rdpInstance* instance)
{
    auto* core = new rdpCore;
    core->instance = instance;
    core->settings = rdp_settings_new(instance);
    core->transport = core->settings ? rdp_transport_create(core->settings) : nullptr;
    core->license = core->transport ? licensing_create(core) : nullptr;
    core->nego = core->transport ? rdp_nego_create(core->transport) : nullptr;
    core->mcs = core->transport ? mcs_create(core->transport) : nullptr;
    core->bulkDecompressor = bulk_context_new();
    core->update = core->settings ? update_object_create(nullptr, core->settings) : nullptr;
    core->fastpath = core->update ? fastpath_state_create(core->update, core->bulkDecompressor) : nullptr;
    if (core->update) update_install_client_sends(core);
    core->input = new rdpInputSender{core};
    // Settings and update need no test of their own: without settings there is no transport, and
    // without an update object there is no fast-path state.
    if (!core->transport || !core->license || !core->nego || !core->mcs || !core->bulkDecompressor || !core->fastpath) {
        // The core may be half built here, so rdp_core_free has to cope with members that are
        // still null.
        rdp_core_free(core);
        return nullptr;
    }
    return core;
}

void rdp_core_free(rdpCore* core)
{
    if (!core) return;
    rdp_security_free_ciphers(&core->security);
    licensing_destroy(core->license);
    // Dropped by hand because the smart pointer would otherwise let go only at the delete, after
    // the transport is destroyed.
    core->nego = nullptr;
    mcs_free(core->mcs);
    delete core->input;
    fastpath_state_destroy(core->fastpath);
    update_object_destroy(core->update);
    bulk_context_free(core->bulkDecompressor);
    rdp_settings_free(core->settings);
    rdp_transport_destroy(core->transport);
    delete core;
}

void rdp_enter_state(rdpCore* core, uint32_t state)
{
    // The connection tests parse this message to check the order of states, so its wording
    // matters.
    core->state = state;
    YLog("rdp", nullptr, kYLogLevelDebug, "rdp -> %d", int(state));
}

void rdp_core_record_connect_failure(rdpCore* core, int32_t code)
{
    // Zero stands for none recorded: after 10008, a later 10002 changes nothing.
    if (core->result.connectFailureCode == 0) core->result.connectFailureCode = code;
}

bool rdp_core_disconnect(rdpCore* core)
{
    return rdp_transport_close(core->transport) >= 0;
}

void rdp_core_desktop_resized(rdpCore* core)
{
    core->update->onDesktopResize.fire();
}

void rdp_core_clear_order_state(rdpCore* core)
{
    update_clear_order_state(core->update);
}

bool rdp_core_renew_connection(rdpCore* core)
{
    rdp_transport_close(core->transport);
    core->result.disconnectRequested = false;
    rdp_logon_record_reset(&core->logon);
    rdp_security_state_reset(&core->security);
    licensing_destroy(core->license);
    // Nulled at once, since the return on a missing transport leaves the core to be freed later,
    // and a stale pointer would be freed again.
    core->license = nullptr;
    core->nego = nullptr;
    mcs_free(core->mcs);
    core->mcs = nullptr;
    rdp_transport_destroy(core->transport);
    forgetServer(core->settings);
    core->transport = rdp_transport_create(core->settings);
    if (!core->transport) return false;
    core->license = licensing_create(core);
    core->nego = rdp_nego_create(core->transport);
    core->mcs = mcs_create(core->transport);
    return core->license && core->nego && core->mcs;
}
