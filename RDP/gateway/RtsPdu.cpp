// The common RPC header, the RTS commands and the RTS PDUs the client sends.

#include "RDP/gateway/RtsPdu.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YLog.h"

#include <cstring>

namespace {

constexpr const char* kRtsPduTag = "rts";

void rtsPduPut16(uint8_t* out, uint16_t v)
{
    ws_detail::store(out, v, std::endian::little);
}

void rtsPduPut32(uint8_t* out, uint32_t v)
{
    ws_detail::store(out, v, std::endian::little);
}

uint16_t rtsPduGet16(const uint8_t* p)
{
    return ws_detail::load16(p, std::endian::little);
}

uint32_t rtsPduGet32(const uint8_t* p)
{
    return ws_detail::load32(p, std::endian::little);
}

// Like the other command writers, returns the full size including the 4-byte type, and with a null
// `out` writes nothing. rtsPduBuild depends on both passes returning the same size.
size_t rtsPduU32Command(uint8_t* out, uint32_t type, uint32_t value)
{
    if (out) {
        rtsPduPut32(out, type);
        rtsPduPut32(out + 4, value);
    }
    return 8;
}

size_t rtsPduBareCommand(uint8_t* out, uint32_t type)
{
    if (out) rtsPduPut32(out, type);
    return 4;
}

size_t rtsPduCookieCommand(uint8_t* out, uint32_t type, const rtsCookie& cookie)
{
    if (out) {
        rtsPduPut32(out, type);
        memcpy(out + 4, cookie.bytes, 16);
    }
    return 20;
}

// A PDU laid out from its flags and command writers, each called once to size and once to write.
template <class... Writers> std::vector<uint8_t> rtsPduBuild(uint16_t flags, Writers... writers)
{
    // The trailing 0 lets a PDU without commands compile and come out as the bare 20-byte header.
    size_t length = kRtsCommonHeaderLength + (writers(nullptr) + ... + 0);
    std::vector<uint8_t> pdu(length);
    // The number of writers becomes the command count, so each writer must emit exactly one
    // command. The writers then run left to right, which makes argument order the order on the
    // wire.
    size_t at = rts_header_write(pdu.data(), uint16_t(length), flags, uint16_t(sizeof...(writers)));
    ((at += writers(pdu.data() + at)), ...);
    return pdu;
}

} // namespace

// Needs 16 bytes. False also when the fragment length is below 16 or the auth length exceeds what
// follows the common header, and by then the fields are already filled in. The fragment length is
// not compared with `size`: a caller about to read the body has to do that, as rpc_stub_locate
// does.
bool rpc_header_read(const uint8_t* data, size_t size, rpcCommonHeader* header)
{
    if (size < kRpcCommonHeaderLength) return false;
    header->rpcVers = data[0];
    header->rpcVersMinor = data[1];
    header->ptype = data[2];
    header->pfcFlags = data[3];
    memcpy(header->packedDrep, data + 4, 4);
    header->fragLength = rtsPduGet16(data + 8);
    header->authLength = rtsPduGet16(data + 10);
    header->callId = rtsPduGet32(data + 12);
    return header->fragLength >= kRpcCommonHeaderLength &&
           header->authLength <= header->fragLength - kRpcCommonHeaderLength;
}

// Writes 16 bytes without checking the header's lengths; the caller provides the room.
void rpc_header_write(uint8_t* out, const rpcCommonHeader& header)
{
    out[0] = header.rpcVers;
    out[1] = header.rpcVersMinor;
    out[2] = header.ptype;
    out[3] = header.pfcFlags;
    memcpy(out + 4, header.packedDrep, 4);
    rtsPduPut16(out + 8, header.fragLength);
    rtsPduPut16(out + 10, header.authLength);
    rtsPduPut32(out + 12, header.callId);
}

// The version, data representation, auth length and call id stay at the defaults of
// rpcCommonHeader. `fragLength` is the size of the whole PDU, not just of its commands.
size_t rts_header_write(uint8_t* out, uint16_t fragLength, uint16_t flags, uint16_t numberOfCommands)
{
    rpcCommonHeader header;
    header.ptype = kRpcPtypeRts;
    header.pfcFlags = 0x03;
    header.fragLength = fragLength;
    rpc_header_write(out, header);
    rtsPduPut16(out + 16, flags);
    rtsPduPut16(out + 18, numberOfCommands);
    return kRtsCommonHeaderLength;
}

size_t rts_receive_window_size_command_write(uint8_t* out, uint32_t window)
{
    return rtsPduU32Command(out, kRtsCmdReceiveWindowSize, window);
}

// Four bytes of type, two counters of 4 and the 16-byte cookie make 28. The reader below sees only
// the 24 after the type.
size_t rts_flow_control_ack_command_write(uint8_t* out, uint32_t bytesReceived, uint32_t availableWindow,
                                          const rtsCookie& cookie)
{
    if (out) {
        rtsPduPut32(out, kRtsCmdFlowControlAck);
        rtsPduPut32(out + 4, bytesReceived);
        rtsPduPut32(out + 8, availableWindow);
        memcpy(out + 12, cookie.bytes, 16);
    }
    return 28;
}

size_t rts_connection_timeout_command_write(uint8_t* out, uint32_t timeout)
{
    return rtsPduU32Command(out, kRtsCmdConnectionTimeout, timeout);
}

size_t rts_cookie_command_write(uint8_t* out, const rtsCookie& cookie)
{
    return rtsPduCookieCommand(out, kRtsCmdCookie, cookie);
}

size_t rts_channel_lifetime_command_write(uint8_t* out, uint32_t lifetime)
{
    return rtsPduU32Command(out, kRtsCmdChannelLifetime, lifetime);
}

size_t rts_client_keepalive_command_write(uint8_t* out, uint32_t interval)
{
    return rtsPduU32Command(out, kRtsCmdClientKeepalive, interval);
}

size_t rts_version_command_write(uint8_t* out)
{
    return rtsPduU32Command(out, kRtsCmdVersion, 1);
}

size_t rts_empty_command_write(uint8_t* out)
{
    return rtsPduBareCommand(out, kRtsCmdEmpty);
}

// The size follows the count: 5 zero bytes give a command of 13.
size_t rts_padding_command_write(uint8_t* out, uint32_t count)
{
    if (out) {
        rtsPduU32Command(out, kRtsCmdPadding, count);
        memset(out + 8, 0, count);
    }
    return size_t(count) + 8;
}

size_t rts_negative_ance_command_write(uint8_t* out)
{
    return rtsPduBareCommand(out, kRtsCmdNegativeAnce);
}

size_t rts_ance_command_write(uint8_t* out)
{
    return rtsPduBareCommand(out, kRtsCmdAnce);
}

// Type 0 takes 4 address bytes and any other type 16, so `address` must hold that many. With the
// type fields and 12 zero bytes behind the address, the command is 24 or 36 bytes long.
size_t rts_client_address_command_write(uint8_t* out, uint32_t addressType, const uint8_t* address)
{
    size_t addressLength = addressType == 0 ? 4 : 16;
    if (out) {
        rtsPduU32Command(out, kRtsCmdClientAddress, addressType);
        memcpy(out + 8, address, addressLength);
        memset(out + 8 + addressLength, 0, 12);
    }
    return 8 + addressLength + 12;
}

size_t rts_association_group_id_command_write(uint8_t* out, const rtsCookie& id)
{
    return rtsPduCookieCommand(out, kRtsCmdAssociationGroupId, id);
}

size_t rts_destination_command_write(uint8_t* out, uint32_t destination)
{
    return rtsPduU32Command(out, kRtsCmdDestination, destination);
}

size_t rts_ping_traffic_sent_notify_command_write(uint8_t* out, uint32_t bytes)
{
    return rtsPduU32Command(out, kRtsCmdPingTrafficSentNotify, bytes);
}

// `command` starts at the type, but the result leaves those 4 bytes out: a cookie command gives
// 16, and the next command starts 20 bytes on. A bare command gives 0, so only a negative result
// means failure, either cut short or of unknown type.
int rts_command_body_size(const uint8_t* command, size_t size)
{
    if (size < 4) return -1;
    uint32_t type = rtsPduGet32(command);
    const uint8_t* body = command + 4;
    size_t available = size - 4;
    // Receives values the readers must store somewhere; only their sizes matter here.
    uint32_t unused = 0;
    switch (type) {
    case kRtsCmdReceiveWindowSize:
    case kRtsCmdConnectionTimeout:
    case kRtsCmdChannelLifetime:
    case kRtsCmdClientKeepalive:
    case kRtsCmdVersion:
    case kRtsCmdDestination:
    case kRtsCmdPingTrafficSentNotify:
        return rts_u32_command_read(body, available, &unused);
    case kRtsCmdFlowControlAck:
        return available >= 24 ? 24 : -1;
    case kRtsCmdCookie:
    case kRtsCmdAssociationGroupId:
        return available >= 16 ? 16 : -1;
    case kRtsCmdEmpty:
    case kRtsCmdNegativeAnce:
    case kRtsCmdAnce:
        return 0;
    case kRtsCmdPadding:
        return rts_padding_command_read(body, available, &unused);
    case kRtsCmdClientAddress:
        return rts_client_address_command_read(body, available, &unused, nullptr);
    default:
        YLog(kRtsPduTag, nullptr, kYLogLevelDebug, "Error: Unknown RTS Command Type: 0x%x\n", type);
        return -1;
    }
}

// The readers get the body behind the type, return the bytes used, or return -1 and leave their
// outputs alone.
int rts_u32_command_read(const uint8_t* body, size_t size, uint32_t* value)
{
    if (size < 4) return -1;
    *value = rtsPduGet32(body);
    return 4;
}

int rts_flow_control_ack_command_read(const uint8_t* body, size_t size, uint32_t* bytesReceived,
                                      uint32_t* availableWindow, rtsCookie* cookie)
{
    if (size < 24) return -1;
    *bytesReceived = rtsPduGet32(body);
    *availableWindow = rtsPduGet32(body + 4);
    memcpy(cookie->bytes, body + 8, 16);
    return 24;
}

int rts_cookie_command_read(const uint8_t* body, size_t size, rtsCookie* cookie)
{
    if (size < 16) return -1;
    memcpy(cookie->bytes, body, 16);
    return 16;
}

int rts_padding_command_read(const uint8_t* body, size_t size, uint32_t* count)
{
    if (size < 4) return -1;
    uint32_t padding = rtsPduGet32(body);
    // The first test is free of underflow because `size` is at least 4 here. The second keeps the
    // count plus 4 within an int, so a huge count cannot turn into a negative result.
    if (padding > size - 4 || padding > 0x7FFFFFF0u) return -1;
    *count = padding;
    return int(padding) + 4;
}

int rts_client_address_command_read(const uint8_t* body, size_t size, uint32_t* addressType,
                                    std::vector<uint8_t>* address)
{
    if (size < 4) return -1;
    uint32_t type = rtsPduGet32(body);
    // Unlike the writer, which takes any type other than 0 as a 16-byte address, the reader
    // refuses everything above 1.
    if (type > 1) return -1;
    size_t addressLength = type == 0 ? 4 : 16;
    // The 12 bytes behind the address must be present too, though their content is not looked at:
    // a body is 20 bytes for type 0 and 32 for type 1.
    if (size < 4 + addressLength + 12) return -1;
    *addressType = type;
    // A null `address` asks for the size and type only, as rts_command_body_size does.
    if (address) address->assign(body + 4, body + 4 + addressLength);
    return int(4 + addressLength + 12);
}

// Header 20, version 8, two cookies of 20 and window 8 come to 76 bytes, the body length the first
// OUT request announces.
std::vector<uint8_t> rts_conn_a1_pdu(const rtsCookie& connection, const rtsCookie& outChannel,
                                     uint32_t receiveWindow)
{
    return rtsPduBuild(
        kRtsFlagNone, [](uint8_t* o) { return rts_version_command_write(o); },
        [&](uint8_t* o) { return rts_cookie_command_write(o, connection); },
        [&](uint8_t* o) { return rts_cookie_command_write(o, outChannel); },
        [&](uint8_t* o) { return rts_receive_window_size_command_write(o, receiveWindow); });
}

// Six commands and 104 bytes. The connection cookie comes before the channel's own; both have the
// same command type, so only their position tells them apart.
std::vector<uint8_t> rts_conn_b1_pdu(const rtsCookie& connection, const rtsCookie& inChannel,
                                     uint32_t channelLifetime, uint32_t keepAliveInterval,
                                     const rtsCookie& associationGroup)
{
    return rtsPduBuild(
        kRtsFlagNone, [](uint8_t* o) { return rts_version_command_write(o); },
        [&](uint8_t* o) { return rts_cookie_command_write(o, connection); },
        [&](uint8_t* o) { return rts_cookie_command_write(o, inChannel); },
        [&](uint8_t* o) { return rts_channel_lifetime_command_write(o, channelLifetime); },
        [&](uint8_t* o) { return rts_client_keepalive_command_write(o, keepAliveInterval); },
        [&](uint8_t* o) { return rts_association_group_id_command_write(o, associationGroup); });
}

// The destination command comes first, then the acknowledgement: 20 + 8 + 28 = 56 bytes.
std::vector<uint8_t> rts_flow_ack_pdu(uint32_t bytesReceived, uint32_t availableWindow,
                                      const rtsCookie& outChannel)
{
    return rtsPduBuild(
        kRtsFlagOtherCmd,
        [](uint8_t* o) { return rts_destination_command_write(o, kRtsDestinationOutProxy); },
        [&](uint8_t* o) {
            return rts_flow_control_ack_command_write(o, bytesReceived, availableWindow, outChannel);
        });
}

// No commands at all: the flag in the 20-byte header carries the whole message.
std::vector<uint8_t> rts_ping_pdu()
{
    return rtsPduBuild(kRtsFlagPing);
}

// Three cookies of one command type follow each other, so their order (connection, old channel,
// new channel) is their only meaning on the wire. The 96 bytes count towards the replacement
// request's 120.
std::vector<uint8_t> rts_out_r1_a3_pdu(const rtsCookie& connection, const rtsCookie& oldOutChannel,
                                       const rtsCookie& newOutChannel, uint32_t receiveWindow)
{
    return rtsPduBuild(
        kRtsFlagRecycleChannel, [](uint8_t* o) { return rts_version_command_write(o); },
        [&](uint8_t* o) { return rts_cookie_command_write(o, connection); },
        [&](uint8_t* o) { return rts_cookie_command_write(o, oldOutChannel); },
        [&](uint8_t* o) { return rts_cookie_command_write(o, newOutChannel); },
        [&](uint8_t* o) { return rts_receive_window_size_command_write(o, receiveWindow); });
}

// Here the version comes last, not first as in the set-up PDUs.
std::vector<uint8_t> rts_out_r2_a7_pdu(const rtsCookie& newOutChannel)
{
    return rtsPduBuild(
        kRtsFlagOutChannel,
        [](uint8_t* o) { return rts_destination_command_write(o, kRtsDestinationServer); },
        [&](uint8_t* o) { return rts_cookie_command_write(o, newOutChannel); },
        [](uint8_t* o) { return rts_version_command_write(o); });
}

// At 24 bytes this fills the rest of the replacement request's body after OUT_R1/A3.
std::vector<uint8_t> rts_out_r2_c1_pdu()
{
    return rtsPduBuild(kRtsFlagPing, [](uint8_t* o) { return rts_empty_command_write(o); });
}
