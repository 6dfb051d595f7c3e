#include "RDP/channels/RDPEIClientContext.h"

#include "RDP/channels/RDPEIPlugin.h"

const YClassName RDPEIClientContext::kClassName = "RDPEIClientContext";

void* RDPEIClientContext::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == MHVRDPExtendedInput::kClassName)
        return const_cast<MHVRDPExtendedInput*>(static_cast<const MHVRDPExtendedInput*>(this));
    return YObject::cast(name);
}

int32_t RDPEIClientContext::touchBegin(int32_t externalId, int32_t x, int32_t y)
{
    return plugin_->touchBegin(externalId, x, y);
}

int32_t RDPEIClientContext::touchUpdate(int32_t externalId, int32_t x, int32_t y)
{
    return plugin_->touchUpdate(externalId, x, y);
}

int32_t RDPEIClientContext::touchEnd(int32_t externalId, int32_t x, int32_t y)
{
    return plugin_->touchEnd(externalId, x, y);
}
