#pragma once
// The one log tag of every part of the MVS codec.

inline constexpr const char* kHVDecoderMVSTag = "HVDecoderMVS";
