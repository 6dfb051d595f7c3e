#pragma once
// The records nested in the video messages: rectangles {0 x, 1 y, 2 width, 3 height} and sizes
// {0 width, 1 height} as 32-bit integers (sign-extended when read), bitmaps {0 width, 1 height,
// 2 pixel format, 3 rows of width x bytes per pixel without padding}, display modes, and
// repeated 64-bit integers. Every failing check prints "Fail %s:%d with %d (%s)" with the video
// messages' source above the default verbosity.

#include "Engine/HVP/Protocol/Video/HVDisplayMode.h"

#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"
#include "ZoduDideruz/Media/YMediaCodingFailure.h"

#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YIntSize.h"

#include <cstdint>
#include <vector>

inline constexpr const char* kHVPVideoSource = "Engine/HVP/Protocol/Video/HVPVideo";

YResult HVPVideoEncodeRect(MDataEncoder* encoder, uint64_t field, YIntRect rect);
YResult HVPVideoDecodeRect(MDataDecoder* decoder, uint64_t field, YIntRect* rect);
YResult HVPVideoEncodeSize(MDataEncoder* encoder, uint64_t field, YIntSize size);
YResult HVPVideoDecodeSize(MDataDecoder* decoder, uint64_t field, YIntSize* size);

// Sides above this are refused without allocating.
inline constexpr int64_t kHVPVideoBitmapMaximumSide = 16384;
YResult HVPVideoEncodeBitmap(MDataEncoder* encoder, uint64_t field, const YBitmap* bitmap);
// A bitmap of the message's pixel format over a copy of its rows (width x 4 bytes each): -1 for
// a negative or oversized side or fewer than width x height x 4 bytes.
YResult HVPVideoDecodeBitmap(MDataDecoder* decoder, uint64_t field, YSmartPtr<YBitmap>* bitmap);

// {0 mode, 1 physical size, 2 logical size, 3 scale, 4 refresh rate (0.0 when absent), 5 bits per
// pixel (0), 6 interlaced (false)}.
YResult HVPVideoEncodeDisplayMode(MDataEncoder* encoder, const HVDisplayMode* mode);
YResult HVPVideoDecodeDisplayMode(MDataDecoder* decoder, YSmartPtr<HVDisplayMode>* mode);

YResult HVPVideoEncodeList(MDataEncoder* encoder, uint64_t field, const std::vector<int64_t>& values);
// Appends every occurrence of the field.
YResult HVPVideoDecodeList(MDataDecoder* decoder, uint64_t field, std::vector<int64_t>* values);
