#pragma once
// A filter over RGB565 (little-endian) pictures: setInputType asks configure for the output
// size and prepares an output sample of one such picture. Implementations override configure;
// the base passes the size through.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YMediaType;
class YMutableMediaSample;

class YVideoFilter : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YVideoFilter();
    ~YVideoFilter() override;
    void* cast(YClassName name) const override;

    // Stores the input size and reports the output size; the base reports the same, true.
    virtual bool configure(int32_t width, int32_t height, int32_t* outWidth, int32_t* outHeight);

    // The output type (video RGB565LE of the reported size), or null for another input or a
    // refused configuration (the previous output sample stays).
    YSmartPtr<YMediaType> setInputType(YMediaType* type);
    YSmartPtr<YMutableMediaSample> outputSample() const;

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }

protected:
    int32_t width_ = 0;
    int32_t height_ = 0;
    YSmartPtr<YMutableMediaSample> outputSample_;
};
