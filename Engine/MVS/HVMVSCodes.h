#pragma once
// The variable-length codes of the MVS streams: signed DC differences (ExpandDC), the magnitude
// codes of non-zero luma AC coefficients at low (1..5) and high (6..63) zigzag positions, and the
// block run header of the command stream. A code whose unary prefix reaches its limit is an
// error (-1001, logged).

#include "Engine/MVS/HVMVSBitReader.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

YResult ExpandDC(HVMVSBitReader* reader, int16_t* value);
YResult mvs_read_low_magnitude(HVMVSBitReader* reader, int16_t* value);
YResult mvs_read_high_magnitude(HVMVSBitReader* reader, int16_t* value);
// The block type (0..7) and how many consecutive blocks have it (1 or more).
void mvs_read_block_run(HVMVSBitReader* reader, int32_t* type, int64_t* blocks);
