/*
 * Owns a single OpenH264 decoder from creation to teardown. open() creates and configures it,
 * decode() and feed() hand it bytes, and close() releases it, also on behalf of the destructor.
 * decode() and feed() use decoder_ without a check, so a successful open() has to come first. Each
 * open() starts on a new decoder, so parameter sets seen earlier have to be fed again.
 */
#include "ZoduDideruz/OpenH264/YOpenH264Stream.h"

#include <wels/codec_api.h>

#include <cstring>

YOpenH264Stream::~YOpenH264Stream()
{
    close();
}

void YOpenH264Stream::close()
{
    // Lets open() and the destructor call close() whether or not a decoder exists.
    if (!decoder_) return;
    decoder_->Uninitialize();
    WelsDestroyDecoder(decoder_);
    decoder_ = nullptr;
}

YOpenH264StreamFailure YOpenH264Stream::open(const YOpenH264StreamOptions& options)
{
    using Step = YOpenH264StreamFailure::Step;
    close();
    endAfterMissingParameterSets_ = options.endAfterMissingParameterSets;
    if (WelsCreateDecoder(&decoder_) != 0 || !decoder_) {
        decoder_ = nullptr;
        return {Step::Create, 0};
    }
    SDecodingParam parameters;
    std::memset(&parameters, 0, sizeof parameters);
    parameters.uiTargetDqLayer = options.targetDqLayer;
    parameters.eEcActiveIdc = ERROR_CON_IDC(options.concealment);
    parameters.sVideoProperty.size = sizeof parameters.sVideoProperty;
    parameters.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_AVC;
    long status = decoder_->Initialize(&parameters);
    if (status != 0) {
        // Destroyed directly rather than through close(), which would call Uninitialize on a
        // decoder that never got initialized.
        WelsDestroyDecoder(decoder_);
        decoder_ = nullptr;
        return {Step::Initialize, status};
    }
    int traceLevel = options.traceLevel;
    // SetOption takes the address of a value, so the callback option needs a pointer to this
    // function pointer, not the function pointer itself.
    WelsTraceCallback callback = options.trace;
    void* callbackContext = options.traceContext;
    struct Option {
        DECODER_OPTION option;
        void* value;
        Step step;
    };
    const Option all[] = {
        {DECODER_OPTION_TRACE_LEVEL, &traceLevel, Step::TraceLevel},
        {DECODER_OPTION_TRACE_CALLBACK, &callback, Step::TraceCallback},
        {DECODER_OPTION_TRACE_CALLBACK_CONTEXT, &callbackContext, Step::TraceContext},
    };
    for (const Option& o : all) {
        // The level is set in every case. Without a callback the loop stops at the second row,
        // leaving the library's own trace output in place.
        if (o.step != Step::TraceLevel && !options.trace) break;
        if ((status = decoder_->SetOption(o.option, o.value)) != 0) {
            close();
            return {o.step, status};
        }
    }
    return {};
}

int YOpenH264Stream::feed(const uint8_t* bytes, int length)
{
    uint8_t* planes[3] = {};
    SBufferInfo info;
    std::memset(&info, 0, sizeof info);
    return decoder_->DecodeFrame2(bytes, length, planes, &info);
}

YOpenH264Picture YOpenH264Stream::decode(const uint8_t* bytes, int length)
{
    YOpenH264Picture picture;
    SBufferInfo info;
    std::memset(&info, 0, sizeof info);
    picture.firstState = picture.state = decoder_->DecodeFrame2(bytes, length, picture.planes, &info);
    const bool endable = picture.firstState == dsErrorFree ||
                         (endAfterMissingParameterSets_ && picture.firstState == dsNoParamSets);
    // A picture that already came must not be followed by a second call, since that would
    // overwrite its planes and info.
    if (info.iBufferStatus != 1 && endable) {
        std::memset(&info, 0, sizeof info);
        picture.state = decoder_->DecodeFrame2(nullptr, 0, picture.planes, &info);
        picture.ended = true;
    }
    // These fields describe the last call made. One stride serves both chroma planes.
    const SSysMEMBuffer& buffer = info.UsrData.sSystemBuffer;
    picture.bufferStatus = info.iBufferStatus;
    picture.lumaStride = buffer.iStride[0];
    picture.chromaStride = buffer.iStride[1];
    picture.width = buffer.iWidth;
    picture.height = buffer.iHeight;
    picture.format = buffer.iFormat;
    return picture;
}
