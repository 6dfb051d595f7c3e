/*
 * Splits each incoming PDU's first byte into a command and two length codes and hands the rest to
 * one handler, which reads its fields and passes the payload to the manager, the holder of plugins
 * and channels. Handlers return 0 or an error that receive() only logs. Outgoing traffic goes the
 * other way: small answers through sendBytes(), plugin messages through writeData(), both ending
 * in the base channel's send calls. Plugins have to be loaded before connecting(), and
 * connecting() has to run before the first create PDU, or no listener is there to match it.
 */
#include "RDP/channels/RDPDynVC.h"
#include "RDP/portability/WinLog.h"

#include "RDP/channels/RDPDVCMan.h"
#include "RDP/channels/RDPDynVCCodec.h"
#include "RDP/channels/RDPChanMan.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMemory.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char* kRDPDynVCTag = "RDPDynVC";
constexpr uint32_t kRDPDynVCInvalidData = 13; // ERROR_INVALID_DATA
// Every failure of createChannel() is reported to the server as this one value, sent as FF FF FF
// FF.
constexpr uint32_t kRDPDynVCCreateRefused = 0xFFFFFFFF;

// The line argument is a fixed number chosen by the caller and only printed; it does not follow
// the position of the call.
void rdpDynVCWarning(const char* operation, int line, int32_t code)
{
    wpl_log("hrdp.channels", kYLogLevelDebug, "Warning %s (%d): VirtualChannelWrite failed %d\n", operation, line, int(code));
}

// A new stream for one outgoing PDU, positioned at its start.
YSmartPtr<wStream> rdpDynVCNewPDU(uint64_t capacity)
{
    YSmartPtr<wStream> s = YMake<wStream>();
    if (!s->initWithCapacity(capacity)) return nullptr;
    return s;
}

} // namespace

const YClassName RDPDynVC::kClassName = "RDPDynVC";

RDPDynVC::RDPDynVC(RDPSVCPlugin* plugin) : RDPChannel(plugin)
{
    YLog(kRDPDynVCTag, this, kYLogLevelDebug, "created");
    // The manager is handed this object, so it exists before any plugin can be registered or PDU
    // received.
    manager_ = YMake<RDPDVCMan>(this);
}

RDPDynVC::~RDPDynVC()
{
    YLog(kRDPDynVCTag, this, kYLogLevelDebug, "destroyed");
    // Drops this reference to the manager inside the destructor body, while the object the manager
    // was given is still whole.
    manager_ = nullptr;
}

void* RDPDynVC::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RDPChannel::cast(name);
}

void RDPDynVC::loadPlugins(const std::vector<YSmartPtr<HVWTSPlugin>>& plugins)
{
    for (const YSmartPtr<HVWTSPlugin>& plugin : plugins)
        if (plugin) manager_->registerPlugin(plugin.get());
}

void RDPDynVC::connecting()
{
    YLog(kRDPDynVCTag, this, kYLogLevelDebug, "connecting");
    // Plugins create their listeners during initialization, and a create PDU is matched against
    // those listeners.
    manager_->initializePlugins();
}

void RDPDynVC::receive(YSmartPtr<wStream> stream)
{
    wStream* s = stream.get();
    if (!s || !ws_has(s, 1)) {
        YLog(kRDPDynVCTag, this, kYLogLevelWarn, "empty drdynvc PDU dropped");
        return;
    }
    // The command is in the high four bits, then two bits of sp and two of cbChId. For example
    // 0x24 is command 2 (data first), sp 1 (a two-byte length) and cbChId 0 (a one-byte id).
    const uint8_t header = ws_get_u8(s);
    const uint8_t command = header >> 4;
    if (command < kCreate || command > kCapabilities) {
        YLog(kRDPDynVCTag, this, kYLogLevelWarn, "unknown drdynvc cmd 0x%x", unsigned(command));
        return;
    }
    // Each PDU is one whole static channel message, so a bad one costs only itself: data for a
    // channel just closed is an ordinary race, and the next PDU is read as usual.
    const uint32_t status = dispatch(s, command, (header >> 2) & 0x3, header & 0x3);
    if (status != 0)
        YLog(kRDPDynVCTag, this, kYLogLevelWarn, "drdynvc cmd 0x%x dropped (%u)", unsigned(command), unsigned(status));
}

uint32_t RDPDynVC::dispatch(wStream* s, uint8_t command, uint8_t sp, uint8_t cbChId)
{
    switch (command) {
    case kCapabilities:
        return processCapabilityRequest(s);
    case kCreate:
        return processCreateRequest(s, cbChId);
    case kDataFirst:
        return processDataFirst(s, sp, cbChId);
    case kData:
        return processData(s, cbChId);
    // Only kClose gets here, because receive() has already turned away commands outside 1 to 5. A
    // command added to that range needs its own case, or it would close a channel.
    default:
        return processClose(s, cbChId);
    }
}

uint32_t RDPDynVC::processCapabilityRequest(wStream* s)
{
    // One byte that is skipped and the two-byte version.
    if (!ws_has(s, 3)) {
        YLog(kRDPDynVCTag, this, kYLogLevelWarn, "capabilities PDU too short");
        return kRDPDynVCInvalidData;
    }
    ws_advance(s, 1);
    version_ = ws_get_u16(s);
    if (version_ == 2 || version_ == 3) {
        // Versions 2 and 3 carry four 16-bit charges after the version, 8 bytes in all; other
        // versions are answered without reading further.
        if (!ws_has(s, 8)) {
            YLog(kRDPDynVCTag, this, kYLogLevelWarn, "capabilities PDU too short");
            return kRDPDynVCInvalidData;
        }
        for (uint16_t& charge : priorityCharges_) charge = ws_get_u16(s);
    }
    YLog(kRDPDynVCTag, this, kYLogLevelDebug, "capability version %d", int(version_));
    // The client confirms the version the server offered.
    const uint8_t answer[4] = {0x50, 0x00, uint8_t(version_), uint8_t(version_ >> 8)};
    const int32_t sent = sendBytes(answer, sizeof answer);
    if (sent != CHANNEL_RC_OK) {
        rdpDynVCWarning("processCapabilityRequest", 149, sent);
        return 1;
    }
    return 0;
}

uint32_t RDPDynVC::processCreateRequest(wStream* s, uint8_t cbChId)
{
    // Kept before the read moves the cursor, so the answer can echo the id in the very bytes the
    // server used, even if a shorter form would do. It points into the stream, which receive()
    // holds until the handler returns.
    const uint8_t* idBytes = s->cursor;
    uint32_t channelId = 0;
    if (!rdpDynVCReadField(s, cbChId, &channelId)) {
        YLog(kRDPDynVCTag, this, kYLogLevelWarn, "create PDU too short");
        return kRDPDynVCInvalidData;
    }
    const uint32_t idLength = rdpDynVCFieldBytes(cbChId);
    const char* name = reinterpret_cast<const char*>(s->cursor);
    // The name is not known to be terminated, so the count of remaining bytes goes with it as the
    // bound.
    const uint32_t created = manager_->createChannel(channelId, name, ws_remaining(s));
    YLog(kRDPDynVCTag, this, kYLogLevelDebug, created == 0 ? "channel created" : "no listener");

    uint8_t answer[1 + 4 + 4];
    answer[0] = uint8_t((kCreate << 4) | cbChId);
    std::copy(idBytes, idBytes + idLength, answer + 1);
    const uint32_t status = created == 0 ? 0 : kRDPDynVCCreateRefused;
    // The status goes out low byte first, right after the id. Id 300 with cbChId 1, accepted,
    // gives 11 2C 01 00 00 00 00.
    for (int i = 0; i < 4; ++i) answer[1 + idLength + i] = uint8_t(status >> (8 * i));
    const int32_t sent = sendBytes(answer, 1 + idLength + 4);
    if (sent != CHANNEL_RC_OK) {
        rdpDynVCWarning("processCreateRequest", 205, sent);
        return 1;
    }
    // A refused create was still answered properly, so it counts as handled. The channel is opened
    // only after the answer is sent, so whatever a plugin writes on opening follows the server's
    // confirmation.
    if (created != 0) return 0;
    const uint32_t opened = manager_->openChannel(channelId);
    YLog(kRDPDynVCTag, this, kYLogLevelDebug, opened == 0 ? "channel opened" : "channel not opened");
    return opened;
}

uint32_t RDPDynVC::processDataFirst(wStream* s, uint8_t sp, uint8_t cbChId)
{
    uint32_t channelId = 0;
    uint32_t length = 0;
    if (!rdpDynVCReadField(s, cbChId, &channelId) || !rdpDynVCReadField(s, sp, &length)) {
        YLog(kRDPDynVCTag, this, kYLogLevelWarn, "data first PDU too short");
        return kRDPDynVCInvalidData;
    }
    const uint32_t status = manager_->receiveDataFirst(channelId, length);
    // The payload is passed on even when the announced length was refused, and the earlier error
    // is the one returned. A PDU may also announce a length and carry no payload.
    const uint32_t data = manager_->receiveData(channelId, s->cursor, uint32_t(ws_remaining(s)));
    return status != 0 ? status : data;
}

uint32_t RDPDynVC::processData(wStream* s, uint8_t cbChId)
{
    uint32_t channelId = 0;
    if (!rdpDynVCReadField(s, cbChId, &channelId)) {
        YLog(kRDPDynVCTag, this, kYLogLevelWarn, "data PDU too short");
        return kRDPDynVCInvalidData;
    }
    const uint32_t status = manager_->receiveData(channelId, s->cursor, uint32_t(ws_remaining(s)));
    if (status != 0) YLog(kRDPDynVCTag, this, kYLogLevelWarn, "channel %d fail %d", int(channelId), int(status));
    return status;
}

uint32_t RDPDynVC::processClose(wStream* s, uint8_t cbChId)
{
    uint32_t channelId = 0;
    if (!rdpDynVCReadField(s, cbChId, &channelId)) {
        YLog(kRDPDynVCTag, this, kYLogLevelWarn, "close PDU too short");
        return kRDPDynVCInvalidData;
    }
    // A close has no answer, and an unknown id is only logged.
    manager_->closeChannel(channelId);
    return 0;
}

// Copies the bytes into a new stream, so callers can pass local arrays. A failed allocation comes
// back as a channel error, and callers handle it like a failed send.
int32_t RDPDynVC::sendBytes(const uint8_t* bytes, uint64_t size)
{
    YSmartPtr<wStream> pdu = rdpDynVCNewPDU(size);
    if (!pdu) return CHANNEL_RC_NULL_DATA;
    ws_put_bytes(pdu.get(), bytes, size);
    return sendPDU(std::move(pdu));
}

// This is the size of the buffer writeData() fills, so its header sizes and its one-PDU test must
// stay in step with the loop there; a smaller result would let the loop write past the end.
uint64_t RDPDynVC::writtenBytes(uint32_t channelId, uint32_t size)
{
    const uint64_t dataHeader = 1 + rdpDynVCFieldBytes(rdpDynVCFieldCode(channelId));
    if (dataHeader + size <= kMaximumPDUBytes) return dataHeader + size;
    // A full DATA_FIRST, then DATA PDUs for the rest, all full but the last.
    const uint64_t first = kMaximumPDUBytes - dataHeader - rdpDynVCFieldBytes(rdpDynVCFieldCode(size));
    const uint64_t rest = size - first;
    const uint64_t perPDU = kMaximumPDUBytes - dataHeader;
    // The division rounds up to count the DATA PDUs. For id 5 and 4000 bytes the first PDU carries
    // 1596, leaving 2404 for two PDUs with 2-byte headers: 1600 + 2404 + 4 = 4008.
    return kMaximumPDUBytes + rest + (rest + perPDU - 1) / perPDU * dataHeader;
}

uint32_t RDPDynVC::writeData(uint32_t channelId, const uint8_t* bytes, uint32_t size)
{
    const uint8_t cbChId = rdpDynVCFieldCode(channelId);
    const uint32_t idLength = rdpDynVCFieldBytes(cbChId);
    const uint32_t lengthCode = rdpDynVCFieldCode(size);
    // Every PDU but the last is exactly kMaximumPDUBytes long, so the whole message is laid out
    // PDU after PDU in one buffer and queued as slices of it: one allocation and one copy.
    const uint64_t total = writtenBytes(channelId, size);
    YSmartPtr<wStream> pdus = YMake<wStream>();
    auto* buffer = static_cast<uint8_t*>(YMalloc(total));
    // Stays in place if the allocation fails, so that case takes the same error path as a refused
    // send.
    int32_t sent = CHANNEL_RC_NULL_DATA;
    if (buffer) {
        pdus->initWithBuffer(buffer, total, true);
        wStream* s = pdus.get();
        uint64_t done = 0;
        bool first = true;
        // The body runs at least once, so an empty message still goes out as a DATA PDU with only
        // its header.
        do {
            const bool whole = first && 1 + idLength + uint64_t(size) <= kMaximumPDUBytes;
            const bool dataFirst = first && !whole;
            const uint64_t headerBytes = 1 + idLength + (dataFirst ? rdpDynVCFieldBytes(lengthCode) : 0);
            // With id 5, 1598 bytes just fit in one DATA PDU. For 1599 the DATA_FIRST header takes
            // 4 bytes and carries 1596, and a DATA PDU carries the last 3.
            const uint64_t chunk = std::min<uint64_t>(size - done, kMaximumPDUBytes - headerBytes);
            // The same bit layout that receive() takes apart; DATA leaves the sp bits zero.
            ws_put_u8(s, uint8_t(dataFirst ? (kDataFirst << 4) | (lengthCode << 2) | cbChId : (kData << 4) | cbChId));
            rdpDynVCWriteField(s, cbChId, channelId);
            if (dataFirst) rdpDynVCWriteField(s, lengthCode, size);
            ws_put_bytes(s, bytes + done, chunk);
            done += chunk;
            first = false;
        } while (done < size);
        // The slice size has to equal the size the loop fills each PDU to, or the cuts would miss
        // the headers.
        sent = sendPDUs(std::move(pdus), kMaximumPDUBytes);
    }
    if (sent != CHANNEL_RC_OK) {
        rdpDynVCWarning("writeData", 107, sent);
        return 1;
    }
    return 0;
}

// Turns the channel's result code into the same 0 or 1 that writeData() returns.
uint32_t RDPDynVC::pushEvent(RDP_EVENT* event)
{
    const int32_t pushed = sendEvent(event);
    if (pushed != CHANNEL_RC_OK) {
        wpl_log("hrdp.channels", kYLogLevelDebug, "Warning %s (%d): pVirtualChannelEventPush failed %d\n", "pushEvent", 120, int(pushed));
        return 1;
    }
    return 0;
}
