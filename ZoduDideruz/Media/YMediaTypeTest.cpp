/*
 * Checks the media type record from two sides. In memory, types are built with the mutable class's
 * setters and then read through sizes, comparisons, copies and names. On the wire, a Python coder
 * run as an external tool writes what the C++ decoder reads and reads what the encoder writes, so
 * each side checks the other. Broken records are fed to the decoder to see that a failure leaves
 * the old attributes in place.
 */
#include "ZoduDideruz/Media/YMediaType.h"

#include "ZoduDideruz/Media/MediaTestCoding.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/HVPAgentCoder.h"
#include "Tests/Support/SourcePath.h"

#include <gtest/gtest.h>

#include <string>

using namespace halvane::test;

namespace {

std::string text(const YSmartPtr<YString>& s) { return s ? s->UTF8String() : "(null)"; }

// Sets the three attributes that a PCM frame size is worked out from. Tests add a block align or a
// size to the result when they need two types to differ in something else.
YSmartPtr<YMutableMediaType> pcm(int32_t channels, int32_t rate, int32_t bits)
{
    YSmartPtr<YMutableMediaType> type = YMutableMediaType::audioType(kYMediaFormatPCM);
    type->setIntAttribute(kYMediaAttributeChannels, channels);
    type->setIntAttribute(kYMediaAttributeSampleRate, rate);
    type->setIntAttribute(kYMediaAttributeDepthBits, bits);
    return type;
}

} // namespace

TEST(YMediaType, FrameSizeByKindAndFormat)
{
    YSmartPtr<YMutableMediaType> sound = pcm(2, 44100, 16);
    // One second of sound in bytes: 44100 frames * 2 channels * 16 / 8 bytes = 176400.
    EXPECT_EQ(sound->frameSize(), 176400);
    // A stored size wins over the computed one, even when the attributes for the computation are
    // all there.
    sound->setIntAttribute(kYMediaAttributeSize, 4096);
    EXPECT_EQ(sound->frameSize(), 4096);

    YSmartPtr<YMutableMediaType> yv12 = YMutableMediaType::videoType(kYMediaFormatYV12);
    for (int64_t key : {kYMediaAttributeWidth, kYMediaAttributeHeight, kYMediaAttributeYOffset,
                        kYMediaAttributeVOffset})
        yv12->setIntAttribute(key, 640);
    EXPECT_EQ(yv12->frameSize(), -1); // the U offset is missing
    // With the U offset set, the size follows from it: 307200 * 3 / 2 = 460800. The 640 by 640
    // dimensions would have given 614400.
    yv12->setIntAttribute(kYMediaAttributeUOffset, 307200);
    EXPECT_EQ(yv12->frameSize(), 460800);

    YSmartPtr<YMutableMediaType> rgb = YMutableMediaType::videoType(kYMediaFormatRGB565LE);
    rgb->setIntAttribute(kYMediaAttributeWidth, 320);
    // Width alone is not enough; an RGB size needs the height too.
    EXPECT_EQ(rgb->frameSize(), -1);
    // The height is stored as a 64-bit number here and the width as a 32-bit one, and the size
    // must come out the same.
    rgb->setLongAttribute(kYMediaAttributeHeight, 200);
    EXPECT_EQ(rgb->frameSize(), 320 * 200 * 2);

    // Compressed formats have no fixed frame size, so -1 is the normal answer for them, as it is
    // for a default-built type without a kind.
    EXPECT_EQ(YMediaType::videoType(kYMediaFormatH264)->frameSize(), -1);
    EXPECT_EQ(YMediaType::audioType(kYMediaFormatOpus)->frameSize(), -1);
    EXPECT_EQ(YMake<YMediaType>()->frameSize(), -1);
}

TEST(YMediaType, CompatibleEqualAndMatching)
{
    YSmartPtr<YMutableMediaType> a = pcm(2, 44100, 16), b = pcm(2, 44100, 16);
    // Block align plays no part in PCM compatibility but does in equality, so differing values
    // separate the two checks.
    a->setIntAttribute(kYMediaAttributeBlockAlign, 4);
    b->setIntAttribute(kYMediaAttributeBlockAlign, 8);
    EXPECT_TRUE(a->isCompatible(b.get()));
    EXPECT_FALSE(a->isEqual(b.get()));
    b->setIntAttribute(kYMediaAttributeBlockAlign, 4);
    EXPECT_TRUE(a->isEqual(b.get()));
    EXPECT_FALSE(a->isEqual(nullptr));
    // An object of another class compares as unequal; callers need not check the class first.
    EXPECT_FALSE(a->isEqual(YNumber::numberWithInt(1).get()));

    YSmartPtr<YMutableMediaType> noRate = YMutableMediaType::audioType(kYMediaFormatPCM);
    noRate->setIntAttribute(kYMediaAttributeChannels, 2);
    noRate->setIntAttribute(kYMediaAttributeDepthBits, 16);
    // A missing attribute counts as a mismatch and not as a wildcard, so a PCM type without a rate
    // is not even compatible with itself.
    EXPECT_FALSE(a->isCompatible(noRate.get()));
    EXPECT_FALSE(noRate->isCompatible(noRate.get())); // missing on both sides
    // For H264 the kind and format are enough: neither side has any attributes here.
    EXPECT_TRUE(YMediaType::videoType(kYMediaFormatH264)->isCompatible(YMediaType::videoType(kYMediaFormatH264).get()));
    // The format is PCM on both sides, so the kind alone decides.
    EXPECT_FALSE(a->isCompatible(YMediaType::videoType(kYMediaFormatPCM).get()));
    EXPECT_FALSE(a->isCompatible(nullptr));

    // The argument is the pattern: what it holds must be found in the receiver, while extra
    // attributes of the receiver are ignored. That makes the check one-directional, as the swapped
    // pair below shows.
    EXPECT_TRUE(a->matches(pcm(2, 44100, 16).get()));
    EXPECT_TRUE(a->matches(YMediaType::audioType(kYMediaFormatPCM).get()));
    EXPECT_FALSE(pcm(2, 44100, 16)->matches(a.get())); // the pattern's block align is missing here
    EXPECT_FALSE(a->matches(pcm(1, 44100, 16).get()));
    EXPECT_FALSE(a->matches(nullptr));
}

TEST(YMediaType, KeysMatchWhateverTheirIntegerKind)
{
    YSmartPtr<YMutableMediaType> type = YMutableMediaType::videoType(kYMediaFormatH264);
    YSmartPtr<YMutableDictionary> attributes = YMutableDictionary::dictionary();
    // The keys are made on purpose as a 32-bit and a 64-bit number. The setters make 64-bit keys,
    // so lookups must compare keys by value.
    attributes->setObjectForKey(YNumber::numberWithInt(1280).get(), YMake<YNumber>(int32_t(1)).get());
    attributes->setObjectForKey(YNumber::numberWithInt(720).get(), YMake<YNumber>((long long)2).get());
    YSmartPtr<YMutableMediaType> built = YMake<YMutableMediaType>(kYMediaKindVideo, kYMediaFormatH264, attributes.get());
    EXPECT_EQ(built->intAttribute(kYMediaAttributeWidth), 1280);
    EXPECT_EQ(built->longAttribute(kYMediaAttributeHeight), 720);
    type->setLongAttribute(kYMediaAttributeWidth, 1280);
    type->setIntAttribute(kYMediaAttributeHeight, 720);
    // Equality also sees through the kind of the values: the width is 64-bit in one type and
    // 32-bit in the other, and the height is the other way round.
    EXPECT_TRUE(type->isEqual(built.get()));
    type->setIntAttribute(kYMediaAttributeWidth, 640); // replaces the 64-bit key
    // Still two entries: the new width took the place of the old one and did not end up beside it.
    EXPECT_EQ(type->attributes()->count(), 2);
    EXPECT_EQ(type->intAttribute(kYMediaAttributeWidth), 640);
    // The given dictionary was copied, not kept.
    attributes->removeAllObjects();
    // Emptying the caller's dictionary must leave the built type's attributes untouched.
    EXPECT_TRUE(built->hasAttribute(kYMediaAttributeWidth));
}

TEST(YMediaType, ReadersOfMissingAndOtherClasses)
{
    YSmartPtr<YMutableMediaType> type = YMutableMediaType::videoType(kYMediaFormatAVCC);
    type->setObjectAttribute(kYMediaAttributeExtraDataAVCC, YData::dataWithBytes("\x01\x64", 2).get());
    type->setDoubleAttribute(kYMediaAttributeFrameRate, 29.97);
    EXPECT_EQ(type->dataAttribute(kYMediaAttributeExtraDataAVCC)->length(), 2u);
    // An attribute of another class reads as null through a typed reader, just as a missing one
    // does.
    EXPECT_FALSE(type->stringAttribute(kYMediaAttributeExtraDataAVCC));
    EXPECT_DOUBLE_EQ(type->doubleAttribute(kYMediaAttributeFrameRate), 29.97);
    // A missing number reads as 0, so only hasAttribute can tell it from a stored 0.
    EXPECT_EQ(type->intAttribute(kYMediaAttributeWidth), 0);
    EXPECT_EQ(type->doubleAttribute(kYMediaAttributeWidth), 0.0);
    EXPECT_FALSE(type->dataAttribute(kYMediaAttributeWidth));
    EXPECT_FALSE(type->objectAttribute(kYMediaAttributeWidth));
    // Storing null removes the attribute.
    type->setObjectAttribute(kYMediaAttributeFrameRate, nullptr);
    EXPECT_FALSE(type->hasAttribute(kYMediaAttributeFrameRate));
}

TEST(YMediaType, CopiesAndCasts)
{
    YSmartPtr<YMutableMediaType> original = pcm(2, 48000, 16);
    // A plain copy gives null for this class; mutableCopy is the way to duplicate a type.
    EXPECT_FALSE(original->copy());
    YSmartPtr<YMutableMediaType> copy = YCast<YMutableMediaType>(original->mutableCopy().get());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEqual(original.get()));
    // Changing the copy's attributes and format must not reach the original, which proves that the
    // two do not share a dictionary.
    copy->setIntAttribute(kYMediaAttributeChannels, 1);
    copy->setFormat(kYMediaFormatOpus);
    EXPECT_EQ(original->intAttribute(kYMediaAttributeChannels), 2);
    EXPECT_EQ(original->format(), kYMediaFormatPCM);

    YSmartPtr<YMediaType> plain = YMediaType::pcmType(2, 44100, 16);
    // pcmType makes an object of the base class, so the cast down fails, while the mutable copy
    // casts up without trouble.
    EXPECT_FALSE(YCastPtr<YMutableMediaType>(plain.get()));
    EXPECT_TRUE(YCastPtr<YMediaType>(copy.get()));
    EXPECT_TRUE(plain->cast(MDataCoding::kClassName));
    EXPECT_TRUE(plain->cast(MObject::kClassName));

    YSmartPtr<YMediaType> made = YCast<YMediaType>(
        YClassFactory::sharedFactory()->createInstance(true, YMediaType::kClassName, 0).get());
    ASSERT_TRUE(made);
    // An instance made by class name starts with kind 0 and an empty dictionary, not a null one,
    // so its attributes can be counted at once.
    EXPECT_EQ(made->kind(), 0);
    EXPECT_EQ(made->attributes()->count(), 0);
}

TEST(YMediaType, NamesAndDescription)
{
    EXPECT_EQ(text(YMediaType::formatName(409)), "kYMediaTypeRFBDiff");
    EXPECT_EQ(text(YMediaType::formatName(1106)), "kYMediaTypeOpus");
    // Numbers without a name give null, among them gaps between named formats.
    for (int32_t unnamed : {408, 411, 415, 419, 0})
        EXPECT_FALSE(YMediaType::formatName(unnamed)) << unnamed;
    EXPECT_EQ(text(YMediaType::attributeName(23)), "kYMediaTypeOSTypeInternalDescriptionData");
    EXPECT_FALSE(YMediaType::attributeName(12));
    EXPECT_FALSE(YMediaType::attributeName(24));

    // A format without a name leaves its place empty, hence the two spaces before the line break.
    EXPECT_EQ(text(YMediaType::videoType(408)->description()), "YMediaType: video  \n>");
    // Kind 7 is neither audio nor video, so here the kind's place stays empty.
    EXPECT_EQ(text(YMake<YMediaType>(7, kYMediaFormatOpus)->description()), "YMediaType:  kYMediaTypeOpus \n>");
    YSmartPtr<YMutableMediaType> nv12 = YMutableMediaType::videoType(kYMediaFormatNV12);
    nv12->setIntAttribute(kYMediaAttributeUVOffset, 1024);
    // An attribute without a name still gets its line, with only the colon and the value.
    EXPECT_EQ(text(nv12->description()), "YMediaType: video kYMediaTypeNV12 \n: 1024\n>");
    YSmartPtr<YMutableMediaType> sound = YMutableMediaType::audioType(kYMediaFormatPCM);
    sound->setIntAttribute(kYMediaAttributeSampleRate, 8000);
    EXPECT_EQ(text(sound->description()), "YMediaType: audio kYMediaTypePCM \nkYMediaTypeSampleRate: 8000\n>");
}

TEST(YMediaType, FourCCBothWays)
{
    struct Case {
        int32_t format;
        int32_t code;
    };
    // A format without a platform code gives -1. The types are all made as video, yet the sound
    // formats 1000 and 1102 still give their codes, so the kind does not matter.
    for (Case c : {Case{101, 0}, Case{300, 0x32315659}, Case{402, YFourCharCode('M', 'P', 'G', '4')},
                   Case{403, YFourCharCode('X', 'V', 'I', 'D')}, Case{1000, 1}, Case{1102, 85}, Case{304, -1},
                   Case{1103, -1}, Case{400, -1}})
        EXPECT_EQ(YMediaType::videoType(c.format)->fourCC(), c.code) << c.format;

    YSmartPtr<YMutableMediaType> type = YMutableMediaType::videoType(kYMediaFormatH264);
    // Formats 304 and 1103 can be set from a code although fourCC gives -1 for them above: the two
    // directions do not mirror each other.
    for (Case c : {Case{1000, 1}, Case{1102, 85}, Case{304, YFourCharCode('N', 'V', '1', '2')},
                   Case{300, YFourCharCode('Y', 'V', '1', '2')}, Case{402, YFourCharCode('M', 'P', 'G', '4')},
                   Case{1103, YFourCharCode('M', 'P', '4', 'A')}, Case{403, YFourCharCode('X', 'V', 'I', 'D')}}) {
        EXPECT_EQ(type->setFourCC(c.code), 0);
        EXPECT_EQ(type->format(), c.format);
    }
    EXPECT_EQ(type->setFourCC(0), -1); // RGB565LE's code is one-way
    EXPECT_EQ(type->setFourCC(YFourCharCode('A', 'B', 'C', 'D')), -1);
    // Both failed calls must leave the format from the last case of the loop, so this check
    // depends on XVID standing last there.
    EXPECT_EQ(type->format(), kYMediaFormatXVID);
}

TEST(YMediaTypeCoding, TheAgentReadsWhatTheClientWrites)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<YMutableMediaType> type = YMutableMediaType::videoType(kYMediaFormatAVCC);
    type->setIntAttribute(kYMediaAttributeWidth, 1920);
    type->setObjectAttribute(kYMediaAttributeExtraDataAVCC, YData::dataWithBytes("\x01\x64\x00", 3).get());
    type->setDoubleAttribute(kYMediaAttributeFrameRate, 59.94);
    type->setObjectAttribute(kYMediaAttributeScale, YNumber::numberWithFloat(0.5f).get());
    const std::string decoded = agentDecode("type", encoded(type.get()));
    // The kind, format and record name are expected as one unbroken run starting at the first
    // format key.
    EXPECT_EQ(decoded.find("\"format\":410,\"kind\":2,\"record\":\"type\""), decoded.find("\"format\""));
    // Each attribute is searched for by itself, so the test does not depend on the order in which
    // the dictionary was written. The tag beside the value shows that int, data, double and float
    // survive as distinct kinds.
    for (const char* attribute : {"[1,{\"int\":1920}]", "[17,{\"data\":\"016400\"}]", "[0,{\"double\":59.94}]",
                                  "[5,{\"float\":0.5}]"})
        EXPECT_NE(decoded.find(attribute), std::string::npos) << attribute << " in " << decoded;

    // One attribute: the bytes themselves agree.
    YSmartPtr<YMediaType> one = YMediaType::audioType(kYMediaFormatOpus);
    // With a single attribute there is no order to vary, which is what makes a comparison byte by
    // byte possible. The mutable copy is needed because the base class object has no setters.
    YSmartPtr<YMutableMediaType> single = YCast<YMutableMediaType>(one->mutableCopy().get());
    single->setIntAttribute(kYMediaAttributeSampleRate, 48000);
    EXPECT_EQ(encoded(single.get()),
              agentEncode(R"({"record":"type","kind":1,"format":1106,"attributes":[[18,{"int":48000}]]})"));
}

TEST(YMediaTypeCoding, TheClientReadsWhatTheAgentWrites)
{
    HALVANE_REQUIRE_TOOL("python3");
    // The channel count is sent as an unsigned number while the client writes a signed one; the
    // size and compatibility checks below show that the decoder takes both.
    const std::vector<uint8_t> bytes = agentEncode(
        R"({"record":"type","kind":1,"format":1000,"attributes":[[18,{"int":44100}],[19,{"uint":2}],)"
        R"([20,{"int":16}],[16,{"data":"00000001"}],[0,{"double":25.0}]]})");
    ASSERT_FALSE(bytes.empty());
    YSmartPtr<YMediaType> type = YMake<YMediaType>();
    ASSERT_EQ(decodeRecord(type.get(), bytes), 0);
    EXPECT_EQ(type->kind(), kYMediaKindAudio);
    EXPECT_EQ(type->format(), kYMediaFormatPCM);
    EXPECT_EQ(type->frameSize(), 176400);
    // The extra data and the frame rate, which pcmType does not set, do not stand in the way of
    // compatibility.
    EXPECT_TRUE(type->isCompatible(YMediaType::pcmType(2, 44100, 16).get()));
    EXPECT_EQ(type->dataAttribute(kYMediaAttributeExtraDataAnnexB)->length(), 4u);
    EXPECT_EQ(type->doubleAttribute(kYMediaAttributeFrameRate), 25.0);
    EXPECT_EQ(type->attributes()->count(), 5);
}

TEST(YMediaTypeCoding, BadRecordsKeepTheAttributes)
{
    HALVANE_REQUIRE_TOOL("python3");
    // Each case starts from a type with three attributes, the count that must survive a failed
    // decode.
    YSmartPtr<YMediaType> type = YMediaType::pcmType(2, 44100, 16);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        YResult expected;
    };
    const Case cases[] = {
        {"no field 2", fromHex("000210d00f"), -9}, // kind 1, format 1000
        {"a null attribute", agentEncode(R"({"record":"type","kind":1,"format":1000,"attributes":[[18,{"int":8000}],[19,{"null":true}]]})"), -9},
        {"no field 0", fromHex("10d00f"), -9},
        {"a nested message inside", agentEncode(R"({"record":"type","kind":1,"format":1000,"attributes":[]})"), 0},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one decode from influencing the next.
        YSmartPtr<YMediaType> target = YCast<YMediaType>(type->mutableCopy().get());
        EXPECT_EQ(decodeRecord(target.get(), c.bytes), c.expected) << c.name;
        // The successful record has an empty attribute list, so the old count is checked for
        // failures only.
        if (c.expected < 0) {
            EXPECT_EQ(target->attributes()->count(), 3) << c.name;
        }
    }
}

// The agent's own tests of its coder against the wire examples, so a misreading shared by the
// client and the agent still fails somewhere.
TEST(HVPAgentCoder, ItsOwnTestsPass)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::string folder = (sourceFolder(__FILE__).parent_path().parent_path() / "Tests" / "HVPAgent").string();
    // The echo puts the exit status into the output, where the test can look for it, and 2>&1 is
    // needed because unittest reports on stderr. The trailing # makes the shell ignore whatever
    // follows on the line.
    const std::string output = runOnBytes(
        "cd '" + folder + "' && /usr/bin/python3 -m unittest -q test_tagged_binary 2>&1; echo status $? #", {});
    EXPECT_NE(output.find("status 0"), std::string::npos) << output;
    EXPECT_NE(output.find("OK"), std::string::npos) << output;
}
