#include "ZoduDideruz/Media/YSampleWindowList.h"

#include "ZoduDideruz/Media/MediaTestCoding.h"
#include "ZoduDideruz/Media/YSampleWindowInfo.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/HVPAgentCoder.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

YSmartPtr<YSampleWindowInfo> window(uint32_t id, const char* text)
{
    return YMake<YSampleWindowInfo>(id, true, YRect{10.25, 20.0, 640.1, 480.0}, 3u, uint8_t(4), uint8_t(5), 6u, 7u,
                                    text ? YString::stringWithUTF8String(text).get() : nullptr);
}

const char* kTwoWindows =
    R"({"record":"windows","windows":[)"
    R"({"id":1,"flag":1,"first":2,"frame":[0,0,800,600],"second":3,"text":"Terminal"},)"
    R"({"id":4294967295,"flag":0,"first":0,"frame":[-5.5,10,1,1],"second":9,"text":null}]})";

} // namespace

TEST(YSampleWindowInfo, CodesFieldsZeroToSevenWithoutText)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::vector<uint8_t> bytes = encoded(window(42, nullptr).get());
    // The frame is narrowed to floats; the uncoded values do not travel.
    EXPECT_EQ(agentDecode("window", bytes),
              R"({"first":3,"flag":1,"frame":[10.25,20.0,640.0999755859375,480.0],"id":42,"record":"window","second":6,"text":null})");
    EXPECT_EQ(bytes, agentEncode(R"({"record":"window","id":42,"flag":1,"first":3,"frame":[10.25,20,640.1,480],"second":6})"));

    YSmartPtr<YSampleWindowInfo> back = YMake<YSampleWindowInfo>();
    ASSERT_EQ(decodeRecord(back.get(), bytes), 0);
    EXPECT_EQ(back->windowID(), 42u);
    EXPECT_TRUE(back->flag());
    EXPECT_EQ(back->frame().x, 10.25);
    EXPECT_EQ(back->frame().width, double(640.1f));
    EXPECT_EQ(back->secondValue(), 6u);
    EXPECT_EQ(back->thirdValue(), 0u);
    EXPECT_FALSE(back->text());

    const std::vector<uint8_t> withText = encoded(window(1, "Ünïcode").get());
    EXPECT_NE(agentDecode("window", withText).find(R"("text":"Ünïcode")"), std::string::npos);
}

TEST(YSampleWindowList, TwoWindowsInOrderBothWays)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::vector<uint8_t> agentBytes = agentEncode(kTwoWindows);
    YSmartPtr<YSampleWindowList> list = YMake<YSampleWindowList>();
    ASSERT_EQ(decodeRecord(list.get(), agentBytes), 0);
    ASSERT_EQ(list->windows()->count(), 2u);
    YSampleWindowInfo* first = YCastPtr<YSampleWindowInfo>(list->windows()->objectAtIndex(0));
    YSampleWindowInfo* second = YCastPtr<YSampleWindowInfo>(list->windows()->objectAtIndex(1));
    EXPECT_EQ(first->windowID(), 1u);
    EXPECT_STREQ(first->text()->UTF8String(), "Terminal");
    EXPECT_EQ(second->windowID(), 4294967295u);
    EXPECT_EQ(second->frame().x, -5.5);
    EXPECT_FALSE(second->text());
    // Written again, the bytes are the agent's.
    EXPECT_EQ(encoded(list.get()), agentBytes);
}

TEST(YSampleWindowList, EmptyListsAndBadWindows)
{
    HALVANE_REQUIRE_TOOL("python3");
    std::vector<uint8_t> bytes;
    EXPECT_EQ(encodeRecord(YMake<YSampleWindowList>().get(), &bytes), -1);
    EXPECT_EQ(encodeRecord(YMake<YSampleWindowList>(YArray::array().get()).get(), &bytes), -1);

    YSmartPtr<YSampleWindowList> list = YMake<YSampleWindowList>(YArray::arrayWithObject(window(9, "old").get()).get());
    // The second window lacks field 7: -9, and the list keeps its window.
    const std::vector<uint8_t> good = encoded(window(1, nullptr).get());
    std::vector<uint8_t> cut = encoded(window(2, nullptr).get());
    cut.resize(cut.size() - 2); // field 7 is last: its key and one-byte value
    {
        YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>();
        YSmartPtr<YBinaryEncoder> one = YMake<YBinaryEncoder>(), two = YMake<YBinaryEncoder>();
        one->data()->appendBytes(good.data(), good.size());
        two->data()->appendBytes(cut.data(), cut.size());
        encoder->encodeNested(one.get(), 0);
        encoder->encodeNested(two.get(), 0);
        const uint8_t* data = static_cast<const uint8_t*>(encoder->data()->bytes());
        bytes.assign(data, data + encoder->data()->length());
    }
    EXPECT_EQ(decodeRecord(list.get(), bytes), -9);
    ASSERT_EQ(list->windows()->count(), 1u);
    EXPECT_EQ(YCastPtr<YSampleWindowInfo>(list->windows()->objectAtIndex(0))->windowID(), 9u);
    // No field 0 at all.
    EXPECT_EQ(decodeRecord(list.get(), fromHex("3600")), -1);
    EXPECT_EQ(list->windows()->count(), 1u);
    // The agent refuses an empty list too.
    std::string error;
    EXPECT_TRUE(agentEncode(R"({"record":"windows","windows":[]})", &error).empty());
    EXPECT_EQ(error.rfind("error:", 0), 0u);
}
