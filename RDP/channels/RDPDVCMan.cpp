/*
 * Routes dynamic channel requests to the plugins that serve them. Plugins are registered first and
 * then initialized with this manager, through which they can add listeners. A create request is
 * matched by name against those listeners, and an accepted channel is stored and from then on
 * found by its id for open, data and close. An unknown id answers 1, while the results of a
 * plugin's open and data callbacks are passed on to the caller.
 */
#include "RDP/channels/RDPDVCMan.h"

#include "RDP/channels/HVWTSListenerCallback.h"
#include "RDP/channels/RDPDynVC.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstring>

namespace {

constexpr const char* kRDPDVCManTag = "RDPDVCMan";

} // namespace

const YClassName RDPDVCMan::kClassName = "RDPDVCMan";

RDPDVCMan::RDPDVCMan(RDPDynVC* owner) : owner_(owner)
{
    YLog(kRDPDVCManTag, this, kYLogLevelDebug, "created");
}

RDPDVCMan::~RDPDVCMan()
{
    // Channels first (each tells its plugin), then the listeners, then the plugins themselves.
    channels_.clear();
    // The listeners hold bare callback pointers that the plugins keep alive, so they go while the
    // plugins still exist.
    listeners_.clear();
    for (const YSmartPtr<HVWTSPlugin>& plugin : plugins_) plugin->Terminated();
    YLog(kRDPDVCManTag, this, kYLogLevelDebug, "destroyed");
    plugins_.clear();
    pluginNames_.clear();
}

void* RDPDVCMan::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The interface is a second base class, so its part of the object can lie at another address
    // than self(); the cast makes that adjustment.
    if (name == HVWTSVirtualChannelManager::kClassName)
        return const_cast<HVWTSVirtualChannelManager*>(static_cast<const HVWTSVirtualChannelManager*>(this));
    return YObject::cast(name);
}

uint32_t RDPDVCMan::CreateListener(const char* name, uint32_t flags, HVWTSListenerCallback* callback, void** listener)
{
    YLog(kRDPDVCManTag, this, kYLogLevelDebug, "CreateListener %d.%s.", int(listeners_.size()), name ? name : "");
    // Each record has its own heap block, so the pointer handed out through `listener` stays valid
    // when the vector grows. A name registered twice is kept twice, and createChannel uses the
    // first.
    listeners_.push_back(std::make_unique<RDPDVCManListener>(RDPDVCManListener{this, name ? name : "", flags, callback}));
    if (listener) *listener = listeners_.back().get();
    return 0;
}

uint32_t RDPDVCMan::PushEvent(RDP_EVENT* event)
{
    // Read before the push, so that the log lines need not touch the event once the owner has it;
    // -1 stands for a null event.
    const int type = event ? int(event->eventType) : -1;
    const uint32_t status = owner_->pushEvent(event);
    if (status == 0)
        YLog(kRDPDVCManTag, this, kYLogLevelDebug, "event_type %d pushed.", type);
    else
        YLog(kRDPDVCManTag, this, kYLogLevelWarn, "event_type %d push failed.", type);
    return status;
}

HVWTSVirtualChannel* RDPDVCMan::FindChannelById(uint32_t channelId)
{
    return channelWithId(channelId);
}

RDPDVCManChannel* RDPDVCMan::channelWithId(uint32_t channelId) const
{
    for (const YSmartPtr<RDPDVCManChannel>& channel : channels_)
        if (channel->GetChannelId() == channelId) return channel.get();
    return nullptr;
}

void RDPDVCMan::registerPlugin(HVWTSPlugin* plugin)
{
    YLog(kRDPDVCManTag, this, kYLogLevelDebug, "num_plugins %d", int(plugins_.size()));
    pluginNames_.push_back(plugin->GetName());
    plugins_.push_back(YSmartPtr<HVWTSPlugin>(plugin));
}

void RDPDVCMan::initializePlugins()
{
    for (const YSmartPtr<HVWTSPlugin>& plugin : plugins_) plugin->Initialize(this);
}

uint32_t RDPDVCMan::createChannel(uint32_t channelId, const char* name, uint64_t nameLength)
{
    // A name is only a name when its terminator lies within the PDU.
    const bool terminated = std::memchr(name, 0, nameLength) != nullptr;
    // With nameLength 5, "echo" and its zero print as 4 characters; five bytes without a zero
    // print as those 5 and match no listener.
    YLog(kRDPDVCManTag, this, kYLogLevelDebug, "attempting to create channel %d - %.*s", int(channelId),
         int(terminated ? std::strlen(name) : nameLength), name);
    RDPDVCManListener* found = nullptr;
    if (terminated)
        for (const std::unique_ptr<RDPDVCManListener>& listener : listeners_)
            if (listener->channelName == name) {
                found = listener.get();
                break;
            }
    if (!found || !found->callback) return 1;
    // While the plugin decides, the channel is not yet in channels_ and has no callback, so a
    // rejected one is released without OnClose.
    YSmartPtr<RDPDVCManChannel> channel = YMake<RDPDVCManChannel>(this, channelId);
    int32_t accept = 1;
    HVWTSVirtualChannelCallback* callback = nullptr;
    const uint32_t status = found->callback->OnNewChannelConnection(channel.get(), nullptr, &accept, &callback);
    // `accept` starts at 1, so a plugin that leaves it alone accepts by answering 0.
    if (status != 0 || accept != 1) {
        YLog(kRDPDVCManTag, this, kYLogLevelWarn, "channel rejected by plugin");
        return 1;
    }
    YLog(kRDPDVCManTag, this, kYLogLevelDebug, "listener %s created new channel %d", found->channelName.c_str(),
         int(channelId));
    channel->setCallback(callback);
    channels_.push_back(channel);
    return 0;
}

uint32_t RDPDVCMan::openChannel(uint32_t channelId)
{
    RDPDVCManChannel* channel = channelWithId(channelId);
    if (!channel) {
        YLog(kRDPDVCManTag, this, kYLogLevelWarn, "ChannelId %d not found!", int(channelId));
        return 1;
    }
    return channel->callback() ? channel->callback()->OnOpen() : 0;
}

uint32_t RDPDVCMan::receiveDataFirst(uint32_t channelId, uint32_t length)
{
    RDPDVCManChannel* channel = channelWithId(channelId);
    if (!channel) {
        YLog(kRDPDVCManTag, this, kYLogLevelWarn, "ChannelId %d not found!", int(channelId));
        return 1;
    }
    return channel->receiveDataFirst(length);
}

uint32_t RDPDVCMan::receiveData(uint32_t channelId, const uint8_t* bytes, uint32_t size)
{
    // Held for the call: the plugin may be told of a close while it reads.
    YSmartPtr<RDPDVCManChannel> channel(channelWithId(channelId));
    if (!channel) {
        YLog(kRDPDVCManTag, this, kYLogLevelWarn, "ChannelId %d not found!", int(channelId));
        return 1;
    }
    return channel->receiveData(bytes, size);
}

uint32_t RDPDVCMan::closeChannel(uint32_t channelId)
{
    for (auto it = channels_.begin(); it != channels_.end(); ++it) {
        if ((*it)->GetChannelId() != channelId) continue;
        YLog(kRDPDVCManTag, this, kYLogLevelDebug, "RDPDVCMan_close_channel: channel %d closed", int(channelId));
        // This reference outlives the erase, so OnClose runs after the channel has left the list;
        // if receiveData holds the channel too, OnClose waits for that call to end.
        YSmartPtr<RDPDVCManChannel> closed = *it;
        channels_.erase(it);
        return 0;
    }
    YLog(kRDPDVCManTag, this, kYLogLevelWarn, "ChannelId %d not found!", int(channelId));
    return 1;
}
