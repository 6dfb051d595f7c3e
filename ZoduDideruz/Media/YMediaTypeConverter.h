#pragma once
// Turns Windows sound format records (WAVEFORMATEX, as the RDP audio channels carry them) into
// media types, and moves H.264 parameter sets between an avcC record and Annex B form.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <vector>

class YData;

class YMutableMediaType;

class YMediaTypeConverter {
public:
    static constexpr uint64_t kWaveFormatBytes = 16;

    // An audio type from the record's first 16 bytes (little-endian: tag, channels, samples per
    // second, average bytes per second, block align, bits per sample): PCM for tag 1, AAC (1103)
    // for tag 0xA106. Null for any other tag and for a record shorter than 16 bytes. MP3, AAC
    // and the extensible tag are logged by name (tag "YMediaTypeConverter", debug).
    static YSmartPtr<YMutableMediaType> mediaTypeFromWaveFormat(const void* record, uint64_t length);

    // The parameter sets of an avcC record (version byte 1), each behind 00 00 00 01: the one SPS,
    // then every PPS; the NAL length size ((byte 4 & 3) + 1) goes to the out value when given.
    // Null for another version or when a count or length runs past the record.
    static YSmartPtr<YData> annexBFromAVCC(const YData* record, uint8_t* nalLengthSize);
    // An avcC record from Annex B parameter sets that begin with 00 00 00 01: the first unit is the
    // SPS, every further one (each up to the next 00 00 00 01) a PPS. Null for input under 9 bytes,
    // another start, an SPS under 4 bytes, more than 255 PPS or a unit over 65,535 bytes.
    static YSmartPtr<YData> avccFromAnnexB(const uint8_t* bytes, uint64_t length, uint8_t nalLengthSize);

    struct ParameterSet {
        const uint8_t* bytes;
        uint64_t length;
    };
    // The record of one SPS (at least 4 bytes) and the PPS, byte 4 as given; null when a length
    // does not fit its field.
    static YSmartPtr<YData> avccRecord(ParameterSet sps, const std::vector<ParameterSet>& pps, uint8_t lengthSizeByte);

    YMediaTypeConverter() = delete;
};
