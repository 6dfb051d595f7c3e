/*
 * Checks that the shared instance is one object, that its table has the expected size, and that
 * lookups return the table's name or the fallback text.
 */
#include "Engine/Keymaps/RFBKeymapStrings.h"

#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <string>

TEST(RFBKeymapStrings, NamesKeysymsOrSaysUnknown)
{
    YSmartPtr<RFBKeymapStrings> strings = RFBKeymapStrings::shared();
    ASSERT_TRUE(strings);
    EXPECT_EQ(strings.get(), RFBKeymapStrings::shared().get());
    EXPECT_EQ(strings->nameCount(), 107);
    struct Case {
        int32_t keysym;
        const char* name;
    };
    // 0xFF50 is 65360 in decimal; zero and negative values take the same fallback.
    const Case cases[] = {
        {0xFF0D, "Enter"}, {0xFF8D, "Enter (Keypad)"}, {0x1234, "Unknown (4660)"}, {0xFF58, "Home"},
        {0xA4, "§"}, {0x60, "~"}, {0xFF63, "Insert"}, {0xFF6B, "Break"}, {0xFF50, "Unknown (65360)"},
        {-5, "Unknown (-5)"}, {0, "Unknown (0)"},
    };
    for (const Case& c : cases) EXPECT_STREQ(strings->nameForKeyCode(c.keysym)->UTF8String(), c.name) << c.keysym;
}
