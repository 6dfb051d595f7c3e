// The rating against libzxcvbn itself: the words at and around each threshold, the order of weak
// and strong passwords, and that the text zxcvbn rates is the password's UTF-8 bytes.

#include "ZoduDideruz/PasswordStrength/YPasswordStrength.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

#include <zxcvbn.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string strengthWord(double entropy)
{
    return YUTF8OrEmpty(YPasswordStrength::strengthTextForEntropy(entropy).get());
}

TEST(YPasswordStrength, EachRangeIncludesItsLowerBound)
{
    const struct {
        double entropy;
        const char* word;
    } cases[] = {
        {-1.0, "very weak"}, {0.0, "very weak"},  {27.999, "very weak"}, {28.0, "weak"},
        {34.999, "weak"},    {35.0, "normal"},    {58.999, "normal"},    {59.0, "strong"},
        {126.999, "strong"}, {127.0, "very strong"}, {1000.0, "very strong"},
    };
    for (const auto& c : cases) EXPECT_EQ(strengthWord(c.entropy), c.word) << c.entropy;
}

TEST(YPasswordStrength, StrongerPasswordsRateHigher)
{
    const double empty = YPasswordStrength::entropyOfPassword(YStr("").get());
    const double common = YPasswordStrength::entropyOfPassword(YStr("password1").get());
    const double passphrase =
        YPasswordStrength::entropyOfPassword(YStr("vivid Quartz-lantern 47 drifts over Oslo fjord").get());
    EXPECT_EQ(strengthWord(empty), "very weak");
    EXPECT_EQ(strengthWord(common), "very weak");
    EXPECT_GT(passphrase, common);
    EXPECT_GE(passphrase, YPasswordStrength::kStrongEntropy);
    EXPECT_EQ(YPasswordStrength::entropyOfPassword(nullptr), 0.0);
}

TEST(YPasswordStrength, RatesTheUTF8BytesOfThePassword)
{
    for (const char* utf8 : {"Grüße aus Köln", "пароль", "パスワード123", "Tr0ub4dor&3"}) {
        const double expected = ZxcvbnMatch(utf8, nullptr, nullptr);
        EXPECT_DOUBLE_EQ(YPasswordStrength::entropyOfPassword(YStr(utf8).get()), expected) << utf8;
    }
}

TEST(YPasswordStrength, LongPasswordsAndNULCharactersAreRatedWithinTheirLength)
{
    std::vector<YUniChar> units(10000);
    for (size_t i = 0; i < units.size(); ++i) units[i] = YUniChar('a' + (i * 7919) % 26);
    const double longEntropy =
        YPasswordStrength::entropyOfPassword(YString::stringWithCharacters(units.data(), units.size()).get());
    EXPECT_EQ(strengthWord(longEntropy), "very strong");

    // zxcvbn reads up to a NUL: the text after it adds nothing, and nothing past the end is read.
    const std::u16string withNUL = u"abc" + std::u16string(1, u'\0') + u"x9#Kq!vZ2@mLp7$Wd4^Rb8&Tn";
    const double rated = YPasswordStrength::entropyOfPassword(
        YString::stringWithCharacters(withNUL.data(), withNUL.size()).get());
    EXPECT_DOUBLE_EQ(rated, ZxcvbnMatch("abc", nullptr, nullptr));
}

} // namespace
