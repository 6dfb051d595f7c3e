/*
 * Connects the display control channel to the plugin and writes monitor layouts to it. Initialize
 * registers a listener with the channel manager; the listener makes a channel callback when the
 * server opens the channel, and that callback stores the server's limits here. sendMonitorLayout
 * finds the open channel through the same two objects and cuts the layout to the stored count.
 */
#include "RDP/channels/RDPDispPlugin.h"

#include "RDP/channels/HVWTSVirtualChannel.h"
#include "RDP/channels/HVWTSVirtualChannelManager.h"
#include "RDP/channels/RDPDispChannelCallback.h"
#include "RDP/channels/RDPDispListenerCallback.h"
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>

namespace {

constexpr const char* kRDPDispPluginTag = "RDPDisp";
constexpr uint32_t kRDPDispPluginHeaderBytes = 16;
constexpr uint32_t kRDPDispPluginMonitorBytes = 40;

} // namespace

const YClassName RDPDispPlugin::kClassName = "RDPDispPlugin";

void RDPDispPlugin::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVWTSPlugin::kClassName, &RDPDispPlugin::create,
                                                           10);
}

YObject* RDPDispPlugin::create()
{
    return new RDPDispPlugin();
}

RDPDispPlugin::RDPDispPlugin() = default;
RDPDispPlugin::~RDPDispPlugin() = default;

void* RDPDispPlugin::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == HVWTSPlugin::kClassName) return const_cast<HVWTSPlugin*>(static_cast<const HVWTSPlugin*>(this));
    return YObject::cast(name);
}

YSmartPtr<YString> RDPDispPlugin::GetName()
{
    return YStr("disp");
}

uint32_t RDPDispPlugin::Initialize(HVWTSVirtualChannelManager* manager)
{
    // Kept in the member because openChannel later finds the channel through this same listener.
    listener_ = YMake<RDPDispListenerCallback>(this);
    return manager->CreateListener(kChannelName, 0, listener_.get(), nullptr);
}

void RDPDispPlugin::setCapabilities(uint32_t maxNumMonitors, uint32_t factorA, uint32_t factorB)
{
    maxNumMonitors_ = maxNumMonitors;
    maxMonitorAreaFactorA_ = factorA;
    maxMonitorAreaFactorB_ = factorB;
}

HVWTSVirtualChannel* RDPDispPlugin::openChannel() const
{
    // Null at three stages: before Initialize there is no listener, before the server opens the
    // channel there is no callback, and after a close the callback's channel is cleared.
    RDPDispChannelCallback* callback = listener_ ? listener_->channelCallback() : nullptr;
    return callback ? callback->channel() : nullptr;
}

int32_t RDPDispPlugin::sendMonitorLayout(uint32_t count, DISPLAY_CONTROL_MONITOR_LAYOUT* monitors)
{
    HVWTSVirtualChannel* channel = openChannel();
    if (!channel) {
        YLog(kRDPDispPluginTag, this, kYLogLevelDebug, "no channel for the monitor layout");
        return -1;
    }
    const uint32_t numMonitors = std::min(count, maxNumMonitors_);
    // The length counts the header of four 32-bit values and ten 32-bit values for each monitor:
    // 16 monitors make 16 + 40 * 16 = 656 bytes.
    const uint32_t length = kRDPDispPluginHeaderBytes + kRDPDispPluginMonitorBytes * numMonitors;
    YSmartPtr<wStream> pdu = YMake<wStream>();
    if (!pdu->initWithCapacity(length)) return -1;
    wStream* s = pdu.get();
    ws_put_u32(s, RDPDispChannelCallback::kPduTypeMonitorLayout);
    ws_put_u32(s, length);
    ws_put_u32(s, kRDPDispPluginMonitorBytes);
    ws_put_u32(s, numMonitors);
    for (uint32_t i = 0; i < numMonitors; ++i) {
        // A reference, so the caller sees the sizes that were really sent. Clearing the lowest bit
        // turns a width of 1023 into 1022; both bounds are even, so the clamp after it keeps the
        // width even.
        DISPLAY_CONTROL_MONITOR_LAYOUT& m = monitors[i];
        // Even widths only, and both sides within what the protocol allows.
        m.Width = std::clamp(m.Width & ~1u, kMinimumSize, kMaximumSize);
        // The height is only clamped, so an odd one within the range goes out unchanged.
        m.Height = std::clamp(m.Height, kMinimumSize, kMaximumSize);
        ws_put_u32(s, m.Flags);
        ws_put_i32(s, m.Left);
        ws_put_i32(s, m.Top);
        ws_put_u32(s, m.Width);
        ws_put_u32(s, m.Height);
        ws_put_u32(s, m.PhysicalWidth);
        ws_put_u32(s, m.PhysicalHeight);
        ws_put_u32(s, m.Orientation);
        ws_put_u32(s, m.DesktopScaleFactor);
        ws_put_u32(s, m.DeviceScaleFactor);
    }
    return channel->Write(length, s->data, nullptr) == 0 ? 0 : -1;
}
