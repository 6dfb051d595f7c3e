/*
 * Describes a media stream by a kind, a format code and a dictionary of numbered attributes. The
 * typed getters share one borrowed lookup, and the size and comparison methods draw on the same
 * dictionary. For transport the attributes become a nested record in which the attribute's number
 * is the field number, so keys have to be non-negative integers; decoding rebuilds the dictionary
 * from that record. Names and platform codes come from static tables searched from the front, with
 * null or -1 for a code that has no row.
 */
#include "ZoduDideruz/Media/YMediaType.h"

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"
#include "ZoduDideruz/Media/YMediaCodingFailure.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionaryIterator.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

const YClassName YMediaType::kClassName = "YMediaType";

namespace {

// Goes with the line number into a reported coding failure, to tell where it arose.
constexpr const char* kYMediaTypeSource = "ZoduDideruz/Media/YMediaType";

// One row of either name table. The code is 64 bits wide because attribute keys are, and format
// codes fit in it too.
struct Name {
    int64_t code;
    const char* text;
};

// The codes have gaps, so they cannot serve as indexes: 302 and 303 have no row and give no name.
constexpr Name kFormatNames[] = {
    {100, "kYMediaTypeRGB565BE"},   {101, "kYMediaTypeRGB565LE"},
    {102, "kYMediaTypeRGB555BE"},   {103, "kYMediaTypeRGB555LE"},
    {200, "kYMediaTypeARGB"},       {201, "kYMediaTypeRGBA"},
    {202, "kYMediaTypeRGB24"},      {300, "kYMediaTypeYV12"},
    {301, "kYMediaType2VUY"},       {304, "kYMediaTypeNV12"},
    {400, "kYMediaTypeH264"},       {401, "kYMediaTypeJPEG"},
    {402, "kYMediaTypeMPG4"},       {403, "kYMediaTypeXVID"},
    {404, "kYMediaTypeMSMPEG4V3"},  {405, "kYMediaTypeCinepak"},
    {406, "kYMediaTypeMPEG2Video"}, {407, "kYMediaTypeSVQ3"},
    {409, "kYMediaTypeRFBDiff"},    {410, "kYMediaTypeAVCC"},
    {414, "kYMediaTypeFormatYVS"},  {416, "kYMediaTypeFormatHVPProgressive"},
    {418, "kYMediaTypeHEVC"},       {1000, "kYMediaTypePCM"},
    {1001, "kYMediaTypePCM_U8"},    {1101, "kYMediaTypeMP2"},
    {1102, "kYMediaTypeMP3"},       {1103, "kYMediaTypeMP4A"},
    {1104, "kYMediaTypeADTS"},      {1105, "kYMediaTypeQDM2"},
    {1106, "kYMediaTypeOpus"},
};

// Row and code agree up to 11, but 12 has no row, so this table has to be searched as well.
constexpr Name kAttributeNames[] = {
    {0, "kYMediaTypeFrameRate"},
    {1, "kYMediaTypeWidth"},
    {2, "kYMediaTypeHeight"},
    {3, "kYMediaTypeAspectWidth"},
    {4, "kYMediaTypeAspectHeight"},
    {5, "kYMediaTypeScale"},
    {6, "kYMediaTypeYOffset"},
    {7, "kYMediaTypeYPitch"},
    {8, "kYMediaTypeUOffset"},
    {9, "kYMediaTypeUPitch"},
    {10, "kYMediaTypeVOffset"},
    {11, "kYMediaTypeVPitch"},
    {13, "kYMediaTypeUVPitch"},
    {14, "kYMediaTypePitch"},
    {15, "kYMediaTypeSize"},
    {16, "kYMediaTypeExtraDataAnnexB"},
    {17, "kYMediaTypeExtraDataAVCC"},
    {18, "kYMediaTypeSampleRate"},
    {19, "kYMediaTypeChannels"},
    {20, "kYMediaTypeDepthBits"},
    {21, "kYMediaTypeBlockAlign"},
    {22, "kYMediaTypeAvgBytesPerSec"},
    {23, "kYMediaTypeOSTypeInternalDescriptionData"},
};

// The array length is deduced from the table, so a new row needs no count kept elsewhere.
template <size_t N> YSmartPtr<YString> nameIn(const Name (&table)[N], int64_t code)
{
    for (const Name& name : table)
        if (name.code == code) return YString::stringWithUTF8String(name.text);
    return nullptr;
}

// Platform codes of formats, one table each way: the two are not inverses of each other.
struct CodePair {
    int32_t format;
    int32_t code;
};
// RGB565LE has the real code 0, so a lookup cannot use 0 to say that a format is missing; fourCC()
// uses -1.
constexpr CodePair kFourCCOfFormat[] = {
    {kYMediaFormatRGB565LE, 0},
    {kYMediaFormatYV12, YFourCharCode('Y', 'V', '1', '2')},
    {kYMediaFormatMPG4, YFourCharCode('M', 'P', 'G', '4')},
    {kYMediaFormatXVID, YFourCharCode('X', 'V', 'I', 'D')},
    {kYMediaFormatPCM, 1},
    {kYMediaFormatMP3, 85},
};

// False means that the object is not a number. The output is then left as it was, so callers set
// it beforehand.
bool integerValue(const YObject* value, int64_t* out)
{
    const YNumber* number = YCastPtr<YNumber>(value);
    if (!number) return false;
    *out = number->longValue();
    return true;
}

} // namespace

YMediaType::YMediaType() : attributes_(YMutableDictionary::dictionary()) {}

YMediaType::YMediaType(int32_t kind, int32_t format)
    : kind_(kind), format_(format), attributes_(YMutableDictionary::dictionary())
{
}

// Copies the caller's dictionary, so later changes there do not reach this type. Null becomes an
// empty dictionary, which lets the methods use attributes_ without a null check.
YMediaType::YMediaType(int32_t kind, int32_t format, const YDictionary* attributes)
    : kind_(kind), format_(format),
      attributes_(attributes ? YMutableDictionary::dictionaryWithDictionary(attributes)
                             : YMutableDictionary::dictionary())
{
}

YMediaType::~YMediaType() = default;

YSmartPtr<YMediaType> YMediaType::audioType(int32_t format) { return YMake<YMediaType>(kYMediaKindAudio, format); }

YSmartPtr<YMediaType> YMediaType::videoType(int32_t format) { return YMake<YMediaType>(kYMediaKindVideo, format); }

YSmartPtr<YMediaType> YMediaType::pcmType(int32_t channels, int32_t sampleRate, int32_t depthBits)
{
    // The attributes are gathered on a mutable type, which has the setters, and then copied into
    // the plain type that is returned.
    YSmartPtr<YMutableMediaType> type = YMutableMediaType::audioType(kYMediaFormatPCM);
    type->setIntAttribute(kYMediaAttributeChannels, channels);
    type->setIntAttribute(kYMediaAttributeSampleRate, sampleRate);
    type->setIntAttribute(kYMediaAttributeDepthBits, depthBits);
    return YSmartPtr<YMediaType>(new YMediaType(kYMediaKindAudio, kYMediaFormatPCM, type->attributes()));
}

// The strictest of the three comparisons: the attributes must agree in full. A PCM type with an
// added block size differs from the same type without it, though isCompatible accepts that pair.
bool YMediaType::isEqual(const YObject* other) const
{
    if (!other) return false;
    if (other == this) return true;
    const YMediaType* type = YCastPtr<YMediaType>(other);
    if (!type) return false;
    return kind_ == type->kind_ && format_ == type->format_ && attributes_->isEqual(type->attributes_.get());
}

YSmartPtr<YString> YMediaType::description() const
{
    YSmartPtr<YMutableString> text = YMutableString::stringWithCString("YMediaType: ", kYStringEncodingUTF8);
    if (kind_ == kYMediaKindAudio) text->appendCString("audio", kYStringEncodingUTF8);
    if (kind_ == kYMediaKindVideo) text->appendCString("video", kYStringEncodingUTF8);
    text->appendCString(" ", kYStringEncodingUTF8);
    text->appendString(formatName(format_).get());
    text->appendCString(" \n", kYStringEncodingUTF8);
    YDictionaryIterator keys(attributes_.get());
    while (YSmartPtr<YObject> key = keys.next()) {
        int64_t number = 0;
        if (integerValue(key.get(), &number)) text->appendString(attributeName(number).get());
        text->appendCString(": ", kYStringEncodingUTF8);
        YObject* value = attributes_->objectForKey(key.get()).get();
        if (value) text->appendString(value->description().get());
        text->appendCString("\n", kYStringEncodingUTF8);
    }
    text->appendCString(">", kYStringEncodingUTF8);
    return text;
}

YSmartPtr<YObject> YMediaType::mutableCopy() const { return YMake<YMutableMediaType>(kind_, format_, attributes_.get()); }

void* YMediaType::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YObject::cast(name)) return base;
    // MDataCoding is another base with its own address inside the object, so the pointer is
    // converted to it before it becomes void*.
    if (name == MDataCoding::kClassName) return const_cast<MDataCoding*>(static_cast<const MDataCoding*>(this));
    return nullptr;
}

// Writes kind, format and attributes as fields 0, 1 and 2. An attribute with key 18 and value
// 48000 becomes field 18 of the nested record, which goes into the outer one once all attributes
// are in it.
YResult YMediaType::encodeWithEncoder(MDataEncoder* encoder)
{
    Y_MEDIA_CHECK(kYMediaTypeSource, encoder->encodeUInt8(uint8_t(kind_), 0));
    Y_MEDIA_CHECK(kYMediaTypeSource, encoder->encodeUInt32(uint32_t(format_), 1));
    YSmartPtr<MDataEncoder> nested = encoder->nestedEncoder();
    YDictionaryIterator keys(attributes_.get());
    while (YSmartPtr<YObject> key = keys.next()) {
        int64_t field = 0;
        // Keys turn into unsigned field numbers, so a key that is negative or no number cannot be
        // sent. Fields 0 and 1 are already written when this fails.
        if (!integerValue(key.get(), &field) || field < 0)
            return YMediaCodingFailure(kYMediaTypeSource, __LINE__, kYResultInvalidArguments);
        Y_MEDIA_CHECK(kYMediaTypeSource, nested->encodeObject(attributes_->objectForKey(key.get()).get(), uint64_t(field)));
    }
    Y_MEDIA_CHECK(kYMediaTypeSource, encoder->encodeNested(nested.get(), 2));
    return kYResultOK;
}

// Changes the object in steps: kind_ and format_ as soon as each is read, attributes_ after all of
// them have been decoded. A failure among the attributes leaves the new kind and format beside the
// old attributes, so a caller must not take the type as unchanged after an error.
YResult YMediaType::decodeWithDecoder(MDataDecoder* decoder)
{
    uint8_t kind = 0;
    Y_MEDIA_CHECK(kYMediaTypeSource, decoder->decodeUInt8(&kind, 0, 0));
    kind_ = kind;
    uint32_t format = 0;
    Y_MEDIA_CHECK(kYMediaTypeSource, decoder->decodeUInt32(&format, 1, 0));
    // Undoes the cast made when encoding, so a negative code comes back as it went: -1 travels as
    // 4294967295.
    format_ = int32_t(format);
    YSmartPtr<MDataDecoder> nested;
    Y_MEDIA_CHECK(kYMediaTypeSource, decoder->decodeNested(&nested, 2, 0));
    if (!nested) return YMediaCodingFailure(kYMediaTypeSource, __LINE__, kYResultInsufficientData);
    YSmartPtr<YMutableDictionary> attributes = YMutableDictionary::dictionary();
    const uint64_t count = nested->fieldCount();
    for (uint64_t index = 0; index < count; ++index) {
        const uint64_t field = nested->fieldNumberAtIndex(index);
        // A field number may occur more than once, and decodeObject has to be told which one is
        // meant. With the numbers 1, 18, 18 the last has occurrence 1, and its value replaces the
        // earlier one under the same key.
        uint64_t occurrence = 0;
        for (uint64_t earlier = 0; earlier < index; ++earlier)
            if (nested->fieldNumberAtIndex(earlier) == field) ++occurrence;
        YSmartPtr<YObject> value;
        Y_MEDIA_CHECK(kYMediaTypeSource, nested->decodeObject(&value, field, occurrence));
        if (!value) return YMediaCodingFailure(kYMediaTypeSource, __LINE__, kYResultFail);
        // The key is built the same way as in borrowedAttribute, so the getters find the decoded
        // values.
        attributes->setObjectForKey(value.get(), YNumber::numberWithLongLong(int64_t(field)).get());
    }
    attributes_ = attributes;
    return kYResultOK;
}

// Borrowed: the dictionary belongs to this type, and a successful decode puts another in its
// place.
const YDictionary* YMediaType::attributes() const { return attributes_.get(); }

// Null for an absent key. The pointer is good for as long as attributes_ holds the value, so the
// getters that return objects wrap it in a smart pointer.
YObject* YMediaType::borrowedAttribute(int64_t key) const
{
    // The dictionary holds the value, so the reference taken here can go at once.
    return attributes_->objectForKey(YNumber::numberWithLongLong(key).get()).get();
}

bool YMediaType::hasAttribute(int64_t key) const { return borrowedAttribute(key) != nullptr; }

// An absent key and a value that is no number both give 0, as in the two getters below;
// hasAttribute tells an absent key from a stored 0.
int32_t YMediaType::intAttribute(int64_t key) const
{
    const YNumber* number = YCastPtr<YNumber>(borrowedAttribute(key));
    return number ? number->intValue() : 0;
}

int64_t YMediaType::longAttribute(int64_t key) const
{
    const YNumber* number = YCastPtr<YNumber>(borrowedAttribute(key));
    return number ? number->longValue() : 0;
}

double YMediaType::doubleAttribute(int64_t key) const
{
    const YNumber* number = YCastPtr<YNumber>(borrowedAttribute(key));
    return number ? number->doubleValue() : 0.0;
}

// A value of another class gives null, just as an absent one does.
YSmartPtr<YData> YMediaType::dataAttribute(int64_t key) const { return YCast<YData>(borrowedAttribute(key)); }

YSmartPtr<YString> YMediaType::stringAttribute(int64_t key) const { return YCast<YString>(borrowedAttribute(key)); }

YSmartPtr<YObject> YMediaType::objectAttribute(int64_t key) const { return YSmartPtr<YObject>(borrowedAttribute(key)); }

// The bytes of one picture or, for PCM without a size attribute, of one second of sound. -1 means
// that the kind and format have no rule here or that a needed attribute is missing.
int64_t YMediaType::frameSize() const
{
    auto all = [this](std::initializer_list<int64_t> keys) {
        for (int64_t key : keys)
            if (!hasAttribute(key)) return false;
        return true;
    };
    if (kind_ == kYMediaKindVideo && format_ == kYMediaFormatYV12) {
        if (hasAttribute(kYMediaAttributeSize)) return longAttribute(kYMediaAttributeSize);
        // All five attributes must be present, but the U offset alone decides the result: 307200
        // gives 307200 + 153600 = 460800.
        if (all({kYMediaAttributeWidth, kYMediaAttributeHeight, kYMediaAttributeYOffset, kYMediaAttributeUOffset,
                 kYMediaAttributeVOffset})) {
            const int64_t u = longAttribute(kYMediaAttributeUOffset);
            return u + u / 2;
        }
    } else if (kind_ == kYMediaKindVideo && format_ == kYMediaFormatRGB565LE) {
        // The size attribute is not consulted for this format; 64 by 32 pixels give 4096.
        if (all({kYMediaAttributeWidth, kYMediaAttributeHeight}))
            return longAttribute(kYMediaAttributeWidth) * longAttribute(kYMediaAttributeHeight) * 2;
    } else if (kind_ == kYMediaKindAudio && format_ == kYMediaFormatPCM) {
        if (hasAttribute(kYMediaAttributeSize)) return longAttribute(kYMediaAttributeSize);
        // Stereo 16-bit sound at 48000 Hz gives 48000 * 2 * (16 / 8) = 192000.
        if (all({kYMediaAttributeSampleRate, kYMediaAttributeChannels, kYMediaAttributeDepthBits}))
            return longAttribute(kYMediaAttributeSampleRate) * longAttribute(kYMediaAttributeChannels) *
                   (longAttribute(kYMediaAttributeDepthBits) / 8);
    }
    return -1;
}

int32_t YMediaType::fourCC() const
{
    for (const CodePair& pair : kFourCCOfFormat)
        if (pair.format == format_) return pair.code;
    return -1;
}

// For formats other than PCM the same kind and format are enough. PCM also needs equal rate,
// channels and depth, and one that is missing on either side, or on both, counts as a mismatch.
// Further attributes, such as the block size, play no part.
bool YMediaType::isCompatible(const YMediaType* other) const
{
    if (!other || kind_ != other->kind_ || format_ != other->format_) return false;
    if (format_ != kYMediaFormatPCM) return true;
    for (int64_t key : {kYMediaAttributeSampleRate, kYMediaAttributeChannels, kYMediaAttributeDepthBits}) {
        const YObject* mine = borrowedAttribute(key);
        const YObject* theirs = other->borrowedAttribute(key);
        if (!mine || !theirs || !mine->isEqual(theirs)) return false;
    }
    return true;
}

// A one-way test: each attribute of the pattern must be here with an equal value, while extra ones
// here do not matter. A pattern with just 2 channels matches a type with 2 channels at 48000 Hz,
// but not the other way round. A pattern without attributes matches on kind and format alone.
bool YMediaType::matches(const YMediaType* pattern) const
{
    if (!pattern || kind_ != pattern->kind_ || format_ != pattern->format_) return false;
    YDictionaryIterator keys(pattern->attributes_.get());
    while (YSmartPtr<YObject> key = keys.next()) {
        YSmartPtr<YObject> mine = attributes_->objectForKey(key.get());
        if (!mine || !mine->isEqual(pattern->attributes_->objectForKey(key.get()).get())) return false;
    }
    return true;
}

YSmartPtr<YString> YMediaType::formatName(int32_t code) { return nameIn(kFormatNames, code); }

YSmartPtr<YString> YMediaType::attributeName(int64_t key) { return nameIn(kAttributeNames, key); }
