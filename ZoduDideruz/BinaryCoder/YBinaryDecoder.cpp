/*
 * Indexes a tagged binary message in one pass, then answers lookups from that index. setData turns
 * each key varint into a Field entry in message order and notes the first index of every small
 * field number in first_. The getters reach an entry through entry or payload, which fall back to
 * findFrom when first_ alone cannot answer, and the length check against length_ comes before
 * bytes_ is read. decodeNested runs the same scheme in a new decoder over a slice of the same
 * bytes, one level deeper.
 */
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

// Filling with 0xFF bytes makes each 32-bit entry equal kNoIndex, so findField reports small field
// numbers as absent until setData records them.
YBinaryDecoder::YBinaryDecoder()
{
    std::memset(first_, 0xFF, sizeof first_);
}

// fields_ points at the inline array until grow first succeeds; only a block from the heap may be
// freed.
YBinaryDecoder::~YBinaryDecoder()
{
    if (fields_ != inline_) YFree(fields_);
}

// Doubling starts at the 32 inline fields, so the sizes run 32, 64, 128. The cap of 2^31 keeps
// every index below kNoIndex, so an index stored in first_ cannot be mistaken for an absent field.
// On failure fields_ and capacity_ are unchanged and the fields indexed so far stay readable.
bool YBinaryDecoder::grow()
{
    if (capacity_ >= kMaxFields) return false;
    const uint64_t capacity = capacity_ * 2;
    Field* grown = static_cast<Field*>(fields_ == inline_ ? YMalloc(capacity * sizeof(Field))
                                                          : YRealloc(fields_, capacity * sizeof(Field)));
    if (!grown) return false;
    // The inline array cannot be reallocated, so the first move copies it by hand. It is copied
    // whole because setData calls this only when every slot is taken.
    if (fields_ == inline_) std::memcpy(grown, inline_, sizeof inline_);
    fields_ = grown;
    capacity_ = capacity;
    return true;
}

void* YBinaryDecoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YObject::cast(name)) return base;
    // The interface is a second base class, so its part of the object can lie at another address.
    // The pointer has to be converted to MDataDecoder before it becomes void*, since no adjustment
    // is possible afterwards.
    if (name == MDataDecoder::kClassName)
        return const_cast<MDataDecoder*>(static_cast<const MDataDecoder*>(this));
    return nullptr;
}

namespace {

// A varint at p in b (moved past it); false when cut off or longer than 10 bytes. Works on
// locals so the indexing loop keeps its state in registers.
inline bool scanVarint(const uint8_t* b, uint64_t length, uint64_t& p, uint64_t& value)
{
    // One-byte varints, the values below 128, skip the loop.
    if (p < length && !(b[p] & 0x80)) {
        value = b[p++];
        return true;
    }
    uint64_t n = 0;
    // Ten rounds, with shifts 0 to 63, cover 64 bits; of the tenth byte only the lowest bit still
    // fits. For example 0x80 0x01 gives 0 + (1 << 7) = 128. On failure value is left alone but p
    // has moved.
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
    // A null pointer counts as an empty message whatever length says, so the loop below never
    // reads through it.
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
            // grow may have moved the storage, so the local pointer must be fetched again before
            // the next store.
            fields = fields_;
        }
        // A negative key becomes a huge field number here, so it fails the kDirectFields test
        // instead of indexing first_ out of range. Such a field is still found by the walk in
        // findFrom.
        const uint64_t field = uint64_t(key >> 3);
        if (field < kDirectFields && first_[field] == kNoIndex) first_[field] = uint32_t(count);
        Field& slot = fields[count++];
        // The entry is stored and counted before its value is read, so a field with a broken value
        // still exists and can be reported as malformed instead of absent.
        slot = {key, p, 0};
        const int32_t wireType = int32_t(key & 7);
        switch (wireType) {
        case kYBinaryWireInteger:
            if (!scanVarint(b, size, p, slot.value)) {
                slot.position = kMalformed;
                return done(kYResultFail);
            }
            break;
        case kYBinaryWireFloat:
            // The bytes are not checked here. If p passes size the loop ends, and readFixed32 or
            // readFixed64 notices the missing bytes when the field is read.
            p += 4;
            break;
        case kYBinaryWireDouble:
            p += 8;
            break;
        case kYBinaryWireData:
        case kYBinaryWireString:
        case kYBinaryWireNested: {
            const int64_t payload = scanVarint(b, size, p, n) ? signedValue(n) : -1;
            if (payload < 0) {
                slot.position = kMalformed;
                return done(kYResultFail);
            }
            slot.position = p;
            slot.value = uint64_t(payload);
            // Comparing with the bytes left avoids overflow in p + payload. With 06 08 01 02 the
            // data field claims 4 bytes while 2 remain, so p becomes 4, the loop ends, and
            // slot.value keeps the claimed 4 for payload to compare.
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

// For a small field number start is its first occurrence, so the count of seen matches still
// begins at zero. With fields 4, 0, 4, occurrence 1 of field 4 is found at index 2.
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
    // Only these two codes are passed on in place of a length. A short payload falls through,
    // because payload has already set length by then.
    if (result == kYResultNotFound || result == kYResultFail) return result;
    return int64_t(length); // also when it runs past the end: the length the field claims
}

YResult YBinaryDecoder::decodeData(YSmartPtr<YData>* data, uint64_t field, uint64_t occurrence)
{
    uint64_t start = 0, size = 0;
    YResult result = payload(field, occurrence, kYBinaryWireData, &start, &size);
    // This also stops a payload that runs past the end, so the bytes are touched only when all of
    // them are there. The out-parameter is assigned last and keeps its old value on failure.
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
    // The mask 0xFF has a bit for each of the eight wire types, so the lookup fails only when the
    // field is absent.
    const Field* f = entry(field, occurrence, 0xFF);
    if (!f) return kYResultNotFound;
    YResult result = kYResultOK;
    const int32_t type = int32_t(f->key & 7);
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
        // A short number gives -1 here, whereas decodeDouble answers -9 for the same field.
        if (floatingAt(type, f->position, &d) < 0) return kYResultFail;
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
    // A null field yields both a YNull object and -9, so a caller that looks only at the result
    // sees it as absent.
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
    // Fields whose value is malformed are counted too, as they have an entry.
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
    // The root has depth 0, so decoders exist at depths 0 to 64 and the one at 64 refuses to open
    // another. An absent or short field is reported first, with its own code.
    if (depth_ >= kMaxNestingDepth) return kYResultFail;
    YSmartPtr<YBinaryDecoder> nested = YMake<YBinaryDecoder>();
    nested->depth_ = depth_ + 1;
    // The child sees only the payload and its length, so its bounds checks keep it inside that
    // slice.
    if ((result = nested->setData(bytes_ + start, size)) < 0) return result;
    *decoder = YSmartPtr<MDataDecoder>(nested.get());
    return kYResultOK;
}
