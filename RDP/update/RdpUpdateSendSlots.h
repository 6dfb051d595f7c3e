#pragma once
// The send slots of the client's Refresh Rect, Suppress Output and Frame Acknowledge PDUs, filled
// in by the core.

#include <cstdint>
#include <functional>

struct rdpRefreshArea {
    uint16_t left, top, right, bottom;
};

struct rdpUpdateSendSlots {
    std::function<bool(void*, uint8_t, const rdpRefreshArea*)> sendRefreshRect;
    std::function<bool(void*, uint8_t, const rdpRefreshArea*)> sendSuppressOutput;
    std::function<bool(void*, uint32_t)> sendFrameAcknowledge;
};
