#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"

#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMemory.h"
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

YBinaryDecoder::YBinaryDecoder()
{
    std::memset(first_, 0xFF, sizeof first_);
}

YBinaryDecoder::~YBinaryDecoder()
{
    if (fields_ != inline_) YFree(fields_);
}

bool YBinaryDecoder::grow()
{
    if (capacity_ >= kMaxFields) return false;
    const uint64_t capacity = capacity_ * 2;
    Field* grown = static_cast<Field*>(fields_ == inline_ ? YMalloc(capacity * sizeof(Field))
                                                          : YRealloc(fields_, capacity * sizeof(Field)));
    if (!grown) return false;
    if (fields_ == inline_) std::memcpy(grown, inline_, sizeof inline_);
    fields_ = grown;
    capacity_ = capacity;
    return true;
}

void* YBinaryDecoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YObject::cast(name)) return base;
    if (name == MDataDecoder::kClassName)
        return const_cast<MDataDecoder*>(static_cast<const MDataDecoder*>(this));
    return nullptr;
}

namespace {

// A varint at p in b (moved past it); false when cut off or longer than 10 bytes. Works on
// locals so the indexing loop keeps its state in registers.
inline bool scanVarint(const uint8_t* b, uint64_t length, uint64_t& p, uint64_t& value)
{
    if (p < length && !(b[p] & 0x80)) {
        value = b[p++];
        return true;
    }
    uint64_t n = 0;
    for (uint32_t shift = 0; shift < 70; shift += 7) {
        if (p >= length) return false;
        const uint8_t byte = b[p++];
        n |= uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80)) {
            value = n;
            return true;
        }
    }
    return false;
}

} // namespace

YResult YBinaryDecoder::setData(const void* bytes, uint64_t length)
{
    const uint8_t* b = static_cast<const uint8_t*>(bytes);
    const uint64_t size = b ? length : 0;
    bytes_ = b;
    length_ = size;
    // The index lives in locals during the loop (stores into it could otherwise alias the
    // counters), and goes back to the members on every way out.
    Field* fields = fields_;
    uint64_t count = count_;
    auto done = [&](YResult result) {
        count_ = count;
        return result;
    };
    uint64_t p = 0;
    while (p < size) {
        uint64_t n;
        if (!scanVarint(b, size, p, n)) return done(kYResultFail);
        const int64_t key = signedValue(n);
        if (count == capacity_) {
            count_ = count;
            if (!grow()) return done(kYResultFail);
            fields = fields_;
        }
        const uint64_t field = uint64_t(key >> 3);
        if (field < kDirectFields && first_[field] == kNoIndex) first_[field] = uint32_t(count);
        fields[count++] = {key, p};
        const int32_t wireType = int32_t(key & 7);
        switch (wireType) {
        case kYBinaryWireInteger: {
            // Skips the value: at most 10 bytes, the last without the continuation bit.
            const uint64_t end = size - p > 10 ? p + 10 : size;
            while (p < end && (b[p] & 0x80))
                ++p;
            if (p == end) return done(kYResultFail);
            ++p;
            break;
        }
        case kYBinaryWireFloat:
            p += 4;
            break;
        case kYBinaryWireDouble:
            p += 8;
            break;
        case kYBinaryWireData:
        case kYBinaryWireString:
        case kYBinaryWireNested: {
            if (!scanVarint(b, size, p, n)) return done(kYResultFail);
            const int64_t payload = signedValue(n);
            if (payload < 0) return done(kYResultFail);
            p = uint64_t(payload) > size - p ? size : p + uint64_t(payload);
            break;
        }
        case kYBinaryWireNull:
            break;
        default:
            YLog("YBinaryCoding", nullptr, kYLogLevelDebug, "unknown tag %d", wireType);
            return done(kYResultFail);
        }
    }
    return done(kYResultOK);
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

int64_t YBinaryDecoder::findFrom(uint64_t start, uint64_t field, uint64_t occurrence, int32_t* wireType) const
{
    uint64_t seen = 0;
    for (uint64_t i = start; i < count_; ++i) {
        const int64_t key = fields_[i].key;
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
    uint64_t start = 0, length = 0;
    const YResult result = payload(field, occurrence, kYBinaryWireData, &start, &length);
    if (result == kYResultNotFound || result == kYResultFail) return result;
    return int64_t(length); // also when it runs past the end: the length the field claims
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
    uint64_t start = 0, size = 0;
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
    uint64_t start = 0, size = 0;
    YResult result = payload(field, occurrence, kYBinaryWireData, &start, &size);
    if (result < 0) return result;
    YSmartPtr<YData> copy = YData::dataWithBytes(bytes_ + start, size);
    if (!copy) return kYResultFail;
    *data = copy;
    return kYResultOK;
}

YResult YBinaryDecoder::decodeString(YSmartPtr<YString>* text, uint64_t field, uint64_t occurrence)
{
    uint64_t start = 0, size = 0;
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
    if (index >= count_) return uint64_t(YNotFound);
    return uint64_t(fields_[index].key >> 3);
}

uint64_t YBinaryDecoder::countOfField(uint64_t field) const
{
    uint64_t count = 0;
    for (uint64_t i = 0; i < count_; ++i)
        count += uint64_t(fields_[i].key >> 3) == field;
    return count;
}

YResult YBinaryDecoder::decodeNested(YSmartPtr<MDataDecoder>* decoder, uint64_t field, uint64_t occurrence)
{
    uint64_t start = 0, size = 0;
    YResult result = payload(field, occurrence, kYBinaryWireNested, &start, &size);
    if (result < 0) return result;
    if (depth_ >= kMaxNestingDepth) return kYResultFail;
    YSmartPtr<YBinaryDecoder> nested = YMake<YBinaryDecoder>();
    nested->depth_ = depth_ + 1;
    if ((result = nested->setData(bytes_ + start, size)) < 0) return result;
    *decoder = YSmartPtr<MDataDecoder>(nested.get());
    return kYResultOK;
}
