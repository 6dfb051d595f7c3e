#pragma once
// The media type that producers build: a YMediaType with setters. Once handed on it is not
// changed any more.

#include "ZoduDideruz/Media/YMediaType.h"

#include "RizuDuvadudova/YResult.h"

class YMutableMediaType : public YMediaType {
    Y_DECLARE_CLASS_NAME()
public:
    YMutableMediaType() = default;
    // The attributes, when given, are copied into a new dictionary (the values are shared).
    YMutableMediaType(int32_t kind, int32_t format, const YDictionary* attributes = nullptr);

    static YSmartPtr<YMutableMediaType> mediaType(int32_t kind, int32_t format);
    static YSmartPtr<YMutableMediaType> audioType(int32_t format);
    static YSmartPtr<YMutableMediaType> videoType(int32_t format);

    void* cast(YClassName name) const override;

    void setFormat(int32_t format) { format_ = format; }
    // Each stores the value under the key, replacing an equal key; a null object removes it.
    void setIntAttribute(int64_t key, int32_t value);
    void setLongAttribute(int64_t key, int64_t value);
    void setDoubleAttribute(int64_t key, double value);
    void setObjectAttribute(int64_t key, YObject* value);
    // Sets the format from a platform code; 0, or -1 with the format unchanged for an unknown one.
    YResult setFourCC(int32_t code);
};
