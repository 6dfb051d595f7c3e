#pragma once
// A pointer event: the pointer flags of the protocol at a position, plain or extended.

#include "RDP/client/RDPEvent.h"

#include <cstdint>

class RDPMouseEvent : public RDPEvent {
    Y_DECLARE_CLASS_NAME()
public:
    RDPMouseEvent(uint16_t flags, uint16_t x, uint16_t y, bool extended)
        : flags(flags), x(x), y(y), extended(extended)
    {
    }
    void* cast(YClassName name) const override;

    const uint16_t flags;
    const uint16_t x;
    const uint16_t y;
    const bool extended;
};
