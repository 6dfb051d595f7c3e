#include "RDP/encoding/HrdpString.h"

#include <gtest/gtest.h>

#include <vector>

TEST(HrdpString, Length32StringsReplaceTheValueOnlyWhenWhole)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* expected; // null: the read fails
    } cases[] = {
        {"two units", {4, 0, 0, 0, 'h', 0, 0xE9, 0}, "h\xC3\xA9"},
        {"empty", {0, 0, 0, 0}, ""},
        {"length beyond the stream", {6, 0, 0, 0, 'h', 0, 'i', 0}, nullptr},
        {"huge length", {0xFF, 0xFF, 0xFF, 0xFF, 'h', 0}, nullptr},
        {"odd length", {3, 0, 0, 0, 'h', 0, 'i'}, nullptr},
        {"no length", {4, 0, 0}, nullptr},
    };
    for (Case& c : cases) {
        auto s = YMake<wStream>();
        s->initWithBuffer(c.bytes.data(), c.bytes.size(), false);
        YSmartPtr<YString> value = YString::stringWithUTF8String("before");
        const bool read = hrdp_string_read_length32(s.get(), &value);
        ASSERT_EQ(read, c.expected != nullptr) << c.what;
        EXPECT_STREQ(value->UTF8String(), c.expected ? c.expected : "before") << c.what;
        EXPECT_EQ(ws_position(s.get()), read ? c.bytes.size() : 0u) << c.what;
    }
}
