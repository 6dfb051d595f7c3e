/*
 * Configures a compression session for H.264 and exposes its settings. setInputType() creates the
 * session, and the property methods fail until that has succeeded; encoding and pulling then run
 * through YVTEncoder. Setters share setSessionProperty(), while getters read the value back from
 * the session instead of keeping a copy. Profile and level pass through a table that pairs the
 * session's names with numbers.
 */
#include "ZoduDideruz/OpenH264/YVTH264Encoder.h"

#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/OpenH264/Platform/Linux/YVTCompressionSession.h"
#include "ZoduDideruz/OpenH264/Platform/Linux/YVTProperties.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstring>

namespace {

constexpr const char* kYVTH264EncoderTag = "YVTH264Encoder";

YObject* createYVTH264Encoder()
{
    return new YVTH264Encoder();
}

// Writes the text in every case and adds the status line only when there is a non-zero status.
void vth264EncoderLog(const char* text, int32_t status)
{
    YLog(kYVTH264EncoderTag, nullptr, kYLogLevelDebug, "%s", text);
    if (status != 0) YLog(kYVTH264EncoderTag, nullptr, kYLogLevelDebug, "encoder init error %d", status);
}

} // namespace

const YClassName YVTH264Encoder::kClassName = "YVTH264Encoder";

// Searched in both directions, by name in profileLevel() and by number pair in setProfileLevel(),
// so names and pairs both have to stay unique. The level is the version times ten, as 31 for 3_1,
// and 0 stands for AutoLevel. The array size is fixed at 33, so a new row needs that number raised
// here and in the class.
const YVTH264Encoder::ProfileLevelRow YVTH264Encoder::kProfileLevels[33] = {
    {"H264_Baseline_1_3", 1, 13}, {"H264_Baseline_3_0", 1, 30}, {"H264_Baseline_3_1", 1, 31},
    {"H264_Baseline_3_2", 1, 32}, {"H264_Baseline_4_0", 1, 40}, {"H264_Baseline_4_1", 1, 41},
    {"H264_Baseline_4_2", 1, 42}, {"H264_Baseline_5_0", 1, 50}, {"H264_Baseline_5_1", 1, 51},
    {"H264_Baseline_5_2", 1, 52}, {"H264_Baseline_AutoLevel", 1, 0}, {"H264_Main_3_0", 2, 30},
    {"H264_Main_3_1", 2, 31},     {"H264_Main_3_2", 2, 32},     {"H264_Main_4_0", 2, 40},
    {"H264_Main_4_1", 2, 41},     {"H264_Main_4_2", 2, 42},     {"H264_Main_5_0", 2, 50},
    {"H264_Main_5_1", 2, 51},     {"H264_Main_5_2", 2, 52},     {"H264_Main_AutoLevel", 2, 0},
    {"H264_Extended_5_0", 3, 50}, {"H264_Extended_AutoLevel", 3, 0}, {"H264_High_3_0", 4, 30},
    {"H264_High_3_1", 4, 31},     {"H264_High_3_2", 4, 32},     {"H264_High_4_0", 4, 40},
    {"H264_High_4_1", 4, 41},     {"H264_High_4_2", 4, 42},     {"H264_High_5_0", 4, 50},
    {"H264_High_5_1", 4, 51},     {"H264_High_5_2", 4, 52},     {"H264_High_AutoLevel", 4, 0}};

void* YVTH264Encoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (name == MH264EncoderParams::kClassName)
        return const_cast<MH264EncoderParams*>(static_cast<const MH264EncoderParams*>(this));
    // The two parameter interfaces are answered here because only this class adds them. Other
    // names go on to YVTEncoder, which knows the hardware interface.
    if (name == MEncoderRateControl::kClassName)
        return const_cast<MEncoderRateControl*>(static_cast<const MEncoderRateControl*>(this));
    return YVTEncoder::cast(name);
}

void YVTH264Encoder::registerClass()
{
    // Registered under the name of YVideoEncoder, so the factory can make this class for code that
    // knows only the base.
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YVideoEncoder::kClassName, createYVTH264Encoder,
                                                           1);
}

YSmartPtr<YString> YVTH264Encoder::name() const
{
    // isHardwareUsed() isn't const, hence the cast. Before there is a session it answers false, so
    // the name reads "(sw)".
    return YStr(const_cast<YVTH264Encoder*>(this)->isHardwareUsed() ? "VTH264 (hw)" : "VTH264 (sw)");
}

YResult YVTH264Encoder::setInputType(YMediaType* type)
{
    // The null test has to come first, as the others read the type. Both dimensions must be
    // present because the session is created with them.
    if (!type || (type->format() != 302 && type->format() != 303) || !type->hasAttribute(kYMediaAttributeWidth) ||
        !type->hasAttribute(kYMediaAttributeHeight))
        return kYResultFail;
    mutex_.lock();
    inputType_ = type;
    mutex_.unlock();
    int32_t status = 0;
    // Built in a local and stored in session_ only after the required properties are accepted, so
    // a failure on the way leaves the previous session_ as it was. Passing this as the context is
    // what lets outputCallback() find the encoder.
    YSmartPtr<YVTCompressionSession> session =
        YVTCompressionSession::create(type->intAttribute(kYMediaAttributeWidth), type->intAttribute(kYMediaAttributeHeight),
                                      outputCallback, this, &status);
    if (!session) {
        vth264EncoderLog("VTCompressionSessionCreate fail", status);
        return kYResultFail;
    }
    // Hardware is asked for; the stand-in has none and encodes on the processor.
    session->setProperty(kVTVideoEncoderSpecification_EnableHardwareAcceleratedVideoEncoder,
                         YNumber::numberWithBool(true).get());
    session->setProperty(kVTVideoEncoderSpecification_RequireHardwareAcceleratedVideoEncoder,
                         YNumber::numberWithBool(true).get());
    // Reordering and real-time mode are required: a refusal of either ends the setup and the local
    // session is dropped.
    if ((status = session->setProperty(kVTCompressionPropertyKey_AllowFrameReordering,
                                       YNumber::numberWithBool(frameReordering_).get())) != 0) {
        vth264EncoderLog("set frame reorder fail", status);
        return kYResultFail;
    }
    if ((status = session->setProperty(kVTCompressionPropertyKey_RealTime, YNumber::numberWithBool(true).get())) != 0) {
        vth264EncoderLog("realtime fail", status);
        return kYResultFail;
    }
    // Asks that no frames be held back. A refusal is only logged, since encoding still works with
    // some delay.
    if (session->setProperty(kVTCompressionPropertyKey_MaxFrameDelayCount, YNumber::numberWithInt(0).get()) != 0)
        YLog(kYVTH264EncoderTag, nullptr, kYLogLevelDebug, "max frame delay fail");
    // Only the assignment needs the lock; the setup above worked on a session that no other method
    // could reach yet.
    mutex_.lock();
    session_ = session;
    mutex_.unlock();
    return kYResultOK;
}

YSmartPtr<YArray> YVTH264Encoder::outputTypes()
{
    return YArray::arrayWithObject(YMediaType::videoType(kYMediaFormatH264).get());
}

YResult YVTH264Encoder::setOutputType(YMediaType* type)
{
    // Only checks the format and stores nothing, because outputType() reports the type taken from
    // the first coded frame.
    return type && type->format() == kYMediaFormatH264 ? kYResultOK : kYResultFail;
}

YResult YVTH264Encoder::maxSize(YIntSize* size)
{
    // A constant answer that doesn't depend on the session or the input type. A null size is
    // accepted.
    if (size) *size = YIntSize{1920, 1080};
    return kYResultOK;
}

YResult YVTH264Encoder::setSessionProperty(const char* key, YObject* value)
{
    // Common path of the setters, turning the session's status into a YResult. Values live in the
    // session alone, so they have to be set after setInputType(), and again if it is called once
    // more.
    if (!session_) return kYResultFail;
    return session_->setProperty(key, value) == 0 ? kYResultOK : kYResultFail;
}

YResult YVTH264Encoder::profileLevel(int32_t* profile, int32_t* level)
{
    // Both outputs are cleared first, so a failure leaves zeros. A level of 0 is also what
    // AutoLevel gives, so callers have to go by the result; no row has profile 0.
    if (profile) *profile = 0;
    if (level) *level = 0;
    auto name = session_ ? YCast<YString>(session_->copyProperty(kVTCompressionPropertyKey_ProfileLevel).get()) : nullptr;
    if (!name) return kYResultFail;
    for (const ProfileLevelRow& row : kProfileLevels) {
        // "H264_Main_3_1" gives profile 2 and level 31. A name that isn't in the table ends in
        // failure.
        if (std::strcmp(row.name, YUTF8OrEmpty(name.get())) != 0) continue;
        if (profile) *profile = row.profile;
        if (level) *level = row.level;
        return kYResultOK;
    }
    return kYResultFail;
}

YResult YVTH264Encoder::setProfileLevel(int32_t profile, int32_t level)
{
    // Needs an exact pair: 2 and 31 select "H264_Main_3_1", 1 and 0 select
    // "H264_Baseline_AutoLevel". 3 and 31 match no row, so the call fails without touching the
    // session.
    for (const ProfileLevelRow& row : kProfileLevels)
        if (row.profile == profile && row.level == level)
            return setSessionProperty(kVTCompressionPropertyKey_ProfileLevel, YStr(row.name).get());
    return kYResultFail;
}

int32_t YVTH264Encoder::framesInFlight()
{
    // Locked because the callback thread lowers this count.
    mutex_.lock();
    const int32_t count = framesInFlight_;
    mutex_.unlock();
    return count;
}

YResult YVTH264Encoder::setMaxKeyFrameInterval(int32_t frames)
{
    return setSessionProperty(kVTCompressionPropertyKey_MaxKeyFrameInterval, YNumber::numberWithInt(frames).get());
}

YResult YVTH264Encoder::maxKeyFrameInterval(int32_t* frames)
{
    auto value = session_ ? YCast<YNumber>(session_->copyProperty(kVTCompressionPropertyKey_MaxKeyFrameInterval).get())
                          : nullptr;
    // Covers both a missing session and a property that yields no number; *frames is then left
    // unchanged.
    if (!value) return kYResultFail;
    if (frames) *frames = int32_t(value->longValue());
    return kYResultOK;
}

YResult YVTH264Encoder::setMaxKeyFrameIntervalDuration(double seconds)
{
    // This limit is in seconds and is a property separate from the interval counted in frames, so
    // setting one doesn't replace the other.
    return setSessionProperty(kVTCompressionPropertyKey_MaxKeyFrameIntervalDuration,
                              YNumber::numberWithDouble(seconds).get());
}

YResult YVTH264Encoder::maxKeyFrameIntervalDuration(double* seconds)
{
    auto value = session_ ? YCast<YNumber>(
                                session_->copyProperty(kVTCompressionPropertyKey_MaxKeyFrameIntervalDuration).get())
                          : nullptr;
    // Fails under the same conditions as maxKeyFrameInterval(), leaving *seconds unchanged.
    if (!value) return kYResultFail;
    if (seconds) *seconds = value->doubleValue();
    return kYResultOK;
}

YResult YVTH264Encoder::setAllowTemporalCompression(bool allow)
{
    return setSessionProperty(kVTCompressionPropertyKey_AllowTemporalCompression, YNumber::numberWithBool(allow).get());
}

YResult YVTH264Encoder::setAllowFrameReordering(bool allow)
{
    // Changes the current session only. frameReordering_, which setInputType() applies to each new
    // session, keeps its value.
    return setSessionProperty(kVTCompressionPropertyKey_AllowFrameReordering, YNumber::numberWithBool(allow).get());
}

int64_t YVTH264Encoder::averageBitRate()
{
    mutex_.lock();
    auto value =
        session_ ? YCast<YNumber>(session_->copyProperty(kVTCompressionPropertyKey_AverageBitRate).get()) : nullptr;
    mutex_.unlock();
    // There is no separate result here, so -1 means that no session or no number was available.
    return value ? value->longValue() : -1;
}

YResult YVTH264Encoder::setDataRateLimit(int64_t bytesPerSecond)
{
    // The limit is a pair of a byte count and a period in seconds, in that order. With the period
    // fixed at 1.0, 125000 allows 125000 bytes in each second, or 1 Mbit/s; the argument is in
    // bytes, not bits.
    YSmartPtr<YArray> limits = YArray::arrayWithObjects(
        {YNumber::numberWithLong(bytesPerSecond).get(), YNumber::numberWithDouble(1.0).get()});
    return setSessionProperty(kVTCompressionPropertyKey_DataRateLimits, limits.get());
}
