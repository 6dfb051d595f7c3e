#pragma once
// The numbers a media type is made of: its kind, its format code and its attribute keys. The
// name of each (formatName, attributeName) is the text of its constant's name.

#include <cstdint>

inline constexpr int32_t kYMediaKindAudio = 1;
inline constexpr int32_t kYMediaKindVideo = 2;

// Format codes.
inline constexpr int32_t kYMediaFormatRGB565BE = 100;
inline constexpr int32_t kYMediaFormatRGB565LE = 101;
inline constexpr int32_t kYMediaFormatRGB555BE = 102;
inline constexpr int32_t kYMediaFormatRGB555LE = 103;
inline constexpr int32_t kYMediaFormatARGB = 200;
inline constexpr int32_t kYMediaFormatRGBA = 201;
inline constexpr int32_t kYMediaFormatRGB24 = 202;
inline constexpr int32_t kYMediaFormatYV12 = 300;
inline constexpr int32_t kYMediaFormat2VUY = 301;
inline constexpr int32_t kYMediaFormatNV12 = 304;
inline constexpr int32_t kYMediaFormatH264 = 400;
inline constexpr int32_t kYMediaFormatJPEG = 401;
inline constexpr int32_t kYMediaFormatMPG4 = 402;
inline constexpr int32_t kYMediaFormatXVID = 403;
inline constexpr int32_t kYMediaFormatMSMPEG4V3 = 404;
inline constexpr int32_t kYMediaFormatCinepak = 405;
inline constexpr int32_t kYMediaFormatMPEG2Video = 406;
inline constexpr int32_t kYMediaFormatSVQ3 = 407;
inline constexpr int32_t kYMediaFormatRFBDiff = 409;
inline constexpr int32_t kYMediaFormatAVCC = 410;
inline constexpr int32_t kYMediaFormatYVS = 414;
inline constexpr int32_t kYMediaFormatHVPProgressive = 416;
inline constexpr int32_t kYMediaFormatHEVC = 418;
// HEVC with length-prefixed NAL units (configuration in kYMediaAttributeExtraDataHVCC); no name.
inline constexpr int32_t kYMediaFormatHVCC = 419;
inline constexpr int32_t kYMediaFormatPCM = 1000;
inline constexpr int32_t kYMediaFormatPCM_U8 = 1001;
inline constexpr int32_t kYMediaFormatMP2 = 1101;
inline constexpr int32_t kYMediaFormatMP3 = 1102;
inline constexpr int32_t kYMediaFormatMP4A = 1103;
inline constexpr int32_t kYMediaFormatADTS = 1104;
inline constexpr int32_t kYMediaFormatQDM2 = 1105;
inline constexpr int32_t kYMediaFormatOpus = 1106;

// Attribute keys.
inline constexpr int64_t kYMediaAttributeFrameRate = 0;
inline constexpr int64_t kYMediaAttributeWidth = 1;
inline constexpr int64_t kYMediaAttributeHeight = 2;
inline constexpr int64_t kYMediaAttributeAspectWidth = 3;
inline constexpr int64_t kYMediaAttributeAspectHeight = 4;
inline constexpr int64_t kYMediaAttributeScale = 5;
inline constexpr int64_t kYMediaAttributeYOffset = 6;
inline constexpr int64_t kYMediaAttributeYPitch = 7;
inline constexpr int64_t kYMediaAttributeUOffset = 8;
inline constexpr int64_t kYMediaAttributeUPitch = 9;
inline constexpr int64_t kYMediaAttributeVOffset = 10;
inline constexpr int64_t kYMediaAttributeVPitch = 11;
// Offset of the interleaved UV plane (NV12); no name.
inline constexpr int64_t kYMediaAttributeUVOffset = 12;
inline constexpr int64_t kYMediaAttributeUVPitch = 13;
inline constexpr int64_t kYMediaAttributePitch = 14;
inline constexpr int64_t kYMediaAttributeSize = 15;
inline constexpr int64_t kYMediaAttributeExtraDataAnnexB = 16;
inline constexpr int64_t kYMediaAttributeExtraDataAVCC = 17;
inline constexpr int64_t kYMediaAttributeSampleRate = 18;
inline constexpr int64_t kYMediaAttributeChannels = 19;
inline constexpr int64_t kYMediaAttributeDepthBits = 20;
inline constexpr int64_t kYMediaAttributeBlockAlign = 21;
inline constexpr int64_t kYMediaAttributeAvgBytesPerSec = 22;
inline constexpr int64_t kYMediaAttributeOSTypeInternalDescriptionData = 23;
// HEVC decoder configuration record (hvcC); no name.
inline constexpr int64_t kYMediaAttributeExtraDataHVCC = 24;

// Four-character codes: the first character is the lowest byte ('YV12' is 0x32315659).
constexpr int32_t YFourCharCode(char a, char b, char c, char d)
{
    return int32_t(uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
                   uint32_t(uint8_t(d)) << 24);
}

// Sample flags.
inline constexpr uint64_t kYMediaSampleTimeValid = 0x8;
inline constexpr uint64_t kYMediaSampleTimeCoded = 0x10;
inline constexpr uint64_t kYMediaSampleTimedMask = kYMediaSampleTimeValid | kYMediaSampleTimeCoded;
inline constexpr uint64_t kYMediaSampleDiscontinuity = 0x40;
