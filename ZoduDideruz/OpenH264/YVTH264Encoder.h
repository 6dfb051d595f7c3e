#pragma once
// The H.264 form of the platform encoder: pixel-buffer samples of formats 302 and 303 to H.264
// (AVCC samples, format 410) with the profile, level, key-frame and rate settings of the session.

#include "ZoduDideruz/Media/MEncoderRateControl.h"
#include "ZoduDideruz/Media/MH264EncoderParams.h"
#include "ZoduDideruz/OpenH264/YVTEncoder.h"

class YVTH264Encoder : public YVTEncoder, public MH264EncoderParams, public MEncoderRateControl {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    YVTH264Encoder() = default;
    void* cast(YClassName name) const override;
    // Under "YVideoEncoder", priority 1.
    static void registerClass();

    // "VTH264 (hw)" or "VTH264 (sw)".
    YSmartPtr<YString> name() const override;
    YResult setInputType(YMediaType* type) override;
    YSmartPtr<YArray> outputTypes() override;
    YResult setOutputType(YMediaType* type) override;

    YResult maxSize(YIntSize* size) override;
    YResult profileLevel(int32_t* profile, int32_t* level) override;
    YResult setProfileLevel(int32_t profile, int32_t level) override;
    int32_t framesInFlight() override;
    YResult setMaxKeyFrameInterval(int32_t frames) override;
    YResult maxKeyFrameInterval(int32_t* frames) override;
    YResult setMaxKeyFrameIntervalDuration(double seconds) override;
    YResult maxKeyFrameIntervalDuration(double* seconds) override;
    YResult setAllowTemporalCompression(bool allow) override;
    YResult setAllowFrameReordering(bool allow) override;
    int64_t averageBitRate() override;
    YResult setDataRateLimit(int64_t bytesPerSecond) override;

    // The profile-level names with their profile (1 Baseline, 2 Main, 3 Extended, 4 High) and
    // level (ten times the level number, 0 automatic).
    struct ProfileLevelRow {
        const char* name;
        int32_t profile;
        int32_t level;
    };
    static const ProfileLevelRow kProfileLevels[33];

private:
    YResult setSessionProperty(const char* key, YObject* value);
};
