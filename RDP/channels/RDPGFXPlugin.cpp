/*
 * Holds the state of the graphics channel between the listener, which is created in Initialize,
 * and the client context, which does the drawing. Surface records sit in a table under a mutex,
 * while cache entries sit in a vector indexed by slot minus one. Closing and terminating share one
 * teardown pass that goes through the context before dropping the plugin's own references.
 */
#include "RDP/channels/RDPGFXPlugin.h"

#include "RDP/channels/HVWTSVirtualChannelManager.h"
#include "RDP/channels/MRDPGFXClientContext.h"
#include "RDP/channels/RDPGFXListenerCallback.h"
#include "RDP/codec/Zgfx.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YStringShortcuts.h"

const YClassName RDPGFXPlugin::kClassName = "RDPGFXPlugin";

void RDPGFXPlugin::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, HVWTSPlugin::kClassName, &RDPGFXPlugin::create,
                                                           10);
}

YObject* RDPGFXPlugin::create()
{
    return new RDPGFXPlugin();
}

// The slots are allocated for the larger limit, so the thin client limit chosen later never needs
// a resize.
RDPGFXPlugin::RDPGFXPlugin() : zgfx_(zgfx_context_new(0)), cacheSlots_(kMaxCacheSlots) {}

RDPGFXPlugin::~RDPGFXPlugin()
{
    if (zgfx_) zgfx_context_free(zgfx_);
    setClientContext(nullptr);
}

void* RDPGFXPlugin::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // A void pointer carries no type, so the cast must yield the address of the HVWTSPlugin base
    // itself, which can differ from that of the object.
    if (name == HVWTSPlugin::kClassName) return const_cast<HVWTSPlugin*>(static_cast<const HVWTSPlugin*>(this));
    return YObject::cast(name);
}

YSmartPtr<YString> RDPGFXPlugin::GetName()
{
    return YStr(kChannelName);
}

uint32_t RDPGFXPlugin::Initialize(HVWTSVirtualChannelManager* manager)
{
    // The limit is read from the switches here, so a later change to thinClient does not affect
    // it.
    maxCacheSlots_ = settings_.thinClient ? kThinClientCacheSlots : kMaxCacheSlots;
    listener_ = YMake<RDPGFXListenerCallback>(this);
    return manager->CreateListener(kChannelName, 0, listener_.get(), nullptr);
}

void RDPGFXPlugin::setClientContext(MRDPGFXClientContext* context)
{
    // Retaining before releasing keeps the context alive when the same one is set again.
    if (context) YInterfaceRetain(context);
    if (context_) YInterfaceRelease(context_);
    context_ = context;
}

std::vector<uint16_t> RDPGFXPlugin::surfaceIds() const
{
    std::lock_guard<std::mutex> lock(surfacesMutex_);
    std::vector<uint16_t> ids;
    ids.reserve(surfaces_.size());
    for (const auto& entry : surfaces_) ids.push_back(entry.first);
    return ids;
}

void RDPGFXPlugin::setSurfaceData(uint16_t surfaceId, YObject* record)
{
    std::lock_guard<std::mutex> lock(surfacesMutex_);
    if (record)
        surfaces_[surfaceId] = record;
    else
        surfaces_.erase(surfaceId);
}

YSmartPtr<YObject> RDPGFXPlugin::surfaceData(uint16_t surfaceId) const
{
    std::lock_guard<std::mutex> lock(surfacesMutex_);
    const auto found = surfaces_.find(surfaceId);
    return found == surfaces_.end() ? nullptr : found->second;
}

// With the thin client limit, slot 4096 lands at index 4095 and slot 4097 is refused.
uint32_t RDPGFXPlugin::setCacheSlotData(uint16_t slot, YObject* entry)
{
    if (slot == 0 || slot > maxCacheSlots_) return kInvalidCacheSlot;
    cacheSlots_[slot - 1u] = entry;
    return 0;
}

YObject* RDPGFXPlugin::cacheSlotData(uint16_t slot) const
{
    if (slot == 0 || slot > maxCacheSlots_) return nullptr;
    return cacheSlots_[slot - 1u].get();
}

uint32_t RDPGFXPlugin::frameDecoded()
{
    // The count is unsigned; without the check, a frame ending at zero would wrap it to
    // 4294967295.
    if (unacknowledgedFrames_ > 0) --unacknowledgedFrames_;
    return ++totalFramesDecoded_;
}

uint32_t RDPGFXPlugin::dropSurfacesAndCache(bool stopAtFailure)
{
    // The context is kept for the whole pass, whatever its operations do to the plugin.
    YSmartPtr<YObject> keep(context_ ? context_->object() : nullptr);
    // The loop runs over a copy of the ids and holds no lock during the call, so the context can
    // use the surface methods, which take the non-recursive mutex, and entries can be erased on
    // the way.
    for (uint16_t id : surfaceIds()) {
        const uint32_t error = context_ ? context_->DeleteSurface(RDPGFXDeleteSurface{id}) : 0;
        if (error && stopAtFailure) return error;
        setSurfaceData(id, nullptr);
    }
    for (uint32_t slot = 1; slot <= maxCacheSlots_; ++slot) {
        if (!cacheSlots_[slot - 1]) continue;
        const uint32_t error = context_ ? context_->EvictCacheEntry(RDPGFXEvictCacheEntry{uint16_t(slot)}) : 0;
        // Stopping here leaves this entry and the later ones in place, while earlier ones are
        // already gone.
        if (error && stopAtFailure) return error;
        cacheSlots_[slot - 1] = nullptr;
    }
    return 0;
}

uint32_t RDPGFXPlugin::channelClosed()
{
    unacknowledgedFrames_ = 0;
    totalFramesDecoded_ = 0;
    if (zgfx_) zgfx_context_free(zgfx_);
    zgfx_ = zgfx_context_new(0);
    // Passing false carries the pass on through context failures and makes it return 0.
    const uint32_t error = dropSurfacesAndCache(false);
    return zgfx_ ? error : kRDPGFXNoMemory;
}

uint32_t RDPGFXPlugin::Terminated()
{
    if (zgfx_) zgfx_context_free(zgfx_);
    // Cleared so that the destructor or a later channelClosed does not free it twice.
    zgfx_ = nullptr;
    return dropSurfacesAndCache(true);
}
