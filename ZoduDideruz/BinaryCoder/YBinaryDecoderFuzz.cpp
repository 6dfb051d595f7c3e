// Fuzzes the tagged binary decoder: indexes arbitrary bytes, then reads every indexed field with
// every getter, and walks nested messages down to the nesting limit. No crash, no read outside
// the bytes, no loop.

#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>
#include <vector>

namespace {

// Traps instead of using assert, so the checks also hold in builds that define NDEBUG.
void check(bool condition)
{
    if (!condition) __builtin_trap();
}

// Return codes are mostly ignored: a getter of the wrong type is expected to fail, and the point
// is that it does so without a bad read.
void readEverything(MDataDecoder* decoder, int depth)
{
    const uint64_t count = decoder->fieldCount();
    // The caps of 64 fields and 4 occurrences bound the work at each level, which the recursion
    // multiplies.
    for (uint64_t i = 0; i < count && i < 64; ++i) {
        const uint64_t field = decoder->fieldNumberAtIndex(i);
        const uint64_t occurrences = decoder->countOfField(field);
        // The number came from an entry of the index, so counting it must find at least that
        // entry.
        check(occurrences >= 1);
        // The bound is inclusive, so with up to three occurrences the last round asks for one that
        // does not exist.
        for (uint64_t occurrence = 0; occurrence <= occurrences && occurrence < 4; ++occurrence) {
            uint8_t u8;
            uint16_t u16;
            uint32_t u32;
            uint64_t u64;
            int8_t i8;
            int16_t i16;
            int32_t i32;
            int64_t i64;
            long l;
            float f;
            double d;
            uint8_t buffer[16];
            decoder->decodeUInt8(&u8, field, occurrence);
            decoder->decodeUInt16(&u16, field, occurrence);
            decoder->decodeUInt32(&u32, field, occurrence);
            decoder->decodeUInt64(&u64, field, occurrence);
            decoder->decodeInt8(&i8, field, occurrence);
            decoder->decodeInt16(&i16, field, occurrence);
            decoder->decodeInt32(&i32, field, occurrence);
            decoder->decodeInt64(&i64, field, occurrence);
            decoder->decodeLong(&l, field, occurrence);
            decoder->decodeFloat(&f, field, occurrence);
            decoder->decodeDouble(&d, field, occurrence);
            // Lengths 0, 4, 8, 12 and 16 try both matching and mismatching sizes without exceeding
            // the buffer.
            for (uint64_t length = 0; length <= sizeof buffer; length += 4)
                decoder->decodeBytes(buffer, length, field, occurrence);
            YSmartPtr<YData> data;
            if (decoder->decodeData(&data, field, occurrence) == 0) check(data != nullptr);
            YSmartPtr<YString> text;
            if (decoder->decodeString(&text, field, occurrence) == 0) check(text != nullptr);
            YSmartPtr<YObject> object;
            decoder->decodeObject(&object, field, occurrence);
            YSmartPtr<MDataDecoder> nested;
            if (decoder->decodeNested(&nested, field, occurrence) == 0) {
                // depth follows the decoder's own nesting count from 0 at the root, so success at
                // 64 would mean the limit was not applied.
                check(nested != nullptr && depth < YBinaryDecoder::kMaxNestingDepth);
                readEverything(nested, depth + 1);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size); // an exact-size copy for ASan
    YSmartPtr<YBinaryDecoder> decoder = YMake<YBinaryDecoder>();
    // An empty vector may return a null or non-null data pointer; passing nullptr makes the empty
    // case the same on every run.
    const YResult result = decoder->setData(bytes.empty() ? nullptr : bytes.data(), bytes.size());
    // Each field takes at least one byte for its key, so there can never be more fields than
    // bytes. This holds for refused messages too.
    check(decoder->fieldCount() <= size);
    if (result == 0) readEverything(decoder, 0);
    return 0;
}
