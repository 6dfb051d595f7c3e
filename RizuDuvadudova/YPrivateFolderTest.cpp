// Private folders against what someone else may have put in their place beforehand: a link to a
// folder elsewhere, a file, a folder open to others, a folder of another user (nobody). Nothing
// outside is made or removed, and removal takes only the program's own names.

#include "RizuDuvadudova/YPrivateFolder.h"

#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test a base folder named after it and, beside it, a folder standing for someone
// else's, with a file in it. Links planted by the tests lead there, and comparing outside() before
// and after shows whether an operation went through one.
class YPrivateFolderTest : public testing::Test {
protected:
    void SetUp() override
    {
        base_ = halvane::test::testHome() + "/private-" + testing::UnitTest::GetInstance()->current_test_info()->name();
        outside_ = base_ + "-outside";
        fs::create_directories(base_);
        fs::create_directories(outside_ + "/old-entry");
        std::ofstream(outside_ + "/old-entry/kept.txt") << "someone else's";
    }
    // What the folder elsewhere holds, to see that nothing was made or removed there.
    std::vector<std::string> outside() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(outside_)) names.push_back(entry.path().string());
        // Directory iteration has no fixed order, so the names are sorted to make two listings
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string base_;
    std::string outside_;
};

} // namespace

TEST_F(YPrivateFolderTest, MadePrivateOnTheWayAndReopened)
{
    YPrivateFolder folder;
    ASSERT_EQ(YPrivateFolder::open(base_, {"Halvane", "Dragged Files"}, &folder), 0);
    EXPECT_TRUE(folder.isOpen());
    EXPECT_EQ(folder.path(), base_ + "/Halvane/Dragged Files");
    // Both the folder on the way and the last one must come out with exactly 0700.
    for (const std::string& made : {base_ + "/Halvane", folder.path()})
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << made;
    // Opening again meets existing folders, which pass the same checks because they were made
    // 0700.
    YPrivateFolder again;
    EXPECT_EQ(YPrivateFolder::open(base_, {"Halvane", "Dragged Files"}, &again), 0);
    YPrivateFolder child;
    ASSERT_EQ(folder.makeUniqueChild("drag-", &child), 0);
    const std::string name = child.path().substr(folder.path().size() + 1);
    // "drag-" has 5 characters and 6 random ones follow, 11 in all.
    EXPECT_EQ(name.size(), 5u + YPrivateFolder::kUniqueLength);
    EXPECT_EQ(folder.entryNames("drag-"), std::vector<std::string>{name});
    EXPECT_TRUE(folder.entryNames("other-").empty());
    // None of these is a single plain component, so each is refused before anything is made.
    for (const std::string& bad : {std::string("../x"), std::string(".."), std::string("")})
        EXPECT_EQ(YPrivateFolder::open(base_, {bad}, &again), EINVAL) << bad;
}

TEST_F(YPrivateFolderTest, WhatWasPlantedInTheFoldersPlaceIsRefused)
{
    // The text serves both as the trace message and as the name of the planted entry; the plant
    // function gets the full path to fill.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> plant;
        int refusal;
    };
    const Case cases[] = {
        {"a link to a folder elsewhere", [&](const std::string& at) { fs::create_directory_symlink(outside_, at); }, ELOOP},
        {"a file", [](const std::string& at) { std::ofstream(at) << "x"; }, ENOTDIR},
        {"a folder others may read", [](const std::string& at) { fs::create_directory(at); chmod(at.c_str(), 0755); }, EPERM},
        {"a folder others may write",
         [](const std::string& at) { fs::create_directory(at); chmod(at.c_str(), 0777); }, EPERM},
    };
    const std::vector<std::string> before = outside();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string at = base_ + "/" + c.name;
        c.plant(at);
        YPrivateFolder folder;
        EXPECT_EQ(YPrivateFolder::open(base_, {c.name}, &folder), c.refusal);
        // A refused open leaves the output folder as it was, here still without a descriptor.
        EXPECT_FALSE(folder.isOpen());
        // Also as a folder on the way.
        EXPECT_EQ(YPrivateFolder::open(base_, {c.name, "Crash Reports"}, &folder),
                  std::string(c.name) == "a folder others may read" ? 0 : c.refusal);
    }
    EXPECT_EQ(outside(), before);
}

TEST_F(YPrivateFolderTest, AFolderOfAnotherUserIsRefused)
{
    // Only root can give a folder away, and root can also open it afterwards, so it is the
    // ownership check that refuses and not the open.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to nobody";
    const std::string at = base_ + "/Crash Reports";
    fs::create_directory(at);
    // With the mode already private, the owner is the one thing left to object to.
    chmod(at.c_str(), 0700);
    ASSERT_EQ(chown(at.c_str(), 65534, 65534), 0);
    YPrivateFolder folder;
    EXPECT_EQ(YPrivateFolder::open(base_, {"Crash Reports"}, &folder), EPERM);
    // The name does begin with "Crash", so the prefix test passes and the refusal comes from the
    // owner.
    EXPECT_EQ(YPrivateFolder::removePrivate(at, "Crash"), EPERM);
    EXPECT_TRUE(fs::exists(at));
}

TEST_F(YPrivateFolderTest, RemovalTakesOnlyOwnNamesAndNeverFollowsALink)
{
    YPrivateFolder folder;
    ASSERT_EQ(YPrivateFolder::open(base_, {"Dragged Files"}, &folder), 0);
    YPrivateFolder child;
    ASSERT_EQ(folder.makeUniqueChild("drag-", &child), 0);
    fs::create_directories(child.path() + "/deep/deeper");
    std::ofstream(child.path() + "/deep/deeper/file.txt") << "x";
    // One link lies deep inside the tree to be removed and the next is itself an entry with the
    // right prefix, so both ways of meeting a link are covered.
    fs::create_directory_symlink(outside_, child.path() + "/deep/link");
    fs::create_directory_symlink(outside_, folder.path() + "/drag-link");
    fs::create_directory(folder.path() + "/not-ours");
    // Taken once the links are in place and before any removal, so a difference later can only
    // come from the removals.
    const std::vector<std::string> before = outside();
    const std::string name = child.path().substr(folder.path().size() + 1);
    // The first name is plain but lacks the prefix; the second holds a slash and is no single
    // component.
    EXPECT_EQ(folder.removeEntry("not-ours", "drag-"), EINVAL);
    EXPECT_EQ(folder.removeEntry("../x", "drag-"), EINVAL);
    EXPECT_EQ(folder.removeEntry(name, "drag-"), 0);
    EXPECT_EQ(folder.removeEntry("drag-link", "drag-"), 0);
    EXPECT_FALSE(fs::exists(child.path()));
    // is_symlink looks at the link itself, whereas exists would follow it and report on the
    // target.
    EXPECT_FALSE(fs::is_symlink(folder.path() + "/drag-link"));
    EXPECT_TRUE(fs::exists(folder.path() + "/not-ours"));
    EXPECT_EQ(outside(), before);

    // A whole private folder by its path: only one of the program's names, never through a link.
    YPrivateFolder made;
    ASSERT_EQ(YPrivateFolder::makeUnique(base_, "HVFT_", &made), 0);
    fs::create_directory_symlink(outside_, made.path() + "/link");
    fs::create_directory_symlink(outside_, base_ + "/HVFT_planted");
    // The planted name has the right prefix, so only the open without following links stops it.
    // The call after it is refused earlier, by name alone.
    EXPECT_EQ(YPrivateFolder::removePrivate(base_ + "/HVFT_planted", "HVFT_"), ELOOP);
    EXPECT_EQ(YPrivateFolder::removePrivate(outside_, "HVFT_"), EINVAL);
    // The link inside goes with the folder, and the listing below shows that its target kept its
    // contents.
    EXPECT_EQ(YPrivateFolder::removePrivate(made.path(), "HVFT_"), 0);
    EXPECT_FALSE(fs::exists(made.path()));
    EXPECT_EQ(outside(), before);
}
