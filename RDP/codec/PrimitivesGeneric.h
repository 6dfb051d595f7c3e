#pragma once
// The portable routines, installed group by group into the table.

#include "RDP/codec/Primitives.h"

void primitives_init_general(primitives_table* table);
void primitives_init_colors(primitives_table* table);
void primitives_init_yuv(primitives_table* table);

// Clamps to a byte.
inline uint8_t primitives_clamp_byte(int32_t value)
{
    return value < 0 ? 0 : value > 255 ? 255 : uint8_t(value);
}
