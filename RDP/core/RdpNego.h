#pragma once
// The first phase of an RDP connection: opens the transport, sends the optional preconnection PDU
// and the X.224 connection request with the routing token or cookie and the negotiation request,
// reads the confirm with the server's choice or failure, falls back from extended NLA to NLA, TLS
// and standard security (each try on a new connection), and connects the chosen security layer.
// Log tag "rdpNego".

#include "RDP/core/RdpTransport.h"

#include "Engine/Connectors/HVRemoteConnector.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "ZoduDideruz/Sockets/YHostEndpoint.h"

#include <cstdint>

inline constexpr uint32_t kRdpProtocolRdp = 0;
inline constexpr uint32_t kRdpProtocolTls = 1;
inline constexpr uint32_t kRdpProtocolNla = 2;
inline constexpr uint32_t kRdpProtocolNlaExtended = 8;

enum rdpNegoState : uint32_t {
    kNegoStateInitial = 0,
    kNegoStateExt = 1,
    kNegoStateNla = 2,
    kNegoStateTls = 3,
    kNegoStateRdp = 4,
    kNegoStateFail = 5,
    kNegoStateFinal = 6,
};

inline constexpr uint32_t kNegoProtocolSlots = 18;
inline constexpr uint32_t kNegoDefaultCookieMaxLength = 255;
inline constexpr double kNegoBypassProbeSeconds = 2.0;

class rdpNego : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    rdpNego() = default;
    ~rdpNego() override;
    void* cast(YClassName name) const override;

    double timeout = 60.0;
    YSmartPtr<YHostEndpoint> endpoint;
    YSmartPtr<HVRemoteConnector> connector;
    uint8_t responseFlags = 0;
    char* cookie = nullptr;
    const uint8_t* routingToken = nullptr;
    uint32_t routingTokenLength = 0;
    bool sendPreconnection = false;
    uint32_t preconnectionPduId = 0;
    const char* preconnectionPduBlob = nullptr;
    uint32_t state = kNegoStateInitial;
    bool transportConnected = false;
    bool securityConnected = false;
    int32_t failureCode = 0;
    uint32_t cookieMaxLength = kNegoDefaultCookieMaxLength;
    uint32_t chosenProtocol = 0;
    uint32_t offeredProtocols = 0;
    bool negotiateSecurity = false;
    bool enabledProtocols[kNegoProtocolSlots] = {};
    uint8_t restrictedAdminFlag = 0;
    bool tsgEnabled = false;
    bool tsgBypassLocal = false;
    rdpTransport* transport = nullptr;
};

YSmartPtr<rdpNego> rdp_nego_create(rdpTransport* transport);
void rdp_nego_reset(rdpNego* nego);

void rdp_nego_set_target(rdpNego* nego, YHostEndpoint* endpoint, HVRemoteConnector* connector);
void rdp_nego_set_cookie(rdpNego* nego, const char* cookie);
void rdp_nego_set_routing_token(rdpNego* nego, const uint8_t* token, uint32_t length);
void rdp_nego_set_cookie_max_length(rdpNego* nego, uint32_t length);
void rdp_nego_set_send_preconnection(rdpNego* nego, bool send);
void rdp_nego_set_preconnection_id(rdpNego* nego, uint32_t id);
void rdp_nego_set_preconnection_blob(rdpNego* nego, const char* blob);
void rdp_nego_set_negotiation_enabled(rdpNego* nego, bool enabled);
void rdp_nego_enable_rdp(rdpNego* nego, bool enabled);
void rdp_nego_enable_tls(rdpNego* nego, bool enabled);
void rdp_nego_enable_nla(rdpNego* nego, bool enabled);
void rdp_nego_enable_ext(rdpNego* nego, bool enabled);

// 0 or more once the chosen security layer is connected; the transport failure code, or -1.
YResult rdp_nego_connect(rdpNego* nego, double timeout);
bool rdp_nego_disconnect(rdpNego* nego);
// The receive callback for the confirm: -1 when its TPKT or confirm header is wrong, else 0 (the
// outcome is the state).
int32_t rdp_nego_read_response(rdpTransport* transport, wStream* s, void* extra);
YResult rdp_nego_connect_security(rdpNego* nego);

// The preconnection PDU (version 2) into the stream; false when the blob is not UTF-8 or the
// stream cannot grow.
bool rdp_nego_write_preconnection(rdpNego* nego, wStream* s);
// The X.224 connection request for the requested protocols into the stream (from its start).
bool rdp_nego_write_connection_request(rdpNego* nego, wStream* s, uint32_t requested);
