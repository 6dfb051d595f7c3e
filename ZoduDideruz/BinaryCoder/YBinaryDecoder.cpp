#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"

#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <cstring>

const YClassName YBinaryDecoder::kClassName = "YBinaryDecoder";

namespace {

constexpr uint32_t typeBit(int32_t wireType)
{
    return 1u << wireType;
}

} // namespace

YBinaryDecoder::YBinaryDecoder() = default;

YBinaryDecoder::~YBinaryDecoder() = default;

void* YBinaryDecoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YObject::cast(name)) return base;
    if (name == MDataDecoder::kClassName)
        return const_cast<MDataDecoder*>(static_cast<const MDataDecoder*>(this));
    return nullptr;
}

YResult YBinaryDecoder::setData(const void* bytes, uint64_t length)
{
    bytes_ = static_cast<const uint8_t*>(bytes);
    length_ = bytes ? length : 0;
    uint64_t p = 0;
    while (p < length_) {
        uint64_t n;
        if (readVarint(&p, &n) < 0) return kYResultFail;
        const int64_t key = signedValue(n);
        if (!keys_.append(key) || !positions_.append(p)) return kYResultFail;
        const int32_t wireType = int32_t(key & 7);
        switch (wireType) {
        case kYBinaryWireInteger:
            if (readVarint(&p, &n) < 0) return kYResultFail;
            break;
        case kYBinaryWireFloat:
            p += 4;
            break;
        case kYBinaryWireDouble:
            p += 8;
            break;
        case kYBinaryWireData:
        case kYBinaryWireString:
        case kYBinaryWireNested: {
            if (readVarint(&p, &n) < 0) return kYResultFail;
            const int64_t size = signedValue(n);
            if (size < 0) return kYResultFail;
            p = uint64_t(size) > length_ - p ? length_ : p + uint64_t(size);
            break;
        }
        case kYBinaryWireNull:
            break;
        default:
            YLog("YBinaryCoding", nullptr, kYLogLevelDebug, "unknown tag %d", wireType);
            return kYResultFail;
        }
    }
    return kYResultOK;
}

YResult YBinaryDecoder::readFixed32(uint64_t position, uint32_t* value) const
{
    if (position > length_ || length_ - position < 4) return kYResultFail;
    const uint8_t* b = bytes_ + position;
    *value = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    return kYResultOK;
}

YResult YBinaryDecoder::readFixed64(uint64_t position, uint64_t* value) const
{
    if (position > length_ || length_ - position < 8) return kYResultFail;
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | bytes_[position + uint64_t(i)];
    *value = v;
    return kYResultOK;
}

int64_t YBinaryDecoder::findField(uint64_t field, uint64_t occurrence, int32_t* wireType) const
{
    uint64_t seen = 0;
    for (uint64_t i = 0; i < keys_.count; ++i) {
        const int64_t key = keys_.data[i];
        if (uint64_t(key >> 3) != field) continue;
        if (seen++ == occurrence) {
            if (wireType) *wireType = int32_t(key & 7);
            return int64_t(i);
        }
    }
    return YNotFound;
}

int64_t YBinaryDecoder::dataLengthOfField(uint64_t field, uint64_t occurrence) const
{
    uint64_t start, length;
    const YResult result = payload(field, occurrence, kYBinaryWireData, &start, &length);
    if (result == kYResultNotFound || result == kYResultFail) return result;
    return int64_t(length); // also when it runs past the end: the length the field claims
}

YResult YBinaryDecoder::locate(uint64_t field, uint64_t occurrence, uint32_t acceptedTypes,
                               uint64_t* position, int32_t* wireType) const
{
    int32_t type = 0;
    const int64_t index = findField(field, occurrence, &type);
    if (index == YNotFound || !(acceptedTypes & typeBit(type))) return kYResultNotFound;
    *position = positions_.data[index];
    if (wireType) *wireType = type;
    return kYResultOK;
}

YResult YBinaryDecoder::rawField(uint64_t field, uint64_t occurrence, uint64_t* value) const
{
    uint64_t p;
    YResult result = locate(field, occurrence, typeBit(kYBinaryWireInteger), &p, nullptr);
    if (result < 0) return result;
    return readVarint(&p, value);
}

YResult YBinaryDecoder::signedIntegerField(uint64_t field, uint64_t occurrence, int64_t* value) const
{
    uint64_t n;
    YResult result = rawField(field, occurrence, &n);
    if (result == 0) *value = signedValue(n);
    return result;
}

YResult YBinaryDecoder::payloadAt(uint64_t position, uint64_t* start, uint64_t* length) const
{
    uint64_t n;
    if (readVarint(&position, &n) < 0) return kYResultFail;
    const int64_t size = signedValue(n);
    if (size < 0) return kYResultFail;
    *start = position;
    *length = uint64_t(size);
    return uint64_t(size) > length_ - position ? kYResultInsufficientData : kYResultOK;
}

YResult YBinaryDecoder::payload(uint64_t field, uint64_t occurrence, int32_t wireType, uint64_t* start,
                                uint64_t* length) const
{
    uint64_t p;
    YResult result = locate(field, occurrence, typeBit(wireType), &p, nullptr);
    if (result < 0) return result;
    return payloadAt(p, start, length);
}

// The signed value of an integer field, narrowed to the out-parameter's width.
template <class T>
static YResult storeSigned(const YBinaryDecoder* decoder, uint64_t field, uint64_t occurrence, T* out)
{
    int64_t value = 0;
    const YResult result = decoder->signedIntegerField(field, occurrence, &value);
    if (result == 0) *out = T(value);
    return result;
}

YResult YBinaryDecoder::decodeUInt8(uint8_t* value, uint64_t field, uint64_t occurrence)
{
    return storeSigned(this, field, occurrence, value);
}

YResult YBinaryDecoder::decodeUInt16(uint16_t* value, uint64_t field, uint64_t occurrence)
{
    return storeSigned(this, field, occurrence, value);
}

YResult YBinaryDecoder::decodeUInt32(uint32_t* value, uint64_t field, uint64_t occurrence)
{
    uint64_t n = 0;
    YResult result = rawField(field, occurrence, &n);
    if (result == 0) *value = uint32_t(unsignedValue(n));
    return result;
}

YResult YBinaryDecoder::decodeUInt64(uint64_t* value, uint64_t field, uint64_t occurrence)
{
    uint64_t n = 0;
    YResult result = rawField(field, occurrence, &n);
    if (result == 0) *value = unsignedValue(n);
    return result;
}

YResult YBinaryDecoder::decodeInt8(int8_t* value, uint64_t field, uint64_t occurrence)
{
    return storeSigned(this, field, occurrence, value);
}

YResult YBinaryDecoder::decodeInt16(int16_t* value, uint64_t field, uint64_t occurrence)
{
    return storeSigned(this, field, occurrence, value);
}

YResult YBinaryDecoder::decodeInt32(int32_t* value, uint64_t field, uint64_t occurrence)
{
    return storeSigned(this, field, occurrence, value);
}

YResult YBinaryDecoder::decodeInt64(int64_t* value, uint64_t field, uint64_t occurrence)
{
    return storeSigned(this, field, occurrence, value);
}

YResult YBinaryDecoder::decodeLong(long* value, uint64_t field, uint64_t occurrence)
{
    return storeSigned(this, field, occurrence, value);
}

YResult YBinaryDecoder::floatingAt(int32_t wireType, uint64_t position, double* value) const
{
    if (wireType == kYBinaryWireFloat) {
        uint32_t bits;
        if (readFixed32(position, &bits) < 0) return kYResultFail;
        float f;
        std::memcpy(&f, &bits, 4);
        *value = f;
        return kYResultOK;
    }
    uint64_t bits;
    if (readFixed64(position, &bits) < 0) return kYResultFail;
    std::memcpy(value, &bits, 8);
    return kYResultOK;
}

YResult YBinaryDecoder::decodeFloat(float* value, uint64_t field, uint64_t occurrence)
{
    double d;
    YResult result = decodeDouble(&d, field, occurrence);
    if (result == 0) *value = float(d);
    return result;
}

YResult YBinaryDecoder::decodeDouble(double* value, uint64_t field, uint64_t occurrence)
{
    uint64_t p;
    int32_t type;
    YResult result =
        locate(field, occurrence, typeBit(kYBinaryWireFloat) | typeBit(kYBinaryWireDouble), &p, &type);
    if (result < 0) return result;
    double d;
    if (floatingAt(type, p, &d) < 0) return kYResultNotFound;
    *value = d;
    return kYResultOK;
}

YResult YBinaryDecoder::decodeBytes(void* buffer, uint64_t length, uint64_t field, uint64_t occurrence)
{
    uint64_t start, size;
    YResult result = payload(field, occurrence, kYBinaryWireData, &start, &size);
    if (result == kYResultNotFound || result == kYResultFail) return result;
    if (size != length) return kYResultFail;
    if (result < 0) return result;
    if (length) {
        if (!buffer) return kYResultInvalidArguments;
        std::memcpy(buffer, bytes_ + start, length);
    }
    return kYResultOK;
}

YResult YBinaryDecoder::decodeData(YSmartPtr<YData>* data, uint64_t field, uint64_t occurrence)
{
    uint64_t start, size;
    YResult result = payload(field, occurrence, kYBinaryWireData, &start, &size);
    if (result < 0) return result;
    YSmartPtr<YData> copy = YData::dataWithBytes(bytes_ + start, size);
    if (!copy) return kYResultFail;
    *data = copy;
    return kYResultOK;
}

YResult YBinaryDecoder::decodeString(YSmartPtr<YString>* text, uint64_t field, uint64_t occurrence)
{
    uint64_t start, size;
    YResult result = payload(field, occurrence, kYBinaryWireString, &start, &size);
    if (result < 0) return result;
    YSmartPtr<YString> string =
        size ? YString::stringWithBytes(bytes_ + start, size, kYStringEncodingUTF8) : YString::string();
    if (!string) return kYResultFail;
    *text = string;
    return kYResultOK;
}

YResult YBinaryDecoder::decodeObject(YSmartPtr<YObject>* object, uint64_t field, uint64_t occurrence)
{
    uint64_t p;
    int32_t type;
    YResult result = locate(field, occurrence, 0xFF, &p, &type);
    if (result < 0) return result;
    switch (type) {
    case kYBinaryWireInteger: {
        int64_t v = 0;
        if ((result = signedIntegerField(field, occurrence, &v)) < 0) return result;
        *object = YNumber::numberWithLong(v);
        return kYResultOK;
    }
    case kYBinaryWireFloat:
    case kYBinaryWireDouble: {
        double d;
        if (floatingAt(type, p, &d) < 0) return kYResultFail;
        *object =
            type == kYBinaryWireFloat ? YNumber::numberWithFloat(float(d)) : YNumber::numberWithDouble(d);
        return kYResultOK;
    }
    case kYBinaryWireData: {
        YSmartPtr<YData> data;
        if ((result = decodeData(&data, field, occurrence)) < 0) return result;
        *object = data;
        return kYResultOK;
    }
    case kYBinaryWireString: {
        YSmartPtr<YString> text;
        if ((result = decodeString(&text, field, occurrence)) < 0) return result;
        *object = text;
        return kYResultOK;
    }
    case kYBinaryWireNull:
        *object = YNull::null();
        return kYResultNotFound;
    default:
        return kYResultFail;
    }
}

uint64_t YBinaryDecoder::fieldNumberAtIndex(uint64_t index) const
{
    if (index >= keys_.count) return uint64_t(YNotFound);
    return uint64_t(keys_.data[index] >> 3);
}

uint64_t YBinaryDecoder::countOfField(uint64_t field) const
{
    uint64_t count = 0;
    for (uint64_t i = 0; i < keys_.count; ++i)
        count += uint64_t(keys_.data[i] >> 3) == field;
    return count;
}

YResult YBinaryDecoder::decodeNested(YSmartPtr<MDataDecoder>* decoder, uint64_t field, uint64_t occurrence)
{
    uint64_t start, size;
    YResult result = payload(field, occurrence, kYBinaryWireNested, &start, &size);
    if (result < 0) return result;
    if (depth_ >= kMaxNestingDepth) return kYResultFail;
    YSmartPtr<YBinaryDecoder> nested = YMake<YBinaryDecoder>();
    nested->depth_ = depth_ + 1;
    if ((result = nested->setData(bytes_ + start, size)) < 0) return result;
    *decoder = YSmartPtr<MDataDecoder>(nested.get());
    return kYResultOK;
}
