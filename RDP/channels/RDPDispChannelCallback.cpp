/*
 * Decodes the PDUs that the server writes to an open display control channel and hands its limits
 * to the plugin. OnDataReceived checks the byte count before each group of reads, stores the three
 * limits through setCapabilities and then fires onCapabilities. The object also holds the channel
 * that layouts are written to, until the channel closes.
 */
#include "RDP/channels/RDPDispChannelCallback.h"

#include "RDP/channels/RDPDispPlugin.h"

#include "RizuDuvadudova/YLog.h"

#include <cstring>

namespace {

constexpr const char* kRDPDispChannelCallbackTag = "RDPDisp";
constexpr uint32_t kRDPDispChannelCallbackInvalidData = 13; // ERROR_INVALID_DATA

// Builds the value lowest byte first, whatever the host's byte order or the alignment of p: 05 00
// 00 00 gives 5. The caller must have checked that four bytes are there.
uint32_t rdpDispChannelCallbackRead32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

const YClassName RDPDispChannelCallback::kClassName = "RDPDispChannelCallback";

RDPDispChannelCallback::RDPDispChannelCallback(RDPDispPlugin* plugin, HVWTSVirtualChannel* channel)
    : plugin_(plugin), channel_(channel)
{
}

void* RDPDispChannelCallback::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == HVWTSVirtualChannelCallback::kClassName)
        return const_cast<HVWTSVirtualChannelCallback*>(static_cast<const HVWTSVirtualChannelCallback*>(this));
    return YObject::cast(name);
}

uint32_t RDPDispChannelCallback::OnDataReceived(uint32_t size, const uint8_t* bytes)
{
    if (size < 8) {
        YLog(kRDPDispChannelCallbackTag, this, kYLogLevelDebug, "not enought remaining data");
        return kRDPDispChannelCallbackInvalidData;
    }
    const uint32_t type = rdpDispChannelCallbackRead32(bytes);
    const uint32_t length = rdpDispChannelCallbackRead32(bytes + 4);
    YLog(kRDPDispChannelCallbackTag, this, kYLogLevelDebug, "Type: %d Length: %d\n", int(type), int(length));
    if (type != kPduTypeCaps) {
        YLog(kRDPDispChannelCallbackTag, this, kYLogLevelDebug, "Type %d not recognized!", int(type));
        return 0;
    }
    // size is at least 8 here, so the subtraction cannot wrap. Of 20 bytes 12 remain, which is
    // enough; of 19 only 11.
    if (size - 8 < 12) {
        YLog(kRDPDispChannelCallbackTag, this, kYLogLevelDebug, "not enought remaining data");
        return kRDPDispChannelCallbackInvalidData;
    }
    const uint32_t monitors = rdpDispChannelCallbackRead32(bytes + 8);
    const uint32_t factorA = rdpDispChannelCallbackRead32(bytes + 12);
    const uint32_t factorB = rdpDispChannelCallbackRead32(bytes + 16);
    YLog(kRDPDispChannelCallbackTag, this, kYLogLevelDebug,
         "DisplayControlCapsPdu: MaxNumMonitors: %d MaxMonitorWidth: %d MaxMonitorHeight: %d\n", int(monitors),
         int(factorA), int(factorB));
    // The limits are stored first, so a listener that sends a layout from the callback already
    // gets the new count.
    plugin_->setCapabilities(monitors, factorA, factorB);
    plugin_->onCapabilities.call();
    return 0;
}
