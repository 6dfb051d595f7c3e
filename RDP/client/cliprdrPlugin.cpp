/*
 * Ties one clipboard channel to the static channel's life: made on connection, fed messages and
 * events, dropped on termination. The mutex guards just the pointer; calls into the channel run
 * unlocked on a local reference.
 */
#include "RDP/client/cliprdrPlugin.h"

#include "RDP/client/RDPClipboardChannel.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <mutex>

const YClassName cliprdrPlugin::kClassName = "cliprdrPlugin";

cliprdrPlugin::cliprdrPlugin() = default;

cliprdrPlugin::~cliprdrPlugin() = default;

void* cliprdrPlugin::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RDPSVCPlugin::cast(name);
}

YSmartPtr<YString> cliprdrPlugin::channelName() const
{
    return YStr("cliprdr");
}

YSmartPtr<RDPClipboardChannel> cliprdrPlugin::channel() const
{
    std::lock_guard<YMutexInline> lock(channelMutex_);
    return channel_;
}

void cliprdrPlugin::onConnected()
{
    YSmartPtr<RDPClipboardChannel> channel = YMake<RDPClipboardChannel>(this);
    {
        std::lock_guard<YMutexInline> lock(channelMutex_);
        channel_ = channel;
    }
    channel->connecting();
}

void cliprdrPlugin::onDataReceived(wStream* stream)
{
    if (YSmartPtr<RDPClipboardChannel> channel = this->channel()) channel->receive(YSmartPtr<wStream>(stream));
}

void cliprdrPlugin::onEvent(RDP_EVENT* event)
{
    YSmartPtr<RDPClipboardChannel> channel = this->channel();
    // With no channel to take the event, it is freed here.
    if (channel) channel->processEvent(event);
    else hrdp_event_free(event);
}

void cliprdrPlugin::onTerminated()
{
    // Declared before the lock, so it is destroyed after the unlock and a last release does not
    // run under the mutex.
    YSmartPtr<RDPClipboardChannel> channel;
    std::lock_guard<YMutexInline> lock(channelMutex_);
    channel = channel_;
    channel_ = nullptr;
}
