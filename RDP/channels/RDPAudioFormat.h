#pragma once
// One sound format record of the RDP audio channels (the Windows WAVEFORMATEX as both audio
// output and audio input carry it): six fixed fields, cbSize and cbSize extra bytes. Records are
// read with every length checked against the bytes at hand and written back exactly as received.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <vector>

class YMediaType;

struct RDPAudioFormat {
    static constexpr uint64_t kFixedBytes = 18;
    static constexpr uint16_t kTagPCM = 0x0001;
    static constexpr uint16_t kTagAAC = 0xA106;

    uint16_t wFormatTag = 0;
    uint16_t nChannels = 0;
    uint32_t nSamplesPerSec = 0;
    uint32_t nAvgBytesPerSec = 0;
    uint16_t nBlockAlign = 0;
    uint16_t wBitsPerSample = 0;
    uint16_t cbSize = 0;
    std::vector<uint8_t> extra;

    // Reads one record at *offset; advances it past the record. False (nothing read, offset
    // unchanged) when the fixed fields or the extra bytes run past length.
    static bool read(const uint8_t* bytes, uint64_t length, uint64_t* offset, RDPAudioFormat* out);
    // The record's 18 + cbSize bytes, appended.
    void append(std::vector<uint8_t>* out) const;
    uint64_t size() const { return kFixedBytes + extra.size(); }
    // PCM for tag 1, AAC for tag 0xA106, null for any other tag.
    YSmartPtr<YMediaType> mediaType() const;
};
