/*
 * Ties one dynamic channel manager to the life of the static channel: it is made on connect, fed
 * by each message while it exists and dropped on termination.
 */
#include "RDP/channels/RDPDRDynVCPlugin.h"

#include "RDP/channels/RDPDynVC.h"
#include "RDP/core/RdpInstance.h"

#include "RizuDuvadudova/YLog.h"

#include "RizuDuvadudova/YStringShortcuts.h"

namespace {
constexpr uint32_t kRDPDRDynVCFramingLost = 13; // ERROR_INVALID_DATA
}

const YClassName RDPDRDynVCPlugin::kClassName = "RDPDRDynVCPlugin";

RDPDRDynVCPlugin::RDPDRDynVCPlugin(rdpInstance* instance, std::vector<YSmartPtr<HVWTSPlugin>> plugins)
    : instance_(instance), plugins_(std::move(plugins))
{
}

RDPDRDynVCPlugin::~RDPDRDynVCPlugin() = default;

void* RDPDRDynVCPlugin::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RDPSVCPlugin::cast(name);
}

YSmartPtr<YString> RDPDRDynVCPlugin::channelName() const
{
    return YStr("drdynvc");
}

void RDPDRDynVCPlugin::onConnected()
{
    dynVC_ = YMake<RDPDynVC>(this);
    dynVC_->loadPlugins(plugins_);
    dynVC_->connecting();
}

void RDPDRDynVCPlugin::onDataReceived(wStream* stream)
{
    // A message that comes before the connect or after termination finds no manager and is
    // dropped.
    if (dynVC_) dynVC_->receive(YSmartPtr<wStream>(stream));
}

void RDPDRDynVCPlugin::onTerminated()
{
    dynVC_ = nullptr;
}

void RDPDRDynVCPlugin::onFramingLost()
{
    YLog("RDPDynVC", this, kYLogLevelWarn, "drdynvc message lost to its channel framing; the session ends");
    // This method tears nothing down itself: it sets the error on the instance, and dynVC_ stays
    // until onTerminated.
    if (instance_) rdp_instance_set_last_error(instance_, kRDPDRDynVCFramingLost);
}
