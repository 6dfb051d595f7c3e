/*
 * Ties the "rdpsnd" static channel to an RDPSoundChannel that lives from onConnected to
 * onTerminated. Data and interval calls each take their own reference through channel() and do
 * nothing when there is none, so they may come before the channel exists or after it has gone.
 */
#include "RDP/channels/rdpsndPlugin.h"

#include "RDP/channels/RDPSoundChannel.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <mutex>

const YClassName rdpsndPlugin::kClassName = "rdpsndPlugin";

rdpsndPlugin::rdpsndPlugin(uint16_t qualityMode, const YClassFactory* factory)
    : qualityMode_(qualityMode), factory_(factory)
{
}

rdpsndPlugin::~rdpsndPlugin() = default;

void* rdpsndPlugin::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RDPSVCPlugin::cast(name);
}

YSmartPtr<YString> rdpsndPlugin::channelName() const
{
    return YStr("rdpsnd");
}

YSmartPtr<RDPSoundChannel> rdpsndPlugin::channel() const
{
    std::lock_guard<YMutexInline> lock(channelMutex_);
    return channel_;
}

void rdpsndPlugin::onConnected()
{
    // Published before connecting(), so a PDU or interval that follows at once already finds the
    // channel.
    YSmartPtr<RDPSoundChannel> channel = YMake<RDPSoundChannel>(this, qualityMode_, factory_);
    {
        std::lock_guard<YMutexInline> lock(channelMutex_);
        channel_ = channel;
    }
    channel->connecting();
}

void rdpsndPlugin::onDataReceived(wStream* stream)
{
    if (YSmartPtr<RDPSoundChannel> channel = this->channel()) channel->receive(YSmartPtr<wStream>(stream));
}

void rdpsndPlugin::onInterval()
{
    if (YSmartPtr<RDPSoundChannel> channel = this->channel()) channel->tick();
}

void rdpsndPlugin::onTerminated()
{
    // Declared before the lock guard, hence destroyed after it: the mutex is free again when this
    // reference lets go of the channel.
    YSmartPtr<RDPSoundChannel> channel;
    std::lock_guard<YMutexInline> lock(channelMutex_);
    channel = channel_;
    channel_ = nullptr;
}
