// The query the update feed is asked with.

#include "ZoduDideruz/AppServices/Updater/YUpdaterFeedQuery.h"

#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/Platform/Linux/YUserDefaultsFile.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YAppSettingsLocalApple.h"
#include "ZoduDideruz/AppServices/YDeviceInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// Reduces an address to the set of its field names, each with "=" at its end, so that comparisons
// ignore order and values: "feed?ts=5&a=x" gives {"a=", "ts="}. Without a "?" the find gives npos,
// which plus 1 wraps to 0, and the whole text is split as if it were the query.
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
    // Null still stores an empty "si", which is why "si=" is expected in both addresses below.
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
    // Comparing the whole set also fails on a field nobody expected, which the searches above
    // would let pass.
    EXPECT_EQ(updaterQueryTestFields(first), (std::set<std::string>{"a=", "f=", "si=", "ts=", "uid="})) << text;

    query.setDarkAppearance(false);
    EXPECT_FALSE(query.darkAppearance());
    // The same object is asked again: "uid" and "ts" must be replaced, "f" must be gone, and "a"
    // and "si" must carry over without being set anew.
    YSmartPtr<YString> second = query.feedAddress(YStr("https://u.example.test/feed"), YStr("device-7"), 1700000100);
    const std::string again = YUTF8OrEmpty(second);
    EXPECT_NE(again.find("uid=device-7"), std::string::npos) << again;
    EXPECT_NE(again.find("ts=1700000100"), std::string::npos) << again;
    EXPECT_EQ(updaterQueryTestFields(second), (std::set<std::string>{"a=", "si=", "ts=", "uid="})) << again;
}

// The settings of a fresh home: a store of its own in a new folder.
YSmartPtr<YAppSettings> freshHomeSettings(const std::string& name)
{
    // The same name leads to the same folder and file, which the test below relies on to reopen
    // "home-1"; create_directories accepts a folder that already exists.
    const std::string folder = halvane::test::testHome() + "/" + name + "/.config/Halvane";
    std::filesystem::create_directories(folder);
    YSmartPtr<YUserDefaultsFile> file = YMake<YUserDefaultsFile>(YStr((folder + "/settings.plist").c_str()).get());
    return YMake<YAppSettingsLocalApple>(file.get());
}

// Takes the identifier out of a finished address instead of returning it directly, so the test
// sees what is really sent. The match starts after "?" or "&" and ends before the next "&";
// without the field the result is empty.
std::string uidOf(YUpdaterFeedQuery& query, YAppSettings* settings)
{
    YSmartPtr<YString> id = YUpdaterFeedQuery::installationIdentifier(settings);
    const std::string text = YUTF8OrEmpty(query.feedAddress(YStr("https://u.example.test/feed"), id.get(), 1700000000));
    std::smatch match;
    return std::regex_search(text, match, std::regex("[?&]uid=([^&]*)")) ? match[1].str() : std::string();
}

// Two fresh homes on one machine ask with two different random identifiers, each kept for its
// later checks, neither the machine's; a damaged kept value is replaced.
TEST(YUpdaterFeedQuery, TheUidIsTheInstallationsOwnRandomIdentifierNeverTheMachines)
{
    YUpdaterFeedQuery query;
    YSmartPtr<YAppSettings> first = freshHomeSettings("home-1");
    YSmartPtr<YAppSettings> second = freshHomeSettings("home-2");
    const std::string one = uidOf(query, first.get());
    const std::string two = uidOf(query, second.get());
    EXPECT_TRUE(std::regex_match(one, std::regex("[0-9a-f]{32}"))) << one;
    EXPECT_TRUE(std::regex_match(two, std::regex("[0-9a-f]{32}"))) << two;
    EXPECT_NE(one, two);
    EXPECT_EQ(uidOf(query, first.get()), one);
    // The next step reads the file through a new settings object, so it means nothing unless this
    // write succeeded; hence the assertion.
    ASSERT_EQ(first->synchronize(), 0);
    EXPECT_EQ(uidOf(query, freshHomeSettings("home-1").get()), one) << "kept in the settings file";
    YSmartPtr<YDeviceInfo> device = YDeviceInfo::sharedInfo();
    const std::string machine = device ? YUTF8OrEmpty(device->deviceUID()) : "";
    for (const std::string& uid : {one, two}) {
        EXPECT_NE(uid, machine);
        // An empty machine identifier must be left out here: searching for an empty string finds
        // it at position 0, not npos, and the check would fail. The first eight characters are
        // enough to notice an identifier that merely embeds the start of the machine's.
        if (!machine.empty()) EXPECT_EQ(uid.find(machine.substr(0, 8)), std::string::npos);
    }
    // Nine characters fail the length test, so the next call must make and store a new identifier.
    second->setObjectForKey(YStr("not-an-id").get(), YStr(YUpdaterFeedQuery::kInstallationIdentifierKey).get());
    const std::string replaced = uidOf(query, second.get());
    EXPECT_TRUE(std::regex_match(replaced, std::regex("[0-9a-f]{32}"))) << replaced;
    EXPECT_EQ(YUpdaterFeedQuery::installationIdentifier(nullptr), nullptr);
}

} // namespace
