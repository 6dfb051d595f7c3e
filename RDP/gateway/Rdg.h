#pragma once
// An RDP connection carried through a Remote Desktop Gateway's HTTP transport: two HTTPS requests
// that stay open, the out channel ("RDG_OUT_DATA", whose response body brings everything the
// gateway sends) and the in channel ("RDG_IN_DATA", whose chunked request body carries everything
// the client sends, one chunk per gateway packet), each authorised with NTLM and its own TLS
// channel bindings; then the tunnel set-up packets, and from then on data packets that carry the
// RDP byte stream. The transport runs TLS to the RDP server over the gateway's two streams.
//
// Every response and packet of the out channel is read through one message reader over that
// channel's TLS input, which serves the bytes it read ahead of a head first. The set-up refuses
// a packet out of its order, shorter than its fields, longer than 65535 bytes of body, or with a
// status the gateway set (the status becomes the connection's last error). Everything runs on the
// connection's thread; there is no lock. Log tag "rdg".

#include "RDP/gateway/GatewayNtlm.h"
#include "RDP/gateway/HttpContext.h"
#include "RDP/gateway/RdgChannels.h"
#include "RDP/gateway/RdgPacketReader.h"
#include "RDP/portability/WinRpc.h"
#include "RDP/portability/wStream.h"

#include "ZoduDideruz/HTTPProto/YHTTPMessageInputStream.h"

#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <vector>

struct rdpClientSettings;
struct rdpTransport;

enum rdpRdgState : int32_t {
    kRdgCreated = 0,
    kRdgOutNegotiateSent = 1,
    kRdgOutAuthenticateSent = 2,
    kRdgOutAuthorized = 3,
    kRdgInNegotiateSent = 4,
    kRdgInAuthenticateSent = 5,
    kRdgInAuthorized = 6,
    kRdgHandshakeSent = 7,
    kRdgTunnelCreateSent = 8,
    kRdgTunnelAuthorizeSent = 9,
    kRdgChannelCreateSent = 10,
    kRdgOpened = 11,
    kRdgChannelRefused = 13,
    kRdgHttpNotSupported = 14,
};

enum rdpRdgPacketType : uint16_t {
    kRdgHandshakeRequest = 0x01,
    kRdgHandshakeResponse = 0x02,
    kRdgTunnelCreate = 0x04,
    kRdgTunnelResponse = 0x05,
    kRdgTunnelAuthorize = 0x06,
    kRdgTunnelAuthorizeResponse = 0x07,
    kRdgChannelCreate = 0x08,
    kRdgChannelResponse = 0x09,
    kRdgData = 0x0A,
    kRdgServiceMessage = 0x0B,
    kRdgReauthMessage = 0x0C,
    kRdgKeepAlive = 0x0D,
    kRdgCloseChannel = 0x10,
    kRdgCloseChannelResponse = 0x11,
};

// The body of a gateway packet is bounded by what the data phase can track in 16 bits.
inline constexpr uint32_t kRdgMaximumBody = 65535;
inline constexpr uint32_t kRdgMaximumPacket = kRdgHeaderLength + kRdgMaximumBody;
// The most RDP bytes one data packet carries (its data length has 16 bits).
inline constexpr uint32_t kRdgMaximumData = 65535;

class rdpRdg : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    rdpRdg() = default;
    ~rdpRdg() override;
    void* cast(YClassName name) const override;

    rdpTransport* transport = nullptr; // the owner, not retained
    rdpClientSettings* settings = nullptr;
    rdpGatewayNtlm* ntlm = nullptr;
    // The bindings record handed to the NTLM context of the channel being authorised.
    SecPkgContext_Bindings ntlmBindings{};
    YSmartPtr<HttpContext> http;
    UUID connectionId{};
    int32_t state = kRdgCreated;
    uint32_t closeStatus = 0;
    // The tunnel failed or the gateway closed it; reads end from now on.
    bool closing = false;
    rdpRdgChannels channels;
    rdpRdgPacketReader reader;
};

// A new gateway connection for the transport: a fresh connection id, the two TLS objects (marked
// as gateway connections for the certificate check) and the header values.
YSmartPtr<rdpRdg> rdg_create(rdpTransport* transport);
// Both channels, then the tunnel set-up within the time-out: 0 with the tunnel open, -2 when the
// set-up ran out of time, the TCP or TLS failure of a channel, or -1 (the transport's layer then
// closed).
YResult rdg_open(rdpRdg* rdg, double timeout);
// The data phase: the RDP bytes that are there (never waits; 0 when none are), or -1 on a read
// error, a refused packet or the gateway closing the channel (after the close is answered).
int64_t rdg_read_tunnel(rdpRdg* rdg, uint8_t* buffer, int64_t length);
// Waits until the out channel has bytes (which may turn out to be a control packet and no RDP
// bytes): 0, or -102 / -2 when none came within the time. At the end or on failure it answers 0
// and the next read reports it.
YResult rdg_wait_tunnel(rdpRdg* rdg, double seconds);
// Sends the bytes in data packets, one chunk each: the length, 0 for none, or -1.
int64_t rdg_write_tunnel(rdpRdg* rdg, const uint8_t* data, int64_t length);
// The streams the transport reads and writes the tunnel through (each retains the gateway).
YSmartPtr<YInputStream> rdg_input_stream(rdpRdg* rdg);
YSmartPtr<YOutputStream> rdg_output_stream(rdpRdg* rdg);

// Parts of the above, for the transport's registration and for tests.
// The channel streams without TLS: the out channel read from `outInput`, chunks written to
// `inOutput`.
void rdg_use_channels(rdpRdg* rdg, YInputStream* outInput, YOutputStream* inOutput);
// One set-up packet (the whole packet from its start to its length) by the state; false refuses.
bool rdg_process_setup_packet(rdpRdg* rdg, wStream* packet);
// The tunnel set-up from the handshake request to the open channel: 0, -2 after the time-out, -1.
YResult rdg_run_setup(rdpRdg* rdg, double timeout);
// Writes one packet as one chunk of the in channel: true when it was written whole.
bool rdg_send_chunk(rdpRdg* rdg, const uint8_t* packet, uint32_t length);
// Records a status of the gateway as the connection's last error (the first one recorded stays).
void rdg_record_error(rdpRdg* rdg, uint32_t status);
// A failed connect step closes the owner's transport for good.
void rdg_close_transport(rdpRdg* rdg);
// Registers the gateway with the transport (called by the library's registration).
void rdg_register_with_transport();
