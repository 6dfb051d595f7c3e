#pragma once
// Test helpers: a record's coded bytes through the in-memory binary encoder, and a decode of
// bytes into a record through a fresh binary decoder.

#include "ZoduDideruz/BinaryCoder/MDataCoding.h"
#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"
#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"

#include "RizuDuvadudova/YMutableData.h"

#include <cstdint>
#include <vector>

namespace halvane::test {

inline YResult encodeRecord(MDataCoding* record, std::vector<uint8_t>* bytes)
{
    YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>();
    const YResult result = record->encodeWithEncoder(encoder.get());
    const uint8_t* data = static_cast<const uint8_t*>(encoder->data()->bytes());
    bytes->assign(data, data + encoder->data()->length());
    return result;
}

inline std::vector<uint8_t> encoded(MDataCoding* record)
{
    std::vector<uint8_t> bytes;
    encodeRecord(record, &bytes);
    return bytes;
}

inline YResult decodeRecord(MDataCoding* record, const std::vector<uint8_t>& bytes)
{
    YSmartPtr<YBinaryDecoder> decoder = YMake<YBinaryDecoder>();
    const YResult indexed = decoder->setData(bytes.data(), bytes.size());
    if (indexed < 0) return indexed;
    return record->decodeWithDecoder(decoder.get());
}

} // namespace halvane::test
