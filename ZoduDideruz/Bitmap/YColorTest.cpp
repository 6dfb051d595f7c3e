/*
 * Pins the colour conversions to exact words and component values, including input that is short,
 * overlong or out of range. Expected words read alpha, blue, green, red from the left, the reverse
 * of the hex text.
 */
#include "ZoduDideruz/Bitmap/YColor.h"

#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text(const YString* s)
{
    return s ? s->UTF8String() : "(none)";
}

TEST(YColor, PackingDescriptionAndHex)
{
    YSmartPtr<YColor> red = YColor::colorWithRGBA(255, 0, 0, 255);
    EXPECT_EQ(red->value(), 0xFF0000FFu);
    EXPECT_EQ(text(red->description()), "<YColor: 255 0 0 a:255>");
    EXPECT_EQ(text(red->hexString()), "#ff0000ff");
    EXPECT_EQ(YColor::colorWithRGBA(1, 2, 3, 4)->value(), 0x04030201u);
    // 0.5 * 255 = 127.5 is truncated, not rounded, to 0x7F.
    EXPECT_EQ(YColor::colorWithFloatRGBA(1.0f, 0.5f, 0.0f, 1.0f)->value(), 0xFF007FFFu);
    EXPECT_EQ(YColor::colorWithFloatRGBA(2.0f, 0, 0, 0)->value() & 0xFF, 254u); // wraps, no clamp
    EXPECT_EQ(YColor::blackColor()->value(), 0xFF000000u);
    EXPECT_EQ(YColor::whiteColor()->value(), 0xFFFFFFFFu);
    EXPECT_EQ(YColor::clearColor()->value(), 0u);
    EXPECT_TRUE(red->isEqual(YColor::colorWithValue(0xFF0000FFu)));
    EXPECT_FALSE(red->isEqual(YColor::blackColor()));
    EXPECT_EQ(red->hash(), 0xFF0000FFu);
    YSmartPtr<YColor> copy = YCast<YColor>(red->copy().get());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->value(), red->value());
}

TEST(YColor, HexParser)
{
    struct Case {
        const char* text;
        // "1a2b3" ends on the high half of blue, giving 0x30, and "abc" likewise gives green 0xC0.
        // The seventh digit in "#1a2b3c8" makes alpha 0x80, the last two in "#1A2B3C80FF" are
        // ignored, and "12x456" stops at the x with only red set.
        uint32_t value;
    } cases[] = {{"#1a2b3c", 0xFF3C2B1Au}, {"#1a2b3c80", 0x803C2B1Au}, {"1a2b3", 0xFF302B1Au},
                 {"#zz", 0xFF000000u},     {"", 0xFF000000u},          {"#", 0xFF000000u},
                 {"abc", 0xFF00C0ABu},     {"#1a2b3c8", 0x803C2B1Au},  {"#1A2B3C80FF", 0x803C2B1Au},
                 {"12x456", 0xFF000012u}};
    for (const Case& c : cases) {
        YSmartPtr<YColor> color = YColor::colorWithHexString(YString::stringWithUTF8String(c.text));
        ASSERT_TRUE(color) << c.text;
        EXPECT_EQ(color->value(), c.value) << c.text;
    }
    EXPECT_FALSE(YColor::colorWithHexString(nullptr));
}

TEST(YColor, HsvBothWays)
{
    float hsva[4];
    EXPECT_EQ(YColor::colorWithRGBA(0, 0, 255, 255)->getHSV(hsva), 255u);
    EXPECT_FLOAT_EQ(hsva[0], 240);
    EXPECT_FLOAT_EQ(hsva[1], 1);
    EXPECT_FLOAT_EQ(hsva[2], 1);
    YColor::colorWithRGBA(255, 0, 128, 255)->getHSV(hsva);
    // (0 - 128 / 255) * 60 + 360 is about 329.9.
    EXPECT_NEAR(hsva[0], 329.9, 0.1); // red maximum with g < b wraps past 360
    YColor::colorWithRGBA(10, 10, 10, 0)->getHSV(hsva);
    EXPECT_EQ(hsva[0], 0);
    EXPECT_EQ(hsva[1], 0);
    // With all channels 0 the saturation must come out as 0 and not as a division by zero.
    YColor::colorWithRGBA(0, 0, 0, 0)->getHSV(hsva);
    EXPECT_EQ(hsva[1], 0);

    struct Case {
        float h, s, v, a;
        // Hue 60 is where two sectors meet: x reaches the full value, so red and green are both
        // 255. Hue 360 lies outside the six sectors, so every channel takes the minimum, here 0.
        // Saturation 0 gives a grey of trunc(127.5) = 0x7F.
        uint32_t value;
    } cases[] = {{240, 1, 1, 1, 0xFFFF0000u}, {0, 1, 1, 1, 0xFF0000FFu},   {120, 1, 1, 0.5f, 0x7F00FF00u},
                 {60, 1, 1, 1, 0xFF00FFFFu},  {300, 1, 1, 1, 0xFFFF00FFu}, {360, 1, 1, 1, 0xFF000000u},
                 {0, 0, 0.5f, 1, 0xFF7F7F7Fu}};
    for (const Case& c : cases) {
        YColor color;
        color.setHSV(c.h, c.s, c.v, c.a);
        EXPECT_EQ(color.value(), c.value) << c.h;
    }
}

TEST(YColor, Components)
{
    float components[4];
    EXPECT_EQ(YColor::colorWithRGBA(255, 255, 255, 128)->premultipliedComponents(components), 128u);
    // 255 * 128 / 65025 is about 0.502, the same as alpha, because white premultiplied is alpha
    // itself.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(components[i], 0.502, 0.001);
    EXPECT_NEAR(components[3], 0.502, 0.001);
    YColor::colorWithRGBA(51, 102, 0, 255)->getComponents(components);
    // 51 / 255 is 0.2; these components are not multiplied by alpha.
    EXPECT_FLOAT_EQ(components[0], 0.2f);
    EXPECT_FLOAT_EQ(components[1], 0.4f);
    EXPECT_FLOAT_EQ(components[2], 0);
    EXPECT_FLOAT_EQ(components[3], 1);
}

} // namespace
