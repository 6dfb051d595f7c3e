#pragma once
// The core protocol object of one connection: its state, the settings record and the transport,
// the protocol layers' objects as they come, and one member struct for each concern of its own:
// standard RDP security, the log-on record, the redirections followed and the connection's result.

#include "RDP/core/RdpAutoDetect.h"
#include "RDP/core/RdpConnectionResult.h"
#include "RDP/core/RdpLogonRecord.h"
#include "RDP/core/RdpRedirectionFollowing.h"
#include "RDP/core/RdpSecurityState.h"
#include "RDP/core/RdpTransport.h"
#include "RDP/update/RdpSettings.h"

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class rdpInstance;
class rdpNego;
struct rdpMcs;
struct rdpLicensingState;
struct rdp_mppc_dec;
struct rdpUpdate;
struct rdpFastPathState;
struct rdpInputSender;

inline constexpr uint32_t kRdpStateInitial = 0;
inline constexpr uint32_t kRdpStateMcsConnect = 1;
inline constexpr uint32_t kRdpStateAttachUser = 4;
inline constexpr uint32_t kRdpStateChannelJoin = 5;
inline constexpr uint32_t kRdpStateLicensing = 7;
inline constexpr uint32_t kRdpStateCapabilityExchange = 8;
inline constexpr uint32_t kRdpStateFinalization = 9;
inline constexpr uint32_t kRdpStateActive = 10;

struct rdpCore {
    uint32_t state = kRdpStateInitial;
    rdpInstance* instance = nullptr;
    rdpClientSettings* settings = nullptr;
    rdpTransport* transport = nullptr;
    YSmartPtr<rdpNego> nego;
    rdpMcs* mcs = nullptr;
    rdpLicensingState* license = nullptr;
    rdp_mppc_dec* bulkDecompressor = nullptr;
    rdpUpdate* update = nullptr;
    rdpFastPathState* fastpath = nullptr;
    rdpInputSender* input = nullptr;
    rdpAutoDetect autoDetect;
    RdpDelegateList<uint8_t, uint8_t, uint8_t> heartbeatDelegates;
    uint32_t finalizeFlags = 0;

    rdpSecurityState security;
    rdpLogonRecord logon;
    rdpRedirectionFollowing redirection;
    rdpConnectionResult result;
};

// Null when the settings or the transport cannot be made.
rdpCore* rdp_core_new(rdpInstance* instance);
void rdp_core_free(rdpCore* core);
void rdp_enter_state(rdpCore* core, uint32_t state);
// Keeps the code only when none is recorded yet.
void rdp_core_record_connect_failure(rdpCore* core, int32_t code);
// Runs the connection sequence towards serverHost and port (through the connector when the
// parameters are one); 0 once the connection is active, negative otherwise.
YResult rdp_run_connection(rdpCore* core, YObject* parameters, double timeout);
// The activation after a Demand Active: its body read, the Confirm Active sent, the desktop-resize
// delegates fired when the size or the colour depth changed from the one before the read, state 9
// and the client's finalization PDUs. The second form follows a Demand Active already read.
bool rdp_client_activate(rdpCore* core, wStream* body, uint16_t pduSource);
bool rdp_client_finish_activation(rdpCore* core, uint32_t width, uint32_t height, uint32_t depth);
// The update object's desktop-resize delegates and its order-state reset.
void rdp_core_desktop_resized(rdpCore* core);
void rdp_core_clear_order_state(rdpCore* core);
// How many redirections one connection follows before it gives up, so that servers that send the
// client to each other cannot keep it for ever. A redirection back to the address it came from (a
// broker handing over a routing token) is followed once.
inline constexpr uint32_t kRdpMaxRedirections = 10;
inline constexpr double kRdpRedirectionTimeout = 60.0;
// Follows the pending redirection: the transport, negotiation, MCS and licensing objects made
// anew, the record's target, user, domain and password cookie put into the settings, then the
// connection sequence run again (counted with every redirection since the connection began).
YResult rdp_follow_redirection(rdpCore* core, double timeout);
// Closes and frees the connection's transport, negotiation, MCS and licensing objects and the
// cipher state, and makes new ones for the next connection; false when they cannot be made.
bool rdp_core_renew_connection(rdpCore* core);
// The receive callback of the connection: each whole PDU by the connection state.
int32_t rdp_transport_delivery(rdpTransport* transport, wStream* s, void* core);
void rdp_install_delivery(rdpCore* core, bool blocking);
// Closes the transport; true when that succeeded.
bool rdp_core_disconnect(rdpCore* core);
