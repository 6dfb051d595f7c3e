#pragma once
// The list of remote windows carried by the HVP video channel: field 0 repeated, one nested
// window record per window in order. An empty list cannot be coded (-1); decoding replaces the
// windows only when every one decoded.

#include "ZoduDideruz/BinaryCoder/MDataCoding.h"

#include "RizuDuvadudova/YObject.h"

class YArray;
class YMutableArray;

class YSampleWindowList : public YObject, public MDataCoding {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    YSampleWindowList();
    // Keeps a mutable copy of the array (of YSampleWindowInfo).
    explicit YSampleWindowList(const YArray* windows);
    ~YSampleWindowList() override;
    void* cast(YClassName name) const override;

    YResult encodeWithEncoder(MDataEncoder* encoder) override;
    YResult decodeWithDecoder(MDataDecoder* decoder) override;

    // Null in an empty list.
    YMutableArray* windows() const { return windows_.get(); }

private:
    YSmartPtr<YMutableArray> windows_;
};
