/*
 * Runs the length and number checks directly, without a field, on texts at, under and over their
 * limits. The length test reuses one out-parameter, so it also shows when a replacement is
 * written.
 */
#include "Client/Desktop/Sources/Models/UI/HVTextFieldFormatters.h"

#include <gtest/gtest.h>

#include <string>

namespace {

YSmartPtr<YString> text(const std::string& utf8) { return YString::stringWithUTF8String(utf8.c_str()); }

} // namespace

TEST(HVTextFieldMaxLengthFormatter, PastedTextIsCutToTheLimit)
{
    HVTextFieldMaxLengthFormatter formatter;
    YSmartPtr<YString> shortened;
    EXPECT_TRUE(formatter.isPartialStringValid(text(std::string(10000, 'x')), &shortened));
    formatter.setMaxLength(255);
    EXPECT_TRUE(formatter.isPartialStringValid(text(std::string(255, 'x')), &shortened));
    // Both accepted texts left the out-parameter null; a replacement comes with a refusal alone.
    EXPECT_FALSE(shortened);
    std::string pasted;
    for (int i = 0; i < 300; ++i) pasted += static_cast<char>('a' + i % 26);
    EXPECT_FALSE(formatter.isPartialStringValid(text(pasted), &shortened));
    ASSERT_TRUE(shortened);
    EXPECT_EQ(shortened->length(), 255u);
    EXPECT_EQ(std::string(shortened->UTF8String()), pasted.substr(0, 255));
}

TEST(HVTextFieldNumberFormatter, OnlyIntegersWithinDigitsAndMaximum)
{
    HVTextFieldNumberFormatter formatter;
    formatter.setMaximumIntegerDigits(5);
    formatter.setMaximum(65535);
    // "65536" has five digits and fails on the maximum, "123456" on the digit count. The blank in
    // " 12" counts towards the length, and "1 " fails because parsing stops before its end.
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"", true},      {"6553", true},  {"65535", true}, {"65536", false}, {"123456", false},
                 {"12a", false},  {"a", false},    {" 12", true},   {"-5", true},     {"1 ", false}};
    for (const Case& c : cases) EXPECT_EQ(formatter.isPartialStringValid(text(c.text)), c.valid) << c.text;
}
