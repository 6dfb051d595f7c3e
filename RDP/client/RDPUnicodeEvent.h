#pragma once
// One UTF-16 code unit typed as a Unicode key event.

#include "RDP/client/RDPEvent.h"

#include <cstdint>

class RDPUnicodeEvent : public RDPEvent {
    Y_DECLARE_CLASS_NAME()
public:
    RDPUnicodeEvent(uint16_t unit, bool down) : unit(unit), down(down) {}
    void* cast(YClassName name) const override;

    const uint16_t unit;
    const bool down;
};
