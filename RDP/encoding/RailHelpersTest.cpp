#include "RDP/encoding/RailHelpers.h"

#include "RizuDuvadudova/YObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

YSmartPtr<wStream> streamOver(std::vector<uint8_t>& bytes)
{
    auto s = YMake<wStream>();
    s->initWithBuffer(bytes.data(), bytes.size(), false);
    return s;
}

} // namespace

TEST(RailHelpers, UnicodeStringsReadWithinTheStream)
{
    std::vector<uint8_t> bytes = {10, 0, 'a', 0, 'b', 0, 'c', 0, 'd', 0, 'e', 0, 0xEE};
    RAIL_UNICODE_STRING string = {};
    // A length of 10 with 9 bytes left fails and moves nothing.
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 11);
    auto shortStream = streamOver(cut);
    EXPECT_FALSE(rail_read_unicode_string(shortStream.get(), &string));
    EXPECT_EQ(ws_position(shortStream.get()), 0u);
    EXPECT_EQ(string.string, nullptr);
    std::vector<uint8_t> one = {1};
    auto oneByte = streamOver(one);
    EXPECT_FALSE(rail_read_unicode_string(oneByte.get(), &string));

    auto s = streamOver(bytes);
    ASSERT_TRUE(rail_read_unicode_string(s.get(), &string));
    EXPECT_EQ(string.length, 10);
    EXPECT_EQ(memcmp(string.string, bytes.data() + 2, 10), 0);
    EXPECT_EQ(ws_remaining(s.get()), 1u);

    // Written back with its length, then as the bytes alone.
    auto out = YMake<wStream>();
    ASSERT_TRUE(out->initWithCapacity(4));
    rail_write_unicode_string(out.get(), &string);
    ASSERT_TRUE(out->ensureRemainingCapacity(string.length)); // the value alone: the caller makes room
    rail_write_unicode_string_value(out.get(), &string);
    ASSERT_EQ(ws_position(out.get()), 22u);
    EXPECT_EQ(std::vector<uint8_t>(out->data, out->data + 12), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 12));
    EXPECT_EQ(memcmp(out->data + 12, bytes.data() + 2, 10), 0);
    rail_unicode_string_free(&string);
    EXPECT_EQ(string.length, 0);

    std::vector<uint8_t> rectangle = {1, 0, 2, 0, 3, 0, 4, 0};
    RECTANGLE_16 r;
    auto rs = streamOver(rectangle);
    ASSERT_TRUE(rail_read_rectangle(rs.get(), &r));
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.bottom, 4);
    EXPECT_FALSE(rail_read_rectangle(rs.get(), &r));
}

TEST(RailHelpers, ClonedOrdersOwnTheirStrings)
{
    EXPECT_EQ(rail_clone_order(17, "x"), nullptr);
    EXPECT_EQ(rail_clone_order(0, "x"), nullptr);

    BYTE scheme[4] = {'h', 0, 'c', 0};
    RAIL_SYSPARAM_ORDER parameters = {};
    parameters.param = 0x43;
    parameters.highContrast.colorScheme = {4, scheme};
    for (uint32_t type : {1u, 8u}) {
        auto* copy = static_cast<RAIL_SYSPARAM_ORDER*>(rail_clone_order(type, &parameters));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->param, 0x43u);
        EXPECT_NE(copy->highContrast.colorScheme.string, scheme);
        EXPECT_EQ(memcmp(copy->highContrast.colorScheme.string, scheme, 4), 0);
        rail_free_cloned_order(type, copy);
    }

    BYTE file[2] = {'x', 0};
    RAIL_EXEC_RESULT_ORDER result = {0, 3, 0x80070002, {2, file}};
    auto* copy = static_cast<RAIL_EXEC_RESULT_ORDER*>(rail_clone_order(2, &result));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->exeOrFile.string, file);
    EXPECT_EQ(copy->rawResult, 0x80070002u);
    rail_free_cloned_order(2, copy);

    RAIL_GET_APPID_RESP_ORDER response = {};
    response.windowId = 9;
    response.applicationId = response.applicationIdBuffer;
    memcpy(response.applicationIdBuffer, "n\0o\0", 4);
    auto* appId = static_cast<RAIL_GET_APPID_RESP_ORDER*>(rail_clone_order(6, &response));
    ASSERT_NE(appId, nullptr);
    EXPECT_EQ(appId->applicationId, appId->applicationIdBuffer);
    EXPECT_EQ(memcmp(appId->applicationId, "n\0o\0", 4), 0);
    rail_free_cloned_order(6, appId);

    RAIL_SYSCOMMAND_ORDER command = {7, 0xF020};
    auto* flat = static_cast<RAIL_SYSCOMMAND_ORDER*>(rail_clone_order(12, &command));
    EXPECT_EQ(flat->command, 0xF020);
    rail_free_cloned_order(12, flat);
}
