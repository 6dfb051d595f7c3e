#pragma once
// The platform's coded sample buffer: a block buffer of one or more byte ranges, a format
// description, a presentation time and whether the frame is a sync (key) frame.

#include "ZoduDideruz/Media/Platform/Linux/YCMTime.h"

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <vector>

class YCMFormatDescription;
class YData;

class YCMSampleBuffer : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YCMSampleBuffer(YCMFormatDescription* description, YCMTime time, bool keyFrame);
    ~YCMSampleBuffer() override;
    void* cast(YClassName name) const override;

    void appendRange(YData* bytes);
    // The block buffer's total length.
    uint64_t dataLength() const;
    // CMBlockBufferGetDataPointer: the bytes from the offset to the end of the range that holds
    // it; -1 past the end.
    YResult dataPointer(uint64_t offset, const uint8_t** bytes, uint64_t* length) const;

    YCMFormatDescription* formatDescription() const { return description_.get(); }
    YCMTime presentationTime() const { return time_; }
    bool isKeyFrame() const { return keyFrame_; }

private:
    YSmartPtr<YCMFormatDescription> description_;
    YCMTime time_;
    bool keyFrame_;
    std::vector<YSmartPtr<YData>> ranges_;
};
