// The TsProxy response stubs the tunnel reads: the tunnel's capabilities and context, the
// authorisation's answer, and the gateway's messages. Every field is read within the stub; a stub
// too short for one fails its call.

#include "RDP/gateway/Tsg.h"

#include "RDP/core/RdpInstance.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/portability/WinConversion.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YLog.h"

#include <cstring>
#include <string>

namespace {

constexpr const char* kTsgResponseTag = "tsg";
constexpr uint32_t kTsgCapsResponse = 0x4350;
constexpr uint32_t kTsgQuarEncResponse = 0x4552;
constexpr uint32_t kTsgQuarRequest = 0x5152;
constexpr uint32_t kTsgResponse = 0x5052;
constexpr uint32_t kTsgMessagePacket = 0x4750;
constexpr uint16_t kTsgTransportComponent = 0x5452;
constexpr uint32_t kTsgMaximumMessage = 65536;

// Reads of one stub that stay inside it; the first one outside leaves `ok` false for good.
class TsgStubReader {
public:
    TsgStubReader(const uint8_t* stub, size_t length) : stub_(stub), length_(length) {}
    // The subtraction cannot wrap, because offset <= length_ is tested first. In a stub of 10
    // bytes, offset 8 with count 4 is refused, as 4 > 2.
    bool has(size_t offset, size_t count) const { return offset <= length_ && count <= length_ - offset; }
    uint32_t u32(size_t offset)
    {
        // A refused read gives 0 and clears ok, so callers can read several fields in a row and
        // test ok once.
        if (!has(offset, 4)) return fail();
        return ws_detail::load32(stub_ + offset, std::endian::little);
    }
    uint16_t u16(size_t offset)
    {
        if (!has(offset, 2)) return uint16_t(fail());
        return ws_detail::load16(stub_ + offset, std::endian::little);
    }
    const uint8_t* bytes(size_t offset, size_t count)
    {
        if (!has(offset, count)) return fail(), nullptr;
        return stub_ + offset;
    }
    bool ok = true;

private:
    uint32_t fail()
    {
        ok = false;
        return 0;
    }
    const uint8_t* stub_;
    size_t length_;
};

// Rounds position up to a multiple of to: 86 with 4 gives 88, and 88 stays 88. Positions count
// from the start of the stub, so the alignment does too.
size_t align(size_t position, size_t to)
{
    return (position + to - 1) / to * to;
}

bool fail(const char* format, unsigned value)
{
    YLog(kTsgResponseTag, nullptr, kYLogLevelDebug, format, value);
    return false;
}

// The version capabilities and the NAP capability at `position`; the position moves past them.
bool readCapabilities(rdpTsg* tsg, TsgStubReader& r, size_t* position)
{
    size_t pos = *position;
    const uint16_t component = r.u16(pos);
    if (!r.ok) return false;
    if (component != kTsgTransportComponent)
        return fail("Unexpected ComponentId: 0x%04X, Expected TS_GATEWAY_TRANSPORT\n", component);
    // With the component at 68 this gives 68 + 18 = 86, rounded up to 88. The type is then read at
    // 92, the switch at 96 and the capability bits at 100, and the position ends at 104.
    pos = align(pos + 18, 4);
    const uint32_t type = r.u32(pos + 4);
    const uint32_t typeSwitch = r.u32(pos + 8);
    if (!r.ok) return false;
    if (type != 1 || typeSwitch != 1)
        return fail("Unexpected CapabilityType: 0x%08X, Expected TSG_CAPABILITY_TYPE_NAP\n", type);
    // Stored before the last check: a stub that ends here leaves 0 in serverCapabilities, and the
    // call still fails.
    tsg->serverCapabilities = r.u32(pos + 12);
    *position = pos + 16;
    return r.ok;
}

// Copies the whole handle or nothing, so a stub that is too short leaves the earlier context as it
// was.
bool readTunnelContext(rdpTsg* tsg, TsgStubReader& r, size_t position)
{
    const uint8_t* context = r.bytes(position, kTsgContextHandleLength);
    if (!context) return false;
    std::memcpy(tsg->tunnelContext.bytes, context, kTsgContextHandleLength);
    return true;
}

// The message part of a capabilities response: a consent or service message is skipped, a
// reauthentication's context too.
bool skipMessage(TsgStubReader& r, uint32_t type, size_t* position)
{
    size_t pos = *position;
    if (type == 1 || type == 2) {
        const uint32_t bytes = r.u32(pos + 8);
        const uint32_t pointer = r.u32(pos + 12);
        if (!r.ok) return false;
        pos += 16;
        // A non-null pointer means that three 32-bit counts come before the text. From 104 with 4
        // bytes of text the position becomes 104 + 16 + 12 + 4 = 136.
        if (pointer != 0) pos += 12;
        if (bytes > kTsgMaximumMessage) {
            YLog(kTsgResponseTag, nullptr, kYLogLevelDebug, "Out of Spec Message Length %d", int(bytes));
            return false;
        }
        // Nothing is read here, so the new position may lie past the stub; the bounds check of the
        // next read catches that.
        pos += bytes;
    } else if (type == 3) {
        // The context starts on an 8-byte boundary: 104 stays 104 and the position becomes 112.
        pos = align(pos, 8) + 8;
    } else {
        return fail("Unexpected Message Type: 0x%X\n", type);
    }
    *position = pos;
    return true;
}

bool readCapsResponse(rdpTsg* tsg, TsgStubReader& r)
{
    const uint32_t chainLength = r.u32(20);
    const uint32_t versionPointer = r.u32(44);
    if (!r.ok) return false;
    // Stays 0 unless the version pointer has one of the two values below, and skipMessage refuses
    // 0.
    uint32_t messageType = 0;
    size_t pos = 48;
    if (versionPointer == 0x00020008 || versionPointer == 0x0002000C) {
        messageType = r.u32(60);
        pos = 64;
    }
    pos += 4;
    if (chainLength != 0) {
        const uint32_t count = r.u32(pos + 8);
        if (!r.ok) return false;
        // The widening to size_t keeps 2 * count from wrapping at 32 bits on a 64-bit build. With
        // pos at 68 and a count of 3, 68 + 12 + 6 = 86 becomes 88.
        pos = align(pos + 12 + 2 * size_t(count), 4);
    }
    if (!readCapabilities(tsg, r, &pos) || !skipMessage(r, messageType, &pos)) return false;
    return readTunnelContext(tsg, r, align(pos, 4));
}

bool readQuarEncResponse(rdpTsg* tsg, TsgStubReader& r)
{
    size_t pos = 48;
    // Either read may fail and give 0; ok is tested on the next line, before pos is used. A count
    // of 5 gives 60 + 10 = 70, aligned to 72.
    if (r.u32(20) != 0) pos = align(60 + 2 * size_t(r.u32(56)), 4);
    if (!r.ok || !readCapabilities(tsg, r, &pos)) return false;
    return readTunnelContext(tsg, r, pos);
}

// The caller must have checked that count * 2 bytes lie at units. They are copied first because a
// place in the stub need not be aligned for 16-bit units. A conversion that fails gives an empty
// string.
std::string utf8Of(const uint8_t* units, uint32_t count)
{
    std::u16string wide(count, u'\0');
    std::memcpy(wide.data(), units, size_t(count) * 2);
    char* text = nullptr;
    if (ConvertFromUnicode(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(wide.c_str()), int(count), &text, 0, nullptr,
                           nullptr) <= 0 || !text)
        return std::string();
    // Built from a C string, so text after an embedded zero is dropped. The converted buffer
    // belongs to this function, which frees it.
    std::string result(text);
    std::free(text);
    return result;
}

} // namespace

bool tsg_read_create_tunnel_response(rdpTsg* tsg, const uint8_t* stub, size_t length)
{
    TsgStubReader r(stub, length);
    const uint32_t packetId = r.u32(4);
    const uint32_t packetSwitch = r.u32(8);
    if (!r.ok) return false;
    if (packetId == kTsgCapsResponse && packetSwitch == kTsgCapsResponse) return readCapsResponse(tsg, r);
    if (packetId == kTsgQuarEncResponse && packetSwitch == kTsgQuarEncResponse) return readQuarEncResponse(tsg, r);
    return fail("Unexpected PacketId: 0x%08X, Expected TSG_PACKET_TYPE_CAPS_RESPONSE or "
                "TSG_PACKET_TYPE_QUARENC_RESPONSE\n",
                packetId);
}

bool tsg_read_authorize_tunnel_response(rdpTsg* tsg, const uint8_t* stub, size_t length)
{
    TsgStubReader r(stub, length);
    const uint32_t packetId = r.u32(4);
    if (!r.ok) return false;
    rdpInstance* instance = tsg->settings ? tsg->settings->owner : nullptr;
    // Tested before packetSwitch is read, so a denial that ends after 8 bytes is still recognised
    // and recorded on the instance.
    if (packetId == kTsgNapAccessDenied) {
        if (instance) rdp_instance_set_last_error(instance, packetId);
        YLog(kTsgResponseTag, nullptr, kYLogLevelDebug, "status: E_PROXY_NAP_ACCESSDENIED (0x%08X)", unsigned(packetId));
        YLog(kTsgResponseTag, nullptr, kYLogLevelDebug, "Ensure that the Gateway Connection Authorization Policy is correct");
        return false;
    }
    const uint32_t packetSwitch = r.u32(8);
    if (!r.ok) return false;
    if (packetId != kTsgResponse || packetSwitch != kTsgResponse) {
        if (instance) rdp_instance_set_last_error(instance, packetId);
        return fail("Unexpected PacketId: 0x%08X, Expected TSG_PACKET_TYPE_RESPONSE\n", packetId);
    }
    const uint32_t flags = r.u32(16);
    const uint32_t dataLength = r.u32(28);
    const uint32_t arraySize = r.u32(64);
    if (!r.ok) return false;
    if (flags != kTsgQuarRequest)
        return fail("Unexpected Packet Response Flags: 0x%08X, Expected TSG_PACKET_TYPE_QUARREQUEST\n", flags);
    if (dataLength != arraySize) {
        YLog(kTsgResponseTag, nullptr, kYLogLevelDebug, "Unexpected size value: %d, expected: %d\n", int(arraySize),
             int(dataLength));
        return false;
    }
    return true;
}

bool tsg_read_make_tunnel_call_response(rdpTsg*, const uint8_t* stub, size_t length)
{
    TsgStubReader r(stub, length);
    const uint32_t packetId = r.u32(4);
    const uint32_t packetSwitch = r.u32(8);
    const uint32_t messageType = r.u32(28);
    if (!r.ok) return false;
    if (packetId != kTsgMessagePacket || packetSwitch != kTsgMessagePacket)
        return fail("Unexpected PacketId: 0x%08X, Expected TSG_PACKET_TYPE_MESSAGE_PACKET\n", packetId);
    // A reauthentication is accepted on its type alone, so 32 bytes are enough; the other two
    // types need their text as well.
    if (messageType == 3) return true;
    if (messageType != 1 && messageType != 2) {
        YLog(kTsgResponseTag, nullptr, kYLogLevelDebug, "TsProxyMakeTunnelCallReadResponse: unexpected message type: %d\n",
             int(messageType));
        return false;
    }
    const uint32_t count = r.u32(60);
    // count is in 16-bit units: 2 units take the bytes 64 to 67. The text must lie wholly inside
    // the stub, although it is only logged.
    const uint8_t* text = r.ok ? r.bytes(64, size_t(count) * 2) : nullptr;
    if (!text) return false;
    YLog(kTsgResponseTag, nullptr, kYLogLevelDebug, messageType == 1 ? "Consent Message: %s\n" : "Service Message: %s\n",
         utf8Of(text, count).c_str());
    return true;
}
