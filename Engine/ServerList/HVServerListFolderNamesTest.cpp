// The names of the list's files by UID: the ones the list remembers before the folder's listing,
// and the listing taken again only after a change the list did not make.

#include "Engine/ServerList/HVServerListFolderNames.h"

#include "Engine/ServerList/HVServerFolderStorage.h"
#include "Engine/ServerList/ServerListTestSupport.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace server_list_test;
namespace fs = std::filesystem;

namespace {

class HVServerListFolderNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = halvane::test::testHome() + "/folder-names";
        fs::remove_all(folder);
        fs::create_directories(folder);
        store->setLocalPath(str(folder.c_str()));
    }
    void touch(const char* name) { std::ofstream(folder + "/" + name) << "x"; }
    std::string nameFor(const char* uid, YCloudFileStorage* from)
    {
        YSmartPtr<YString> name = names.nameForUID(str(uid), from);
        return name ? utf8(name) : "";
    }
    std::string nameFor(const char* uid) { return nameFor(uid, store); }

    std::string folder;
    YSmartPtr<HVServerFolderStorage> store = YMake<HVServerFolderStorage>();
    HVServerListFolderNames names;
};

TEST_F(HVServerListFolderNamesTest, FolderIsListedOnceForTheUIDsItsFilesCarry)
{
    for (const char* name : {"Office PC U1.hvserver", "M VNC 5901.hvsubsettings", "H2.sshserver", "...hvserver"})
        touch(name);
    EXPECT_EQ(nameFor("U1"), "Office PC U1.hvserver");
    EXPECT_EQ(nameFor("H2"), "H2.sshserver");
    // A subsetting's last word names no entry; unusable UIDs are never looked up.
    EXPECT_EQ(nameFor("5901"), "");
    EXPECT_EQ(nameFor(".."), "");
    EXPECT_EQ(names.nameForUID(nullptr, store).get(), nullptr);

    // Listed once: a file arriving behind the list's back is seen only after a change is reported.
    touch("U3.hvserver");
    EXPECT_EQ(nameFor("U3"), "");
    names.written(str("U4"), str("U4.hvserver"));
    EXPECT_EQ(nameFor("U4"), "U4.hvserver");
    names.folderChanged();
    EXPECT_EQ(nameFor("U3"), "U3.hvserver");
    EXPECT_EQ(nameFor("U4"), "");
}

TEST_F(HVServerListFolderNamesTest, RememberedNameComesBeforeTheListing)
{
    touch("Old U1.hvserver");
    names.folderListed(store->contentsOfDirectory(YStr(".")));
    names.remember(str("U1"), str("U1.hvserver"));
    names.remember(str("a/b"), str("a/b.hvserver"));
    EXPECT_EQ(nameFor("U1"), "U1.hvserver");
    names.forget(str("U1"));
    EXPECT_EQ(nameFor("U1"), "Old U1.hvserver");
    EXPECT_EQ(nameFor("a/b"), "");
}

TEST_F(HVServerListFolderNamesTest, WithoutAStoreOrAListingNothingIsKnown)
{
    touch("U1.hvserver");
    EXPECT_EQ(nameFor("U1", nullptr), "");
    // A written name joins only a listing already taken.
    names.written(str("U2"), str("U2.hvserver"));
    names.folderListed(nullptr);
    EXPECT_EQ(nameFor("U2", nullptr), "");
    EXPECT_EQ(nameFor("U1"), "U1.hvserver");
}

} // namespace
