// The OpenH264 back end of the H.264 context: one decoder (the OpenH264 module's stream, which the
// media framework's decoder uses too) or, for a compressor, one encoder per context, its trace
// lines in the log, and the encoder's parameters kept in step with the context's size, rate
// control, bit rate and frame rate.

#include "RDP/codec/H264.h"

#include "ZoduDideruz/OpenH264/YOpenH264Stream.h"

#include "RizuDuvadudova/YLog.h"

#include <wels/codec_api.h>

#include <cstring>
#include <new>

namespace {

// Decodes H.264 bitstreams into the context's frame slots or, for a compressor context, encodes a
// slot's planes. Both directions keep their state in one instance reached through pSystemData,
// which openH264Init creates and openH264Uninit deletes. A decode empties its slot first and sets
// plane pointers and size only for an error-free I420 picture, so callers can tell from the slot
// whether there is something to draw. The encoder is only created at init; its parameters are set
// at the first compress, when the picture size is known, and compared with the context at each
// later one.
constexpr const char* kH264OpenH264Tag = "Codec.H264";

// One of the two directions is in use: the decoder is opened only when Compressor is 0, and
// encoder stays null in that case.
struct H264OpenH264Instance {
    YOpenH264Stream decoder;
    ISVCEncoder* encoder = nullptr;
    // The encoder's settings as last set or read back, against which openH264ConfigureEncoder
    // looks for changes.
    SEncParamExt parameters{};
    bool encoderReady = false;
};

H264OpenH264Instance* openH264Instance(H264_CONTEXT* h264)
{
    return static_cast<H264OpenH264Instance*>(h264->pSystemData);
}

void openH264Trace(void* context, int level, const char* text)
{
    // Every message goes out at debug level; the library's own level is only printed as a number.
    YLog(kH264OpenH264Tag, context, kYLogLevelDebug, "%d - %s", level, text);
}

void openH264Uninit(H264_CONTEXT* h264)
{
    H264OpenH264Instance* instance = openH264Instance(h264);
    // Null after an earlier call, so a second one does nothing.
    if (!instance) return;
    if (instance->encoder) {
        // The encoder is a raw pointer and has to be shut down and destroyed by hand, in this
        // order. The decoder is a member and goes with the instance.
        instance->encoder->Uninitialize();
        WelsDestroySVCEncoder(instance->encoder);
    }
    delete instance;
    h264->pSystemData = nullptr;
    h264->numSystemData = 0;
}

int openH264InitDecoder(H264_CONTEXT* h264, H264OpenH264Instance* instance)
{
    YOpenH264StreamOptions options;
    // Lost parts are filled from the previous frame, even across an IDR picture.
    // openH264Decompress still refuses a picture whose state is not error-free.
    options.concealment = ERROR_CON_FRAME_COPY_CROSS_IDR;
    options.traceLevel = WELS_LOG_WARNING;
    options.trace = openH264Trace;
    // Comes back as the first argument of openH264Trace, which ties each trace line to this
    // context.
    options.traceContext = h264;
    options.endAfterMissingParameterSets = true;
    using Step = YOpenH264StreamFailure::Step;
    const YOpenH264StreamFailure failure = instance->decoder.open(options);
    const char* text = nullptr;
    // Create has no status to print and logs at once. The later steps only choose a text and share
    // the log call below, where each text takes the status as %ld.
    switch (failure.step) {
    case Step::None: return 1;
    case Step::Create:
        YLog(kH264OpenH264Tag, h264, kYLogLevelDebug, "Failed to create OpenH264 decoder");
        return -1;
    case Step::Initialize: text = "Failed to initialize OpenH264 decoder (status=%ld)"; break;
    case Step::TraceLevel: text = "Failed to set trace level option on OpenH264 decoder (status=%ld)"; break;
    case Step::TraceCallback: text = "Failed to set trace callback option on OpenH264 decoder (status=%ld)"; break;
    case Step::TraceContext:
        text = "Failed to set trace callback context option on OpenH264 decoder (status=%ld)";
        break;
    }
    YLog(kH264OpenH264Tag, h264, kYLogLevelDebug, text, failure.status);
    return -1;
}

int openH264Init(H264_CONTEXT* h264)
{
    // The nothrow form returns null when memory runs out, so failure leaves as a code and not as
    // an exception.
    auto* instance = new (std::nothrow) H264OpenH264Instance();
    if (!instance) return -1;
    // Stored before the codec is made, because openH264Uninit finds the instance through this
    // pointer when a step below fails.
    h264->pSystemData = instance;
    h264->numSystemData = 1;
    int status = 1;
    if (h264->Compressor) {
        if (WelsCreateSVCEncoder(&instance->encoder) != 0 || !instance->encoder) {
            // Keeps openH264Uninit from shutting down an encoder that was not properly created.
            instance->encoder = nullptr;
            YLog(kH264OpenH264Tag, h264, kYLogLevelDebug, "Failed to create OpenH264 encoder");
            status = -1;
        }
    } else {
        status = openH264InitDecoder(h264, instance);
    }
    // Leaves pSystemData null again, so h264_context_new has only the context itself to free.
    if (status < 0) openH264Uninit(h264);
    return status;
}

int openH264Decompress(H264_CONTEXT* h264, const uint8_t* data, uint32_t length, uint32_t slot)
{
    H264OpenH264Instance* instance = openH264Instance(h264);
    // Also the result for a compressor context, whose decoder was never opened.
    if (!instance || !instance->decoder.isOpen()) return -2001;
    // Done before decoding so that every failure below leaves an empty slot. avc444_decompress
    // tests for the null plane, and h264RectFits refuses any area against a size of 0.
    std::memset(h264->pYUVData[slot], 0, sizeof(h264->pYUVData[slot]));
    h264->iFrameWidth[slot] = h264->iFrameHeight[slot] = 0;
    const YOpenH264Picture picture = instance->decoder.decode(data, int(length));
    // Anything but buffer status 1 is an error unless the stream reports ended. Status 0 with
    // ended set goes on and returns 0 below; without it the result is -2002.
    if (picture.bufferStatus != 1 && !picture.ended) {
        YLog(kH264OpenH264Tag, h264, kYLogLevelDebug, "DecodeFrame2 state: 0x%02X iBufferStatus: %d",
             picture.firstState, picture.bufferStatus);
        return -2002;
    }
    // Stored even when no picture is ready, while planes and size stay cleared. Both chroma planes
    // share one stride.
    h264->iStride[slot][0] = uint32_t(picture.lumaStride);
    h264->iStride[slot][1] = h264->iStride[slot][2] = uint32_t(picture.chromaStride);
    if (picture.bufferStatus != 1) {
        YLog(kH264OpenH264Tag, h264, kYLogLevelDebug, "DecodeFrame2 iBufferStatus: %d", picture.bufferStatus);
        return 0;
    }
    // A picture may be complete and still carry error flags, for example after concealment; it is
    // not drawn.
    if (picture.state != dsErrorFree) {
        YLog(kH264OpenH264Tag, h264, kYLogLevelDebug, "DecodeFrame2 state: 0x%02X", picture.state);
        return -2003;
    }
    // The conversions read three separate planes with chroma halved both ways, which is the I420
    // layout.
    if (picture.format != videoFormatI420) return -2004;
    if (!picture.planes[0] || !picture.planes[1] || !picture.planes[2]) return -2005;
    // Only the pointers are stored; the pixels stay in the decoder's buffers.
    for (int i = 0; i < 3; i++)
        h264->pYUVData[slot][i] = picture.planes[i];
    h264->iFrameWidth[slot] = uint32_t(picture.width);
    h264->iFrameHeight[slot] = uint32_t(picture.height);
    return 1;
}

// First use or a new size: the whole parameter set; otherwise only what changed.
int openH264ConfigureEncoder(H264_CONTEXT* h264, H264OpenH264Instance* instance)
{
    ISVCEncoder* encoder = instance->encoder;
    // A reference, so the changes below stay in the instance for the next call's comparison.
    SEncParamExt& p = instance->parameters;
    int status = 0;
    // A change from 64 x 48 to 128 x 48 takes this full path, whereas a new bit rate or quantiser
    // at the same size is applied to the running encoder further down.
    if (!instance->encoderReady || uint32_t(p.iPicWidth) != h264->width ||
        uint32_t(p.iPicHeight) != h264->height) {
        // Overwrites the whole set, so every value that matters has to be filled in again after
        // it.
        if ((status = encoder->GetDefaultParams(&p)) != 0) {
            YLog(kH264OpenH264Tag, h264, kYLogLevelDebug,
                 "Failed to get OpenH264 default parameters (status=%ld)", long(status));
            return status;
        }
        p.iUsageType = SCREEN_CONTENT_REAL_TIME;
        p.iPicWidth = int(h264->width), p.iPicHeight = int(h264->height);
        p.fMaxFrameRate = h264->FrameRate;
        p.iSpatialLayerNum = 1;
        // With a single spatial layer, the layer's size and frame rate have to equal those of the
        // whole picture.
        p.sSpatialLayers[0].iVideoWidth = p.iPicWidth, p.sSpatialLayers[0].iVideoHeight = p.iPicHeight;
        p.sSpatialLayers[0].fFrameRate = h264->FrameRate;
        p.iMultipleThreadIdc = uint16_t(h264->NumberOfThreads);
        if (h264->RateControlMode == 1) {
            // Rate control off makes the encoder use the layer's fixed quantiser, and BitRate is
            // not used.
            p.iRCMode = RC_OFF_MODE;
            p.sSpatialLayers[0].iDLayerQp = int(h264->QP);
        } else {
            p.iRCMode = RC_BITRATE_MODE;
            // The one layer gets the whole target: a BitRate of 1000000 is set both as the total
            // and as the layer's share.
            p.iTargetBitrate = p.sSpatialLayers[0].iSpatialBitrate = int(h264->BitRate);
        }
        if ((status = encoder->InitializeExt(&p)) != 0) {
            YLog(kH264OpenH264Tag, h264, kYLogLevelDebug,
                 "Failed to initialize OpenH264 encoder (status=%ld)", long(status));
            return status;
        }
        // Reads back what the encoder adopted, as it may adjust the values it was given. Later
        // comparisons and the quantiser update start from this set.
        if ((status = encoder->GetOption(ENCODER_OPTION_SVC_ENCODE_PARAM_EXT, &p)) != 0) {
            YLog(kH264OpenH264Tag, h264, kYLogLevelDebug,
                 "Failed to get initial OpenH264 encoder parameters (status=%ld)", long(status));
            return status;
        }
        // Set last, so a first setup that fails partway is done again in full at the next
        // compress.
        instance->encoderReady = true;
        return 0;
    }
    if (h264->RateControlMode == 1) {
        // The quantiser has no option of its own here, so the full parameter set is sent again
        // with that one field changed. Bit rate and frame rate are not looked at in this mode.
        if (uint32_t(p.sSpatialLayers[0].iDLayerQp) != h264->QP) {
            p.sSpatialLayers[0].iDLayerQp = int(h264->QP);
            if ((status = encoder->SetOption(ENCODER_OPTION_SVC_ENCODE_PARAM_EXT, &p)) != 0) {
                YLog(kH264OpenH264Tag, h264, kYLogLevelDebug, "Failed to set encoder parameters (status=%ld)",
                     long(status));
                return status;
            }
        }
        return 0;
    }
    if (uint32_t(p.iTargetBitrate) != h264->BitRate) {
        SBitrateInfo bitrate{SPATIAL_LAYER_ALL, int(h264->BitRate)};
        if ((status = encoder->SetOption(ENCODER_OPTION_BITRATE, &bitrate)) != 0) {
            YLog(kH264OpenH264Tag, h264, kYLogLevelDebug, "Failed to set encoder bitrate (status=%ld)",
                 long(status));
            return status;
        }
        // Recorded only after the encoder has accepted it, so a failed change is tried again at
        // the next compress.
        p.iTargetBitrate = int(h264->BitRate);
    }
    if (p.fMaxFrameRate != h264->FrameRate) {
        // SetOption takes a pointer to non-const data, so it gets a local copy and not the
        // context's field.
        float rate = h264->FrameRate;
        if ((status = encoder->SetOption(ENCODER_OPTION_FRAME_RATE, &rate)) != 0) {
            YLog(kH264OpenH264Tag, h264, kYLogLevelDebug, "Failed to set encoder framerate (status=%ld)",
                 long(status));
            return status;
        }
        p.fMaxFrameRate = rate;
    }
    return 0;
}

int openH264Compress(H264_CONTEXT* h264, uint32_t slot, const uint8_t** data, uint32_t* length)
{
    H264OpenH264Instance* instance = openH264Instance(h264);
    if (!instance || !instance->encoder) return -1;
    // Must come before EncodeFrame: the first call is what initialises the encoder, and later ones
    // bring a new size or rate into effect.
    int status = openH264ConfigureEncoder(h264, instance);
    // The library's error codes can be positive, while here 1 means success, so the sign is forced
    // negative: a status of 4 is returned as -4.
    if (status != 0) return status < 0 ? status : -status;
    SSourcePicture picture;
    // Fields that are not set below, such as the timestamp, are passed as 0.
    std::memset(&picture, 0, sizeof(picture));
    picture.iColorFormat = videoFormatI420;
    picture.iPicWidth = int(h264->width), picture.iPicHeight = int(h264->height);
    for (int i = 0; i < 3; i++) {
        // The slot's planes must already hold a 4:2:0 picture of the context's size;
        // avc420_compress fills them just before this call.
        picture.iStride[i] = int(h264->iStride[slot][i]);
        picture.pData[i] = h264->pYUVData[slot][i];
    }
    SFrameBSInfo info;
    // Zeroed so that the layer count and buffer pointer read below are defined even if the encoder
    // fills in nothing.
    std::memset(&info, 0, sizeof(info));
    if ((status = instance->encoder->EncodeFrame(&picture, &info)) != 0) {
        YLog(kH264OpenH264Tag, h264, kYLogLevelDebug, "Failed to encode frame (status=%ld)", long(status));
        return status < 0 ? status : -status;
    }
    // Adds up every NAL unit of every layer: lengths 10 and 6 in one layer and 100 in the next
    // give 116. The caller gets the first layer's buffer with this total, which relies on the
    // layers lying one after another in memory.
    uint64_t total = 0;
    for (int layer = 0; layer < info.iLayerNum; layer++)
        for (int nal = 0; nal < info.sLayerInfo[layer].iNalCount; nal++)
            total += uint32_t(info.sLayerInfo[layer].pNalLengthInByte[nal]);
    *data = info.sLayerInfo[0].pBsBuf;
    *length = uint32_t(total);
    return 1;
}

} // namespace

const H264_CONTEXT_SUBSYSTEM g_Subsystem_OpenH264 = {"OpenH264", openH264Init, openH264Uninit,
                                                     openH264Decompress, openH264Compress};
