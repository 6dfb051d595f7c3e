/*
 * Plays the client's part in device redirection, driven by the server's messages. receivePDU reads
 * the 4-byte header and splits messages between the core and printing handlers. The server's
 * announce sets the version and client id that the reply echoes; its capabilities are answered
 * with a fixed list, and its confirm or a logged-on message brings out the device list. I/O
 * requests are wrapped as RDPIRP objects and queued on the device they name. Core messages are
 * handled with mutex_ held, which covers the version and id fields they share.
 */
#include "RDP/channels/RDPDRChannel.h"

#include "RDP/channels/RDPIRP.h"
#include "RDP/portability/WinConversion.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace {

constexpr const char* kRDPDRChannelTag = "RDPDRChannel";
constexpr const char* kRDPDRChannelCapabilitiesTag = "rdpdr_capabilities";

constexpr uint16_t kRDPDRChannelServerAnnounce = 0x496E;
// Used in both directions: the server's confirm arrives with this id and the client's announce
// reply leaves with it.
constexpr uint16_t kRDPDRChannelClientIdConfirm = 0x4343;
constexpr uint16_t kRDPDRChannelClientName = 0x434E;
constexpr uint16_t kRDPDRChannelDeviceListAnnounce = 0x4441;
constexpr uint16_t kRDPDRChannelDeviceReply = 0x6472;
constexpr uint16_t kRDPDRChannelDeviceIORequest = 0x4952;
constexpr uint16_t kRDPDRChannelServerCapability = 0x5350;
constexpr uint16_t kRDPDRChannelClientCapability = 0x4350;
constexpr uint16_t kRDPDRChannelUserLoggedOn = 0x554C;
constexpr uint16_t kRDPDRChannelPrnCacheData = 0x5043;
constexpr uint16_t kRDPDRChannelPrnUsingXPS = 0x5543;
// Counts UTF-8 bytes before the conversion to 16-bit units, not characters.
constexpr size_t kRDPDRChannelMaximumNameBytes = 255;

// The client name cut to at most 255 bytes of UTF-8 without splitting a character.
std::string rdpdrChannelNameUTF8(const YString* name)
{
    std::string utf8 = YUTF8OrEmpty(name);
    if (utf8.empty()) {
        // The host name stands in when no name was given. The size passed leaves out the last
        // byte, which stays zero and ends the string even if the name was truncated. If the call
        // fails, the name stays empty.
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) == 0) utf8 = host;
    }
    if (utf8.size() > kRDPDRChannelMaximumNameBytes) {
        // Steps back while the first byte to be dropped is a continuation byte (binary 10xxxxxx).
        // With a two-byte character at 254 and 255, cut goes from 255 to 254 and the whole
        // character is dropped; if a character starts at 255, cut stays there.
        size_t cut = kRDPDRChannelMaximumNameBytes;
        while (cut > 0 && (uint8_t(utf8[cut]) & 0xC0) == 0x80) --cut;
        utf8.resize(cut);
    }
    return utf8;
}

} // namespace

const YClassName RDPDRChannel::kClassName = "RDPDRChannel";

RDPDRChannel::RDPDRChannel(RDPSVCPlugin* plugin, const YString* clientName)
    : RDPChannel(plugin), devices_(YMake<RDPDeviceManager>(plugin)),
      clientName_(clientName ? YSmartPtr<YString>(const_cast<YString*>(clientName)) : YStr(""))
{
    // Worked out once, so sendClientName sends this form however often the server announces
    // itself.
    clientNameUTF8_ = rdpdrChannelNameUTF8(clientName_.get());
    YLog(kRDPDRChannelTag, this, kYLogLevelDebug, "client name %s", clientNameUTF8_.c_str());
}

RDPDRChannel::~RDPDRChannel()
{
    // The devices are stopped while the manager and the other members still exist, since members
    // are destroyed only after this body.
    devices_->stopAll();
}

void* RDPDRChannel::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RDPChannel::cast(name);
}

void RDPDRChannel::connecting()
{
    devices_->startAll();
}

void RDPDRChannel::receivePDU(YSmartPtr<wStream> stream)
{
    if (!stream || !ws_has(stream.get(), 4)) {
        YLog(kRDPDRChannelTag, this, kYLogLevelWarn, "ERROR_INVALID_DATA");
        return;
    }
    // The component must be read before the packet id, as that is their order in the message; the
    // handlers then find the stream at the body.
    const uint16_t component = ws_get_u16(stream.get());
    const uint16_t packetId = ws_get_u16(stream.get());
    if (component == RDPDR_CTYP_CORE) {
        // The core handler takes ownership because an I/O request keeps the stream; printing
        // messages are only looked at, so they get a plain pointer.
        receiveCore(packetId, std::move(stream));
    } else if (component == RDPDR_CTYP_PRN) {
        receivePrinting(packetId, stream.get());
    } else {
        YLog(kRDPDRChannelTag, this, kYLogLevelWarn, "RDPDR component: 0x%02X packetID: 0x%02X", component, packetId);
    }
}

void RDPDRChannel::receiveCore(uint16_t packetId, YSmartPtr<wStream> stream)
{
    // Held for the whole message, including any reply sent from it, so the helpers below must not
    // lock mutex_ again if it is not recursive.
    std::lock_guard<YMutexInline> lock(mutex_);
    switch (packetId) {
    case kRDPDRChannelServerAnnounce:
        serverAnnounce(stream.get());
        break;
    case kRDPDRChannelServerCapability:
        serverCapabilities(stream.get());
        break;
    case kRDPDRChannelClientIdConfirm:
        clientIdConfirm(stream.get());
        break;
    case kRDPDRChannelUserLoggedOn:
        YLog(kRDPDRChannelTag, this, kYLogLevelDebug, "RDPDR_CTYP_CORE / PAKID_CORE_USER_LOGGEDON");
        // After logon the list is no longer limited to smart cards.
        sendDeviceList(true);
        break;
    case kRDPDRChannelDeviceReply:
        if (!ws_has(stream.get(), 8)) {
            YLog(kRDPDRChannelTag, this, kYLogLevelWarn, "ERROR_INVALID_DATA");
            break;
        } else {
            const uint32_t deviceId = ws_get_u32(stream.get());
            const uint32_t result = ws_get_u32(stream.get());
            YLog(kRDPDRChannelTag, this, kYLogLevelDebug,
                 "RDPDR_CTYP_CORE / PAKID_CORE_DEVICE_REPLY (deviceID=%d status=0x%08X)", int(deviceId), result);
        }
        break;
    case kRDPDRChannelDeviceIORequest:
        ioRequest(std::move(stream));
        break;
    default:
        YLog(kRDPDRChannelTag, this, kYLogLevelWarn, "RDPDR_CTYP_CORE / unknown packetID: 0x%02X", packetId);
        break;
    }
}

// Printing messages are only logged, and nothing is sent back. No lock is taken, as no channel
// state is touched.
void RDPDRChannel::receivePrinting(uint16_t packetId, wStream* stream)
{
    if (packetId == kRDPDRChannelPrnUsingXPS) {
        YLog(kRDPDRChannelTag, this, kYLogLevelDebug, "Ignoring unhandled message PAKID_PRN_USING_XPS");
    } else if (packetId == kRDPDRChannelPrnCacheData) {
        if (!ws_has(stream, 4)) {
            YLog(kRDPDRChannelTag, this, kYLogLevelWarn, "ERROR_INVALID_DATA");
            return;
        }
        YLog(kRDPDRChannelTag, this, kYLogLevelDebug, "Ignoring unhandled message PAKID_PRN_CACHE_DATA (EventID: 0x%04X)",
             ws_get_u32(stream));
    } else {
        YLog(kRDPDRChannelTag, this, kYLogLevelDebug, "Unknown printing component packetID: 0x%04X", packetId);
    }
}

void RDPDRChannel::serverAnnounce(wStream* stream)
{
    YLog(kRDPDRChannelTag, this, kYLogLevelDebug, "RDPDR_CTYP_CORE / PAKID_CORE_SERVER_ANNOUNCE");
    if (!ws_has(stream, 8)) {
        YLog(kRDPDRChannelTag, this, kYLogLevelWarn, "ERROR_INVALID_DATA");
        return;
    }
    // These values are kept for the reply below and for the comparison in clientIdConfirm.
    versionMajor_ = ws_get_u16(stream);
    versionMinor_ = ws_get_u16(stream);
    clientId_ = ws_get_u32(stream);
    YLog(kRDPDRChannelTag, this, kYLogLevelDebug, "version %d.%d clientID %d", versionMajor_, versionMinor_,
         int(clientId_));
    // The reply goes out before the name, and both follow from this one announce.
    sendAnnounceReply();
    sendClientName();
}

void RDPDRChannel::serverCapabilities(wStream* stream)
{
    if (!ws_has(stream, 4)) {
        YLog(kRDPDRChannelTag, this, kYLogLevelWarn, "ERROR_INVALID_DATA");
        return;
    }
    const uint16_t count = ws_get_u16(stream);
    // Skips the two bytes after the count, so that the loop starts at the first set's header.
    ws_advance(stream, 2);
    for (uint16_t i = 0; i < count; ++i) {
        if (!ws_has(stream, 4)) {
            YLog(kRDPDRChannelCapabilitiesTag, this, kYLogLevelWarn, "capability set %d past the end", int(i));
            return;
        }
        const uint16_t type = ws_get_u16(stream);
        const uint16_t length = ws_get_u16(stream);
        // The length counts the set's own header.
        if (length < 4 || !ws_has(stream, length - 4)) {
            YLog(kRDPDRChannelCapabilitiesTag, this, kYLogLevelWarn, "capability length %d past the end", int(length));
            return;
        }
        // An unknown type is only logged; its length still allows it to be skipped like the
        // others.
        if (type < 1 || type > 5)
            YLog(kRDPDRChannelCapabilitiesTag, this, kYLogLevelDebug, "Unknown capabilityType %d", int(type));
        ws_advance(stream, length - 4);
    }
    // Reached only when every announced set fits. The answer does not depend on what the sets
    // contained.
    sendCapabilities();
}

void RDPDRChannel::clientIdConfirm(wStream* stream)
{
    if (!ws_has(stream, 8)) {
        YLog(kRDPDRChannelTag, this, kYLogLevelWarn, "ERROR_INVALID_DATA");
        return;
    }
    const uint16_t major = ws_get_u16(stream);
    const uint16_t minor = ws_get_u16(stream);
    const uint32_t clientId = ws_get_u32(stream);
    // A mismatch is logged but not refused: the server's values replace the stored ones.
    if (major != versionMajor_ || minor != versionMinor_)
        YLog(kRDPDRChannelTag, this, kYLogLevelWarn, "unmatched version %d.%d", major, minor);
    if (clientId != clientId_) YLog(kRDPDRChannelTag, this, kYLogLevelWarn, "unmatched clientID %d", int(clientId));
    versionMajor_ = major;
    versionMinor_ = minor;
    clientId_ = clientId;
    // Must come after versionMinor_ is updated, because sendDeviceList chooses the devices by it.
    sendDeviceList(false);
}

void RDPDRChannel::ioRequest(YSmartPtr<wStream> stream)
{
    if (!ws_has(stream.get(), 4)) {
        YLog(kRDPDRChannelTag, this, kYLogLevelWarn, "ERROR_INVALID_DATA");
        return;
    }
    const uint32_t deviceId = ws_get_u32(stream.get());
    RDPDevice* device = devices_->deviceForId(deviceId);
    if (!device) {
        YLog(kRDPDRChannelTag, this, kYLogLevelInfo, "unknown DeviceId %d", int(deviceId));
        return;
    }
    // The stream now stands just past the device id, and the request takes it over, so it must not
    // be used here afterwards.
    YSmartPtr<RDPIRP> irp = RDPIRP::fromRequest(devices_.get(), device, std::move(stream));
    if (!irp) {
        YLog(kRDPDRChannelTag, this, kYLogLevelWarn, "I/O request of DeviceId %d too short", int(deviceId));
        return;
    }
    // Only queues the request here; the device decides on which thread it is handled.
    device->queueIRP(irp);
}

// Makes a stream with the 4-byte header written and room for bodyBytes more, so callers must count
// their body exactly or too high. Returns null if the memory can't be had, and the senders then
// send nothing.
YSmartPtr<wStream> RDPDRChannel::newPDU(uint16_t packetId, uint64_t bodyBytes)
{
    YSmartPtr<wStream> stream = YMake<wStream>();
    if (!stream->initWithCapacity(4 + bodyBytes)) return nullptr;
    ws_put_u16(stream.get(), RDPDR_CTYP_CORE);
    ws_put_u16(stream.get(), packetId);
    return stream;
}

void RDPDRChannel::sendAnnounceReply()
{
    YSmartPtr<wStream> stream = newPDU(kRDPDRChannelClientIdConfirm, 8);
    if (!stream) return;
    ws_put_u16(stream.get(), versionMajor_);
    ws_put_u16(stream.get(), versionMinor_);
    ws_put_u32(stream.get(), clientId_);
    sendPDU(stream);
}

void RDPDRChannel::sendClientName()
{
    // The conversion allocates this buffer; it stays null for an empty name, which free accepts.
    WCHAR* units = nullptr;
    const int count = clientNameUTF8_.empty() ? 0
                                              : ConvertToUnicode(CP_UTF8, 0, clientNameUTF8_.c_str(),
                                                                 int(clientNameUTF8_.size()), &units, 0);
    // The name's units and two zero units.
    const uint32_t nameBytes = uint32_t(2 * (count + 2));
    YSmartPtr<wStream> stream = newPDU(kRDPDRChannelClientName, 12 + nameBytes);
    if (stream) {
        ws_put_u32(stream.get(), 1); // UnicodeFlag
        ws_put_u32(stream.get(), 0); // CodePage
        ws_put_u32(stream.get(), nameBytes);
        for (int i = 0; i < count; ++i) ws_put_u16(stream.get(), uint16_t(units[i]));
        // One 32-bit zero writes both zero units counted in nameBytes.
        ws_put_u32(stream.get(), 0);
        sendPDU(stream);
    }
    // Outside the if, so the buffer is released even when no stream could be made.
    std::free(units);
}

void RDPDRChannel::sendCapabilities()
{
    // The body is 4 bytes of count and padding, 44 for the general set and 8 for each of the four
    // short sets, 80 in all. A change to the sets must also change this sum, the count of 5 and
    // the set's own length.
    YSmartPtr<wStream> stream = newPDU(kRDPDRChannelClientCapability, 4 + 44 + 4 * 8);
    if (!stream) return;
    wStream* s = stream.get();
    ws_put_u16(s, 5);
    ws_put_u16(s, 0);
    ws_put_u16(s, 1); // general
    ws_put_u16(s, 44);
    ws_put_u32(s, 2);
    ws_put_u32(s, 0);          // osType
    ws_put_u32(s, 0);          // osVersion
    ws_put_u16(s, 1);          // protocolMajorVersion
    ws_put_u16(s, 0x000A);     // protocolMinorVersion
    ws_put_u32(s, 0x0000FFFF); // ioCode1
    ws_put_u32(s, 0);          // ioCode2
    ws_put_u32(s, 7);          // extendedPDU: device remove, display name, user logged on
    ws_put_u32(s, 1);          // extraFlags1: ENABLE_ASYNCIO
    ws_put_u32(s, 0);          // extraFlags2
    ws_put_u32(s, 0);          // SpecialTypeDeviceCap
    // Pairs of capability type and version; each becomes an 8-byte set of type, length and
    // version.
    const uint16_t versions[4][2] = {{2, 1}, {3, 1}, {4, 2}, {5, 1}};
    for (const auto& set : versions) {
        ws_put_u16(s, set[0]);
        ws_put_u16(s, 8);
        ws_put_u32(s, set[1]);
    }
    sendPDU(stream);
}

void RDPDRChannel::sendDeviceList(bool userLoggedOn)
{
    const bool everyDevice = userLoggedOn || versionMinor_ == 5;
    uint64_t bytes = 4;
    // 20 is the fixed part of an entry: type 4, id 4, DOS name 8, data length 4. Skipped devices
    // are counted too, so this is an upper limit: two devices with 0 and 6 bytes of data give 4 +
    // 20 + 26 = 50.
    for (const YSmartPtr<RDPDevice>& device : devices_->devices()) bytes += 20 + device->deviceData().size();
    YSmartPtr<wStream> stream = newPDU(kRDPDRChannelDeviceListAnnounce, bytes);
    if (!stream) return;
    wStream* s = stream.get();
    // The number of devices is known only after filtering, so a zero holds its place until the
    // loop is done.
    const uint64_t countAt = ws_position(s);
    ws_put_u32(s, 0);
    uint32_t count = 0;
    for (const YSmartPtr<RDPDevice>& device : devices_->devices()) {
        // A device held back here is left out of the count as well, so count matches the entries
        // written.
        if (!everyDevice && device->deviceType() != RDPDR_DTYP_SMARTCARD) continue;
        uint8_t dosName[8];
        device->preferredDosName(dosName);
        const std::vector<uint8_t>& data = device->deviceData();
        ws_put_u32(s, device->deviceType());
        ws_put_u32(s, device->deviceId());
        ws_put_bytes(s, dosName, 8);
        ws_put_u32(s, uint32_t(data.size()));
        ws_put_bytes(s, data.data(), data.size());
        ++count;
        YLog(kRDPDRChannelTag, this, kYLogLevelDebug, "registered device #%d: %s (type=%d id=%d)\n", int(count),
             YUTF8OrEmpty(device->name().get()), int(device->deviceType()), int(device->deviceId()));
    }
    const uint64_t end = ws_position(s);
    ws_move_to(s, countAt);
    ws_put_u32(s, count);
    // Back behind the last entry after filling in the count, so that the stream does not stay
    // positioned just after the count.
    ws_move_to(s, end);
    sendPDU(stream);
}
