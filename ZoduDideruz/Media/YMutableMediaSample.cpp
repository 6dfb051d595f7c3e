/*
 * Implements the sample that producers fill. The constructor makes sure there is a buffer, which
 * setLength relies on, while the type and the attachments may stay null and are checked before
 * use.
 */
#include "ZoduDideruz/Media/YMutableMediaSample.h"

#include "ZoduDideruz/Media/YMediaSampleBuffer.h"
#include "ZoduDideruz/Media/YMediaType.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YMutableString.h"
#include "RizuDuvadudova/YString.h"

const YClassName YMutableMediaSample::kClassName = "YMutableMediaSample";

YMutableMediaSample::YMutableMediaSample(YMediaSampleBuffer* buffer)
{
    buffer_ = buffer ? YSmartPtr<YMediaSampleBuffer>(buffer) : YMake<YMediaSampleBuffer>();
}

YSmartPtr<YMutableMediaSample> YMutableMediaSample::sampleWithType(YMediaType* type, YMediaSampleBuffer* buffer,
                                                                   uint64_t flags, double time)
{
    YSmartPtr<YMutableMediaSample> sample = YMake<YMutableMediaSample>(buffer);
    sample->type_ = type;
    // The valid bit follows the time, whatever the caller passed: flags 0x8 with time -1 are
    // stored as 0, and flags 0 with time 0 as 0x8.
    sample->setTimeAndFlags(time, time >= 0 ? flags | kYMediaSampleTimeValid : flags & ~kYMediaSampleTimeValid);
    return sample;
}

YSmartPtr<YString> YMutableMediaSample::description() const
{
    YSmartPtr<YMutableString> text =
        YMutableString::stringWithFormat("YMutableMediaSample %llu ", (unsigned long long)length());
    if (type_)
        text->appendString(type_->description().get());
    else
        text->appendCString("(null)", kYStringEncodingUTF8);
    // The dictionary exists only after the first attachment, so a sample without one prints no
    // count.
    if (attachments_) text->appendFormat(" attch: %lld", (long long)attachments_->count());
    return text;
}

void* YMutableMediaSample::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YMediaSample::cast(name);
}

YResult YMutableMediaSample::setLength(uint64_t length) { return buffer_->setLength(length); }

void YMutableMediaSample::setAttachment(YString* key, YObject* value)
{
    // A null key or value is ignored; unlike the media type's setter, a null value does not remove
    // an entry.
    if (!key || !value) return;
    if (!attachments_) attachments_ = YMutableDictionary::dictionary();
    attachments_->setObjectForKey(value, key);
}
