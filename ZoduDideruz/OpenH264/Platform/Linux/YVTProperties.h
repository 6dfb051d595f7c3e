#pragma once
// The names of the compression session's properties, encode options and profile levels. They
// are strings of our own, named as the platform names them, and compared by their text.

inline constexpr const char kVTCompressionPropertyKey_ProfileLevel[] = "ProfileLevel";
inline constexpr const char kVTCompressionPropertyKey_RealTime[] = "RealTime";
inline constexpr const char kVTCompressionPropertyKey_AllowFrameReordering[] = "AllowFrameReordering";
inline constexpr const char kVTCompressionPropertyKey_AllowTemporalCompression[] = "AllowTemporalCompression";
inline constexpr const char kVTCompressionPropertyKey_MaxFrameDelayCount[] = "MaxFrameDelayCount";
inline constexpr const char kVTCompressionPropertyKey_MaxKeyFrameInterval[] = "MaxKeyFrameInterval";
inline constexpr const char kVTCompressionPropertyKey_MaxKeyFrameIntervalDuration[] = "MaxKeyFrameIntervalDuration";
inline constexpr const char kVTCompressionPropertyKey_AverageBitRate[] = "AverageBitRate";
inline constexpr const char kVTCompressionPropertyKey_DataRateLimits[] = "DataRateLimits";
inline constexpr const char kVTCompressionPropertyKey_UsingHardwareAcceleratedVideoEncoder[] =
    "UsingHardwareAcceleratedVideoEncoder";
inline constexpr const char kVTVideoEncoderSpecification_EnableHardwareAcceleratedVideoEncoder[] =
    "EnableHardwareAcceleratedVideoEncoder";
inline constexpr const char kVTVideoEncoderSpecification_RequireHardwareAcceleratedVideoEncoder[] =
    "RequireHardwareAcceleratedVideoEncoder";
inline constexpr const char kVTEncodeFrameOptionKey_ForceKeyFrame[] = "ForceKeyFrame";

// Information flag of a frame the session dropped.
inline constexpr unsigned kVTEncodeInfo_FrameDropped = 2;
