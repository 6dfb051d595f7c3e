#pragma once
// One channel the transport source delivers to: its number, the channel client that takes its
// bytes and the parameters it was opened with (for example "SOUND").

#include "Engine/HVP/MHVPTransportCallback.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class HVPTransportChannelInfo : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVPTransportChannelInfo(uint64_t channel, MHVPTransportCallback* handler, const YData* parameters)
        : channel(channel), handler(handler), parameters(parameters ? YData::dataWithBytes(parameters->bytes(), parameters->length()) : nullptr)
    {
    }
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }

    const uint64_t channel;
    const YSmartPtr<MHVPTransportCallback> handler;
    const YSmartPtr<YData> parameters;
};
