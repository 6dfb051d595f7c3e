#pragma once
// The meaning of an RFB SecurityResult word as one of this system's result codes.

#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class RFBAuthResult {
public:
    // 0 -> 0, 1 -> -2050, 2 -> -2051, 0x1000000 -> -2053, 0x170040 -> -2054, 0xFFFFFFFF -> -2058;
    // anything else is logged and taken as -2050 (authentication failed).
    static YResult codeFromVNCCode(uint32_t value);
};
