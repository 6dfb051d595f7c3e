/*
 * Checks the date formatter's texts against ICU called directly with the same instant and locale,
 * and against a few literal texts. The fixture sets the default time zone to UTC, and each of its
 * tests sets the default locale before it makes a formatter; both are process-wide ICU settings,
 * so they are put back afterwards. Formatter results pass through units() and ICU's come from
 * icuText(), so the two meet as plain UTF-16 strings.
 */
#include "RizuDuvadudova/YDateFormatter.h"
#include "RizuDuvadudova/Platform/Linux/YDateFormatterLinux.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unicode/ucal.h>
#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/uloc.h>

namespace {

// Runs the test in one ICU default locale and time zone and puts both back afterwards.
class YDateFormatterLocale : public testing::Test {
protected:
    void SetUp() override
    {
        savedLocale_ = uloc_getDefault();
        UErrorCode status = U_ZERO_ERROR;
        UChar zone[128];
        int32_t length = ucal_getDefaultTimeZone(zone, 128, &status);
        // The length leaves out the terminating zero, so the saved name has none until TearDown
        // appends it for a call that reads up to a zero.
        savedZone_.assign(zone, zone + length);
        // ICU functions do nothing when handed a status that already holds a failure, so a
        // separate call gets a fresh one.
        status = U_ZERO_ERROR;
        ucal_setDefaultTimeZone(u"UTC", &status);
    }
    void TearDown() override
    {
        UErrorCode status = U_ZERO_ERROR;
        uloc_setDefault(savedLocale_.c_str(), &status);
        savedZone_.push_back(0);
        status = U_ZERO_ERROR;
        ucal_setDefaultTimeZone(savedZone_.data(), &status);
    }
    // ASSERT_TRUE returns from this helper, not from the calling test, and compiles only because
    // the helper returns void.
    static void useLocale(const char* locale)
    {
        UErrorCode status = U_ZERO_ERROR;
        uloc_setDefault(locale, &status);
        ASSERT_TRUE(U_SUCCESS(status));
    }

    std::string savedLocale_;
    std::vector<UChar> savedZone_;
};

std::u16string units(const YString* text)
{
    // A null result becomes a visible text, so a comparison fails with a message instead of
    // reading through null.
    if (!text) return u"(null)";
    return std::u16string(reinterpret_cast<const char16_t*>(text->UTF16String()), text->length());
}

// What ICU itself gives for the instant with a format of the styles or of a template's best pattern.
std::u16string icuText(double seconds, const char* locale, const char16_t* skeleton)
{
    UErrorCode status = U_ZERO_ERROR;
    UDateFormat* format = udat_open(UDAT_SHORT, UDAT_SHORT, locale, u"UTC", -1, nullptr, 0, &status);
    // The template's pattern replaces the short styles and keeps the locale and the UTC zone:
    // yMMMd in en_US becomes "MMM d, y", which prints "Jan 2, 2024".
    if (skeleton) {
        UDateTimePatternGenerator* generator = udatpg_open(locale, &status);
        UChar pattern[128];
        int32_t length = udatpg_getBestPattern(generator, skeleton, -1, pattern, 128, &status);
        udat_applyPattern(format, false, pattern, length);
        udatpg_close(generator);
    }
    UChar text[256];
    // ICU counts milliseconds since 1970, so 1704164645 goes in as 1704164645000.
    int32_t length = udat_format(format, seconds * 1000, text, 256, nullptr, &status);
    udat_close(format);
    return U_SUCCESS(status) ? std::u16string(text, text + length) : u"(icu failed)";
}

constexpr double kInstant = 1704164645; // 2024-01-02 03:04:05 UTC

} // namespace

TEST_F(YDateFormatterLocale, ShortStylesOfTheCurrentLocale)
{
    auto date = YDate::dateWithTimeIntervalSince1970(kInstant);
    std::u16string english;
    std::u16string german;
    {
        useLocale("en_US");
        auto formatter = YDateFormatter::instance();
        ASSERT_TRUE(formatter);
        english = units(formatter->stringFromDate(date));
        EXPECT_EQ(english, icuText(kInstant, "en_US", nullptr));
        // U+202F is the narrow no-break space before AM; an ordinary space would not match.
        EXPECT_EQ(english, u"1/2/24, 3:04\u202FAM");
    }
    {
        useLocale("de_DE");
        auto formatter = YDateFormatter::instance();
        german = units(formatter->stringFromDate(date));
        EXPECT_EQ(german, icuText(kInstant, "de_DE", nullptr));
        EXPECT_EQ(german, u"02.01.24, 03:04");
    }
    EXPECT_NE(english, german);
}

TEST_F(YDateFormatterLocale, TemplatesGiveTheLocalesBestPattern)
{
    auto date = YDate::dateWithTimeIntervalSince1970(kInstant);
    struct Case {
        const char* locale;
        const char* skeleton;
        const char16_t* skeleton16;
    };
    // The field j stands for the locale's preferred hour, so "jms" gives a 12-hour text in en_US.
    const Case cases[] = {{"en_US", "yMMMd", u"yMMMd"},
                          {"de_DE", "yMMMd", u"yMMMd"},
                          {"en_US", "jms", u"jms"},
                          {"de_DE", "EEEEdMMMM", u"EEEEdMMMM"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.skeleton);
        useLocale(c.locale);
        auto formatter = YDateFormatter::formatterWithTemplate(YString::stringWithUTF8String(c.skeleton));
        ASSERT_TRUE(formatter);
        EXPECT_EQ(units(formatter->stringFromDate(date)), icuText(kInstant, c.locale, c.skeleton16));
    }
    useLocale("en_US");
    auto formatter = YDateFormatter::formatterWithTemplate(YString::stringWithUTF8String("yMMMd"));
    EXPECT_EQ(units(formatter->stringFromDate(date)), u"Jan 2, 2024");
    formatter->setDateFormatTemplate(nullptr); // keeps the format
    EXPECT_EQ(units(formatter->stringFromDate(date)), u"Jan 2, 2024");
    EXPECT_FALSE(formatter->stringFromDate(nullptr));
}

TEST(YDateFormatter, RegisteredBackEndAnswersBothNames)
{
    auto formatter = YDateFormatter::instance();
    ASSERT_TRUE(formatter);
    // Both names must lead to the same object, the back end's own and the general one.
    EXPECT_EQ(formatter->cast(YDateFormatterLinux::kClassName), formatter.get());
    EXPECT_EQ(formatter->cast(YDateFormatter::kClassName), formatter.get());
    EXPECT_FALSE(YDateFormatter::instanceWithFactory(nullptr));
}
