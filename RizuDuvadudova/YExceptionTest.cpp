#include "RizuDuvadudova/YException.h"

#include "RizuDuvadudova/YError.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf8(const YSmartPtr<YString>& text) { return text ? text->UTF8String() : "(null)"; }

} // namespace

TEST(YException, DescriptionListsThePresentObjectsBackToBack)
{
    YSmartPtr<YError> first = YError::errorWithCode(-1);
    YSmartPtr<YError> second = YError::errorWithCode(-2);
    YSmartPtr<YError> third = YError::errorWithCode(-3);

    EXPECT_EQ(utf8(YException::exceptionWithObjects(nullptr, second, nullptr)->description()),
              "<YException <YError: -2>");
    EXPECT_EQ(utf8(YException::exceptionWithObjects(first, second, third)->description()),
              "<YException <YError: -1><YError: -2><YError: -3>");
    EXPECT_EQ(utf8(YException::exceptionWithObjects(nullptr, nullptr, nullptr)->description()), "<YException ");
}

TEST(YException, KeepsItsObjectsAlive)
{
    YSmartPtr<YError> second = YError::errorWithCode(-2);
    YSmartPtr<YException> exception = YException::exceptionWithObjects(nullptr, second, nullptr);
    EXPECT_EQ(second->retainCount(), 2);
    EXPECT_FALSE(exception->firstObject());
    EXPECT_EQ(exception->secondObject().get(), second.get());
    EXPECT_FALSE(exception->thirdObject());
    exception = nullptr;
    EXPECT_EQ(second->retainCount(), 1);
}
