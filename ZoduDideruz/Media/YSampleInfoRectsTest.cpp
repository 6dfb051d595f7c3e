#include "ZoduDideruz/Media/YSampleInfoRects.h"

#include "ZoduDideruz/Media/MediaTestCoding.h"

#include "RizuDuvadudova/YMemory.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/HVPAgentCoder.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace halvane::test;

namespace {

std::atomic<uint64_t> largestAllocation{0};
void noteSize(size_t size)
{
    if (size > largestAllocation.load()) largestAllocation.store(size);
}

} // namespace

TEST(YSampleInfoRects, CodedAsCountAndBytes)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<YSampleInfoRects> rects = YMake<YSampleInfoRects>();
    rects->rects()->append(YMakeIntRect(10, 20, 300, 400));
    rects->rects()->append(YMakeIntRect(0, 0, 1, 1));
    const std::vector<uint8_t> bytes = encoded(rects.get());
    EXPECT_EQ(agentDecode("rects", bytes), R"({"record":"rects","rects":[[10,20,300,400],[0,0,1,1]]})");
    EXPECT_EQ(bytes, agentEncode(R"({"record":"rects","rects":[[10,20,300,400],[0,0,1,1]]})"));
    EXPECT_STREQ(rects->description()->UTF8String(), "YSampleInfoRects[0] 10:20 300:400\nYSampleInfoRects[1] 0:0 1:1\n");

    YSmartPtr<YSampleInfoRects> back = YMake<YSampleInfoRects>();
    ASSERT_EQ(decodeRecord(back.get(), agentEncode(R"({"record":"rects","rects":[[-1,-9223372036854775808,5,9223372036854775807]]})")), 0);
    ASSERT_EQ(back->rects()->count, 1u);
    EXPECT_EQ((*back->rects())[0], YMakeIntRect(-1, INT64_MIN, 5, INT64_MAX));
    ASSERT_EQ(decodeRecord(back.get(), bytes), 0);
    EXPECT_EQ(back->rects()->count, 2u);
    EXPECT_EQ((*back->rects())[1], YMakeIntRect(0, 0, 1, 1));
}

TEST(YSampleInfoRects, CountsThatDisagreeWithTheBytesFailWithoutSizing)
{
    struct Case {
        const char* name;
        int32_t count;
        uint64_t bytes;
    };
    const Case cases[] = {
        {"count 2 with 32 bytes", 2, 32},
        {"count -1", -1, 0},
        {"count 2^31 - 1 with 64 bytes", INT32_MAX, 64},
        {"count 0 with 32 bytes", 0, 32},
    };
    for (const Case& c : cases) {
        YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>();
        encoder->encodeInt32(c.count, 0);
        std::vector<uint8_t> body(c.bytes, 0x11);
        encoder->encodeBytes(body.data(), body.size(), 1);
        const uint8_t* data = static_cast<const uint8_t*>(encoder->data()->bytes());
        const std::vector<uint8_t> message(data, data + encoder->data()->length());

        YSmartPtr<YSampleInfoRects> rects = YMake<YSampleInfoRects>();
        rects->rects()->append(YMakeIntRect(1, 2, 3, 4));
        largestAllocation = 0;
        YSetAllocationHook(noteSize);
        const YResult result = decodeRecord(rects.get(), message);
        YSetAllocationHook(nullptr);
        EXPECT_EQ(result, -1) << c.name;
        EXPECT_LT(largestAllocation.load(), 4096u) << c.name;
        EXPECT_EQ(rects->rects()->count, 0u) << c.name;
    }
    YSmartPtr<YSampleInfoRects> empty = YMake<YSampleInfoRects>();
    EXPECT_EQ(decodeRecord(empty.get(), encoded(YMake<YSampleInfoRects>().get())), 0);
    EXPECT_EQ(decodeRecord(empty.get(), {}), -9);
}
