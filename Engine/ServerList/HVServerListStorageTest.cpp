// The entry file store made for the synchronisation method over the servers folder, with the
// names it leaves out, and the device storage beside it.

#include "Engine/ServerList/HVServerListStorage.h"

#include "Engine/ServerList/HVServerFolderStorage.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/YFileStorage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace server_list_test;
namespace fs = std::filesystem;

namespace {

TEST(HVServerListStorageTest, PlainFolderStoreLeavesOutTheSyncsOwnFiles)
{
    std::string home = halvane::test::testHome() + "/list-storage";
    fs::remove_all(home);
    for (const char* folder : {"/servers", "/device"}) fs::create_directories(home + folder);
    for (const char* name : {"A.hvserver", ".DS_Store", ".cloudFileStorageDropboxState.plist"})
        std::ofstream(home + "/servers/" + name) << "x";

    HVServerListStorage storage;
    storage.open(str((home + "/servers").c_str()), str((home + "/device").c_str()));
    EXPECT_EQ(storage.entryStore(), nullptr);
    YCloudFileStorage* store = storage.makeEntryStore(0);
    ASSERT_NE(YCastPtr<HVServerFolderStorage>(store), nullptr);
    EXPECT_EQ(storage.syncMethod(), 0);
    storage.setInStep();
    storage.prepareEntryStore();
    EXPECT_FALSE(storage.isInStep());
    YSmartPtr<YArray> names = store->contentsOfDirectory(YStr("."));
    ASSERT_TRUE(names);
    ASSERT_EQ(names->count(), 1u);
    EXPECT_EQ(utf8(names->stringAtIndex(0)), "A.hvserver");

    ASSERT_NE(storage.deviceStorage(), nullptr);
    ASSERT_EQ(storage.deviceStorage()->setDataForKey(YData::dataWithBytes("d", 1), YStr("A.hvserver")), kYResultOK);
    EXPECT_TRUE(fs::exists(home + "/device/A.hvserver"));
    storage.dropEntryStore();
    EXPECT_EQ(storage.entryStore(), nullptr);
}

TEST(HVServerListStorageTest, WithoutFoldersNothingIsKeptOnTheDevice)
{
    HVServerListStorage storage;
    storage.open(nullptr, nullptr);
    EXPECT_EQ(storage.deviceStorage(), nullptr);
    ASSERT_NE(storage.makeEntryStore(0), nullptr);
    storage.prepareEntryStore();
    EXPECT_FALSE(storage.isInStep());
}

} // namespace
