// The query the update feed is asked with.

#include "ZoduDideruz/AppServices/Updater/YUpdaterFeedQuery.h"

#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace {

std::set<std::string> updaterQueryTestFields(const YString* address)
{
    const std::string text = YUTF8OrEmpty(address);
    std::set<std::string> fields;
    std::istringstream query(text.substr(text.find('?') + 1));
    for (std::string field; std::getline(query, field, '&');) fields.insert(field.substr(0, field.find('=')) + "=");
    return fields;
}

TEST(YUpdaterFeedQuery, EachCheckStampsTheDeviceAndTimeBesideTheApplicationAndAppearance)
{
    YUpdaterFeedQuery query;
    EXPECT_EQ(std::string(YUTF8OrEmpty(query.currentVersion())), "1.0.0");
    EXPECT_EQ(query.currentBuild(), 1);
    query.setApplicationInfo(YStr("Halvane"), YStr("2.1"), 42);
    query.setSystemInfo(nullptr);
    query.setDarkAppearance(true);
    EXPECT_TRUE(query.darkAppearance());
    EXPECT_EQ(query.currentBuild(), 42);

    YSmartPtr<YString> first = query.feedAddress(YStr("https://u.example.test/feed"), nullptr, 1700000000);
    const std::string text = YUTF8OrEmpty(first);
    EXPECT_EQ(text.rfind("https://u.example.test/feed?", 0), 0u) << text;
    EXPECT_NE(text.find("uid=unknown"), std::string::npos) << text;
    EXPECT_NE(text.find("ts=1700000000"), std::string::npos) << text;
    EXPECT_NE(text.find("f=dark"), std::string::npos) << text;
    EXPECT_EQ(updaterQueryTestFields(first), (std::set<std::string>{"a=", "f=", "si=", "ts=", "uid="})) << text;

    query.setDarkAppearance(false);
    EXPECT_FALSE(query.darkAppearance());
    YSmartPtr<YString> second = query.feedAddress(YStr("https://u.example.test/feed"), YStr("device-7"), 1700000100);
    const std::string again = YUTF8OrEmpty(second);
    EXPECT_NE(again.find("uid=device-7"), std::string::npos) << again;
    EXPECT_NE(again.find("ts=1700000100"), std::string::npos) << again;
    EXPECT_EQ(updaterQueryTestFields(second), (std::set<std::string>{"a=", "si=", "ts=", "uid="})) << again;
}

} // namespace
