#pragma once
// Splits a container into its streams; implementations list the stream types they found.

#include "RizuDuvadudova/YObject.h"

class YArray;
class YMediaType;

class YMediaDemuxer : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // The stream types found (YArray of YMediaType).
    virtual YSmartPtr<YArray> mediaTypes() const = 0;

    // The first audio (video) type of mediaTypes, null when there is none.
    YSmartPtr<YMediaType> audioType() const;
    YSmartPtr<YMediaType> videoType() const;

protected:
    YMediaDemuxer() = default;

private:
    YSmartPtr<YMediaType> firstOfKind(int32_t kind) const;
};
