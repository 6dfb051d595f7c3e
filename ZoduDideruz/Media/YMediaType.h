#pragma once
// What the bytes of a media sample mean: kind (audio or video), format code and numbered
// attributes (size, strides, sample rate, channels, codec configuration). Immutable by
// convention; producers build a YMutableMediaType for every change of format, so a type is
// handed between threads without a lock.
//
// Attribute keys are numbers matched by value whatever their integer kind; values are numbers or
// data. The coded form (MDataCoding) travels inside HVP video messages.

#include "ZoduDideruz/BinaryCoder/MDataCoding.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YData;
class YDictionary;
class YMutableDictionary;
class YString;

class YMediaType : public YObject, public MDataCoding {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // Kind 0, format 0, no attributes.
    YMediaType();
    YMediaType(int32_t kind, int32_t format);
    ~YMediaType() override;

    static YSmartPtr<YMediaType> audioType(int32_t format);
    static YSmartPtr<YMediaType> videoType(int32_t format);
    // Audio PCM (1000) with channels, sample rate and bits per sample set.
    static YSmartPtr<YMediaType> pcmType(int32_t channels, int32_t sampleRate, int32_t depthBits);

    // Same kind, format and attributes (values equal by their own isEqual).
    bool isEqual(const YObject* other) const override;
    YSmartPtr<YString> description() const override;
    // A new independent YMutableMediaType (copy answers null: the type is not copied).
    YSmartPtr<YObject> mutableCopy() const override;
    void* cast(YClassName name) const override;

    // Field 0 kind (u8), field 1 format (u32), field 2 the attributes as a nested message whose
    // field numbers are the keys. Decoding fails with -9 when a field is missing; the attributes
    // are replaced only when every one was read.
    YResult encodeWithEncoder(MDataEncoder* encoder) override;
    YResult decodeWithDecoder(MDataDecoder* decoder) override;

    int32_t kind() const { return kind_; }
    int32_t format() const { return format_; }
    const YDictionary* attributes() const;

    // Missing attributes read as 0, 0.0 or null.
    bool hasAttribute(int64_t key) const;
    int32_t intAttribute(int64_t key) const;
    int64_t longAttribute(int64_t key) const;
    double doubleAttribute(int64_t key) const;
    YSmartPtr<YData> dataAttribute(int64_t key) const;
    YSmartPtr<YString> stringAttribute(int64_t key) const;
    YSmartPtr<YObject> objectAttribute(int64_t key) const;

    // Bytes of one picture (video YV12 and RGB565LE) or of one second of sound (audio PCM);
    // attribute 15 wins where it is set. -1 when it cannot be worked out.
    int64_t frameSize() const;
    // The platform (Windows FOURCC-style) code of the format, -1 when there is none.
    int32_t fourCC() const;
    // Same kind and format; for PCM also equal sample rate, channels and bits on both sides.
    bool isCompatible(const YMediaType* other) const;
    // Same kind and format, and every attribute of the pattern present here with an equal value.
    bool matches(const YMediaType* pattern) const;

    // The name constant's text, or null for a code or key without a name.
    static YSmartPtr<YString> formatName(int32_t code);
    static YSmartPtr<YString> attributeName(int64_t key);

protected:
    YMediaType(int32_t kind, int32_t format, const YDictionary* attributes);
    YObject* borrowedAttribute(int64_t key) const;

    int32_t kind_ = 0;
    int32_t format_ = 0;
    YSmartPtr<YMutableDictionary> attributes_;
};
