/*
 * Adds the setters to the media type. The number setters wrap their value in an object and all go
 * through setObjectAttribute, so the rule for replacing keys lives in one place. The format can
 * also be chosen from a platform code by a table search.
 */
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"

const YClassName YMutableMediaType::kClassName = "YMutableMediaType";

namespace {

// setFourCC's table, platform code to format.
struct FormatOfCode {
    int32_t code;
    int32_t format;
};
// The codes must stay unique, since the search stops at the first match. A format that is missing
// here cannot be set from a code, even where fourCC gives one for it.
constexpr FormatOfCode kFormatOfFourCC[] = {
    {1, kYMediaFormatPCM},
    {85, kYMediaFormatMP3},
    {YFourCharCode('N', 'V', '1', '2'), kYMediaFormatNV12},
    {YFourCharCode('Y', 'V', '1', '2'), kYMediaFormatYV12},
    {YFourCharCode('M', 'P', 'G', '4'), kYMediaFormatMPG4},
    {YFourCharCode('M', 'P', '4', 'A'), kYMediaFormatMP4A},
    {YFourCharCode('X', 'V', 'I', 'D'), kYMediaFormatXVID},
};

} // namespace

YMutableMediaType::YMutableMediaType(int32_t kind, int32_t format, const YDictionary* attributes)
    : YMediaType(kind, format, attributes)
{
}

YSmartPtr<YMutableMediaType> YMutableMediaType::mediaType(int32_t kind, int32_t format)
{
    return YMake<YMutableMediaType>(kind, format);
}

YSmartPtr<YMutableMediaType> YMutableMediaType::audioType(int32_t format) { return mediaType(kYMediaKindAudio, format); }

YSmartPtr<YMutableMediaType> YMutableMediaType::videoType(int32_t format) { return mediaType(kYMediaKindVideo, format); }

void* YMutableMediaType::cast(YClassName name) const
{
    // Answers for its own name first and leaves the others to the base class, so an object can be
    // cast to each class it derives from.
    if (name == kClassName) return self();
    return YMediaType::cast(name);
}

void YMutableMediaType::setIntAttribute(int64_t key, int32_t value)
{
    setObjectAttribute(key, YNumber::numberWithInt(value).get());
}

void YMutableMediaType::setLongAttribute(int64_t key, int64_t value)
{
    setObjectAttribute(key, YNumber::numberWithLongLong(value).get());
}

void YMutableMediaType::setDoubleAttribute(int64_t key, double value)
{
    setObjectAttribute(key, YNumber::numberWithDouble(value).get());
}

void YMutableMediaType::setObjectAttribute(int64_t key, YObject* value)
{
    YSmartPtr<YNumber> number = YNumber::numberWithLongLong(key);
    // Remove first, so the key object stored is the new one whatever the old key's kind was.
    attributes_->removeObjectForKey(number.get());
    // A null value stops after the removal, which is how an attribute is deleted.
    if (value) attributes_->setObjectForKey(value, number.get());
}

YResult YMutableMediaType::setFourCC(int32_t code)
{
    for (const FormatOfCode& entry : kFormatOfFourCC) {
        if (entry.code == code) {
            format_ = entry.format;
            return kYResultOK;
        }
    }
    // Reached only when no entry matched, so format_ still has its old value.
    return kYResultFail;
}
