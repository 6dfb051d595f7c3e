#pragma once
// The dynamic channel manager: the registered plugins, the listeners they registered by channel
// name and the open channels. It runs on the session thread only (the drdynvc plugin has no
// thread), so its arrays take no lock; channels' writes may come from any thread and go straight
// to the owner. Log tag "RDPDVCMan".

#include "RDP/channels/HVWTSPlugin.h"
#include "RDP/channels/HVWTSVirtualChannelManager.h"
#include "RDP/channels/RDPDVCManChannel.h"
#include "RDP/channels/RDPDVCManListener.h"

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <memory>
#include <vector>

class RDPDynVC;

class RDPDVCMan : public YObject, public HVWTSVirtualChannelManager {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // The largest message a data-first PDU may announce: far above what any plugin takes, so
    // that a peer's length cannot make the manager allocate gigabytes.
    static constexpr uint32_t kMaximumMessageBytes = 32u << 20;

    explicit RDPDVCMan(RDPDynVC* owner);
    ~RDPDVCMan() override;
    void* cast(YClassName name) const override;

    // HVWTSVirtualChannelManager.
    uint32_t CreateListener(const char* name, uint32_t flags, HVWTSListenerCallback* callback,
                            void** listener) override;
    uint32_t PushEvent(RDP_EVENT* event) override;
    HVWTSVirtualChannel* FindChannelById(uint32_t channelId) override;

    void registerPlugin(HVWTSPlugin* plugin);
    // Initialize of every plugin in registration order.
    void initializePlugins();

    // 0 when a listener took the channel, 1 otherwise. The name is compared within `nameLength`.
    uint32_t createChannel(uint32_t channelId, const char* name, uint64_t nameLength);
    uint32_t openChannel(uint32_t channelId);
    uint32_t receiveDataFirst(uint32_t channelId, uint32_t length);
    uint32_t receiveData(uint32_t channelId, const uint8_t* bytes, uint32_t size);
    uint32_t closeChannel(uint32_t channelId);

    RDPDynVC* owner() const { return owner_; }
    size_t pluginCount() const { return plugins_.size(); }
    size_t openChannelCount() const { return channels_.size(); }

private:
    RDPDVCManChannel* channelWithId(uint32_t channelId) const;

    RDPDynVC* owner_; // not retained: the owner outlives its manager
    std::vector<YSmartPtr<YString>> pluginNames_;
    std::vector<YSmartPtr<HVWTSPlugin>> plugins_;
    std::vector<std::unique_ptr<RDPDVCManListener>> listeners_;
    std::vector<YSmartPtr<RDPDVCManChannel>> channels_;
};
