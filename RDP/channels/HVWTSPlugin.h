#pragma once
// A dynamic channel plugin. The manager calls GetName when the plugin is registered, Initialize
// once the drdynvc channel is connected (the plugin registers its listeners there) and Terminated
// when the manager goes. Connected and Disconnected are never called. Statuses: 0 for success.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class HVWTSVirtualChannelManager;
class YString;

class HVWTSPlugin : public MObject {
public:
    static const YClassName kClassName; // "HVWTSPlugin"

    virtual YSmartPtr<YString> GetName() = 0;
    virtual uint32_t Initialize(HVWTSVirtualChannelManager* manager) = 0;
    virtual uint32_t Connected() = 0;
    virtual uint32_t Disconnected() = 0;
    virtual uint32_t Terminated() = 0;
protected:
    HVWTSPlugin() = default;
    ~HVWTSPlugin() = default;
};
