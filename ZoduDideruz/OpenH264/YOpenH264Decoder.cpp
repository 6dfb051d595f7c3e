/*
 * Turns H.264 samples into raw pictures through OpenH264, one picture at most waiting to be
 * pulled. setInputType opens the stream decoder and feeds it the configuration, and putSample then
 * brings each sample to Annex B form, decodes it and leaves a finished picture in pending_. Until
 * an input type has opened the decoder, samples are ignored. The output format is read when a
 * picture is stored, so a change applies from the next picture on. Bad samples are logged and
 * dropped while putSample still reports success.
 */
#include "ZoduDideruz/OpenH264/YOpenH264Decoder.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaSampleBuffer.h"
#include "ZoduDideruz/Media/YMediaSampleBufferPool.h"
#include "ZoduDideruz/Media/YMediaSampleBufferPooled.h"
#include "ZoduDideruz/Media/YMediaTypeConverter.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"
#include "ZoduDideruz/Media/YRawVideoConverter.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <wels/codec_api.h>

#include <cstring>
#include <utility>

namespace {

constexpr const char* kYOpenH264DecoderTag = "YOpenH264Decoder";
constexpr int kYOpenH264DecoderTraceOption = DECODER_OPTION_TRACE_LEVEL;
constexpr int kYOpenH264DecoderMaxWidth = 4096;
constexpr int kYOpenH264DecoderMaxHeight = 2304;

YObject* createYOpenH264Decoder()
{
    return new YOpenH264Decoder();
}

// storePicture packs whatever is neither YV12 nor NV12 as 2VUY, so a format let in here needs a
// branch there and an entry in outputTypes.
bool openH264DecoderOffersFormat(int32_t format)
{
    return format == kYMediaFormatYV12 || format == kYMediaFormat2VUY || format == kYMediaFormatNV12;
}

// The attributes a picture's output type carries, in the order they are compared and set.
struct OpenH264PictureLayout {
    // add does not check the bound. YV12 fills all eight places, four common ones and four for
    // chroma, so a further attribute needs a larger array.
    std::pair<int64_t, int64_t> attributes[8];
    int count = 0;
    void add(int64_t key, int64_t value) { attributes[count++] = {key, value}; }
};

bool openH264DecoderTypeHasLayout(const YMediaType* type, int32_t format, const OpenH264PictureLayout& layout)
{
    if (!type || type->format() != format) return false;
    for (int i = 0; i < layout.count; ++i) {
        const auto& [key, value] = layout.attributes[i];
        // A missing attribute counts as a difference even where the wanted value is 0, as it is
        // for the Y offset.
        if (!type->hasAttribute(key) || type->longAttribute(key) != value) return false;
    }
    return true;
}

} // namespace

const YClassName YOpenH264Decoder::kClassName = "YOpenH264Decoder";

YOpenH264Decoder::YOpenH264Decoder() : pool_(YMake<YMediaSampleBufferPool>()) {}

YOpenH264Decoder::~YOpenH264Decoder() = default;

void* YOpenH264Decoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The parameters interface is a second base with an address of its own inside the object. The
    // pointer must be adjusted before it becomes void*, since the caller can no longer do it.
    if (name == MH264DecoderParams::kClassName)
        return const_cast<MH264DecoderParams*>(static_cast<const MH264DecoderParams*>(this));
    return YVideoDecoder::cast(name);
}

void YOpenH264Decoder::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YVideoDecoder::kClassName,
                                                           createYOpenH264Decoder, 1);
}

// Touches neither the stream decoder nor the waiting picture, so decoding goes on as before the
// call.
YResult YOpenH264Decoder::flush()
{
    return kYResultOK;
}

YSmartPtr<YString> YOpenH264Decoder::name() const
{
    return YStr("OpenH264");
}

bool YOpenH264Decoder::isSoftware() const
{
    return true;
}

YResult YOpenH264Decoder::createDecoder()
{
    YOpenH264StreamOptions options;
    options.targetDqLayer = 255;
    // Lost parts of a picture are concealed by copying from the previous frame.
    options.concealment = ERROR_CON_FRAME_COPY;
    options.traceLevel = WELS_LOG_ERROR;
    const YOpenH264StreamFailure failure = decoder_.open(options);
    using Step = YOpenH264StreamFailure::Step;
    if (failure.step == Step::Create) {
        YLog(kYOpenH264DecoderTag, nullptr, kYLogLevelDebug, "Create Decoder failed.\n");
    } else if (failure.step == Step::Initialize) {
        // The stream reports the step it failed at; what is neither creation nor initialization is
        // logged as a refused option.
        YLog(kYOpenH264DecoderTag, nullptr, kYLogLevelDebug, "Decoder initialization failed.\n");
    } else if (failure) {
        YLog(kYOpenH264DecoderTag, nullptr, kYLogLevelDebug, "SetOption() failed, opt_id : %d  ..\n",
             kYOpenH264DecoderTraceOption);
    }
    return failure ? kYResultFail : kYResultOK;
}

YResult YOpenH264Decoder::setInputType(YMediaType* type)
{
    if (!type || type->kind() != kYMediaKindVideo ||
        (type->format() != kYMediaFormatH264 && type->format() != kYMediaFormatAVCC) ||
        !type->hasAttribute(kYMediaAttributeWidth) || !type->hasAttribute(kYMediaAttributeHeight))
        return kYResultFail;
    annexB_ = type->format() == kYMediaFormatH264;
    // The decoder must be open before the configuration is fed to it below.
    if (createDecoder() != kYResultOK) return kYResultFail;
    width_ = type->intAttribute(kYMediaAttributeWidth);
    height_ = type->intAttribute(kYMediaAttributeHeight);
    if (annexB_) {
        configuration_ = type->dataAttribute(kYMediaAttributeExtraDataAnnexB);
    } else {
        YSmartPtr<YData> record = type->dataAttribute(kYMediaAttributeExtraDataAVCC);
        if (!record) YLog(kYOpenH264DecoderTag, nullptr, kYLogLevelDebug, "No extradata!");
        configuration_ = record ? YMediaTypeConverter::annexBFromAVCC(record.get(), &nalLengthSize_) : nullptr;
        // A record that does not hold together is refused rather than taken for none.
        if (record && !configuration_) return kYResultFail;
    }
    // A type without configuration is accepted, because the parameter sets can also arrive inside
    // the samples.
    if (!configuration_) return kYResultOK;
    const int state = decoder_.feed(static_cast<const unsigned char*>(configuration_->bytes()),
                                    int(configuration_->length()));
    YLog(kYOpenH264DecoderTag, nullptr, kYLogLevelDebug, "decstate %d", int(state));
    return state == dsErrorFree ? kYResultOK : kYResultFail;
}

// Start codes and length fields both take 4 bytes, so no payload moves and the total length stays
// the same. A unit of length 0 is valid and just advances by 4.
bool YOpenH264Decoder::rewriteAVCCToAnnexB(uint8_t* bytes, uint64_t length)
{
    if (!bytes) return false;
    // Checked whole first, so that a bad sample is left as it came.
    for (uint64_t at = 0; at < length;) {
        if (length - at < 4) return false;
        const uint64_t unit = uint64_t(bytes[at]) << 24 | uint64_t(bytes[at + 1]) << 16 |
                              uint64_t(bytes[at + 2]) << 8 | bytes[at + 3];
        // Compared with what is left after the length field. In a buffer of 16 bytes with a second
        // field at 9, 3 bytes are left, so a length of 3 passes and 4 fails.
        if (unit > length - at - 4) return false;
        at += 4 + unit;
    }
    for (uint64_t at = 0; at < length;) {
        const uint64_t unit = uint64_t(bytes[at]) << 24 | uint64_t(bytes[at + 1]) << 16 |
                              uint64_t(bytes[at + 2]) << 8 | bytes[at + 3];
        bytes[at] = bytes[at + 1] = bytes[at + 2] = 0;
        bytes[at + 3] = 1;
        at += 4 + unit;
    }
    return true;
}

YResult YOpenH264Decoder::putSample(YMediaSample* sample)
{
    // The stream decoder takes the length as an int, hence the upper bound.
    if (!decoder_.isOpen() || !sample || !sample->bytes() || sample->length() == 0 || sample->length() > 0x7FFFFFFF)
        return kYResultOK;
    const uint8_t* bytes = sample->bytes();
    const uint64_t length = sample->length();
    if (!annexB_) {
        // Rewritten in place when the sample's bytes are its buffer's own, else in a copy.
        YMediaSampleBuffer* buffer = sample->buffer();
        // An in-place rewrite changes the caller's sample: its length fields become 0, 0, 0, 1.
        // Put a second time as AVCC, it would be read as units of length 1, so a caller who needs
        // it again must pass a copy.
        uint8_t* writable = buffer && buffer->mutableBytes() == bytes ? buffer->mutableBytes() : nullptr;
        if (!writable) {
            scratch_.assign(bytes, bytes + length);
            writable = scratch_.data();
        }
        if (!rewriteAVCCToAnnexB(writable, length)) {
            YLog(kYOpenH264DecoderTag, nullptr, kYLogLevelDebug, "decode fail %d", -1);
            // Nothing has reached the decoder yet, so its state is unchanged and the next sample
            // can be decoded.
            return kYResultOK;
        }
        bytes = writable;
    }
    decode(bytes, length, sample->time());
    return kYResultOK;
}

void YOpenH264Decoder::decode(const uint8_t* bytes, uint64_t length, double time)
{
    const YOpenH264Picture picture = decoder_.decode(bytes, int(length));
    // The closing state counts only if the stream decoder made its ending call. On an error a
    // picture already waiting in pending_ stays there.
    if (picture.firstState != dsErrorFree || (picture.ended && picture.state != dsErrorFree)) {
        YLog(kYOpenH264DecoderTag, nullptr, kYLogLevelDebug, "decode fail %d", picture.state);
        return;
    }
    // A buffer status of 1 means a picture is ready. Parameter sets alone, or a picture held back
    // for reordering, leave nothing to store.
    if (picture.bufferStatus == 1) storePicture(picture, time);
}

void YOpenH264Decoder::storePicture(const YOpenH264Picture& picture, double time)
{
    // Everything is sized from what the decoder says the picture is, not from the input type, so
    // a stream larger than its type announces cannot overrun the output.
    const int64_t w = picture.width;
    const int64_t h = picture.height;
    const int64_t sY = picture.lumaStride;
    const int64_t sC = picture.chromaStride;
    // The strides must cover the visible rows, with chroma widths rounded up: a width of 5 needs a
    // chroma stride of at least 3.
    if (w <= 0 || h <= 0 || sY < w || sC < (w + 1) / 2 || !picture.planes[0] || !picture.planes[1] || !picture.planes[2]) return;
    const int64_t chromaRows = (h + 1) / 2;
    OpenH264PictureLayout layout;
    layout.add(kYMediaAttributeWidth, w);
    layout.add(kYMediaAttributeHeight, h);
    layout.add(kYMediaAttributeYOffset, 0);
    layout.add(kYMediaAttributeYPitch, sY);
    YSmartPtr<YMediaSampleBufferPooled> buffer = pool_->takeBuffer();
    uint64_t size = 0;
    // 2VUY takes 2 bytes a pixel without padding. The planar formats keep the decoder's strides:
    // with strides 160 and 80, a height of 68 gives 160 * 68 + 2 * 80 * 34 = 16320 bytes.
    if (outputFormat_ == kYMediaFormat2VUY) size = uint64_t(2 * w * h);
    else size = uint64_t(sY * h + 2 * sC * chromaRows);
    if (buffer->setLength(size) != kYResultOK) return;
    uint8_t* out = buffer->mutableBytes();
    if (outputFormat_ == kYMediaFormatYV12) {
        // Each plane is copied in one piece, padding included, which is why the layout carries the
        // decoder's strides as pitches.
        std::memcpy(out, picture.planes[0], size_t(sY * h));
        std::memcpy(out + sY * h, picture.planes[1], size_t(sC * chromaRows));
        std::memcpy(out + sY * h + sC * chromaRows, picture.planes[2], size_t(sC * chromaRows));
        layout.add(kYMediaAttributeUOffset, sY * h);
        layout.add(kYMediaAttributeUPitch, sC);
        layout.add(kYMediaAttributeVOffset, sY * h + sC * chromaRows);
        layout.add(kYMediaAttributeVPitch, sC);
    } else if (outputFormat_ == kYMediaFormatNV12) {
        std::memcpy(out, picture.planes[0], size_t(sY * h));
        uint8_t* uv = out + sY * h;
        const uint8_t* u = picture.planes[1];
        const uint8_t* v = picture.planes[2];
        // Runs over the padding too, so a row of the result holds sC pairs, or 2 * sC bytes. The
        // UV pitch set below is in pairs.
        for (int64_t i = 0; i < sC * chromaRows; ++i) {
            uv[2 * i] = u[i];
            uv[2 * i + 1] = v[i];
        }
        layout.add(kYMediaAttributeUVOffset, sY * h);
        layout.add(kYMediaAttributeUVPitch, sC);
    } else {
        // Made at the first 2VUY picture and kept for later ones.
        if (!converter_) converter_ = YRawVideoConverter::create();
        converter_->convertYV12To2vuy(int32_t(w), int32_t(h), picture.planes[0], int32_t(sY), picture.planes[1], picture.planes[2],
                                      int32_t(sC), out, int32_t(2 * w));
        layout.add(kYMediaAttributeUOffset, sY * h);
        layout.add(kYMediaAttributeUPitch, sC);
        layout.add(kYMediaAttributePitch, 2 * w);
    }
    if (!openH264DecoderTypeHasLayout(outputType_.get(), outputFormat_, layout)) {
        // A new type is built instead of changing the old one, which outputType may already have
        // handed out.
        YSmartPtr<YMutableMediaType> type = YMutableMediaType::videoType(outputFormat_);
        for (int i = 0; i < layout.count; ++i) type->setLongAttribute(layout.attributes[i].first, layout.attributes[i].second);
        outputType_ = type;
    }
    pending_ = YMediaSample::sampleWithBuffer(outputType_.get(), buffer.get(), kYMediaSampleTimeValid, nullptr, time);
}

YSmartPtr<YMediaSample> YOpenH264Decoder::pullSample()
{
    // Moving leaves pending_ empty, so a second pull gives null until another picture is stored.
    return std::move(pending_);
}

YSmartPtr<YArray> YOpenH264Decoder::outputTypes()
{
    return YArray::arrayWithObjects({YMediaType::videoType(kYMediaFormatYV12).get(),
                                     YMediaType::videoType(kYMediaFormat2VUY).get(),
                                     YMediaType::videoType(kYMediaFormatNV12).get()});
}

YSmartPtr<YMediaType> YOpenH264Decoder::outputType()
{
    // After the first picture this is the full layout of the latest one; before that, a bare type
    // of the chosen format.
    if (outputType_) return outputType_;
    return YMediaType::videoType(outputFormat_);
}

YResult YOpenH264Decoder::setOutputType(YMediaType* type)
{
    if (!type || !openH264DecoderOffersFormat(type->format())) return kYResultFail;
    outputFormat_ = type->format();
    return kYResultOK;
}

YResult YOpenH264Decoder::profileLevel(int32_t* profile, int32_t* level)
{
    if (profile) *profile = 1;
    if (level) *level = 52;
    return kYResultOK;
}

YResult YOpenH264Decoder::maxSize(YIntSize* size)
{
    if (size) *size = YIntSize{kYOpenH264DecoderMaxWidth, kYOpenH264DecoderMaxHeight};
    return kYResultOK;
}
