#pragma once
// The time that discovery's spacings and time-outs are measured in: seconds of the monotonic
// clock, read through the clock seam, so tests move it by hand.

#include "RizuDuvadudova/YTime.h"

inline double YNetScannerNow()
{
    return static_cast<double>(YMonotonicMicroseconds()) / 1e6;
}
