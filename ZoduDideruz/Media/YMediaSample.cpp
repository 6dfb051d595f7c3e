/*
 * Builds media samples, copies them, and writes them to and reads them from numbered fields. Bytes
 * and length are always asked of the buffer object, so the different buffer kinds answer in their
 * own way. Encoding and decoding mirror each other: the flags go first because they decide whether
 * a time follows, then the payload, then the optional attachments as a nested message. A failing
 * step ends the operation at once, and fields handled before it keep their effect. Changing a
 * field number or condition on one side requires the same change on the other.
 */
#include "ZoduDideruz/Media/YMediaSample.h"

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"
#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"
#include "ZoduDideruz/Media/YMediaCodingFailure.h"
#include "ZoduDideruz/Media/YMediaSampleBuffer.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YMutableMediaSample.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionaryIterator.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YString.h"

const YClassName YMediaSample::kClassName = "YMediaSample";

namespace {

constexpr const char* kYMediaSampleSource = "ZoduDideruz/Media/YMediaSample";

} // namespace

YMediaSample::YMediaSample() = default;

// A time of 0.5 with flags 0x10 gives 0x18, while -1.0 leaves 0x10 as it is. A NaN time also fails
// the comparison and adds no flag. Copying the attachments keeps later changes to the caller's
// dictionary out of the sample.
YMediaSample::YMediaSample(YMediaType* type, YMediaSampleBuffer* buffer, uint64_t flags,
                           const YDictionary* attachments, double time)
    : type_(type), time_(time), flags_(time >= 0 ? flags | kYMediaSampleTimeValid : flags), buffer_(buffer)
{
    if (attachments) attachments_ = YMutableDictionary::dictionaryWithDictionary(attachments);
}

YMediaSample::~YMediaSample() = default;

YSmartPtr<YMediaSample> YMediaSample::sampleWithBytes(YMediaType* type, const void* bytes, uint64_t length,
                                                      uint64_t flags, const YDictionary* attachments, double time)
{
    YSmartPtr<YMediaSampleBuffer> buffer = YMake<YMediaSampleBuffer>(bytes, length);
    // The buffer constructor cannot report a failed allocation, so a length that differs from the
    // request is the sign of it. An empty payload passes, as 0 equals 0.
    if (buffer->length() != length) return nullptr;
    return YMake<YMediaSample>(type, buffer.get(), flags, attachments, time);
}

YSmartPtr<YMediaSample> YMediaSample::sampleWithBuffer(YMediaType* type, YMediaSampleBuffer* buffer, uint64_t flags,
                                                       const YDictionary* attachments, double time)
{
    return YMake<YMediaSample>(type, buffer, flags, attachments, time);
}

YSmartPtr<YString> YMediaSample::description() const
{
    YSmartPtr<YMutableString> text = YMutableString::stringWithFormat(
        "YMediaSample: %llu bytes, flags: %llu, ", (unsigned long long)length(), (unsigned long long)flags_);
    if (type_)
        text->appendString(type_->description().get());
    else
        text->appendCString("(null)", kYStringEncodingUTF8);
    return text;
}

// Reads through the virtual bytes and length, so whatever kind the source buffer is, the copy gets
// a plain one. A buffer that reports length 0, such as one over a pixel buffer, yields an empty
// copy. Null is returned when the new buffer cannot be allocated.
YSmartPtr<YObject> YMediaSample::mutableCopy() const
{
    YSmartPtr<YMediaSampleBuffer> buffer = YMake<YMediaSampleBuffer>(bytes(), length());
    if (buffer->length() != length()) return nullptr;
    YSmartPtr<YMutableMediaSample> copy = YMake<YMutableMediaSample>(buffer.get());
    copy->type_ = type_;
    copy->setTimeAndFlags(time_, flags_);
    return copy;
}

void* YMediaSample::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YObject::cast(name)) return base;
    // MDataCoding is a second base at its own offset, so the static cast must adjust the pointer
    // before it becomes a void pointer.
    if (name == MDataCoding::kClassName) return const_cast<MDataCoding*>(static_cast<const MDataCoding*>(this));
    return nullptr;
}

YSmartPtr<YDictionary> YMediaSample::attachments() const { return YSmartPtr<YDictionary>(attachments_.get()); }

const uint8_t* YMediaSample::bytes() const { return buffer_ ? buffer_->bytes() : nullptr; }

uint64_t YMediaSample::length() const { return buffer_ ? buffer_->length() : 0; }

YResult YMediaSample::encodeWithEncoder(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kYMediaSampleSource, encoder->encodeUInt32(uint32_t(flags_), 0));
    // Tests the mask, not just 0x8: with 0x10 alone the stored time is still written, because the
    // decoder expects field 1 whenever either bit is set.
    if (flags_ & kYMediaSampleTimedMask) Y_MEDIA_CHECK(kYMediaSampleSource, encoder->encodeDouble(time_, 1));
    // Written even when the payload is empty, since decoding fails without field 3.
    Y_MEDIA_CHECK(kYMediaSampleSource, encoder->encodeBytes(bytes(), length(), 3));
    if (attachments_ && attachments_->count() > 0) Y_MEDIA_CHECK(kYMediaSampleSource, encodeAttachments(encoder));
    return kYResultOK;
}

// Numbers the nested fields by pair: the first attachment takes fields 0 and 1, the second 2 and
// 3. The nested message joins the outer one only after the loop, so a key that is not a string
// fails before field 4 is written.
YResult YMediaSample::encodeAttachments(MDataEncoder* encoder) const
{
    YSmartPtr<MDataEncoder> nested = encoder->nestedEncoder();
    uint64_t pair = 0;
    YDictionaryIterator keys(attachments_.get());
    while (YSmartPtr<YObject> key = keys.next()) {
        const YString* name = YCastPtr<YString>(key.get());
        if (!name) return YMediaCodingFailure(kYMediaSampleSource, __LINE__, kYResultInvalidArguments);
        Y_MEDIA_CHECK(kYMediaSampleSource, nested->encodeString(name, 2 * pair));
        Y_MEDIA_CHECK(kYMediaSampleSource, nested->encodeObject(attachments_->objectForKey(key.get()).get(), 2 * pair + 1));
        ++pair;
    }
    Y_MEDIA_CHECK(kYMediaSampleSource, encoder->encodeNested(nested.get(), 4));
    return kYResultOK;
}

YResult YMediaSample::decodeWithDecoder(MDataDecoder* decoder)
{
    // Field 0 holds 32 bits, so the upper half of the 64-bit flags is zero after decoding.
    uint32_t flags = 0;
    Y_MEDIA_CHECK(kYMediaSampleSource, decoder->decodeUInt32(&flags, 0, 0));
    flags_ = flags;
    if (flags_ & kYMediaSampleTimedMask) Y_MEDIA_CHECK(kYMediaSampleSource, decoder->decodeDouble(&time_, 1, 0));
    Y_MEDIA_CHECK(kYMediaSampleSource, decodeBytes(decoder));
    // An absent field 4 is normal: the encoder leaves it out when there are no attachments.
    if (decoder->countOfField(4) > 0) Y_MEDIA_CHECK(kYMediaSampleSource, decodeAttachments(decoder));
    return kYResultOK;
}

// Both paths fill a local buffer and assign it to the sample only at the end, so a failure leaves
// the previous buffer in place.
YResult YMediaSample::decodeBytes(MDataDecoder* decoder)
{
    // The binary decoder copies the payload straight into the new buffer; another decoder
    // through a data object.
    if (YBinaryDecoder* binary = YCastPtr<YBinaryDecoder>(decoder->object())) {
        const int64_t length = binary->dataLengthOfField(3, 0);
        // A negative length is an error code from the decoder and is passed on unchanged. The
        // check must precede the casts to unsigned, which would turn it into a huge size.
        if (length < 0) return YResult(length);
        // The length is the field's claim: a payload cut short answers -10 before anything is
        // sized by it (a complete one answers -5 to this probe without a buffer).
        if (length > 0 && binary->decodeBytes(nullptr, uint64_t(length), 3, 0) == kYResultInsufficientData)
            return kYResultInsufficientData;
        // The null source leaves the bytes unset; the decode that follows writes them.
        YSmartPtr<YMediaSampleBuffer> buffer = YMake<YMediaSampleBuffer>(nullptr, uint64_t(length));
        if (buffer->length() != uint64_t(length)) return kYResultOverflow;
        const YResult result = binary->decodeBytes(buffer->mutableBytes(), uint64_t(length), 3, 0);
        if (result < 0) return result;
        buffer_ = buffer;
        return kYResultOK;
    }
    YSmartPtr<YData> data;
    const YResult result = decoder->decodeData(&data, 3, 0);
    if (result < 0) return result;
    if (!data) return kYResultInsufficientData;
    YSmartPtr<YMediaSampleBuffer> buffer = YMake<YMediaSampleBuffer>(data->bytes(), data->length());
    if (buffer->length() != data->length()) return kYResultOverflow;
    buffer_ = buffer;
    return kYResultOK;
}

// Adds the decoded pairs to the dictionary the sample already has, if any. Pairs stored before a
// failure stay.
YResult YMediaSample::decodeAttachments(MDataDecoder* decoder)
{
    YSmartPtr<MDataDecoder> nested;
    Y_MEDIA_CHECK(kYMediaSampleSource, decoder->decodeNested(&nested, 4, 0));
    if (!nested) return YMediaCodingFailure(kYMediaSampleSource, __LINE__, kYResultInsufficientData);
    // Integer division ignores an unpaired last field: a count of 5 gives 2 pairs.
    const uint64_t pairs = nested->fieldCount() / 2;
    for (uint64_t pair = 0; pair < pairs; ++pair) {
        YSmartPtr<YString> key;
        YSmartPtr<YObject> value;
        Y_MEDIA_CHECK(kYMediaSampleSource, nested->decodeString(&key, 2 * pair, 0));
        Y_MEDIA_CHECK(kYMediaSampleSource, nested->decodeObject(&value, 2 * pair + 1, 0));
        if (!key || !value) return YMediaCodingFailure(kYMediaSampleSource, __LINE__, kYResultFail);
        // Created with the first complete pair, so a nested message without pairs leaves the
        // attachments null.
        if (!attachments_) attachments_ = YMutableDictionary::dictionary();
        attachments_->setObjectForKey(value.get(), key.get());
    }
    return kYResultOK;
}
