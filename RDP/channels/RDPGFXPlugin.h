#pragma once
// The graphics pipeline channel "Microsoft::Windows::RDS::Graphics": the plugin keeps the
// switches of the capability advertisement, the client context that draws, the RDP 8 bulk
// decompression context, the frame counters, the surface records by id and the cache slots.
// Everything but the surface table is touched on the session thread only. Log tag "RDPGFX.Main".
//
// Cache slots are numbered from 1 to the maximum (25600, or 4096 for a thin client), as servers
// number them; slot 0 and slots above the maximum are refused with 1413.

#include "RDP/channels/HVWTSPlugin.h"
#include "RDP/channels/RDPGFXCommands.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

struct _ZGFX_CONTEXT;
class MRDPGFXClientContext;
class RDPGFXListenerCallback;

class RDPGFXPlugin : public YObject, public HVWTSPlugin {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr const char* kChannelName = "Microsoft::Windows::RDS::Graphics";
    static constexpr uint16_t kMaxCacheSlots = 25600;
    static constexpr uint16_t kThinClientCacheSlots = 4096;
    static constexpr uint32_t kInvalidCacheSlot = 1413;

    static void registerClass();
    static YObject* create();

    RDPGFXPlugin();
    ~RDPGFXPlugin() override;
    void* cast(YClassName name) const override;

    // HVWTSPlugin.
    YSmartPtr<YString> GetName() override;
    uint32_t Initialize(HVWTSVirtualChannelManager* manager) override;
    uint32_t Connected() override { return 0; }
    uint32_t Disconnected() override { return 0; }
    // Deletes every surface and evicts every cache entry through the client context; the first
    // failure ends it with its code.
    uint32_t Terminated() override;

    // The switches, for the session to fill before connecting.
    RDPGFXSettings& settings() { return settings_; }
    void setClientContext(MRDPGFXClientContext* context);
    MRDPGFXClientContext* clientContext() const { return context_; }
    RDPGFXListenerCallback* listener() const { return listener_.get(); }

    std::vector<uint16_t> surfaceIds() const;
    // Stores the record under the id; null removes it.
    void setSurfaceData(uint16_t surfaceId, YObject* record);
    YSmartPtr<YObject> surfaceData(uint16_t surfaceId) const;
    uint16_t maxCacheSlots() const { return maxCacheSlots_; }
    // 0, or 1413 for slot 0 or above the maximum; null clears the slot.
    uint32_t setCacheSlotData(uint16_t slot, YObject* entry);
    // Null for an empty slot, slot 0 and slots above the maximum.
    YObject* cacheSlotData(uint16_t slot) const;

    uint32_t unacknowledgedFrames() const { return unacknowledgedFrames_; }
    uint32_t totalFramesDecoded() const { return totalFramesDecoded_; }

    // For the channel: the decompression context, and the frame counting of StartFrame and of
    // an acknowledged EndFrame (which gives the new total).
    _ZGFX_CONTEXT* zgfx() const { return zgfx_; }
    void frameStarted() { ++unacknowledgedFrames_; }
    uint32_t frameDecoded();
    // The server closed the channel: counters to 0, a new decompression context, every surface
    // deleted and every cache entry evicted. 0, or 12 when no decompression context can be made.
    uint32_t channelClosed();

private:
    // Deletes every surface and evicts every entry through the client context (which frees the
    // records) and then empties the table and the slots; stops at the first failure when asked.
    uint32_t dropSurfacesAndCache(bool stopAtFailure);

    RDPGFXSettings settings_;
    MRDPGFXClientContext* context_ = nullptr; // retained
    YSmartPtr<RDPGFXListenerCallback> listener_;
    _ZGFX_CONTEXT* zgfx_ = nullptr;
    uint32_t unacknowledgedFrames_ = 0;
    uint32_t totalFramesDecoded_ = 0;
    mutable std::mutex surfacesMutex_;
    std::map<uint16_t, YSmartPtr<YObject>> surfaces_;
    uint16_t maxCacheSlots_ = kMaxCacheSlots;
    std::vector<YSmartPtr<YObject>> cacheSlots_;
};
