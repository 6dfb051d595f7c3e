/*
 * Converts between an HVPVersion and its fixed-width text. Version 1.4.0 becomes HVP001.004.000
 * plus a zero byte.
 */
#include "Engine/HVP/Protocol/HVPVersionText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

void HVPFormatVersionText(const HVPVersion& version, uint8_t out[kHVPVersionTextLength])
{
    char text[kHVPVersionTextLength + 1];
    // Clamping keeps each number at three digits; a sign or a fourth digit would shift the dots
    // the parser expects at 6 and 10.
    std::snprintf(text, sizeof text, "HVP%03d.%03d.%03d", std::clamp(version.major, 0, 999),
                  std::clamp(version.minor, 0, 999), std::clamp(version.patch, 0, 999));
    std::memcpy(out, text, kHVPVersionTextLength - 1);
    out[kHVPVersionTextLength - 1] = 0;
}

namespace {

// Three digits at `bytes`; -1 when any is not a digit.
int32_t HVPVersionTextNumber(const uint8_t* bytes)
{
    int32_t value = 0;
    for (int i = 0; i < 3; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9') return -1;
        value = value * 10 + (bytes[i] - '0');
    }
    return value;
}

} // namespace

YResult HVPParseVersionText(const uint8_t* bytes, uint64_t length, HVPVersion* version)
{
    // Comes before any byte is read, so the fixed offsets below stay inside the input.
    if (length < kHVPVersionTextLength) return kYResultInsufficientData;
    if (length != kHVPVersionTextLength || std::memcmp(bytes, "HVP", 3) != 0) return kYResultFail;
    if (bytes[6] != '.' || bytes[10] != '.') return kYResultFail;
    const int32_t major = HVPVersionTextNumber(bytes + 3);
    const int32_t minor = HVPVersionTextNumber(bytes + 7);
    const int32_t patch = HVPVersionTextNumber(bytes + 11);
    // The target is assigned only after all three numbers have passed.
    if (major < 0 || minor < 0 || patch < 0) return kYResultFail;
    *version = HVPVersion{major, minor, patch};
    return kYResultOK;
}
