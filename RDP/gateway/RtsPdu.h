#pragma once
// RPC-over-HTTP's control PDUs (RTS, PDU type 20) and the common RPC PDU header they share with
// every other RPC PDU: the header's reader and writer, one writer per RTS command (that reports
// only its size when given no buffer) and readers of the command bodies, the PDUs the client
// sends, and the table of known RTS PDU signatures that names and recognises the PDUs a proxy
// sends. Every reader is bounded by the bytes it is given: a command that runs past them, or an
// unknown command type, is an error result. Integers are little-endian. Log tag "rts".

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint8_t kRpcPtypeRts = 20;
constexpr size_t kRpcCommonHeaderLength = 16;
constexpr size_t kRtsCommonHeaderLength = 20;
constexpr size_t kRtsSignatureMaxCommands = 8;

enum rtsFlags : uint16_t {
    kRtsFlagNone = 0x00,
    kRtsFlagPing = 0x01,
    kRtsFlagOtherCmd = 0x02,
    kRtsFlagRecycleChannel = 0x04,
    kRtsFlagInChannel = 0x08,
    kRtsFlagOutChannel = 0x10,
    kRtsFlagEof = 0x20,
    kRtsFlagEcho = 0x40,
};

enum rtsCommandType : uint32_t {
    kRtsCmdReceiveWindowSize = 0,
    kRtsCmdFlowControlAck = 1,
    kRtsCmdConnectionTimeout = 2,
    kRtsCmdCookie = 3,
    kRtsCmdChannelLifetime = 4,
    kRtsCmdClientKeepalive = 5,
    kRtsCmdVersion = 6,
    kRtsCmdEmpty = 7,
    kRtsCmdPadding = 8,
    kRtsCmdNegativeAnce = 9,
    kRtsCmdAnce = 10,
    kRtsCmdClientAddress = 11,
    kRtsCmdAssociationGroupId = 12,
    kRtsCmdDestination = 13,
    kRtsCmdPingTrafficSentNotify = 14,
};

enum rtsDestination : uint32_t {
    kRtsDestinationClient = 0,
    kRtsDestinationInProxy = 1,
    kRtsDestinationServer = 2,
    kRtsDestinationOutProxy = 3,
};

struct rpcCommonHeader {
    uint8_t rpcVers = 5;
    uint8_t rpcVersMinor = 0;
    uint8_t ptype = 0;
    uint8_t pfcFlags = 0;
    uint8_t packedDrep[4] = {0x10, 0, 0, 0};
    uint16_t fragLength = 0;
    uint16_t authLength = 0;
    uint32_t callId = 0;
};

// Reads the header at the start of `data`: false when fewer than 16 bytes are given, the fragment
// length is below 16, or the auth length does not fit the fragment behind the header.
bool rpc_header_read(const uint8_t* data, size_t size, rpcCommonHeader* header);
void rpc_header_write(uint8_t* out, const rpcCommonHeader& header);

struct rtsCookie {
    uint8_t bytes[16] = {};
    bool operator==(const rtsCookie&) const = default;
};

// The RTS common header: an RPC header of type 20, flags first and last fragment, auth length 0,
// call id 0, then the RTS flags and number of commands. Returns 20.
size_t rts_header_write(uint8_t* out, uint16_t fragLength, uint16_t flags, uint16_t numberOfCommands);

// Command writers: the type and the body into `out`, or with `out` null only the size; each
// returns the bytes written, type included.
size_t rts_receive_window_size_command_write(uint8_t* out, uint32_t window);
size_t rts_flow_control_ack_command_write(uint8_t* out, uint32_t bytesReceived, uint32_t availableWindow,
                                          const rtsCookie& cookie);
size_t rts_connection_timeout_command_write(uint8_t* out, uint32_t timeout);
size_t rts_cookie_command_write(uint8_t* out, const rtsCookie& cookie);
size_t rts_channel_lifetime_command_write(uint8_t* out, uint32_t lifetime);
size_t rts_client_keepalive_command_write(uint8_t* out, uint32_t interval);
size_t rts_version_command_write(uint8_t* out);
size_t rts_empty_command_write(uint8_t* out);
size_t rts_padding_command_write(uint8_t* out, uint32_t count);
size_t rts_negative_ance_command_write(uint8_t* out);
size_t rts_ance_command_write(uint8_t* out);
// `address` holds 4 bytes for type 0 (IPv4), 16 for type 1 (IPv6).
size_t rts_client_address_command_write(uint8_t* out, uint32_t addressType, const uint8_t* address);
size_t rts_association_group_id_command_write(uint8_t* out, const rtsCookie& id);
size_t rts_destination_command_write(uint8_t* out, uint32_t destination);
size_t rts_ping_traffic_sent_notify_command_write(uint8_t* out, uint32_t bytes);

// The body size of the command whose type stands at `command`, from the `size` bytes there: -1
// for an unknown type ("Error: Unknown RTS Command Type: 0x%x\n") or a body that runs past them.
int rts_command_body_size(const uint8_t* command, size_t size);

// Body readers (`body` points behind the type): the body size, or -1 when `size` is too short.
int rts_u32_command_read(const uint8_t* body, size_t size, uint32_t* value);
int rts_flow_control_ack_command_read(const uint8_t* body, size_t size, uint32_t* bytesReceived,
                                      uint32_t* availableWindow, rtsCookie* cookie);
int rts_cookie_command_read(const uint8_t* body, size_t size, rtsCookie* cookie);
int rts_padding_command_read(const uint8_t* body, size_t size, uint32_t* count);
int rts_client_address_command_read(const uint8_t* body, size_t size, uint32_t* addressType,
                                    std::vector<uint8_t>* address);

// The PDUs the client sends.
std::vector<uint8_t> rts_conn_a1_pdu(const rtsCookie& connection, const rtsCookie& outChannel,
                                     uint32_t receiveWindow);
std::vector<uint8_t> rts_conn_b1_pdu(const rtsCookie& connection, const rtsCookie& inChannel,
                                     uint32_t channelLifetime, uint32_t keepAliveInterval,
                                     const rtsCookie& associationGroup);
std::vector<uint8_t> rts_flow_ack_pdu(uint32_t bytesReceived, uint32_t availableWindow,
                                      const rtsCookie& outChannel);
std::vector<uint8_t> rts_ping_pdu();
std::vector<uint8_t> rts_out_r1_a3_pdu(const rtsCookie& connection, const rtsCookie& oldOutChannel,
                                       const rtsCookie& newOutChannel, uint32_t receiveWindow);
std::vector<uint8_t> rts_out_r2_a7_pdu(const rtsCookie& newOutChannel);
std::vector<uint8_t> rts_out_r2_c1_pdu();

struct rtsSignature {
    uint16_t flags = 0;
    uint16_t numberOfCommands = 0;
    uint32_t commandTypes[kRtsSignatureMaxCommands] = {};
};

struct rtsSignatureEntry {
    uint32_t id;
    rtsSignature signature;
    const char* name;
};

// The known signatures, ended by an entry with id 0.
extern const rtsSignatureEntry kRtsSignatureTable[];

// An RTS PDU of `size` bytes (its fragment length must fit them) has the signature's flags,
// number of commands and command types in order, every command inside the fragment.
bool rts_signature_matches(const rtsSignature& signature, const uint8_t* pdu, size_t size);
// Fills `signature` from the PDU: flags, count and the types of at most its first 8 commands.
// False when the PDU is too short for its header or a collected command runs past it.
bool rts_signature_collect(rtsSignature* signature, const uint8_t* pdu, size_t size);
// The id of the table entry with the same flags, number of commands and command types (0 when
// none); `entry` (may be null) receives it.
uint32_t rts_signature_lookup(const rtsSignature& signature, const rtsSignatureEntry** entry);
// "RTS PDU Signature: ..." and, when known, "Identified %s RTS PDU\n", to standard error.
void rts_signature_dump(const rtsSignature& signature);
