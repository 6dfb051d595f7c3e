/*
 * Turns typed values into key-and-payload fields. Scalars are mapped to a short payload and go out
 * through writeKeyWith, byte runs and text go through writeLengthField, and both end in
 * writeBytes, which alone touches the destination. A codable object is first encoded into a
 * second, in-memory encoder, because its length has to stand before its body; the finished bytes
 * then become one field here. Negative results are failures and come back to the caller unchanged.
 */
#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"

#include "ZoduDideruz/BinaryCoder/MDataCoding.h"

#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <cstring>

const YClassName YBinaryEncoder::kClassName = "YBinaryEncoder";

namespace {

// The failure line of library code, printed only above the default verbosity.
void reportFailure(int32_t line, YResult result)
{
    if (YLibraryVerbosity() > 2)
        YConsolePrint("Fail %s:%d with %d (%s)", "ZoduDideruz/BinaryCoder/YBinaryEncoder", line, result,
                      YResultMessage(result));
}

} // namespace

YBinaryEncoder::YBinaryEncoder() : data_(YMutableData::data()) {}

// data_ stays null here, which makes writeBytes choose the stream and encodeNested turn this
// encoder away as a nested one.
YBinaryEncoder::YBinaryEncoder(YOutputStream* stream) : stream_(stream) {}

YBinaryEncoder::~YBinaryEncoder() = default;

void* YBinaryEncoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YObject::cast(name)) return base;
    // The interface is a second base at its own address inside the object, so the static_cast must
    // adjust the pointer before it becomes a void*.
    if (name == MDataEncoder::kClassName)
        return const_cast<MDataEncoder*>(static_cast<const MDataEncoder*>(this));
    return nullptr;
}

uint32_t YBinaryEncoder::putVarint(uint8_t* out, uint64_t n)
{
    uint32_t count = 0;
    // Low groups go first, and the high bit marks that more follow: 600 gives d8 (0x58 with the
    // mark), then 04. Zero skips the loop and still takes one byte.
    while (n >= 0x80) {
        out[count++] = uint8_t(n | 0x80);
        n >>= 7;
    }
    out[count++] = uint8_t(n);
    return count;
}

YResult YBinaryEncoder::writeBytes(const void* bytes, uint64_t length, int32_t line)
{
    YResult result = kYResultOK;
    // At most one destination is set. With neither, as after construction from a null stream,
    // every write fails.
    if (data_) {
        result = data_->appendBytes(bytes, length);
    } else if (stream_) {
        result = stream_->write(bytes, length);
    } else {
        result = kYResultFail;
    }
    if (result < 0) reportFailure(line, result);
    return result;
}

YResult YBinaryEncoder::writeKeyWith(uint64_t field, int32_t wireType, const uint8_t* payload,
                                     uint32_t payloadLength, int32_t line)
{
    // Room for the longest case: a 10-byte key varint and 10 bytes of payload.
    uint8_t buffer[32];
    // Field 2 with wire type 4 gives key 20, written as 40 (0x28) after the mapping.
    const int64_t key = int64_t((field << 3) | uint64_t(wireType));
    uint32_t count = putVarint(buffer, signedMapping(key));
    // A null field passes a null payload with length 0, and memcpy must not be given a null
    // pointer.
    if (payloadLength) std::memcpy(buffer + count, payload, payloadLength);
    return writeBytes(buffer, count + payloadLength, line);
}

YResult YBinaryEncoder::writeVarintField(uint64_t field, uint64_t mapped)
{
    uint8_t payload[10];
    const uint32_t count = putVarint(payload, mapped);
    return writeKeyWith(field, kYBinaryWireInteger, payload, count, __LINE__);
}

YResult YBinaryEncoder::writeLengthField(uint64_t field, int32_t wireType, uint64_t mappedLength,
                                         const void* bytes, uint64_t length)
{
    uint8_t payload[10];
    const uint32_t count = putVarint(payload, mappedLength);
    // The key and length go out before the body, so if the second write fails they have already
    // reached the destination.
    YResult result = writeKeyWith(field, wireType, payload, count, __LINE__);
    if (result < 0 || length == 0) return result;
    return writeBytes(bytes, length, __LINE__);
}

YResult YBinaryEncoder::encodeUInt8(uint8_t value, uint64_t field)
{
    // The value widens to a non-negative int64, so the mapping just doubles it: 255 becomes 510,
    // bytes fe 03.
    return writeVarintField(field, signedMapping(value));
}

YResult YBinaryEncoder::encodeUInt16(uint16_t value, uint64_t field)
{
    return writeVarintField(field, signedMapping(value));
}

YResult YBinaryEncoder::encodeUInt32(uint32_t value, uint64_t field)
{
    return writeVarintField(field, unsignedMapping(value));
}

YResult YBinaryEncoder::encodeUInt64(uint64_t value, uint64_t field)
{
    // Below 2^63 this gives the same bytes as the signed mapping. From there on they part: 2^63 is
    // written as 1, just as a signed -1 is, so a reader has to know the signedness of the field.
    return writeVarintField(field, unsignedMapping(value));
}

YResult YBinaryEncoder::encodeInt8(int8_t value, uint64_t field)
{
    return writeVarintField(field, signedMapping(value));
}

YResult YBinaryEncoder::encodeInt16(int16_t value, uint64_t field)
{
    return writeVarintField(field, signedMapping(value));
}

YResult YBinaryEncoder::encodeInt32(int32_t value, uint64_t field)
{
    return writeVarintField(field, signedMapping(value));
}

YResult YBinaryEncoder::encodeInt64(int64_t value, uint64_t field)
{
    return writeVarintField(field, signedMapping(value));
}

YResult YBinaryEncoder::encodeLong(long value, uint64_t field)
{
    // Widened first, so the bytes do not depend on how wide long is on the platform.
    return writeVarintField(field, signedMapping(int64_t(value)));
}

YResult YBinaryEncoder::encodeFloat(float value, uint64_t field)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    uint8_t payload[4];
    // Shifting fixes the order as least significant byte first on every host: 1.0f, bits
    // 0x3f800000, gives 00 00 80 3f.
    for (int i = 0; i < 4; ++i)
        payload[i] = uint8_t(bits >> (8 * i));
    return writeKeyWith(field, kYBinaryWireFloat, payload, 4, __LINE__);
}

YResult YBinaryEncoder::encodeDouble(double value, uint64_t field)
{
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    uint8_t payload[8];
    for (int i = 0; i < 8; ++i)
        payload[i] = uint8_t(bits >> (8 * i));
    return writeKeyWith(field, kYBinaryWireDouble, payload, 8, __LINE__);
}

YResult YBinaryEncoder::encodeBytes(const void* bytes, uint64_t length, uint64_t field)
{
    // A null pointer is accepted for length 0 and writes a key and a zero length.
    if (!bytes && length) return kYResultInvalidArguments;
    return writeLengthField(field, kYBinaryWireData, signedMapping(int64_t(length)), bytes, length);
}

YResult YBinaryEncoder::encodeNumber(const YNumber* number, uint64_t field)
{
    if (!number) return kYResultFail;
    switch (number->kind()) {
    case kYNumberKindBool:
    case kYNumberKindInt32:
    case kYNumberKindInt64:
        // Booleans take the signed path as 0 or 1, so true has the payload 02.
        return encodeInt64(number->longValue(), field);
    case kYNumberKindUInt32:
    case kYNumberKindUInt64:
        return encodeUInt64(number->unsignedLongLongValue(), field);
    case kYNumberKindFloat:
        return encodeFloat(number->floatValue(), field);
    case kYNumberKindDouble:
        return encodeDouble(number->doubleValue(), field);
    default:
        return kYResultFail;
    }
}

YResult YBinaryEncoder::encodeString(const YString* text, uint64_t field)
{
    if (!text) return kYResultInvalidArguments;
    YSmartPtr<YData> utf8 = text->dataUsingEncoding(kYStringEncodingUTF8);
    if (!utf8) return kYResultFail;
    // The length counts UTF-8 bytes, not characters, and has no terminator in it.
    return writeLengthField(field, kYBinaryWireString, signedMapping(int64_t(utf8->length())), utf8->bytes(),
                            utf8->length());
}

YResult YBinaryEncoder::encodeObject(const YObject* object, uint64_t field)
{
    // Null is a field of its own, a key with no payload, so a reader can tell it from an absent
    // field.
    if (!object) return writeKeyWith(field, kYBinaryWireNull, nullptr, 0, __LINE__);
    if (const YString* text = YCastPtr<YString>(object)) return encodeString(text, field);
    if (const YNumber* number = YCastPtr<YNumber>(object)) return encodeNumber(number, field);
    // Lengths below 2^63 come out the same under both mappings, so this field has the form that
    // encodeBytes gives.
    if (const YData* data = YCastPtr<YData>(object))
        return writeLengthField(field, kYBinaryWireData, unsignedMapping(data->length()), data->bytes(),
                                data->length());
    if (MDataCoding* coding = YCastPtr<MDataCoding>(object)) {
        YSmartPtr<MDataEncoder> nested = nestedEncoder();
        // The object writes into its own encoder, so a failure halfway leaves nothing of it in
        // this destination.
        YResult result = coding->encodeWithEncoder(nested);
        if (result < 0) return result;
        return encodeNested(nested, field);
    }
    return kYResultFail;
}

YSmartPtr<MDataEncoder> YBinaryEncoder::nestedEncoder()
{
    YSmartPtr<YBinaryEncoder> nested = YMake<YBinaryEncoder>();
    return YSmartPtr<MDataEncoder>(nested.get());
}

YResult YBinaryEncoder::encodeNested(MDataEncoder* nested, uint64_t field)
{
    YBinaryEncoder* encoder = nested ? YCastPtr<YBinaryEncoder>(nested->object()) : nullptr;
    // An encoder cannot nest itself: the bytes pointer is taken before the key is appended, and
    // that append could move the very storage it points to.
    if (!encoder || !encoder->data_ || encoder == this) return kYResultInvalidArguments;
    const YMutableData* bytes = encoder->data_;
    return writeLengthField(field, kYBinaryWireNested, signedMapping(int64_t(bytes->length())),
                            bytes->bytes(), bytes->length());
}
