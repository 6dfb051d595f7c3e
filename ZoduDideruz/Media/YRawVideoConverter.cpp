/*
 * Turns YV12 pictures into 2VUY or RGB pixels and 2VUY back into YV12, at two levels. The plane
 * functions take raw pointers and pitches and check no lengths, so their callers answer for the
 * memory. convertSample needs an earlier setInputType to choose the direction; it reads size and
 * pitches from the sample's type, checks that the planes fit, makes a zeroed buffer and calls the
 * matching plane function. The RGB functions share one row loop and differ in how they pack a
 * pixel and whether vector code does the start of each row.
 */
#include "ZoduDideruz/Media/YRawVideoConverter.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaSampleBuffer.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"
#include "ZoduDideruz/Media/YRawVideoRGBRows.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <algorithm>
#include <vector>

namespace {

// 8.8 fixed point of the conversion, clamped below at 0 and at full scale above.
struct RawVideoRGB {
    // Full scale is 0xFFFF, so the upper byte of a channel is its 8-bit value: 56064 >> 8 is 219.
    int32_t r;
    int32_t g;
    int32_t b;
};

inline int32_t rawVideoClamp(int32_t value)
{
    // The packers rely on this range: a negative value or one above 0xFFFF would spill into the
    // bits of the neighbouring channels.
    return std::clamp(value, 0, 0xFFFF);
}

// The chroma terms of one chroma row, one per pixel, so that the pixel loop is a plain loop over
// the row that the compiler turns into vector code.
struct RawVideoChromaTerms {
    std::vector<int32_t> red, green, blue;
    explicit RawVideoChromaTerms(int32_t width) : red(size_t(width)), green(size_t(width)), blue(size_t(width)) {}
    void fill(const uint8_t* u, const uint8_t* v, int32_t from, int32_t width)
    {
        // Entries below from stay unset, since the vector code has done those pixels. An odd width
        // needs the chroma byte of its last half pair: at width 5, x = 4 reads u[2], so a chroma
        // row must hold (width + 1) / 2 bytes.
        for (int32_t x = from; x < width; ++x) {
            const int32_t cb = u[x / 2] - 128;
            const int32_t cr = v[x / 2] - 128;
            // The factors carry the same scale of 256 as the luma: 292 / 256 is about 1.14.
            red[size_t(x)] = 292 * cr;
            green[size_t(x)] = -100 * cb - 148 * cr;
            blue[size_t(x)] = 519 * cb;
        }
    }
};

// Runs the per-pixel formula over a YV12 picture and stores each pixel through pack. The vector
// form (when there is one) does the leading pixels of each row, the same number on every row.
template <class Pixel, class Pack>
void rawVideoYV12ToRGB(const uint8_t* base, int32_t width, int32_t height, int64_t yOffset, int32_t yPitch,
                       int64_t uOffset, int64_t vOffset, int32_t chromaPitch, Pixel* out, Pack pack,
                       int32_t (*vector)(const uint8_t*, const uint8_t*, const uint8_t*, int32_t, Pixel*) = nullptr)
{
    // A negative width would turn into a huge size_t when the term vectors are made.
    if (width <= 0) return;
    RawVideoChromaTerms terms(width);
    const int32_t* __restrict red = terms.red.data();
    const int32_t* __restrict green = terms.green.data();
    const int32_t* __restrict blue = terms.blue.data();
    int32_t done = 0;
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* u = base + uOffset + int64_t(row / 2) * chromaPitch;
        const uint8_t* v = base + vOffset + int64_t(row / 2) * chromaPitch;
        // The __restrict pointers promise that the output line overlaps neither the luma row nor
        // the terms, so a picture cannot be converted in place.
        const uint8_t* __restrict y = base + yOffset + int64_t(row) * yPitch;
        Pixel* __restrict line = out + int64_t(row) * width;
        if (vector) done = vector(y, u, v, width, line);
        // The odd row shares the chroma row above it and reuses its terms. That works only while
        // done is the same on both rows: a smaller count on the odd row would read terms that were
        // not filled for this pair of rows.
        if (row % 2 == 0) terms.fill(u, v, done, width);
        for (int32_t x = done; x < width; ++x) {
            // This is 256 * (y - 16). Neutral chroma of 128 adds nothing, so luma 16 gives 0 and
            // luma 235 gives 56064. Luma 235 with v = 255 gives red 56064 + 292 * 127 = 93148,
            // which is clamped to 65535.
            const int32_t luma = 256 * y[x] - 4096;
            line[x] = pack(RawVideoRGB{rawVideoClamp(luma + red[x]), rawVideoClamp(luma + green[x]),
                                       rawVideoClamp(luma + blue[x])});
        }
    }
}

// Fixes the flag so that the function has the signature rawVideoYV12ToRGB expects of its vector
// argument; the XBGR form passes true instead.
int32_t rawVideoXRGBRows(const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width, uint32_t* out)
{
    return rawVideoRGBRowsVector(y, u, v, width, false, out);
}

int32_t rawVideoXBGRRows(const uint8_t* y, const uint8_t* u, const uint8_t* v, int32_t width, uint32_t* out)
{
    return rawVideoRGBRowsVector(y, u, v, width, true, out);
}

inline int64_t rawVideoRoundUp(int64_t value, int64_t multiple)
{
    return (value + multiple - 1) / multiple * multiple;
}

// Whether a plane of rows rows of rowBytes each, pitch apart, lies inside length bytes.
bool rawVideoPlaneFits(int64_t offset, int64_t pitch, int64_t rows, int64_t rowBytes, uint64_t length)
{
    // No rows fit at any offset from 0 up. Otherwise a pitch below the row is refused, which also
    // turns away negative pitches. The last row needs only its own bytes, not a full pitch: offset
    // 156, pitch 12 and 3 rows of 9 bytes end at 156 + 24 + 9 = 189.
    if (offset < 0 || pitch < rowBytes || rows <= 0) return rows == 0 && offset >= 0;
    return uint64_t(offset + (rows - 1) * pitch + rowBytes) <= length;
}

} // namespace

const YClassName YRawVideoConverter::kClassName = "YRawVideoConverter";

YRawVideoConverter::~YRawVideoConverter() = default;

YSmartPtr<YRawVideoConverter> YRawVideoConverter::create()
{
    YSmartPtr<YRawVideoConverter> registered =
        YCast<YRawVideoConverter>(YClassFactory::sharedFactory()->createInstance(true, kClassName, 0).get());
    // An empty result of the lookup and cast leads to the built-in class.
    if (registered) return registered;
    return YMake<YRawVideoConverter>();
}

void* YRawVideoConverter::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YRawVideoConverter::convertYV12To2vuy(int32_t width, int32_t height, const uint8_t* y, int32_t yPitch,
                                           const uint8_t* u, const uint8_t* v, int32_t chromaPitch, uint8_t* out,
                                           int32_t outPitch)
{
    // The last column of an odd width belongs to no pair and is neither read nor written: width 5
    // gives 2 pairs, so 8 output bytes per row.
    const int32_t pairs = width / 2;
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* line = out + int64_t(row) * outPitch;
        for (int32_t k = 0; k < pairs; ++k) {
            line[4 * k] = u[k];
            line[4 * k + 1] = y[2 * k];
            line[4 * k + 2] = v[k];
            line[4 * k + 3] = y[2 * k + 1];
        }
        y += yPitch;
        if (row & 1) {
            u += chromaPitch;
            v += chromaPitch;
        }
    }
}

void YRawVideoConverter::convert2vuyToYV12(const uint8_t* in, int32_t inPitch, int32_t width, int32_t height,
                                           uint8_t* base, int64_t yOffset, int32_t yPitch, int64_t uOffset,
                                           int64_t vOffset, int32_t chromaPitch)
{
    const int32_t pairs = width / 2;
    // Going top down lets the lower row of a pair overwrite the chroma of the upper one. With 3
    // rows, chroma row 0 ends up with the values of row 1, and chroma row 1 with those of row 2,
    // which has no partner.
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* line = in + int64_t(row) * inPitch;
        uint8_t* y = base + yOffset + int64_t(row) * yPitch;
        uint8_t* u = base + uOffset + int64_t(row / 2) * chromaPitch;
        uint8_t* v = base + vOffset + int64_t(row / 2) * chromaPitch;
        for (int32_t k = 0; k < pairs; ++k) {
            u[k] = line[4 * k];
            y[2 * k] = line[4 * k + 1];
            v[k] = line[4 * k + 2];
            y[2 * k + 1] = line[4 * k + 3];
        }
    }
}

void YRawVideoConverter::splitUVPlane(const uint8_t* uv, int32_t pitch, int32_t width, int32_t height, uint8_t* uOut,
                                      uint8_t* vOut, int32_t outPitch)
{
    // An odd pitch is stepped as the even number below it, 7 as 6, so each row starts on a U byte
    // when the pairs follow one another without a gap.
    const int32_t step = pitch & ~1;
    for (int32_t row = 0; row < height / 2; ++row) {
        const uint8_t* line = uv + int64_t(row) * step;
        uint8_t* u = uOut + int64_t(row) * outPitch;
        uint8_t* v = vOut + int64_t(row) * outPitch;
        for (int32_t k = 0; k < width / 2; ++k) {
            u[k] = line[2 * k];
            v[k] = line[2 * k + 1];
        }
    }
}

void YRawVideoConverter::convertYV12ToRGB565(const uint8_t* base, int32_t width, int32_t height, int64_t yOffset,
                                             int32_t yPitch, int64_t uOffset, int64_t vOffset, int32_t chromaPitch,
                                             uint16_t* out)
{
    // Red's top five bits are already in place, green moves down by 5 and blue by 11: 0x8000 in
    // all three gives 0x8000 | 0x0400 | 0x0010 = 0x8410. No vector function is passed, so the
    // plain loop does whole rows.
    rawVideoYV12ToRGB(base, width, height, yOffset, yPitch, uOffset, vOffset, chromaPitch, out, [](RawVideoRGB p) {
        return uint16_t((p.r & 0xF800) | ((p.g / 32) & 0x07E0) | (p.b >> 11));
    });
}

void YRawVideoConverter::convertYV12ToXRGB(const uint8_t* base, int32_t width, int32_t height, int64_t yOffset,
                                           int32_t yPitch, int64_t uOffset, int64_t vOffset, int32_t chromaPitch,
                                           uint32_t* out)
{
    // With portable_ set the vector argument is null, done stays 0 and the plain loop does every
    // pixel. The top byte of each word is 0.
    rawVideoYV12ToRGB(
        base, width, height, yOffset, yPitch, uOffset, vOffset, chromaPitch, out,
        [](RawVideoRGB p) { return uint32_t(p.r >> 8) << 16 | uint32_t(p.g >> 8) << 8 | uint32_t(p.b >> 8); },
        portable_ ? nullptr : rawVideoXRGBRows);
}

void YRawVideoConverter::convertYV12ToXBGR(const uint8_t* base, int32_t width, int32_t height, int64_t yOffset,
                                           int32_t yPitch, int64_t uOffset, int64_t vOffset, int32_t chromaPitch,
                                           uint32_t* out)
{
    rawVideoYV12ToRGB(
        base, width, height, yOffset, yPitch, uOffset, vOffset, chromaPitch, out,
        [](RawVideoRGB p) { return uint32_t(p.b >> 8) << 16 | uint32_t(p.g >> 8) << 8 | uint32_t(p.r >> 8); },
        portable_ ? nullptr : rawVideoXBGRRows);
}

YSmartPtr<YMediaType> YRawVideoConverter::setInputType(YMediaType* type)
{
    if (!type) return nullptr;
    int32_t output = 0;
    if (type->format() == kYMediaFormatYV12) output = kYMediaFormat2VUY;
    else if (type->format() == kYMediaFormat2VUY) output = kYMediaFormatYV12;
    else return nullptr;
    // Both types change together, so outputType_ is set whenever inputType_ is, which
    // convert2vuySampleToYV12 relies on. A refused type returns earlier and leaves the previous
    // direction in force.
    inputType_ = type;
    outputType_ = YMediaType::videoType(output);
    return outputType_;
}

YSmartPtr<YMediaSample> YRawVideoConverter::convertSample(YMediaSample* sample)
{
    if (!sample || !inputType_ || !sample->mediaType()) return nullptr;
    // The direction comes from inputType_; the sample's own type supplies just the size and the
    // plane layout.
    if (inputType_->format() == kYMediaFormatYV12) return convertYV12SampleTo2vuy(sample);
    if (inputType_->format() == kYMediaFormat2VUY) return convert2vuySampleToYV12(sample);
    return nullptr;
}

YRawVideoConverter::YV12Layout YRawVideoConverter::yv12Layout(int64_t width, int64_t height)
{
    YV12Layout layout{};
    // For 10 x 4: Y pitch 12, U at 48, chroma pitch 5 rounded up to 8, 2 chroma rows, V at 64, 80
    // bytes in all.
    layout.yPitch = rawVideoRoundUp(width, 4);
    layout.uOffset = layout.yPitch * height;
    layout.chromaPitch = rawVideoRoundUp(width / 2, 4);
    // The chroma planes have (height + 1) / 2 rows each, so that the last row of U of an odd
    // height does not run into V.
    const int64_t chromaRows = (height + 1) / 2;
    layout.vOffset = layout.uOffset + layout.chromaPitch * chromaRows;
    layout.size = layout.vOffset + layout.chromaPitch * chromaRows;
    return layout;
}

YSmartPtr<YMediaSample> YRawVideoConverter::convertYV12SampleTo2vuy(YMediaSample* sample)
{
    const YMediaType* type = sample->mediaType();
    const int64_t width = type->longAttribute(kYMediaAttributeWidth);
    const int64_t height = type->longAttribute(kYMediaAttributeHeight);
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF) return nullptr;
    const int64_t yOffset = type->longAttribute(kYMediaAttributeYOffset);
    const int64_t yPitch = type->longAttribute(kYMediaAttributeYPitch);
    const int64_t uOffset = type->longAttribute(kYMediaAttributeUOffset);
    const int64_t uPitch = type->longAttribute(kYMediaAttributeUPitch);
    const int64_t vOffset = type->longAttribute(kYMediaAttributeVOffset);
    const int64_t vPitch = type->longAttribute(kYMediaAttributeVPitch);
    const uint64_t length = sample->length();
    const int64_t pairs = width / 2;
    // One chroma pitch serves both planes; the smaller one bounds what the rows may span.
    const int64_t chromaPitch = std::min(uPitch, vPitch);
    // The plane function below gets no length, so everything it will read is checked here. The
    // pitch limits keep the casts to int32_t exact. The rows count whole pairs, as the loop does
    // not touch an odd last column.
    if (!sample->bytes() || yPitch > 0x7FFFFFFF || chromaPitch > 0x7FFFFFFF ||
        !rawVideoPlaneFits(yOffset, yPitch, height, 2 * pairs, length) ||
        !rawVideoPlaneFits(uOffset, chromaPitch, (height + 1) / 2, pairs, length) ||
        !rawVideoPlaneFits(vOffset, chromaPitch, (height + 1) / 2, pairs, length))
        return nullptr;
    const int64_t outPitch = rawVideoRoundUp(2 * width, 16);
    YSmartPtr<YMediaSampleBuffer> buffer = YMake<YMediaSampleBuffer>(nullptr, uint64_t(outPitch * height));
    uint8_t* out = buffer->mutableBytes();
    // The conversion does not write the padding or the last column of an odd width, so without
    // this fill they would not be sure to be zero. At width 18 a row is 36 bytes in a pitch of 48.
    std::fill(out, out + outPitch * height, uint8_t(0));
    const uint8_t* in = sample->bytes();
    convertYV12To2vuy(int32_t(width), int32_t(height), in + yOffset, int32_t(yPitch), in + uOffset, in + vOffset,
                      int32_t(chromaPitch), out, int32_t(outPitch));
    YSmartPtr<YMutableMediaType> outType = YMutableMediaType::videoType(kYMediaFormat2VUY);
    outType->setLongAttribute(kYMediaAttributeWidth, width);
    outType->setLongAttribute(kYMediaAttributeHeight, height);
    // The sample gets fixed values here; the flags and time of the input are not carried over.
    return YMediaSample::sampleWithBuffer(outType.get(), buffer.get(), 0, nullptr, -1.0);
}

YSmartPtr<YMediaSample> YRawVideoConverter::convert2vuySampleToYV12(YMediaSample* sample)
{
    const YMediaType* type = sample->mediaType();
    const int64_t width = type->longAttribute(kYMediaAttributeWidth);
    const int64_t height = type->longAttribute(kYMediaAttributeHeight);
    const int64_t inPitch = type->longAttribute(kYMediaAttributePitch);
    if (width <= 0 || height <= 0 || width > 0x7FFF || height > 0x7FFF || inPitch > 0x7FFFFFFF) return nullptr;
    // Packed pixels start at offset 0. A width of 4 and height of 2 with pitch 8 need 8 + 8 = 16
    // bytes.
    if (!sample->bytes() || !rawVideoPlaneFits(0, inPitch, height, 4 * (width / 2), sample->length())) return nullptr;
    const YV12Layout layout = yv12Layout(width, height);
    YSmartPtr<YMediaSampleBuffer> buffer = YMake<YMediaSampleBuffer>(nullptr, uint64_t(layout.size));
    uint8_t* out = buffer->mutableBytes();
    std::fill(out, out + layout.size, uint8_t(0));
    convert2vuyToYV12(sample->bytes(), int32_t(inPitch), int32_t(width), int32_t(height), out, 0,
                      int32_t(layout.yPitch), layout.uOffset, layout.vOffset, int32_t(layout.chromaPitch));
    // A copy takes the attributes because outputType_ was handed to the caller of setInputType and
    // serves later samples, whose sizes may differ.
    YSmartPtr<YMutableMediaType> outType = YCast<YMutableMediaType>(outputType_->mutableCopy().get());
    outType->setLongAttribute(kYMediaAttributeWidth, width);
    outType->setLongAttribute(kYMediaAttributeHeight, height);
    outType->setLongAttribute(kYMediaAttributeYOffset, 0);
    outType->setLongAttribute(kYMediaAttributeYPitch, layout.yPitch);
    outType->setLongAttribute(kYMediaAttributeUOffset, layout.uOffset);
    outType->setLongAttribute(kYMediaAttributeUPitch, layout.chromaPitch);
    outType->setLongAttribute(kYMediaAttributeVOffset, layout.vOffset);
    outType->setLongAttribute(kYMediaAttributeVPitch, layout.chromaPitch);
    return YMediaSample::sampleWithBuffer(outType.get(), buffer.get(), 0, nullptr, -1.0);
}
