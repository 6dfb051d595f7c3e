/*
 * Checks how samples combine a time with flag bits, what a mutable copy shares, the description
 * texts, and the coded form of a sample. The coding tests go both ways against an agent coder:
 * bytes made here are read by the agent, and bytes made by the agent are decoded here. Small
 * helpers build a PCM sample from a string and turn its contents back into one, so cases can
 * compare plain text. The last two tests decode broken records into a filled sample to see what
 * survives a failure.
 */
#include "ZoduDideruz/Media/YMediaSample.h"

#include "ZoduDideruz/Media/MediaTestCoding.h"
#include "ZoduDideruz/Media/YMediaSampleBuffer.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YMutableMediaSample.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/HVPAgentCoder.h"

#include <gtest/gtest.h>

#include <string>

using namespace halvane::test;

namespace {

YSmartPtr<YString> str(const char* s) { return YString::stringWithUTF8String(s); }

YSmartPtr<YMediaSample> sampleOf(const std::string& bytes, uint64_t flags, double time,
                                 const YDictionary* attachments = nullptr)
{
    // The type is a temporary that lives until the call returns. The size goes separately, so zero
    // bytes in the string are kept.
    return YMediaSample::sampleWithBytes(YMediaType::pcmType(2, 48000, 16).get(), bytes.data(), bytes.size(), flags,
                                         attachments, time);
}

std::string bytesOf(const YMediaSample* sample)
{
    return std::string(reinterpret_cast<const char*>(sample->bytes()), sample->length());
}

} // namespace

TEST(YMediaSample, TimeAndFlags)
{
    struct Case {
        uint64_t flags;
        double time;
        uint64_t expectedFlags;
        double expectedTime;
    };
    // A time of 0.0 or more sets 0x8, so 0x40 with 2.5 becomes 0x48. A negative time leaves the
    // flags as given: 0x8 with -2.0 keeps both.
    for (Case c : {Case{0, -1.0, 0, -1.0}, Case{0, 0.0, 0x8, 0.0}, Case{0x40, 2.5, 0x48, 2.5},
                   Case{0x10, 3.0, 0x18, 3.0}, Case{0x10, -1.0, 0x10, -1.0}, Case{0x8, -2.0, 0x8, -2.0}}) {
        YSmartPtr<YMediaSample> sample = sampleOf("ab", c.flags, c.time);
        EXPECT_EQ(sample->flags(), c.expectedFlags) << c.flags << " " << c.time;
        EXPECT_EQ(sample->time(), c.expectedTime) << c.flags << " " << c.time;
    }
    // This factory, unlike sampleWithBytes, clears 0x8 for a negative time: 0x48 becomes 0x40.
    YSmartPtr<YMutableMediaSample> untimed = YMutableMediaSample::sampleWithType(nullptr, nullptr, 0x8 | 0x40, -1.0);
    EXPECT_EQ(untimed->flags(), 0x40u);
    EXPECT_EQ(untimed->length(), 0u);
    EXPECT_TRUE(untimed->buffer());
    EXPECT_EQ(YMutableMediaSample::sampleWithType(nullptr, nullptr, 0, 0.5)->flags(), 0x8u);
    EXPECT_EQ(YMake<YMediaSample>()->length(), 0u); // no buffer: zero bytes
}

TEST(YMediaSample, MutableCopyTakesBytesTimeAndFlagsNotAttachments)
{
    YSmartPtr<YMutableDictionary> attachments = YMutableDictionary::dictionary();
    // The value comes first and the key second here, the reverse of setAttachment.
    attachments->setObjectForKey(YNumber::numberWithInt(1).get(), str("key").get());
    YSmartPtr<YMediaSample> sample = sampleOf("pcm!", 0x10 | 0x40, -1.0, attachments.get());
    attachments->removeAllObjects();
    EXPECT_EQ(sample->attachments()->count(), 1); // copied at construction

    YSmartPtr<YMutableMediaSample> copy = YCast<YMutableMediaSample>(sample->mutableCopy().get());
    ASSERT_TRUE(copy);
    // The type object is shared between the two samples and the byte buffer is not, which is why
    // shortening the copy below leaves the original at four bytes.
    EXPECT_EQ(copy->mediaType(), sample->mediaType());
    EXPECT_NE(copy->buffer(), sample->buffer());
    EXPECT_EQ(bytesOf(copy.get()), "pcm!");
    EXPECT_EQ(copy->flags(), 0x50u);
    EXPECT_EQ(copy->time(), -1.0);
    EXPECT_FALSE(copy->attachments());
    copy->setLength(2);
    EXPECT_EQ(bytesOf(sample.get()), "pcm!");
    EXPECT_FALSE(sample->copy());
}

TEST(YMediaSample, Descriptions)
{
    YSmartPtr<YMediaSample> sample =
        YMediaSample::sampleWithBytes(YMediaType::audioType(kYMediaFormatOpus).get(), "abc", 3, 0x40, nullptr, 1.0);
    // 72 is 0x40 plus the 0x8 that the time 1.0 adds. The newline and bracket at the end come from
    // the media type's own description, which has no attribute lines here.
    EXPECT_STREQ(sample->description()->UTF8String(), "YMediaSample: 3 bytes, flags: 72, YMediaType: audio kYMediaTypeOpus \n>");
    YSmartPtr<YMutableMediaSample> mutableSample = YMake<YMutableMediaSample>();
    mutableSample->setLength(5);
    // No type was set, hence (null); the attachment count appears once there is one to count.
    EXPECT_STREQ(mutableSample->description()->UTF8String(), "YMutableMediaSample 5 (null)");
    mutableSample->setAttachment(str("a").get(), str("b").get());
    EXPECT_STREQ(mutableSample->description()->UTF8String(), "YMutableMediaSample 5 (null) attch: 1");
}

TEST(YMediaSampleCoding, TimeFieldFollowsTheTimedBits)
{
    HALVANE_REQUIRE_TOOL("python3");
    struct Case {
        uint64_t flags;
        double time;
        const char* agentSees;
    };
    const Case cases[] = {
        {0, -1.0, R"({"bytes":"6869","flags":0,"record":"sample"})"},
        {0, 0.0, R"({"bytes":"6869","flags":8,"record":"sample","time":0.0})"},
        {0x10, 2.5, R"({"bytes":"6869","flags":24,"record":"sample","time":2.5})"},
        // 0x10 alone: the time travels, but the sample does not claim it.
        {0x10, -1.0, R"({"bytes":"6869","flags":16,"record":"sample","time":-1.0})"},
        // Only the low 32 bits of the flags travel.
        {0x100000040ull, -1.0, R"({"bytes":"6869","flags":64,"record":"sample"})"},
    };
    // Each case is checked against the agent's reading before it is decoded again, since a mistake
    // shared by encoder and decoder would pass a round trip alone.
    for (const Case& c : cases) {
        YSmartPtr<YMediaSample> sample = sampleOf("hi", c.flags, c.time);
        const std::vector<uint8_t> bytes = encoded(sample.get());
        EXPECT_EQ(agentDecode("sample", bytes), c.agentSees) << c.flags;
        YSmartPtr<YMediaSample> back = YMake<YMediaSample>();
        ASSERT_EQ(decodeRecord(back.get(), bytes), 0);
        // The expected flags are cut to 32 bits: 0x100000040 comes back as 0x40.
        EXPECT_EQ(back->flags(), sample->flags() & 0xFFFFFFFFu);
        EXPECT_EQ(back->time(), sample->time());
        EXPECT_EQ(bytesOf(back.get()), "hi");
    }
    // The other direction: both encoders must produce the same bytes, including a time of -1.0
    // that is sent because of 0x10.
    EXPECT_EQ(encoded(sampleOf("hi", 0x10, -1.0).get()),
              agentEncode(R"({"record":"sample","flags":16,"time":-1.0,"bytes":"6869"})"));
}

TEST(YMediaSampleCoding, AttachmentsTravelAsPairs)
{
    HALVANE_REQUIRE_TOOL("python3");
    // No media type is set, so this also covers coding a sample without one.
    YSmartPtr<YMutableMediaSample> sample = YMake<YMutableMediaSample>();
    sample->setLength(3);
    sample->setAttachment(str("display").get(), YNumber::numberWithInt(2).get());
    sample->setAttachment(str("codec").get(), str("opus").get());
    // The explicit length keeps the zero byte, which would end a C string.
    sample->setAttachment(str("extra").get(), YData::dataWithBytes("\xff\x00", 2).get());
    const std::vector<uint8_t> bytes = encoded(sample.get());
    const std::string agent = agentDecode("sample", bytes);
    // Each pair is searched for separately, so the test does not depend on the order in which the
    // dictionary is walked.
    for (const char* pair : {R"(["display",{"int":2}])", R"(["codec",{"string":"opus"}])", R"(["extra",{"data":"ff00"}])"})
        EXPECT_NE(agent.find(pair), std::string::npos) << pair << " in " << agent;

    YSmartPtr<YMediaSample> back = YMake<YMediaSample>();
    ASSERT_EQ(decodeRecord(back.get(), bytes), 0);
    ASSERT_TRUE(back->attachments());
    EXPECT_TRUE(back->attachments()->isEqual(sample->attachments().get()));

    const std::vector<uint8_t> fromAgent = agentEncode(
        R"({"record":"sample","flags":8,"time":1.5,"bytes":"0102","attachments":[["a",{"double":0.25}],["b",{"uint":7}]]})");
    YSmartPtr<YMediaSample> agentSample = YMake<YMediaSample>();
    ASSERT_EQ(decodeRecord(agentSample.get(), fromAgent), 0);
    EXPECT_EQ(agentSample->time(), 1.5);
    EXPECT_EQ(agentSample->attachments()->count(), 2);
    EXPECT_EQ(YCast<YNumber>(agentSample->attachments()->objectForKey(str("b").get()).get())->intValue(), 7);
}

TEST(YMediaSampleCoding, MissingFieldsFailAndKeepWhatWasRead)
{
    HALVANE_REQUIRE_TOOL("python3");
    // One sample is reused for the failing decodes, so each check of its bytes also shows that the
    // failures before it left them alone.
    YSmartPtr<YMediaSample> sample = sampleOf("kept", 0, -1.0);
    // Flags 0x8 but no time: -9 with the flags already read and the old bytes kept.
    EXPECT_EQ(decodeRecord(sample.get(), fromHex("0010")), -9);
    EXPECT_EQ(sample->flags(), 8u);
    EXPECT_EQ(bytesOf(sample.get()), "kept");
    // No field 3.
    EXPECT_EQ(decodeRecord(sample.get(), fromHex("0000")), -9);
    EXPECT_EQ(bytesOf(sample.get()), "kept");
    // No field 0.
    EXPECT_EQ(decodeRecord(sample.get(), fromHex("3600")), -9);
    // An attachment whose value is null.
    const std::vector<uint8_t> nullValue =
        agentEncode(R"({"record":"sample","flags":0,"bytes":"00","attachments":[["k",{"null":true}]]})");
    EXPECT_EQ(decodeRecord(sample.get(), nullValue), -9);
}

TEST(YMediaSampleCoding, AClaimedLengthBeyondTheMessageSizesNothing)
{
    // Field 3 claims 2^62 bytes and holds one.
    YSmartPtr<YMediaSample> sample = sampleOf("kept", 0, -1.0);
    // -10 marks a length that runs past the message, where the test above has -9 for absent
    // fields. The claim has to be compared with the bytes that are left before any storage is
    // sized from it.
    EXPECT_EQ(decodeRecord(sample.get(), fromHex("00003680808080808080808001" "41")), -10);
    EXPECT_EQ(bytesOf(sample.get()), "kept");
    // A length cut by the end of the message by one byte.
    EXPECT_EQ(decodeRecord(sample.get(), fromHex("000036064142")), -10);
    EXPECT_EQ(bytesOf(sample.get()), "kept");
}
