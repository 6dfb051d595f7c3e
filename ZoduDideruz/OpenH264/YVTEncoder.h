#pragma once
// The platform video encoder over a compression session (on Linux the OpenH264 stand-in): it
// takes pictures in pixel-buffer samples and queues the coded samples that the session's
// callback thread delivers, oldest first. After the first coded frame has come back, each
// encoding call waits until a coded sample is queued or no frame is in flight, so that a caller
// that encodes and then pulls finds its frame.

#include "ZoduDideruz/Media/MHardwareCodecParams.h"
#include "ZoduDideruz/Media/YVideoEncoder.h"

#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YMutexInline.h"

#include <cstdint>

class YCMSampleBuffer;
class YMutableArray;
class YVTCompressionSession;

class YVTEncoder : public YVideoEncoder, public MHardwareCodecParams {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    ~YVTEncoder() override;
    void* cast(YClassName name) const override;

    // Completes every frame in flight; -1 without a session.
    YResult flush() override;
    // 0, or -1 when the session refuses the frame or an earlier frame failed.
    virtual YResult encodeSample(YMediaSample* sample, bool forceKeyFrame);
    YResult putSample(YMediaSample* sample) override;
    YSmartPtr<YMediaSample> pullSample() override;
    YSmartPtr<YMediaType> outputType() override;

    bool isHardwareSupported() override;
    YResult setHardwareEnabled(bool enabled) override;
    YResult setHardwareRequired(bool required) override;
    bool isHardwareUsed() override;

    YVTCompressionSession* session() const { return session_.get(); }

protected:
    YVTEncoder();
    static void outputCallback(void* refcon, void* frameRef, int32_t status, uint32_t infoFlags,
                               YCMSampleBuffer* sampleBuffer);
    void frameCameBack(YMediaSample* input, int32_t status, uint32_t infoFlags, YCMSampleBuffer* sampleBuffer);

    mutable YMutexInline mutex_;
    YConditionInline condition_;
    YSmartPtr<YVTCompressionSession> session_;
    bool hardwareEnabled_ = true;
    bool hardwareRequired_ = true;
    bool frameReordering_ = false;
    bool firstOutput_ = false;
    YSmartPtr<YMediaType> outputType_;
    YSmartPtr<YMediaType> inputType_;
    YSmartPtr<YMutableArray> queue_;
    int32_t pendingError_ = 0;
    int32_t framesInFlight_ = 0;
};
