// The virtual-key table as one table of every scan code, the names, and the layout lists.

#include "RDP/portability/Keyboard.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(KeyboardTest, ScancodeOfEveryVirtualKey)
{
    std::map<uint32_t, uint32_t> expected = {
        {0x08, 0x0E},  {0x09, 0x0F},  {0x0D, 0x1C},  {0x10, 0x2A},  {0x12, 0x38},  {0x13, 0x146}, {0x14, 0x3A},
        {0x1B, 0x01},  {0x20, 0x39},  {0x21, 0x149}, {0x22, 0x151}, {0x23, 0x14F}, {0x24, 0x147}, {0x25, 0x14B},
        {0x26, 0x148}, {0x27, 0x14D}, {0x28, 0x150}, {0x2A, 0x137}, {0x2B, 0x137}, {0x2C, 0x137}, {0x2D, 0x152},
        {0x2E, 0x153}, {0x2F, 0x63},  {0x5B, 0x15B}, {0x5C, 0x15C}, {0x5D, 0x15D}, {0x5F, 0x5F},  {0x6A, 0x37},
        {0x6B, 0x4E},  {0x6D, 0x4A},  {0x6E, 0x53},  {0x6F, 0x135}, {0x7A, 0x57},  {0x7B, 0x58},  {0x90, 0x45},
        {0x91, 0x46},  {0xA0, 0x2A},  {0xA1, 0x36},  {0xA2, 0x1D},  {0xA3, 0x11D}, {0xA4, 0x38},  {0xA5, 0x138},
        {0xBA, 0x27},  {0xBB, 0x0D},  {0xBC, 0x33},  {0xBD, 0x0C},  {0xBE, 0x34},  {0xBF, 0x35},  {0xC0, 0x29},
        {0xC1, 0x73},  {0xC2, 0x7E},  {0xDB, 0x1A},  {0xDC, 0x2B},  {0xDD, 0x1B},  {0xDE, 0x28},  {0xDF, 0x1D},
        {0xE2, 0x56},  {0xFB, 0x62}};
    const uint32_t digits[] = {0x0B, 2, 3, 4, 5, 6, 7, 8, 9, 0x0A};
    const uint32_t letters[] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    const uint32_t numpad[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    for (uint32_t i = 0; i < 10; ++i) {
        expected[0x30 + i] = digits[i];
        expected[0x60 + i] = numpad[i];
        expected[0x70 + i] = 0x3B + i;
    }
    for (uint32_t i = 0; i < 26; ++i)
        expected[0x41 + i] = letters[i];
    for (uint32_t i = 0; i < 12; ++i)
        expected[0x7C + i] = 0x64 + i;
    for (uint32_t vk = 0; vk < 256; ++vk) {
        SCOPED_TRACE(vk);
        const auto it = expected.find(vk);
        EXPECT_EQ(hrdp_keyboard_get_rdp_scancode_from_virtual_key_code(vk), it == expected.end() ? 0 : it->second);
    }
    EXPECT_EQ(hrdp_keyboard_get_rdp_scancode_from_virtual_key_code(0x11), 0u) << "VK_CONTROL has none";
}

TEST(KeyboardTest, VirtualKeyNames)
{
    int named = 0;
    for (uint32_t vk = 0; vk < 256; ++vk) {
        const std::string name = hrdp_keyboard_get_virtual_key_code_name(vk);
        if (name.empty()) continue;
        ++named;
        EXPECT_EQ(hrdp_keyboard_get_virtual_key_code_from_name(name.c_str()), vk) << name;
    }
    EXPECT_EQ(named, 172);
    EXPECT_STREQ(hrdp_keyboard_get_virtual_key_code_name(0x0D), "VK_RETURN");
    EXPECT_STREQ(hrdp_keyboard_get_virtual_key_code_name(0x07), "");
    EXPECT_STREQ(hrdp_keyboard_get_virtual_key_code_name(0x35), "VK_KEY_5");
    EXPECT_STREQ(hrdp_keyboard_get_virtual_key_code_name(0xC1), "VK_ABNT_C1");
    EXPECT_EQ(hrdp_keyboard_get_virtual_key_code_from_name("VK_KEY_Q"), 0x51u);
    EXPECT_EQ(hrdp_keyboard_get_virtual_key_code_from_name("vk_key_q"), 0u) << "case-sensitive";
    EXPECT_EQ(hrdp_keyboard_get_virtual_key_code_from_name("VK_NOTHING"), 0u);
}

TEST(KeyboardTest, LayoutLists)
{
    struct Case {
        uint32_t types;
        size_t count;
        uint32_t first;
    } cases[] = {{7, 144, 0x00000401}, {2, 43, 0x00010401}, {1, 84, 0x00000401}, {4, 17, 0xE0010404}, {0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.types);
        RDP_KEYBOARD_LAYOUT* layouts = hrdp_keyboard_get_layouts(c.types);
        ASSERT_TRUE(layouts);
        size_t n = 0;
        while (layouts[n].code != 0)
            ++n;
        EXPECT_EQ(n, c.count);
        EXPECT_EQ(layouts[n].name, nullptr) << "the end entry";
        EXPECT_EQ(layouts[0].code, c.first);
        hrdp_keyboard_layouts_free(layouts);
    }
    EXPECT_STREQ(hrdp_keyboard_get_layout_name_from_id(0x00000407), "German");
    EXPECT_STREQ(hrdp_keyboard_get_layout_name_from_id(0x00010409), "United States-Dvorak");
    EXPECT_STREQ(hrdp_keyboard_get_layout_name_from_id(0xE00F0404), "Chinese (Traditional) - Alphanumeric");
    EXPECT_STREQ(hrdp_keyboard_get_layout_name_from_id(0x12345678), "unknown");
}

} // namespace
