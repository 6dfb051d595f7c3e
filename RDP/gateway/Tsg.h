#pragma once
// An RDP connection carried through a Remote Desktop Gateway's RPC transport: the TsProxy
// interface called over RPC over HTTP. The open connects the RPC layer, creates and authorises a
// tunnel, creates a channel to the RDP server and sets up the receive pipe; then the RDP bytes go
// to the server as TsProxySendToServer calls and come back as the pipe's response fragments,
// read and written through TsgInputStream and TsgOutputStream. Every response stub is read within
// its length: one too short for what is read from it fails its call. Log tag "tsg".

#include "RDP/gateway/RpcContext.h"

#include "ZoduDideruz/Sockets/YHostEndpoint.h"

#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <vector>

enum rdpTsgState : int32_t {
    kTsgInitial = 0,
    kTsgTunnelCreated = 1,
    kTsgTunnelAuthorized = 2,
    kTsgChannelCreated = 3,
    kTsgTunnelClosing = 5,
    kTsgFinal = 7,
};

enum tsProxyOpnum : uint16_t {
    kTsProxyCreateTunnel = 1,
    kTsProxyAuthorizeTunnel = 2,
    kTsProxyMakeTunnelCall = 3,
    kTsProxyCreateChannel = 4,
    kTsProxyCloseChannel = 6,
    kTsProxyCloseTunnel = 7,
    kTsProxySetupReceivePipe = 8,
    kTsProxySendToServer = 9,
};

inline constexpr uint32_t kTsgServiceMessageCapability = 0x8;
inline constexpr uint32_t kTsgNapAccessDenied = 0x800759DB;
inline constexpr size_t kTsgContextHandleLength = 20;
inline constexpr size_t kTsgSendToServerHeader = 32;

struct tsgContextHandle {
    uint8_t bytes[kTsgContextHandleLength] = {};
};

class rdpTsg : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    rdpTsg() = default;
    ~rdpTsg() override;
    void* cast(YClassName name) const override;

    YSmartPtr<YHostEndpoint> target;
    rdpRpcContext* rpc = nullptr;
    rpcPdu* pipePdu = nullptr;
    std::vector<uint16_t> machineName;
    // The TsProxySendToServer requests of a write, kept for the next one.
    std::vector<uint8_t> sendBuffer;
    int32_t state = kTsgInitial;
    bool holdingPdu = false;
    uint32_t pipeOffset = 0;
    uint32_t pipeRemaining = 0;
    uint32_t serverCapabilities = 0;
    rdpClientSettings* settings = nullptr;
    rdpTransport* transport = nullptr;
    tsgContextHandle tunnelContext;
    tsgContextHandle channelContext;
    // The close ran; a second one sends nothing.
    bool closed = false;
};

YSmartPtr<rdpTsg> tsg_create(rdpTransport* transport, rdpClientSettings* settings);
// The whole set-up within the time-out: 0, or negative (-2 when the gateway stayed silent).
YResult tsg_open(rdpTsg* tsg, YHostEndpoint* target, double timeout);
// Closes the channel (unless the gateway ended the pipe) and the tunnel: 0 or -1.
YResult tsg_close(rdpTsg* tsg);
void tsg_set_state(rdpTsg* tsg, int32_t state);
// Non-blocking: the RDP bytes delivered (0 when no pipe PDU is complete now), -1 on failure.
int64_t tsg_pipe_read(rdpTsg* tsg, uint8_t* buffer, uint64_t length);
// Waits up to `seconds` for bytes of the gateway: 0, -2 after the time, -1.
YResult tsg_wait(rdpTsg* tsg, double seconds);
// Sends the bytes as as many TsProxySendToServer calls as keep each request within the
// negotiated fragment size, the requests written to the IN channel together (in writes of about
// 64 KB): the length, or -1.
int64_t tsg_write(rdpTsg* tsg, const uint8_t* data, uint64_t length);
// One call with one buffer: the request's stub size (32 + length), or -1.
int64_t TsProxySendToServer(rdpTsg* tsg, const uint8_t* data, uint32_t length);
YSmartPtr<YInputStream> tsg_input_stream(rdpTsg* tsg);
YSmartPtr<YOutputStream> tsg_output_stream(rdpTsg* tsg);

// The request stubs, for the calls and for tests.
std::vector<uint8_t> tsg_create_tunnel_stub();
std::vector<uint8_t> tsg_authorize_tunnel_stub(const tsgContextHandle& tunnel, const std::vector<uint16_t>& name);
std::vector<uint8_t> tsg_make_tunnel_call_stub(const tsgContextHandle& tunnel, uint32_t procedure);
std::vector<uint8_t> tsg_create_channel_stub(const tsgContextHandle& tunnel, const std::vector<uint16_t>& host,
                                             uint16_t port);
// The response parsers over a stub of `length` bytes: false refuses it.
bool tsg_read_create_tunnel_response(rdpTsg* tsg, const uint8_t* stub, size_t length);
bool tsg_read_authorize_tunnel_response(rdpTsg* tsg, const uint8_t* stub, size_t length);
bool tsg_read_make_tunnel_call_response(rdpTsg* tsg, const uint8_t* stub, size_t length);
// The response stub of a delivered PDU: its reassembled stub, or the whole fragment from 24.
bool tsg_response_stub(const rpcPdu* pdu, const uint8_t** stub, size_t* length);

// Registers the RPC transport's opener with the transport (called by the library's registration).
void tsg_register_with_transport();
