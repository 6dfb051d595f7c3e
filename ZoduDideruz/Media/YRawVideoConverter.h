#pragma once
// Converts decoded pictures between planar YV12 (Y, then U and V at a quarter size each), packed
// 2VUY (U Y0 V Y1 per pixel pair) and RGB. Pitches are bytes per row; a chroma row of YV12 serves
// two picture rows. The whole-sample conversions lay the output out themselves.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YMediaSample;
class YMediaType;

class YRawVideoConverter : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YRawVideoConverter() = default;
    ~YRawVideoConverter() override;
    // The implementation registered under "YRawVideoConverter" (index 0) when there is one, else
    // this built-in converter.
    static YSmartPtr<YRawVideoConverter> create();
    void* cast(YClassName name) const override;
    void setPortable(bool portable) { portable_ = portable; }

    // Each output byte quadruple is U[k], Y[2k], V[k], Y[2k + 1]; the chroma rows advance after
    // every odd row.
    virtual void convertYV12To2vuy(int32_t width, int32_t height, const uint8_t* y, int32_t yPitch, const uint8_t* u,
                                   const uint8_t* v, int32_t chromaPitch, uint8_t* out, int32_t outPitch);
    // The inverse: each picture row writes its chroma into chroma row (row / 2), so the odd
    // row's chroma is kept.
    virtual void convert2vuyToYV12(const uint8_t* in, int32_t inPitch, int32_t width, int32_t height, uint8_t* base,
                                   int64_t yOffset, int32_t yPitch, int64_t uOffset, int64_t vOffset,
                                   int32_t chromaPitch);
    // Interleaved UV rows (height / 2 of them, width / 2 pairs each) into separate U and V planes.
    virtual void splitUVPlane(const uint8_t* uv, int32_t pitch, int32_t width, int32_t height, uint8_t* uOut,
                              uint8_t* vOut, int32_t outPitch);
    // YV12 planes at offsets from one base into contiguous pixels (width pixels per row). XRGB
    // and XBGR run vector code where the processor has it, with the same results as the plain
    // code that setPortable(true) keeps them to.
    virtual void convertYV12ToRGB565(const uint8_t* base, int32_t width, int32_t height, int64_t yOffset,
                                     int32_t yPitch, int64_t uOffset, int64_t vOffset, int32_t chromaPitch,
                                     uint16_t* out);
    virtual void convertYV12ToXRGB(const uint8_t* base, int32_t width, int32_t height, int64_t yOffset, int32_t yPitch,
                                   int64_t uOffset, int64_t vOffset, int32_t chromaPitch, uint32_t* out);
    virtual void convertYV12ToXBGR(const uint8_t* base, int32_t width, int32_t height, int64_t yOffset, int32_t yPitch,
                                   int64_t uOffset, int64_t vOffset, int32_t chromaPitch, uint32_t* out);

    // YV12 (300) gives a 2VUY (301) output type and 2VUY gives YV12; both types are kept. Null
    // (and nothing kept) for other formats.
    virtual YSmartPtr<YMediaType> setInputType(YMediaType* type);
    // Converts a picture by the input type's format into an untimed sample over a new buffer;
    // null for other formats and for a sample whose bytes do not hold the picture its type
    // describes.
    YSmartPtr<YMediaSample> convertSample(YMediaSample* sample);

    // The layout of a YV12 picture the converter writes: Y pitch width rounded up to 4, chroma
    // pitch width / 2 rounded up to 4, U after the Y plane, V after the U plane.
    struct YV12Layout {
        int64_t yPitch;
        int64_t uOffset;
        int64_t chromaPitch;
        int64_t vOffset;
        int64_t size;
    };
    static YV12Layout yv12Layout(int64_t width, int64_t height);

private:
    YSmartPtr<YMediaSample> convertYV12SampleTo2vuy(YMediaSample* sample);
    YSmartPtr<YMediaSample> convert2vuySampleToYV12(YMediaSample* sample);

    bool portable_ = false;
    YSmartPtr<YMediaType> inputType_;
    YSmartPtr<YMediaType> outputType_;
};
