#pragma once
// The ternary raster operation code of a drawing order's one-byte operation index.

#include <cstdint>

// The index in bits 16 to 23 and the operation's encoding below them, as gdi_BitBlt and
// gdi_PatBlt take it.
uint32_t gdi_rop3_code(uint8_t index);
