#pragma once
// The version text of the hello messages and of a recording's header: "HVP%03d.%03d.%03d" and a
// zero byte, 15 bytes in all.

#include "RizuDuvadudova/YResult.h"

#include <cstdint>

inline constexpr uint64_t kHVPVersionTextLength = 15;

struct HVPVersion {
    int32_t major = 0;
    int32_t minor = 0;
    int32_t patch = 0;
};

// The 15 bytes of a version (each number 0 to 999; others are clamped into that range).
void HVPFormatVersionText(const HVPVersion& version, uint8_t out[kHVPVersionTextLength]);
// -10 for fewer than 15 bytes; -1 for another length, no "HVP" prefix or numbers that do not
// read as "%03d.%03d.%03d".
YResult HVPParseVersionText(const uint8_t* bytes, uint64_t length, HVPVersion* version);
