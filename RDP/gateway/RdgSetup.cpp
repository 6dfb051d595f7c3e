// The tunnel set-up: handshake, tunnel create, tunnel authorisation and channel create, each
// answered by the gateway on the out channel before the next goes out on the in channel.

#include "RDP/update/RdpSettings.h"
#include "RDP/core/RdpUnicode.h"
#include "RDP/gateway/Rdg.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* kRdgSetupTag = "rdg";
constexpr uint16_t kRdgProtocolTcp = 3;
constexpr uint32_t kRdgQuarantineCapability = 1;

void setupLog(const char* text)
{
    YLog(kRdgSetupTag, nullptr, kYLogLevelDebug, "%s", text);
}

// Seconds on a monotonic clock, so that a change of the system time neither shortens nor lengthens
// a deadline.
double setupNow()
{
    return double(YMonotonicMicroseconds()) / 1e6;
}

// A packet under construction: its header first, the length filled in when it is sent.
class SetupPacket {
public:
    // Lays down the 8 header bytes: type, a reserved zero and a length of zero that send()
    // overwrites.
    explicit SetupPacket(uint16_t type)
    {
        put16(type);
        put16(0);
        put32(0);
    }
    void put8(uint8_t v) { bytes_.push_back(v); }
    // Low byte first, the order of every number in these packets: 3389, which is 0x0D3D, goes out
    // as 3D 0D.
    void put16(uint16_t v)
    {
        put8(uint8_t(v));
        put8(uint8_t(v >> 8));
    }
    void put32(uint32_t v)
    {
        put16(uint16_t(v));
        put16(uint16_t(v >> 16));
    }
    void putUnits(const std::vector<uint16_t>& units)
    {
        for (uint16_t unit : units)
            put16(unit);
    }
    // The length counts the header too and goes into bytes 4 to 7. A handshake request is 8 + 6 =
    // 14 bytes, so they become 0E 00 00 00.
    bool send(rdpRdg* rdg)
    {
        const auto length = uint32_t(bytes_.size());
        for (int i = 0; i < 4; ++i)
            bytes_[4 + i] = uint8_t(length >> (8 * i));
        return rdg_send_chunk(rdg, bytes_.data(), length);
    }

private:
    std::vector<uint8_t> bytes_;
};

bool sendHandshake(rdpRdg* rdg)
{
    SetupPacket p(kRdgHandshakeRequest);
    p.put8(1);  // version major
    p.put8(0);  // version minor
    p.put16(0); // client version
    p.put16(0); // extended authentication
    return p.send(rdg);
}

bool sendTunnelCreate(rdpRdg* rdg)
{
    SetupPacket p(kRdgTunnelCreate);
    p.put32(kRdgQuarantineCapability);
    p.put16(0); // fields present
    p.put16(0);
    return p.send(rdg);
}

bool sendTunnelAuthorize(rdpRdg* rdg)
{
    const std::vector<uint16_t> name = rdp_utf16_of(rdg->settings->clientComputerName);
    // The 4 bytes are the two 16-bit fields that stand before the name. A name that does not fit
    // fails the step before anything is sent.
    if (name.size() * 2 > kRdgMaximumBody - 4) return false;
    SetupPacket p(kRdgTunnelAuthorize);
    p.put16(0); // fields present
    // A length in bytes, not units, and without a terminator: "HOST" gives 8.
    p.put16(uint16_t(name.size() * 2));
    p.putUnits(name);
    return p.send(rdg);
}

bool sendChannelCreate(rdpRdg* rdg)
{
    std::vector<uint16_t> host = rdp_utf16_of(rdg->settings->serverHost);
    // Unlike the client name, the host carries its terminator and counts it: "rdp.test" is 8 units
    // and one zero, so 18 bytes.
    host.push_back(0);
    // The 8 bytes are the fields before the host: two single bytes, then port, protocol and length
    // at two bytes each.
    if (host.size() * 2 > kRdgMaximumBody - 8) return false;
    SetupPacket p(kRdgChannelCreate);
    p.put8(1); // resources
    p.put8(0); // alternative resources
    p.put16(uint16_t(rdg->settings->port));
    p.put16(kRdgProtocolTcp);
    p.put16(uint16_t(host.size() * 2));
    p.putUnits(host);
    return p.send(rdg);
}

// Does no bounds check of its own. The caller must have seen offset + 4 bytes, as with the 12
// required before a status at offset 8 is read.
uint32_t setupU32(const wStream* packet, uint64_t offset)
{
    const uint8_t* p = packet->data + offset;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t setupU16(const wStream* packet, uint64_t offset)
{
    const uint8_t* p = packet->data + offset;
    return uint16_t(p[0] | p[1] << 8);
}

// A gateway that refuses a step says so in the answer's status: the set-up ends with it as the
// connection's last error.
bool statusAccepted(rdpRdg* rdg, uint32_t status, const char* what)
{
    if (status == 0) return true;
    YLog(kRdgSetupTag, nullptr, kYLogLevelDebug, "%s refused: 0x%08X", what, status);
    rdg_record_error(rdg, status);
    return false;
}

// The send is an argument, so it has run before the state changes. When it fails the state stays
// where it was and the set-up ends.
bool advanceAfter(rdpRdg* rdg, bool sent, int32_t next)
{
    if (!sent) return false;
    rdg->state = next;
    return true;
}

// Reads exactly the bytes into the buffer before the deadline: 0, -2 when it passed, -1.
YResult readSetupBytes(rdpRdg* rdg, uint8_t* buffer, uint64_t length, double deadline)
{
    while (length > 0) {
        uint64_t got = 0;
        const YResult result = rdg->channels.outReader->read(buffer, length, &got);
        // Keeps the pointer and the remaining length within the buffer, whatever count the stream
        // reports.
        got = std::min(got, length);
        // Counted before the result is looked at, so bytes that come together with an error can
        // still complete the read; the check below then returns 0.
        buffer += got;
        length -= got;
        if (result == 0 && got > 0) continue;
        if (result != 0 && result != kYResultSocketEmpty) return length == 0 ? 0 : -1;
        const double left = deadline - setupNow();
        if (left <= 0) return -2;
        // An empty or timed-out wait is no failure here. The loop reads once more, and if nothing
        // came and no time is left it ends with -2.
        const YResult waited = rdg->channels.outReader->waitForBytes(left);
        if (waited < 0 && waited != kYResultSocketEmpty && waited != kYResultTimeout) return -1;
    }
    return 0;
}

// One whole packet, its length checked before anything is allocated for it.
YResult readSetupPacket(rdpRdg* rdg, double deadline, YSmartPtr<wStream>* out)
{
    uint8_t header[kRdgHeaderLength];
    YResult result = readSetupBytes(rdg, header, sizeof header, deadline);
    if (result < 0) return result;
    const uint32_t length = uint32_t(header[4]) | uint32_t(header[5]) << 8 | uint32_t(header[6]) << 16 |
                            uint32_t(header[7]) << 24;
    // The lower bound also protects the subtraction below: with a length of 7, taking off the 8
    // header bytes would wrap to a huge count.
    if (length < kRdgHeaderLength || length > kRdgMaximumPacket) {
        YLog(kRdgSetupTag, nullptr, kYLogLevelDebug, "packet length %u refused", length);
        return -1;
    }
    YSmartPtr<wStream> packet = YMake<wStream>();
    if (!packet->initWithCapacity(length)) return -1;
    // The header is kept in the packet, so the offsets used in the dispatch count from the
    // packet's first byte.
    std::copy(header, header + sizeof header, packet->data);
    result = readSetupBytes(rdg, packet->data + sizeof header, length - sizeof header, deadline);
    if (result < 0) return result;
    ws_to_start(packet.get());
    *out = packet;
    return 0;
}

YResult setupStep(rdpRdg* rdg, double deadline)
{
    YSmartPtr<wStream> packet;
    const YResult read = readSetupPacket(rdg, deadline, &packet);
    // Kept apart from the other failures, because rdg_run_setup handles a timeout differently.
    if (read == -2) return -2;
    if (read < 0 || !packet) {
        setupLog("null packet, error!");
        return -1;
    }
    return rdg_process_setup_packet(rdg, packet.get()) ? 0 : -1;
}

} // namespace

// Moves the set-up on by one answer. Each response type is taken in a single state, so one that is
// early, late or repeated returns false and ends the set-up. An accepted answer sends the next
// request and then changes the state.
bool rdg_process_setup_packet(rdpRdg* rdg, wStream* packet)
{
    const uint64_t length = ws_length(packet);
    if (length < 2) return false;
    switch (setupU16(packet, 0)) {
    case kRdgHandshakeResponse:
        setupLog("Handshake response received");
        // 12 bytes are the header and the 32-bit status. The version after them is optional and is
        // read only when 14 bytes are there.
        if (rdg->state != kRdgHandshakeSent || length < 12) return false;
        if (length >= 14)
            YLog(kRdgSetupTag, nullptr, kYLogLevelDebug, "server ver %d.%d", packet->data[12], packet->data[13]);
        if (!statusAccepted(rdg, setupU32(packet, 8), "handshake")) return false;
        return advanceAfter(rdg, sendTunnelCreate(rdg), kRdgTunnelCreateSent);
    case kRdgTunnelResponse:
        setupLog("tunnel response received");
        // Two bytes of version come before the status here, so the status is at offset 10 and the
        // least length is 14.
        if (rdg->state != kRdgTunnelCreateSent || length < 14) return false;
        YLog(kRdgSetupTag, nullptr, kYLogLevelDebug, "server version %d", setupU16(packet, 8));
        if (!statusAccepted(rdg, setupU32(packet, 10), "tunnel")) return false;
        return advanceAfter(rdg, sendTunnelAuthorize(rdg), kRdgTunnelAuthorizeSent);
    case kRdgTunnelAuthorizeResponse:
        setupLog("Tunnel authorization received");
        if (rdg->state != kRdgTunnelAuthorizeSent || length < 12) return false;
        if (!statusAccepted(rdg, setupU32(packet, 8), "tunnel authorization")) return false;
        return advanceAfter(rdg, sendChannelCreate(rdg), kRdgChannelCreateSent);
    case kRdgChannelResponse:
        setupLog("Channel response received");
        if (rdg->state != kRdgChannelCreateSent || length < 12) return false;
        if (!statusAccepted(rdg, setupU32(packet, 8), "channel")) return false;
        // Nothing is left to send, and this state ends the loop of rdg_run_setup.
        rdg->state = kRdgOpened;
        return true;
    // Data has no place before the channel is open, so it ends the set-up.
    case kRdgData:
        return false;
    // Other types, such as a service message, are passed over with the state unchanged, and the
    // wait for the expected answer goes on.
    default:
        return true;
    }
}

// Runs the steps until the channel is open. The timeout in seconds covers the whole set-up, not
// each step. Returns 0 when open, -2 when time ran out and -1 on a refusal, a bad packet or a lost
// channel.
YResult rdg_run_setup(rdpRdg* rdg, double timeout)
{
    const double deadline = setupNow() + timeout;
    // After a failed send no answer comes, and the wait below runs out.
    if (sendHandshake(rdg)) rdg->state = kRdgHandshakeSent;
    // Relies on the numeric order of the states: those up to kRdgChannelCreateSent still wait for
    // an answer.
    while (rdg->state <= kRdgChannelCreateSent) {
        const double left = deadline - setupNow();
        const YResult ready = left > 0 ? rdg->channels.outReader->waitForBytes(left) : kYResultTimeout;
        YResult step = 0;
        // A wait that failed outright also goes on to the read, which takes what is still there or
        // reports the failure.
        if (ready == 0 || (ready != kYResultSocketEmpty && ready != kYResultTimeout))
            step = setupStep(rdg, deadline);
        else if (setupNow() < deadline)
            continue;
        else
            step = -2;
        // The transport is left open on a timeout, while the failure below closes it.
        if (step == -2) {
            setupLog("gateway connect timeout");
            return -2;
        }
        if (step < 0) {
            rdg_close_transport(rdg);
            return -1;
        }
    }
    return 0;
}
