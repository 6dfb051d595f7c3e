#pragma once
// One monitor of a display control layout, in the order the PDU carries its ten values.

#include <cstdint>

struct DISPLAY_CONTROL_MONITOR_LAYOUT {
    uint32_t Flags;
    int32_t Left;
    int32_t Top;
    uint32_t Width;
    uint32_t Height;
    uint32_t PhysicalWidth;
    uint32_t PhysicalHeight;
    uint32_t Orientation;
    uint32_t DesktopScaleFactor;
    uint32_t DeviceScaleFactor;
};

inline constexpr uint32_t kDisplayControlMonitorPrimary = 0x00000001;
