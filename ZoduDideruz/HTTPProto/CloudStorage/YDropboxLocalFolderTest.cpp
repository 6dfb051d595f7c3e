// The local folder of the Dropbox storage: the scan leaves the state file, the temporary files and
// the excluded names out and hands its items over once; a cloud path maps into the folder only
// when it stays inside it and passes through no symbolic link.

#include "ZoduDideruz/HTTPProto/CloudStorage/YDropboxLocalFolder.h"

#include "ZoduDideruz/HTTPProto/CloudStorage/YCloudFileStorageDropbox.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

YSmartPtr<YString> localFolderTestText(const std::string& text)
{
    return YString::stringWithUTF8String(text.c_str());
}

// Flattens the scan into a sorted set for comparison. A directory's key gets a trailing "/", so an
// item scanned with the wrong type fails the test just as a missing one does.
std::set<std::string> localFolderTestKeys(const YDropboxLocalFolder::Items& items)
{
    std::set<std::string> keys;
    for (const auto& [key, item] : items) keys.insert(key + (item.isDirectory ? "/" : ""));
    return keys;
}

class DropboxLocalFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        top_ = std::filesystem::path(halvane::test::testHome()) / "dropbox-local-folder";
        // Clears what an earlier test left behind, including its "link"; without this, creating
        // that symbolic link a second time would throw.
        std::filesystem::remove_all(top_);
        std::filesystem::create_directories(top_ / "docs" / "deep");
        std::filesystem::create_directories(top_ / "outside");
        // Besides three ordinary files at different depths, this plants one name for each kind of
        // exclusion: a name the scan test excludes, a temporary file and the state file itself.
        for (const char* file : {"a.txt", "docs/b.txt", "docs/deep/c.txt", ".DS_Store", ".hvcloudsync.Ab12Cd",
                                 kYCloudFileStorageDropboxStateFile, "outside/secret.txt"})
            std::ofstream(top_ / file) << "x";
        folder_.setPath(localFolderTestText(top_.string()).get());
    }

    std::filesystem::path top_;
    YDropboxLocalFolder folder_;
};

} // namespace

TEST_F(DropboxLocalFolderTest, TheScanLeavesOutWhatTheSyncSkipsAndHandsItsItemsOverOnce)
{
    YSmartPtr<YMutableArray> excluded = YMutableArray::array();
    excluded->addObject(localFolderTestText(".DS_Store").get());
    // The excluded name sits two levels down, so the test shows that a bare name is matched at any
    // depth and not only at the top of the folder.
    excluded->addObject(localFolderTestText("c.txt").get());
    folder_.setExcludedNames(excluded.get());
    folder_.rescan();
    // Forgetting happens between the scan and the hand-over, so docs/b.txt was found but is
    // missing from the items taken below.
    folder_.forget(localFolderTestText("docs/b.txt").get());
    // "docs/deep/" stays although its only file is excluded: a directory is an item in its own
    // right.
    const std::set<std::string> expected = {"a.txt", "docs/", "docs/deep/", "outside/", "outside/secret.txt"};
    EXPECT_EQ(localFolderTestKeys(folder_.takeItems()), expected);
    EXPECT_TRUE(folder_.takeItems().empty());

    // A new scan starts afresh, and without a folder finds nothing.
    folder_.rescan();
    // Nothing changed on disk, so the path can only be back because forgetting affects the items
    // of one scan and not later scans.
    EXPECT_EQ(localFolderTestKeys(folder_.takeItems()).count("docs/b.txt"), 1u);
    folder_.setPath(nullptr);
    folder_.rescan();
    EXPECT_TRUE(folder_.takeItems().empty());
    EXPECT_FALSE(folder_.stateFilePath(kYCloudFileStorageDropboxStateFile));
}

TEST_F(DropboxLocalFolderTest, ACloudPathMapsIntoTheFolderOnlyWhereItStaysInsideIt)
{
    // The link's target lies inside the folder as well, so the refusal of "/link/secret.txt" below
    // comes from passing through a link, not from where it leads.
    std::filesystem::create_directory_symlink(top_ / "outside", top_ / "link");
    struct Case {
        const char* cloud;
        const char* local; // relative to the folder; null: refused
    };
    // "/new/file.txt" does not exist on disk and still maps, since a download needs its target
    // path beforehand. "/docs/../../escape" climbs one level more than it descends. "/link" is
    // accepted because the link is the last component and is not passed through.
    const Case cases[] = {
        {"/docs/b.txt", "docs/b.txt"}, {"docs/deep/c.txt", "docs/deep/c.txt"}, {"/new/file.txt", "new/file.txt"},
        {"/../escape.txt", nullptr},   {"/docs/../../escape", nullptr},        {"/link/secret.txt", nullptr},
        {"/link", "link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cloud);
        YSmartPtr<YString> local = folder_.localPathOf(localFolderTestText(c.cloud).get());
        if (!c.local) {
            EXPECT_FALSE(local);
            continue;
        }
        ASSERT_TRUE(local);
        EXPECT_EQ(std::string(local->UTF8String()), (top_ / c.local).string());
    }
    EXPECT_STREQ(YDropboxLocalFolder::cloudPathOf(localFolderTestText("docs/b.txt").get())->UTF8String(),
                 "/docs/b.txt");
}
