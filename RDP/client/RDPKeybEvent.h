#pragma once
// A key by its scan code: the key code in the low byte, 0x100 for an extended key, 0x200 for
// the second extended prefix (Pause).

#include "RDP/client/RDPEvent.h"

#include <cstdint>

class RDPKeybEvent : public RDPEvent {
    Y_DECLARE_CLASS_NAME()
public:
    RDPKeybEvent(uint32_t scancode, bool down) : scancode(scancode), down(down) {}
    void* cast(YClassName name) const override;

    const uint32_t scancode;
    const bool down;
};
