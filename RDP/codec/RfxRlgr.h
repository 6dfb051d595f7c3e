#pragma once
// RLGR, the adaptive run-length and Golomb-Rice coding of RemoteFX coefficients, in its two
// modes: RLGR1 (one value per Golomb-Rice code) and RLGR3 (two). Bits go most significant first.

#include <cstdint>

#define RLGR1 0
#define RLGR3 1

// Decodes up to `count` coefficients (mode 0 RLGR1, any other RLGR3) and returns how many were
// written: fewer when the input ends first. Nothing is written at or beyond `count`; what the
// stream did not reach keeps what the buffer held.
int rfx_rlgr_decode(int mode, const uint8_t* input, int inputSize, int16_t* coefficients, int count);

// Codes `count` coefficients into `output`, ORing bits into it (the caller zero-fills it), and
// returns the bytes used, a partly filled last byte included. Bits past `capacity` bytes are
// dropped, so the result never exceeds it.
int rlgr_encode_coefficients(int mode, const int16_t* coefficients, int count, uint8_t* output, int capacity);
