#pragma once
// One unit of media between the stages of the media framework: a compressed or decoded picture
// or a block of sound. It pairs a media type with a buffer, a presentation time in seconds,
// flags and optional attachments (string keys). A sample is filled by one thread and only read
// after it is handed over.
//
// Flag 0x8 says the time is valid; 0x8 and 0x10 together are the timed mask that the coded form
// and the queues test; 0x40 marks a discontinuity. Other bits pass through untouched.
//
// Coded form (MDataCoding; the carrier sends the media type apart): field 0 the low 32 bits of
// the flags; field 1 the time, only when a timed bit is set; field 3 the bytes; field 4, when
// there are attachments, a nested message whose pair n is field 2n (key) and 2n + 1 (value).

#include "ZoduDideruz/BinaryCoder/MDataCoding.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YDictionary;
class YMediaSampleBuffer;
class YMediaType;
class YMutableDictionary;

class YMediaSample : public YObject, public MDataCoding {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // An empty sample to decode into: no type, no buffer, no time.
    YMediaSample();
    // Retains type and buffer; flag 0x8 is added when the time is 0 or more; the attachments,
    // when given, are copied.
    YMediaSample(YMediaType* type, YMediaSampleBuffer* buffer, uint64_t flags, const YDictionary* attachments,
                 double time);
    ~YMediaSample() override;

    // A new plain buffer holding a copy of the bytes.
    static YSmartPtr<YMediaSample> sampleWithBytes(YMediaType* type, const void* bytes, uint64_t length,
                                                   uint64_t flags, const YDictionary* attachments, double time);
    static YSmartPtr<YMediaSample> sampleWithBuffer(YMediaType* type, YMediaSampleBuffer* buffer, uint64_t flags,
                                                    const YDictionary* attachments, double time);

    YSmartPtr<YString> description() const override;
    // A YMutableMediaSample with the same type object, a copy of the bytes in a new plain buffer
    // and the same time and flags; the attachments are not copied.
    YSmartPtr<YObject> mutableCopy() const override;
    void* cast(YClassName name) const override;

    // Decoding fails with -9 for a missing field 0, 1 (when a timed bit is set) or 3; what was
    // read before stays.
    YResult encodeWithEncoder(MDataEncoder* encoder) override;
    YResult decodeWithDecoder(MDataDecoder* decoder) override;

    YMediaType* mediaType() const { return type_.get(); }
    YMediaSampleBuffer* buffer() const { return buffer_.get(); }
    uint64_t flags() const { return flags_; }
    YSmartPtr<YDictionary> attachments() const;
    // The time when flag 0x8 is set, else -1.0.
    double time() const { return (flags_ & kYMediaSampleTimeValid) ? time_ : -1.0; }

    // The buffer's bytes and length; a sample without a buffer has none.
    const uint8_t* bytes() const;
    uint64_t length() const;

protected:
    YSmartPtr<YMediaType> type_;
    double time_ = -1.0;
    uint64_t flags_ = 0;
    YSmartPtr<YMutableDictionary> attachments_;
    YSmartPtr<YMediaSampleBuffer> buffer_;

private:
    YResult encodeAttachments(MDataEncoder* encoder) const;
    YResult decodeAttachments(MDataDecoder* decoder);
    YResult decodeBytes(MDataDecoder* decoder);
};
