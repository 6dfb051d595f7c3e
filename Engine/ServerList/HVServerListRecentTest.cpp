// Recent servers, the quick-connect history and thumbnails beside the entries.

#include "Engine/ServerList/HVServerList.h"

#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YData.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace server_list_test;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> texts(const YArray* array)
{
    std::vector<std::string> out;
    for (uint64_t i = 0; array && i < array->count(); ++i)
        out.push_back(utf8(YCastPtr<YString>(array->objectAtIndex(i))));
    return out;
}

class HVServerListRecentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string data = halvane::test::testHome() + "/recent";
        shots = data + "/screenshots";
        for (const char* folder : {"/servers", "/deviceSettings", "/screenshots"})
            fs::create_directories(data + folder);
        list = YMake<HVServerList>(str((data + "/servers").c_str()), nullptr, str(shots.c_str()), nullptr,
                                   str((data + "/deviceSettings").c_str()), nullptr, nullptr, nullptr, nullptr,
                                   keychain.get());
        list->start();
        list->appSettings()->removeObjectForKey(str("qcHistory"));
    }
    YSmartPtr<RFBServerSettings> stored(int index)
    {
        std::string uid = "uid-" + std::to_string(index);
        YSmartPtr<RFBServerSettings> entry =
            RFBServerSettings::settingsWithType(str("connectionTypeVNC"), str(uid.c_str()), str("host.local"));
        entry->setServerUid(str(uid.c_str()));
        list->saveServer(entry);
        return entry;
    }

    YSmartPtr<RecordingKeychain> keychain = YMake<RecordingKeychain>();
    YSmartPtr<HVServerList> list;
    std::string shots;
};

} // namespace

TEST_F(HVServerListRecentTest, RecentServersKeepTenStoredUIDsNewestFirstOnce)
{
    std::vector<std::string> told;
    struct Listener : YObject {
        std::vector<std::string>* told;
        void changed(HVServerList*, YArray* array) { *told = texts(array); }
    };
    YSmartPtr<Listener> listener = YMake<Listener>();
    listener->told = &told;
    list->onRecentServersChanged.addSynchronous(listener.get(), &Listener::changed);
    for (int i = 0; i < 11; ++i)
        list->addRecentServer(stored(i)->serverUid());
    list->addRecentServer(str("uid-5"));
    list->addRecentServer(str("not-stored"));
    std::vector<std::string> want = {"uid-5", "uid-10", "uid-9", "uid-8", "uid-7",
                                     "uid-6", "uid-4",  "uid-3", "uid-2", "uid-1"};
    EXPECT_EQ(texts(list->recentServers()), want);
    EXPECT_EQ(told, want);
    list->onRecentServersChanged.removeTarget(listener.get());
}

TEST_F(HVServerListRecentTest, QuickConnectHistoryKeepsTenTextsExactly)
{
    for (int i = 0; i < 12; ++i)
        list->addQuickConnectEntry(str(("m" + std::to_string(i)).c_str()));
    list->addQuickConnectEntry(str("m3"));
    list->addQuickConnectEntry(str("M3"));
    std::vector<std::string> want = {"M3", "m3", "m11", "m10", "m9", "m8", "m7", "m6", "m5", "m4"};
    EXPECT_EQ(texts(list->quickConnectHistory()), want);
    EXPECT_EQ(texts(YCastPtr<YArray>(list->appSettings()->objectForKey(str("qcHistory")).get())), want);
}

TEST_F(HVServerListRecentTest, ThumbnailsAreWrittenUnderTheEntrysUID)
{
    YSmartPtr<RFBServerSettings> entry = stored(1);
    YSmartPtr<YData> png = YData::dataWithBytes("\x89PNG", 4);
    ASSERT_GE(list->saveThumbnail(png, entry), 0);
    std::ifstream file(shots + "/thumb_uid-1.png", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "\x89PNG");
    // An entry whose UID names no file writes nothing.
    entry->setServerUid(str("../escape"));
    EXPECT_LT(list->saveThumbnail(png, entry), 0);
    EXPECT_FALSE(fs::exists(shots + "/../escape.png"));
}

TEST_F(HVServerListRecentTest, ThumbnailsAreFoundAgainAndGoWithTheirEntry)
{
    YSmartPtr<RFBServerSettings> kept = stored(1);
    YSmartPtr<RFBServerSettings> removed = stored(2);
    YSmartPtr<YData> png = YData::dataWithBytes("\x89PNG", 4);
    for (const char* name : {"thumb_uid-1.png", "screen_uid-1.png", "thumb_uid-2.png", "screen_uid-2.png"})
        std::ofstream(shots + "/" + name) << "x";
    ASSERT_GE(list->saveThumbnail(png, removed), 0);
    EXPECT_EQ(utf8(list->thumbnailPathForUID(str("uid-2"))), shots + "/thumb_uid-2.png");
    EXPECT_FALSE(list->thumbnailPathForUID(str("uid-3")));
    EXPECT_FALSE(list->thumbnailPathForUID(nullptr));
    EXPECT_LT(list->saveThumbnail(nullptr, kept), 0);

    list->removeServers(YArray::arrayWithObject(str("uid-2")));
    EXPECT_FALSE(fs::exists(shots + "/thumb_uid-2.png"));
    EXPECT_FALSE(fs::exists(shots + "/screen_uid-2.png"));
    EXPECT_FALSE(list->thumbnailPathForUID(str("uid-2")));

    // Saved again with thumbnails switched off, the entry loses both files.
    YSmartPtr<RFBServerSettings> edited = YCast<RFBServerSettings>(kept->copy().get());
    edited->setStoreThumbnail(false);
    list->saveServer(edited);
    EXPECT_FALSE(fs::exists(shots + "/thumb_uid-1.png"));
    EXPECT_FALSE(fs::exists(shots + "/screen_uid-1.png"));
}

TEST_F(HVServerListRecentTest, RecentServersArePrunedOfUnknownUIDsAtLoadAndRemoval)
{
    for (int i = 1; i <= 3; ++i) stored(i);
    std::vector<std::string> told;
    struct Listener : YObject {
        std::vector<std::string>* told;
        void changed(HVServerList*, YArray* array) { *told = texts(array); }
    };
    YSmartPtr<Listener> listener = YMake<Listener>();
    listener->told = &told;
    const std::string data = halvane::test::testHome() + "/recent";
    YSmartPtr<YArray> recent =
        YMutableArray::arrayWithObjects({str("uid-3").get(), str("gone").get(), str("uid-1").get(), str("uid-2").get()});
    YSmartPtr<HVServerList> loaded =
        YMake<HVServerList>(str((data + "/servers").c_str()), nullptr, str(shots.c_str()), nullptr,
                            str((data + "/deviceSettings").c_str()), recent, nullptr, nullptr, nullptr, keychain.get());
    loaded->onRecentServersChanged.addSynchronous(listener.get(), &Listener::changed);
    loaded->start();
    EXPECT_EQ(texts(loaded->recentServers()), (std::vector<std::string>{"uid-3", "uid-1", "uid-2"}));
    // The first load tells nobody; a removal does.
    EXPECT_TRUE(told.empty());
    loaded->removeServers(YArray::arrayWithObject(str("uid-1")));
    EXPECT_EQ(told, (std::vector<std::string>{"uid-3", "uid-2"}));
    loaded->onRecentServersChanged.removeTarget(listener.get());
}
