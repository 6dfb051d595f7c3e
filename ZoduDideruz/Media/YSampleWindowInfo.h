#pragma once
// The description of one remote window that travels with video (in HVP window lists). Its
// coded form is shared with the remote agent: field 0 identifier, 1 flag, 2 first value, 3 to 6
// the frame narrowed to floats, 7 second value, 8 the text (only when there is one). The two
// small values and the third value are kept but not coded.

#include "ZoduDideruz/BinaryCoder/MDataCoding.h"

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YRect.h"

#include <cstdint>

class YString;

class YSampleWindowInfo : public YObject, public MDataCoding {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    YSampleWindowInfo();
    YSampleWindowInfo(uint32_t windowID, bool flag, YRect frame, uint32_t firstValue, uint8_t smallValue1,
                      uint8_t smallValue2, uint32_t secondValue, uint32_t thirdValue, YString* text);
    ~YSampleWindowInfo() override;
    void* cast(YClassName name) const override;

    // Stops at the first failure and answers it. Decoding stores the frame even when one of its
    // fields fails (the parts not read are 0).
    YResult encodeWithEncoder(MDataEncoder* encoder) override;
    YResult decodeWithDecoder(MDataDecoder* decoder) override;

    uint32_t windowID() const { return windowID_; }
    bool flag() const { return flag_; }
    YRect frame() const { return frame_; }
    uint32_t firstValue() const { return firstValue_; }
    uint8_t smallValue1() const { return smallValue1_; }
    uint8_t smallValue2() const { return smallValue2_; }
    uint32_t secondValue() const { return secondValue_; }
    uint32_t thirdValue() const { return thirdValue_; }
    YString* text() const { return text_.get(); }

private:
    YResult decodeFrame(MDataDecoder* decoder);

    uint32_t windowID_ = 0;
    bool flag_ = false;
    YRect frame_;
    uint32_t firstValue_ = 0;
    uint8_t smallValue1_ = 0;
    uint8_t smallValue2_ = 0;
    uint32_t secondValue_ = 0;
    uint32_t thirdValue_ = 0;
    YSmartPtr<YString> text_;
};
