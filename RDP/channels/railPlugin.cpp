/*
 * Ties the "rail" channel to its order context: channel data and session events both pass through
 * here to the context made on connect. The context pointer is shared between threads, so it is
 * read and replaced under a mutex, and callers work on their own reference.
 */
#include "RDP/channels/railPlugin.h"

#include "RDP/channels/rdpRailOrder.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <mutex>

const YClassName railPlugin::kClassName = "railPlugin";

railPlugin::railPlugin(rdpClientSettings* settings) : settings_(settings) {}

railPlugin::~railPlugin() = default;

void* railPlugin::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RDPSVCPlugin::cast(name);
}

YSmartPtr<YString> railPlugin::channelName() const
{
    return YStr("rail");
}

YSmartPtr<rdpRailOrder> railPlugin::orders() const
{
    std::lock_guard<YMutexInline> lock(ordersMutex_);
    return orders_;
}

void railPlugin::onConnected()
{
    YSmartPtr<rdpRailOrder> orders = YMake<rdpRailOrder>(this, settings_);
    std::lock_guard<YMutexInline> lock(ordersMutex_);
    orders_ = orders;
}

void railPlugin::onDataReceived(wStream* stream)
{
    // The local reference keeps the context alive during the read even if a reconnect replaces it;
    // before the first connect the data is dropped.
    if (YSmartPtr<rdpRailOrder> orders = this->orders()) orders->receiveOrder(stream);
}

void railPlugin::onEvent(RDP_EVENT* event)
{
    if (YSmartPtr<rdpRailOrder> orders = this->orders()) orders->processEvent(event);
    // processEvent just reads the event, so it is freed here, also when there is no context.
    hrdp_event_free(event);
}
