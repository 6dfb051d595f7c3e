#pragma once
// The devices of one "rdpdr" channel and the counter that device, open-file and print-job
// identifiers are all drawn from (taken atomically: the device threads draw from it too). The
// list is built before the devices start and not changed afterwards.

#include "RDP/channels/RDPDevice.h"

#include "RizuDuvadudova/YObject.h"

#include <atomic>
#include <cstdint>
#include <vector>

class RDPSVCPlugin;

class RDPDeviceManager : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    explicit RDPDeviceManager(RDPSVCPlugin* plugin);
    ~RDPDeviceManager() override;
    void* cast(YClassName name) const override;

    // Gives the device the next identifier and appends it.
    void addDevice(YSmartPtr<RDPDevice> device);
    RDPDevice* deviceForId(uint32_t identifier) const;
    uint32_t nextIdentifier() { return next_.fetch_add(1); }
    void startAll();
    void stopAll();

    const std::vector<YSmartPtr<RDPDevice>>& devices() const { return devices_; }
    // The plugin every completion leaves through.
    RDPSVCPlugin* plugin() const { return plugin_; }

private:
    RDPSVCPlugin* plugin_; // the plugin owns the channel that owns this manager
    std::atomic<uint32_t> next_{1};
    std::vector<YSmartPtr<RDPDevice>> devices_;
};
