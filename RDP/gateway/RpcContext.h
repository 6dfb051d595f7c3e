#pragma once
// The RPC layer of the gateway's RPC transport: DCE/RPC connection-oriented PDUs over the virtual
// connection of RPC over HTTP. The context holds the protocol parameters and the bound NTLM
// context that signs every request; the client side reads fragments from the OUT channel, sorts
// them by type, reassembles response stubs, answers the flow control and hands RTS PDUs to the
// connection's RTS handling. Everything runs on the connection's thread; requests are written
// under the IN channel's lock.

#include "RDP/gateway/GatewayNtlm.h"
#include "RDP/gateway/RpcInChannel.h"
#include "RDP/gateway/RpcOutChannel.h"
#include "RDP/gateway/RtsPdu.h"
#include "RDP/portability/ArrayList.h"

#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <vector>

struct rdpClientSettings;
struct rdpTransport;
class rdpTsg;

enum rpcPtype : uint8_t {
    kRpcPtypeRequest = 0,
    kRpcPtypeResponse = 2,
    kRpcPtypeFault = 3,
    kRpcPtypeBind = 11,
    kRpcPtypeBindAck = 12,
    kRpcPtypeBindNak = 13,
    kRpcPtypeAuth3 = 16,
};

enum rpcPfcFlags : uint8_t {
    kRpcPfcFirstFrag = 0x01,
    kRpcPfcLastFrag = 0x02,
    kRpcPfcPendingCancel = 0x04,
    kRpcPfcConcMpx = 0x10,
};

enum rpcContextState : int32_t {
    kRpcStateCreated = 0,
    kRpcStateConnected = 1,
    kRpcStateBindSent = 2,
    kRpcStateBound = 5,
};

enum rpcVirtualConnectionState : int32_t {
    kVirtualConnectionInitial = 0,
    kVirtualConnectionOutChannelWait = 1,
    kVirtualConnectionWaitA3 = 2,
    kVirtualConnectionWaitC2 = 3,
    kVirtualConnectionOpened = 4,
};

inline constexpr uint16_t kRpcDefaultFragment = 4088;
inline constexpr uint32_t kRpcReceiveWindow = 65536;
// A response reassembled from fragments may grow this large; a gateway that goes on is refused.
inline constexpr size_t kRpcMaximumStub = size_t(16) << 20;
inline constexpr size_t kRpcRequestHeaderLength = 24;
inline constexpr size_t kRpcSecurityTrailerLength = 8;

struct rdpRpcVirtualConnection {
    rtsCookie cookie;
    rtsCookie associationGroupId;
    int32_t state = kVirtualConnectionInitial;
    YSmartPtr<RpcInChannel> defaultInChannel;
    YSmartPtr<RpcInChannel> nonDefaultInChannel;
    YSmartPtr<RpcOutChannel> defaultOutChannel;
    YSmartPtr<RpcOutChannel> nonDefaultOutChannel;
};

struct rpcPdu {
    std::vector<uint8_t> stream;
    // 1: the stream holds a response's reassembled stub; 0: a whole PDU as received.
    uint32_t flags = 0;
    uint32_t callId = 0;
};

enum rpcCallState : uint32_t {
    kRpcCallCreated = 1,
    kRpcCallSent = 2,
};

struct rpcCall {
    uint32_t callId;
    uint32_t opnum;
    uint32_t callState;
};

struct RpcClient {
    bool receiving = false;
    bool pduReady = false;
    rpcPdu pdu;
    // The fragment being read: fragmentFilled bytes of at most maxReceiveFragment.
    std::vector<uint8_t> fragment;
    size_t fragmentFilled = 0;
    wArrayList* calls = nullptr;
    uint32_t stubCallId = 0;
    uint32_t stubFragmentCount = 0;
};

struct rdpRpcContext {
    int32_t state = kRpcStateCreated;
    rdpGatewayNtlm* ntlm = nullptr;
    uint32_t sendSequence = 0;
    RpcClient* client = nullptr;
    rdpClientSettings* settings = nullptr;
    rdpTransport* transport = nullptr;
    // The tunnel the pipe belongs to (its end moves the tunnel to its closing state); may be null.
    rdpTsg* tsg = nullptr;
    uint32_t nextCallId = 2;
    uint32_t pipeCallId = 0;
    uint8_t rpcVersion = 5;
    uint8_t rpcVersionMinor = 0;
    uint8_t dataRepresentation[4] = {0x10, 0, 0, 0};
    uint16_t maxTransmitFragment = kRpcDefaultFragment;
    uint16_t maxReceiveFragment = kRpcDefaultFragment;
    uint32_t receiveWindow = kRpcReceiveWindow;
    uint32_t channelLifetime = 0x40000000;
    uint32_t keepAliveInterval = 300000;
    rdpRpcVirtualConnection* virtualConnection = nullptr;
    // How long a wait for a PDU lasts without a byte from the gateway.
    double waitTimeout = 30.0;
};

// The context with its virtual connection, channels and client; null without settings.
rdpRpcContext* rpc_context_create(rdpTransport* transport, rdpClientSettings* settings);
void rpc_context_destroy(rdpRpcContext* rpc);
rdpRpcVirtualConnection* rpc_virtual_connection_create(rdpRpcContext* rpc);
void rpc_virtual_connection_destroy(rdpRpcVirtualConnection* connection);

// The virtual connection, then the bind: 0 or more, negative on failure (-2 when the gateway was
// silent for the time-out).
YResult rpc_connect(rdpRpcContext* rpc, double timeout);
YResult rpc_secure_bind(rdpRpcContext* rpc);
// One signed request per call: the stub length, or -1. A stub too long for one request fails.
int64_t rpc_write(rdpRpcContext* rpc, const uint8_t* stub, size_t length, uint16_t opnum);
// Appends one signed request whose stub is `head` then `body` to `pdus` and registers its call,
// for several requests to go out in one write: false (`pdus` as it was) when it cannot be made.
// The caller holds the IN channel's lock until the requests are sent, so that they go out in the
// order of their sequence numbers.
bool rpc_append_request(rdpRpcContext* rpc, std::vector<uint8_t>& pdus, const uint8_t* head, size_t headLength,
                        const uint8_t* body, size_t bodyLength, uint16_t opnum);
// The most stub bytes one request may carry so that it fits maxTransmitFragment (0 when the
// signature size is not known yet).
size_t rpc_request_stub_capacity(const rdpRpcContext* rpc);

// Waits until a PDU is complete: the PDU (valid until the next receive), or null with `failure`
// (may be null) set to -2 after the time-out without a byte, -1 otherwise.
rpcPdu* rpc_client_wait_pdu(RpcClient* client, rdpRpcContext* rpc, YResult* failure = nullptr);
// Non-blocking: 0 with the PDU, -102 when none is complete yet, -1 on failure.
YResult rpc_client_poll_pdu(RpcClient* client, rdpRpcContext* rpc, rpcPdu** pdu);
void rpc_client_reset_pdu(RpcClient* client);
// The record of the call, or null.
rpcCall* rpc_client_find_call(RpcClient* client, uint32_t callId);
// Registers a call record in state 1.
bool rpc_client_add_call(RpcClient* client, uint32_t callId, uint32_t opnum);
// Writes a PDU to the IN channel under its lock and marks its call sent; a request's bytes count
// against the send window. True when every byte went out.
bool rpc_client_send_pdu(RpcClient* client, rdpRpcContext* rpc, const uint8_t* pdu, size_t length);
// Reads fragments until a PDU is complete or none are there: 1 or 0 (see pduReady), -1.
YResult rpc_client_frag_read(RpcClient* client, rdpRpcContext* rpc);
// Sorts one whole fragment by its type; negative refuses it.
YResult rpc_recv_pdu_fragment(RpcClient* client, rdpRpcContext* rpc, const uint8_t* fragment, size_t length);

// Reports a fault PDU's status: the last error and its name. Returns the mapped code.
uint32_t rpc_recv_fault_pdu(rdpRpcContext* rpc, uint32_t status);
// DCE fault statuses to Windows errors; other values unchanged.
uint32_t rpc_map_fault_status(uint32_t status);
// The name of a (mapped) code, or null.
const char* rpc_error_name(uint32_t code);
void rpc_header_dump(const uint8_t* pdu, size_t length);
