/*
 * Parses sound format records from raw bytes, writes them back with the low byte of each number
 * first, and builds a media type from those same written bytes.
 */
#include "RDP/channels/RDPAudioFormat.h"

#include "RDP/codec/CodecByteReader.h"

#include "ZoduDideruz/Media/YMediaTypeConverter.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

bool RDPAudioFormat::read(const uint8_t* bytes, uint64_t length, uint64_t* offset, RDPAudioFormat* out)
{
    // This check comes before the subtraction below, which is unsigned and would wrap if the
    // offset lay past length.
    if (!bytes || *offset > length) return false;
    CodecByteReader reader(bytes + *offset, length - *offset);
    // Filled locally, so a record cut short leaves out untouched as well.
    RDPAudioFormat format;
    if (!reader.u16(format.wFormatTag) || !reader.u16(format.nChannels) || !reader.u32(format.nSamplesPerSec) ||
        !reader.u32(format.nAvgBytesPerSec) || !reader.u16(format.nBlockAlign) || !reader.u16(format.wBitsPerSample) ||
        !reader.u16(format.cbSize))
        return false;
    const uint8_t* extra = reader.bytes(format.cbSize);
    if (!extra) return false;
    format.extra.assign(extra, extra + format.cbSize);
    *offset += reader.position();
    *out = std::move(format);
    return true;
}

void RDPAudioFormat::append(std::vector<uint8_t>* out) const
{
    // Low byte first: 0xA106 is appended as 06 A1.
    const auto put16 = [out](uint16_t v) {
        out->push_back(uint8_t(v));
        out->push_back(uint8_t(v >> 8));
    };
    const auto put32 = [&put16](uint32_t v) {
        put16(uint16_t(v));
        put16(uint16_t(v >> 16));
    };
    put16(wFormatTag);
    put16(nChannels);
    put32(nSamplesPerSec);
    put32(nAvgBytesPerSec);
    put16(nBlockAlign);
    put16(wBitsPerSample);
    // The count comes from extra itself rather than from cbSize, so it matches the bytes that
    // follow.
    put16(uint16_t(extra.size()));
    out->insert(out->end(), extra.begin(), extra.end());
}

YSmartPtr<YMediaType> RDPAudioFormat::mediaType() const
{
    std::vector<uint8_t> record;
    append(&record);
    return YMediaTypeConverter::mediaTypeFromWaveFormat(record.data(), record.size());
}
