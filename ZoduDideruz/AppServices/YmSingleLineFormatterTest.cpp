// The single-line formatter's joining rule: pasted and typed text, the Unicode line breaks and
// blanks, and values that are no strings.

#include "ZoduDideruz/AppServices/YmSingleLineFormatter.h"

#include "RizuDuvadudova/YNumber.h"
#include "ZoduDideruz/AppServices/AppServicesTestSupport.h"

#include <gtest/gtest.h>

namespace {

using appservices::test::units;

std::u16string unitsOf(const YString* text)
{
    std::u16string result;
    for (uint64_t i = 0; text && i < text->length(); ++i)
        result += text->characterAtIndex(i);
    return result;
}

TEST(YmSingleLineFormatter, JoinsTheLinesWithoutTheirLeadingBlanks)
{
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"one\n  two", u"onetwo"},
        {u"plain text", u"plain text"},
        {u"  lead and trail  ", u"lead and trail  "},
        {u"a  \n\n\t b \r\n c", u"a  b c"},
        {u"x\u2028y\u2029z\u0085w\u000Bv\u000Cu", u"xyzwvu"},
        {u"\u00A0\u3000\u2003wide\n\u202Fnarrow", u"widenarrow"},
        {u"keep\u200Bzero width", u"keep\u200Bzero width"},
        {u"\n\n  \n", u""},
        {u"", u""},
        {u"emoji \U0001F600\n\U0001F601", u"emoji \U0001F600\U0001F601"},
    };
    YSmartPtr<YmSingleLineFormatter> formatter = YMake<YmSingleLineFormatter>();
    for (const auto& [text, joined] : cases) {
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        YSmartPtr<YString> input = units(text);
        EXPECT_EQ(unitsOf(formatter->stringForObjectValue(input.get()).get()), joined);
        YSmartPtr<YObject> value;
        YSmartPtr<YString> error = input;
        EXPECT_TRUE(formatter->getObjectValue(value, input.get(), &error));
        EXPECT_EQ(unitsOf(YCastPtr<YString>(value.get())), joined);
        EXPECT_FALSE(error);
    }
}

TEST(YmSingleLineFormatter, RefusesAPartialStringWithALineBreakAndOffersTheJoinedForm)
{
    YSmartPtr<YmSingleLineFormatter> formatter = YMake<YmSingleLineFormatter>();
    YSmartPtr<YString> offered;
    EXPECT_TRUE(formatter->isPartialStringValid(units(u"  one line  ").get(), offered, nullptr));
    EXPECT_FALSE(offered);
    EXPECT_FALSE(formatter->isPartialStringValid(units(u"one\n  two").get(), offered, nullptr));
    EXPECT_EQ(unitsOf(offered.get()), u"onetwo");
    EXPECT_FALSE(formatter->isPartialStringValid(units(u"a\u2028b").get(), offered, nullptr));
    EXPECT_EQ(unitsOf(offered.get()), u"ab");
    EXPECT_TRUE(formatter->isPartialStringValid(nullptr, offered, nullptr));
}

TEST(YmSingleLineFormatter, AValueThatIsNoStringHasNoText)
{
    YSmartPtr<YmSingleLineFormatter> formatter = YMake<YmSingleLineFormatter>();
    EXPECT_FALSE(formatter->stringForObjectValue(YNumber::numberWithInt(5).get()));
    EXPECT_FALSE(formatter->stringForObjectValue(nullptr));
    YSmartPtr<YObject> value;
    EXPECT_TRUE(formatter->getObjectValue(value, nullptr, nullptr));
    EXPECT_EQ(unitsOf(YCastPtr<YString>(value.get())), u"");
}

} // namespace
