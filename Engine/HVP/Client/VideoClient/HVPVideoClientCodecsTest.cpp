// What the video client decodes, on its own over a class factory of the test's that holds only
// the test's decoders: the answer to the agent's information (codecs, the H.264 limits of the
// smallest decoder, flags) and the video decoder chosen for a media type (hardware before
// software, a hardware H.264 decoder skipped while hardware decoding is off), with the client's
// log lines.

#include "Engine/HVP/Client/VideoClient/HVPVideoClientCodecs.h"

#include "ZoduDideruz/Media/MH264DecoderParams.h"
#include "ZoduDideruz/Media/MHardwareCodecParams.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"

#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct HVPVideoClientCodecsTestTraits {
    bool hardware;
    bool h264;
    // The one media format it takes.
    int32_t format;
    int32_t profile, level;
    YIntSize size;
};

// The test's decoders, by index: 0 and 1 software and hardware H.264 of different limits, 2 a
// software H.264 of 1's width, 3 a hardware decoder of another kind, 4 a software one of YVS.
constexpr HVPVideoClientCodecsTestTraits kHVPVideoClientCodecsTestDecoders[] = {
    {false, true, kYMediaFormatH264, 100, 51, {4096, 2304}},
    {true, true, kYMediaFormatH264, 77, 40, {1920, 1080}},
    {false, true, kYMediaFormatH264, 66, 30, {1920, 1200}},
    {true, false, kYMediaFormatH264, 0, 0, {0, 0}},
    {false, false, kYMediaFormatYVS, 0, 0, {0, 0}},
};

class HVPVideoClientCodecsTestDecoder : public YVideoDecoder,
                                        public MH264DecoderParams,
                                        public MHardwareCodecParams {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit HVPVideoClientCodecsTestDecoder(int index)
        : index(index), traits_(kHVPVideoClientCodecsTestDecoders[index])
    {
    }
    void* cast(YClassName name) const override
    {
        if (name == kClassName) return self();
        if (name == MH264DecoderParams::kClassName)
            return traits_.h264
                       ? const_cast<MH264DecoderParams*>(static_cast<const MH264DecoderParams*>(this))
                       : nullptr;
        if (name == MHardwareCodecParams::kClassName)
            return const_cast<MHardwareCodecParams*>(static_cast<const MHardwareCodecParams*>(this));
        return YVideoDecoder::cast(name);
    }
    YResult setInputType(YMediaType* type) override
    {
        return type && type->format() == traits_.format ? kYResultOK : kYResultFail;
    }
    YResult putSample(YMediaSample*) override { return kYResultFail; }
    YSmartPtr<YMediaSample> pullSample() override { return nullptr; }
    YSmartPtr<YArray> outputTypes() override { return nullptr; }
    YSmartPtr<YMediaType> outputType() override { return nullptr; }
    YResult setOutputType(YMediaType*) override { return kYResultFail; }
    YResult profileLevel(int32_t* profile, int32_t* level) override
    {
        *profile = traits_.profile;
        *level = traits_.level;
        return kYResultOK;
    }
    YResult maxSize(YIntSize* size) override
    {
        *size = traits_.size;
        return kYResultOK;
    }
    bool isHardwareSupported() override { return traits_.hardware; }
    YResult setHardwareEnabled(bool) override { return kYResultOK; }
    YResult setHardwareRequired(bool) override { return kYResultOK; }
    bool isHardwareUsed() override { return traits_.hardware; }

    template <int N> static YObject* create() { return new HVPVideoClientCodecsTestDecoder(N); }

    const int index;

private:
    HVPVideoClientCodecsTestTraits traits_;
};
const YClassName HVPVideoClientCodecsTestDecoder::kClassName = "HVPVideoClientCodecsTestDecoder";

// A factory with the decoders of the indexes, in that order.
YSmartPtr<YClassFactory> HVPVideoClientCodecsTestFactory(const std::vector<int>& decoders)
{
    static const YClassCreator creators[] = {
        &HVPVideoClientCodecsTestDecoder::create<0>, &HVPVideoClientCodecsTestDecoder::create<1>,
        &HVPVideoClientCodecsTestDecoder::create<2>, &HVPVideoClientCodecsTestDecoder::create<3>,
        &HVPVideoClientCodecsTestDecoder::create<4>,
    };
    static const char* const names[] = {
        "HVPVideoClientCodecsTestDecoder0", "HVPVideoClientCodecsTestDecoder1",
        "HVPVideoClientCodecsTestDecoder2", "HVPVideoClientCodecsTestDecoder3",
        "HVPVideoClientCodecsTestDecoder4"};
    YSmartPtr<YClassFactory> factory = YMake<YClassFactory>();
    // Each at a priority of its own, so that they come in the order given.
    int32_t priority = 1;
    for (int index : decoders)
        factory->registerImplementation(names[index], YVideoDecoder::kClassName, creators[index], priority++);
    return factory;
}

YSmartPtr<HVPSettings> HVPVideoClientCodecsTestSettings(const std::vector<std::string>& on)
{
    YSmartPtr<HVPSettings> settings = YMake<HVPSettings>();
    for (const std::string& key : on)
        settings->setBool(true, YStr(key.c_str()).get());
    return settings;
}

} // namespace

// The codecs offered (H.264 only with a decoder that gives its limits and "hvp.enableH264", YVS
// always), the limits of the decoder with the narrowest largest picture (on equal widths the
// earlier one), the flags of the settings and of an additional display, and the cache's slots;
// the limits are logged as the client's.
TEST(HVPVideoClientCodecs, AnswersTheAgentWithTheFactorysDecodersAndTheSettings)
{
    struct Case {
        const char* what;
        std::vector<int> decoders;
        std::vector<std::string> settings;
        bool nullSettings, additional;
        std::vector<int64_t> codecs, flags;
        int32_t profile, level, width, height;
    };
    const Case cases[] = {
        {"no H.264 decoder", {3, 4}, {"hvp.enableH264"}, false, false, {kHVPVideoCodecYVS}, {}, 0, 0, 0, 0},
        {"the narrower decoder",
         {0, 1},
         {"hvp.enableH264"},
         false,
         false,
         {kHVPVideoCodecH264, kHVPVideoCodecYVS},
         {},
         77,
         40,
         1920,
         1080},
        {"equal widths, the earlier",
         {2, 1},
         {"hvp.enableH264"},
         false,
         false,
         {kHVPVideoCodecH264, kHVPVideoCodecYVS},
         {},
         66,
         30,
         1920,
         1200},
        {"H.264 not enabled", {1}, {}, false, false, {kHVPVideoCodecYVS}, {}, 77, 40, 1920, 1080},
        {"no settings", {1}, {}, true, true, {kHVPVideoCodecYVS}, {4}, 77, 40, 1920, 1080},
        {"every flag",
         {},
         {"hvp.disableH264HWEnc", "hvp.disableHEVCHWEnc"},
         false,
         true,
         {kHVPVideoCodecYVS},
         {2, 3, 4},
         0,
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        halvane::test::LogCapture logs;
        int owner = 0;
        HVPVideoClientCodecs codecs(&owner, false, c.additional);
        codecs.useSettings(c.nullSettings ? nullptr : HVPVideoClientCodecsTestSettings(c.settings).get());
        const HVPVideoMessageClientInfo::Values values =
            codecs.clientInfo(HVPVideoClientCodecsTestFactory(c.decoders).get(), 32);
        EXPECT_EQ(values.codecs, c.codecs);
        EXPECT_EQ(values.flags, c.flags);
        EXPECT_EQ(values.h264Profile, c.profile);
        EXPECT_EQ(values.h264Level, c.level);
        EXPECT_EQ(values.h264Width, c.width);
        EXPECT_EQ(values.h264Height, c.height);
        EXPECT_EQ(values.cacheSlots, 32);
        const std::string logged = "max h264 res " + std::to_string(c.width) + ":" + std::to_string(c.height);
        bool found = false;
        for (const halvane::test::LogRecord& record : logs.records())
            found = found ||
                    (record.tag == "HVPVideoClient" && record.message == logged && record.context == &owner);
        EXPECT_TRUE(found) << logged;
    }
}

// The settings are a copy: a change to the session's entry after they were handed over does not
// reach the answer.
TEST(HVPVideoClientCodecs, KeepsACopyOfTheSettings)
{
    int owner = 0;
    HVPVideoClientCodecs codecs(&owner, false, false);
    YSmartPtr<HVPSettings> settings = HVPVideoClientCodecsTestSettings({"hvp.enableH264"});
    codecs.useSettings(settings.get());
    settings->setBool(false, YStr("hvp.enableH264").get());
    EXPECT_EQ(codecs.clientInfo(HVPVideoClientCodecsTestFactory({1}).get(), 32).codecs,
              std::vector<int64_t>({kHVPVideoCodecH264, kHVPVideoCodecYVS}));
}

// Of the decoders that take the type, a hardware one before a software one and the last of each;
// a hardware H.264 decoder is passed over (and logged) while hardware decoding is off for the
// client or by "hvp.disableH264HWDec", another hardware decoder is not; none when none takes it.
TEST(HVPVideoClientCodecs, ChoosesHardwareBeforeSoftwareUnlessHardwareH264IsOff)
{
    struct Case {
        const char* what;
        std::vector<int> decoders;
        bool noHardware;
        std::vector<std::string> settings;
        int32_t format;
        int chosen;
        bool skipped;
    };
    const Case cases[] = {
        {"hardware first", {1, 0}, false, {}, kYMediaFormatH264, 1, false},
        {"off for the client", {1, 0}, true, {}, kYMediaFormatH264, 0, true},
        {"off by the settings", {1, 0}, false, {"hvp.disableH264HWDec"}, kYMediaFormatH264, 0, true},
        {"the HEVC setting leaves H.264 on",
         {1, 0},
         false,
         {"hvp.disableHEVCHWDec"},
         kYMediaFormatH264,
         1,
         false},
        {"another hardware kind", {0, 3}, true, {}, kYMediaFormatH264, 3, false},
        {"the last software one", {0, 2}, false, {}, kYMediaFormatH264, 2, false},
        {"the one that takes the type", {0, 4, 1}, false, {}, kYMediaFormatYVS, 4, false},
        {"none takes it", {0, 1}, false, {}, kYMediaFormatYVS, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        halvane::test::LogCapture logs;
        int owner = 0;
        HVPVideoClientCodecs codecs(&owner, c.noHardware, false);
        codecs.useSettings(HVPVideoClientCodecsTestSettings(c.settings).get());
        YSmartPtr<YVideoDecoder> decoder = codecs.chooseVideoDecoder(
            YMediaType::videoType(c.format).get(), HVPVideoClientCodecsTestFactory(c.decoders).get());
        HVPVideoClientCodecsTestDecoder* chosen = YCastPtr<HVPVideoClientCodecsTestDecoder>(decoder.get());
        EXPECT_EQ(chosen ? chosen->index : -1, c.chosen);
        EXPECT_EQ(logs.contains("HVPVideoClient", 3,
                                "Skipping hw decoder HVPVideoClientCodecsTestDecoder, explicitly disabled"),
                  c.skipped);
    }
}
