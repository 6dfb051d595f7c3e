#pragma once
// Turns Windows sound format records (WAVEFORMATEX, as the RDP audio channels carry them) into
// media types.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YMutableMediaType;

class YMediaTypeConverter {
public:
    static constexpr uint64_t kWaveFormatBytes = 16;

    // An audio type from the record's first 16 bytes (little-endian: tag, channels, samples per
    // second, average bytes per second, block align, bits per sample): PCM for tag 1, AAC (1103)
    // for tag 0xA106. Null for any other tag and for a record shorter than 16 bytes. MP3, AAC
    // and the extensible tag are logged by name (tag "YMediaTypeConverter", debug).
    static YSmartPtr<YMutableMediaType> mediaTypeFromWaveFormat(const void* record, uint64_t length);

    YMediaTypeConverter() = delete;
};
