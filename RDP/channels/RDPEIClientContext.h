#pragma once
// The multitouch plugin's touch interface for the input side.

#include "RDP/channels/MHVRDPExtendedInput.h"

#include "RizuDuvadudova/YObject.h"

class RDPEIPlugin;

class RDPEIClientContext : public YObject, public MHVRDPExtendedInput {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit RDPEIClientContext(RDPEIPlugin* plugin) : plugin_(plugin) {}
    void* cast(YClassName name) const override;

    int32_t touchBegin(int32_t externalId, int32_t x, int32_t y) override;
    int32_t touchUpdate(int32_t externalId, int32_t x, int32_t y) override;
    int32_t touchEnd(int32_t externalId, int32_t x, int32_t y) override;

private:
    RDPEIPlugin* plugin_; // the plugin owns its context
};
