// The code units a text gives the list's hash maps: all of them, surrogate pairs and embedded
// zeros included, read in place, and none for null.

#include "Engine/ServerList/HVServerListUnits.h"

#include "Engine/ServerList/ServerListTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace server_list_test;

namespace {

TEST(HVServerListUnitsTest, GivesEveryCodeUnitOfTheTextInPlace)
{
    EXPECT_TRUE(hvServerListUnits(nullptr).empty());
    EXPECT_TRUE(hvServerListUnits(str("")).empty());

    // "aé" and U+1F600, which takes two code units.
    YSmartPtr<YString> text = str("a\xC3\xA9\xF0\x9F\x98\x80");
    std::u16string_view units = hvServerListUnits(text);
    EXPECT_EQ(std::u16string(units), std::u16string(u"a\u00E9\xD83D\xDE00"));
    EXPECT_EQ(static_cast<const void*>(units.data()), static_cast<const void*>(text->UTF16String()));

    const YUniChar withZero[] = {u'x', 0, u'y'};
    YSmartPtr<YString> zero = YString::stringWithCharacters(withZero, 3);
    EXPECT_EQ(std::u16string(hvServerListUnits(zero)), std::u16string(u"x\0y", 3));
}

} // namespace
