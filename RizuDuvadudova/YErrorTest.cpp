#include "RizuDuvadudova/YError.h"

#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf8(const YSmartPtr<YString>& text) { return text ? text->UTF8String() : "(null)"; }

YSmartPtr<YString> str(const char* text) { return YString::stringWithUTF8String(text); }

} // namespace

TEST(YError, DescriptionWithoutUserInfoHasNoBlankBeforeTheBracket)
{
    YSmartPtr<YError> error = YError::errorWithCode(-5);
    EXPECT_EQ(utf8(error->description()), "<YError: -5>");
    EXPECT_EQ(error->code(), -5);
    EXPECT_FALSE(error->userInfo());
    EXPECT_EQ(utf8(error->humanReadableDescription()), "<YError: -5>");
    EXPECT_TRUE(YCastPtr<YError>(error.get()));
}

TEST(YError, DescriptionAppendsTheUserInfoDirectlyAfterTheCode)
{
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    info->setObjectForKey(str("v"), str("k"));
    YSmartPtr<YError> error = YError::errorWithCode(-506, info);
    EXPECT_EQ(error->userInfo().get(), info.get());
    EXPECT_EQ(utf8(error->description()), "<YError: -506" + utf8(info->description()) + ">");
}

TEST(YError, HumanReadableTextComesFromTheUserInfo)
{
    YSmartPtr<YError> error = YError::errorWithHumanReadableText(str("Disk is full"));
    EXPECT_EQ(error->code(), -1);
    ASSERT_TRUE(error->userInfo());
    EXPECT_EQ(error->userInfo()->count(), 1);
    EXPECT_EQ(utf8(error->userInfo()->stringForKey(str("kYErrorHumanReadableTag"))), "Disk is full");
    EXPECT_EQ(utf8(error->humanReadableDescription()), "Disk is full");
}

TEST(YError, ANonStringUnderTheHumanReadableKeyGivesTheDescription)
{
    YSmartPtr<YMutableDictionary> info = YMutableDictionary::dictionary();
    info->setObjectForKey(YNumber::numberWithInt(7), str(kYErrorHumanReadableTag));
    YSmartPtr<YError> error = YError::errorWithCode(-3, info);
    EXPECT_EQ(utf8(error->humanReadableDescription()), utf8(error->description()));
    EXPECT_EQ(utf8(error->description()).rfind("<YError: -3", 0), 0u);
}
