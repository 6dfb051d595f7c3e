// The recent servers' order and length, their pruning, and the thumbnails' files.

#include "Engine/ServerList/HVServerListHistory.h"

#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YData.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace server_list_test;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> hvServerListHistoryTexts(const YArray* array)
{
    std::vector<std::string> out;
    for (uint64_t i = 0; array && i < array->count(); ++i)
        out.push_back(utf8(YCastPtr<YString>(array->objectAtIndex(i))));
    return out;
}

TEST(HVServerListHistoryTest, RecentServersMoveToTheFrontOnceAndKeepTen)
{
    HVServerListHistory history;
    YSmartPtr<YMutableArray> kept = YMutableArray::array();
    kept->addObject(str("a"));
    kept->addObject(str("b"));
    history.open(kept, nullptr);
    kept->removeAllObjects();
    YMutableArray* recent = history.recentServers();
    HVServerListHistory::moveToFront(recent, str("b"));
    EXPECT_EQ(hvServerListHistoryTexts(recent), (std::vector<std::string>{"b", "a"}));
    for (int i = 0; i < 12; ++i) HVServerListHistory::moveToFront(recent, str(std::to_string(i).c_str()));
    HVServerListHistory::moveToFront(recent, str("5"));
    EXPECT_EQ(hvServerListHistoryTexts(recent),
              (std::vector<std::string>{"5", "11", "10", "9", "8", "7", "6", "4", "3", "2"}));

    EXPECT_FALSE(history.pruneRecentServers([](const YString*) { return true; }));
    EXPECT_TRUE(history.pruneRecentServers([](const YString* uid) { return uid->length() == 1; }));
    EXPECT_EQ(hvServerListHistoryTexts(recent), (std::vector<std::string>{"5", "9", "8", "7", "6", "4", "3", "2"}));
}

TEST(HVServerListHistoryTest, ThumbnailsAreFilesOfTheScreenshotsFolder)
{
    std::string shots = halvane::test::testHome() + "/history-shots";
    fs::remove_all(shots);
    fs::create_directories(shots);
    HVServerListHistory history;
    history.open(nullptr, str(shots.c_str()));
    ASSERT_TRUE(history.keepsThumbnails());
    EXPECT_EQ(history.thumbnailPath(str("U1")).get(), nullptr);
    YSmartPtr<YData> png = YData::dataWithBytes("\x89PNG", 4);
    ASSERT_EQ(history.saveThumbnail(png, str("U1")), kYResultOK);
    EXPECT_EQ(utf8(history.thumbnailPath(str("U1"))), shots + "/thumb_U1.png");
    std::ofstream(shots + "/screen_U1.png") << "x";
    std::ofstream(shots + "/thumb_U2.png") << "x";
    history.deleteThumbnails(str("U1"));
    EXPECT_FALSE(fs::exists(shots + "/thumb_U1.png"));
    EXPECT_FALSE(fs::exists(shots + "/screen_U1.png"));
    EXPECT_TRUE(fs::exists(shots + "/thumb_U2.png"));

    HVServerListHistory without;
    without.open(nullptr, nullptr);
    EXPECT_FALSE(without.keepsThumbnails());
    EXPECT_EQ(without.saveThumbnail(png, str("U1")), kYResultInvalidArguments);
    EXPECT_EQ(without.thumbnailPath(str("U2")).get(), nullptr);
    EXPECT_TRUE(without.recentServers() && without.recentServers()->count() == 0);
}

} // namespace
