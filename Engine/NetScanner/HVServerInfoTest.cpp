#include "Engine/NetScanner/HVServerInfo.h"
#include "Engine/NetScanner/HVNetScannerCursors.h"

#include <gtest/gtest.h>

namespace {

YSmartPtr<YString> str(const char* utf8)
{
    return YString::stringWithUTF8String(utf8);
}

TEST(HVServerInfo, ANewRecordHasItsTextsAndNothingElse)
{
    YSmartPtr<HVServerInfo> info = HVServerInfo::create(str("Office Mac"), str("office.local"));
    EXPECT_TRUE(info->name()->isEqualToString(str("Office Mac")));
    EXPECT_TRUE(info->host()->isEqualToString(str("office.local")));
    ASSERT_TRUE(info->connections());
    EXPECT_EQ(info->connections()->count(), 0u);
    EXPECT_FALSE(info->nameFromService() || info->online() || info->hvpAvailable() ||
                 info->hvpFileTransfer() || info->responded());
    EXPECT_FALSE(info->groups() || info->os() || info->osName() || info->osVersion() || info->osEdition());

    YSmartPtr<HVServerInfo> unnamed = HVServerInfo::create(nullptr, nullptr);
    EXPECT_FALSE(unnamed->name() || unnamed->host());
    EXPECT_TRUE(unnamed->connections());
}

TEST(HVServerInfo, ACopyIsTheSameRecord)
{
    YSmartPtr<HVServerInfo> info = HVServerInfo::create(str("n"), str("h"));
    YSmartPtr<YObject> copy = info->copy();
    EXPECT_EQ(copy.get(), static_cast<YObject*>(info.get()));
    EXPECT_EQ(info->retainCount(), 2);
}

TEST(HVServerInfo, CastAndCursor)
{
    YSmartPtr<HVServerInfo> info = HVServerInfo::create(str("n"), str("h"));
    EXPECT_EQ(info->cast(HVServerInfo::kClassName), static_cast<void*>(info.get()));
    EXPECT_EQ(info->cast(YObject::kClassName), static_cast<void*>(info.get()));
    EXPECT_EQ(info->cast(YString::kClassName), nullptr);

    YSmartPtr<YArray> list = YArray::arrayWithObjects({str("other").get(), info.get(), nullptr});
    YArrayIterator cursor(list);
    EXPECT_FALSE(nextServerInfo(cursor));
    EXPECT_EQ(nextServerInfo(cursor).get(), info.get());
    EXPECT_FALSE(nextServerInfo(cursor));
}

} // namespace
