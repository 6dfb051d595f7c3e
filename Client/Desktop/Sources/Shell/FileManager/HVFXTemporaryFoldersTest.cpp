// The private folders for fetched copies: made fresh and private where they belong, never in a
// shared fallback, removed without following links; remote names that are not one plain
// component never become local paths; fetched copies lose their execute bits.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXTemporaryFolders.h"
#include "RizuDuvadudova/YResult.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Permission bits without the file type. lstat is used so that a link would show its own mode, not
// its target's. When it fails, the expectation is recorded and the zeroed struct gives 0.
mode_t modeOf(const std::string& path)
{
    struct stat status {};
    EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

// Each test passes names of its own, so the tests do not meet in one folder under the test home.
std::string freshFolder(const std::string& name)
{
    std::string path = halvane::test::testHome() + "/" + name;
    std::filesystem::create_directories(path);
    return path;
}

TEST(HVFXTemporaryFolders, ConnectionAndTaskFoldersArePrivateAndFresh)
{
    std::string base = freshFolder("tmp-base");
    std::string first, second;
    // The id holds slashes and dots on purpose: taken as a path it would climb out of its folder.
    ASSERT_EQ(HVFXTemporaryFolders::makeConnectionFolder("srv/../1", base, &first), kYResultOK);
    ASSERT_EQ(HVFXTemporaryFolders::makeConnectionFolder("srv/../1", base, &second), kYResultOK);
    // Same id and same base, so the difference can come from the unique ending alone.
    EXPECT_NE(first, second);
    EXPECT_EQ(std::filesystem::path(first).parent_path().string(), base);
    // Both slashes have become "_" while the dots stayed; the rest of the name after the last "_"
    // is not fixed, hence the prefix match.
    EXPECT_EQ(std::filesystem::path(first).filename().string().rfind("HVFT_srv_.._1_", 0), 0u) << first;
    EXPECT_EQ(modeOf(first), 0700u);

    std::string task;
    ASSERT_EQ(HVFXTemporaryFolders::makeTaskFolder(first, &task), kYResultOK);
    EXPECT_EQ(std::filesystem::path(task).parent_path().string(), first);
    EXPECT_EQ(modeOf(task), 0700u);
}

TEST(HVFXTemporaryFolders, TheRuntimeFolderComesFirstAndNothingFallsBack)
{
    std::string runtime = freshFolder("runtime");
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied before setenv, which may invalidate the pointer from getenv. After that, `old` serves
    // just to tell a set variable from an unset one.
    std::string saved = old ? old : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    std::string path;
    EXPECT_EQ(HVFXTemporaryFolders::makeConnectionFolder("uid", "", &path), kYResultOK);
    EXPECT_EQ(std::filesystem::path(path).parent_path().string(), runtime);

    // An absolute path that does not exist: it is still chosen as the base, so making the folder
    // must fail instead of turning to the temporary folder.
    std::string missing = runtime + "/missing";
    ::setenv("XDG_RUNTIME_DIR", missing.c_str(), 1);
    std::string none;
    EXPECT_NE(HVFXTemporaryFolders::makeConnectionFolder("uid", "", &none), kYResultOK);
    // The output path is written after success alone, so a failure leaves it as it was.
    EXPECT_TRUE(none.empty());
    // The variable belongs to the whole process; it is put back, or unset if it was not there, so
    // that later tests see the earlier environment.
    if (old) ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else ::unsetenv("XDG_RUNTIME_DIR");
}

TEST(HVFXTemporaryFolders, RemovingLeavesWhatLinksPointAt)
{
    std::string base = freshFolder("tmp-remove");
    std::string outside = base + "/keep.txt";
    std::ofstream(outside) << "keep";
    std::string folder;
    ASSERT_EQ(HVFXTemporaryFolders::makeConnectionFolder("u", base, &folder), kYResultOK);
    // The link leads to the base, which holds keep.txt and the connection folder itself. A removal
    // that followed it would delete keep.txt.
    ASSERT_EQ(::symlink(base.c_str(), (folder + "/link").c_str()), 0);
    std::ofstream(folder + "/copy.pdf") << "x";
    EXPECT_EQ(HVFXTemporaryFolders::removeFolder(folder), kYResultOK);
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(std::filesystem::exists(outside));
}

// Planted beforehand: a link in the connection folder's place, or a folder open to others. No task
// folder goes there, and nothing is removed through the link; a folder not of the program's name
// is never removed.
TEST(HVFXTemporaryFolders, APlantedConnectionFolderTakesNoTaskAndIsNotRemoved)
{
    std::string base = freshFolder("tmp-planted");
    std::string outside = freshFolder("tmp-planted-outside");
    std::ofstream(outside + "/keep.txt") << "keep";
    // The name carries the right prefix, so the name check lets it through and the refusal has to
    // come from opening the folder.
    const std::string link = base + "/HVFT_u_planted";
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    const std::string open = base + "/HVFT_u_open";
    // The mode is set by a separate chmod because the umask would trim the one given at creation.
    std::filesystem::create_directory(open);
    ::chmod(open.c_str(), 0777);
    std::string task;
    EXPECT_NE(HVFXTemporaryFolders::makeTaskFolder(link, &task), kYResultOK);
    EXPECT_NE(HVFXTemporaryFolders::makeTaskFolder(open, &task), kYResultOK);
    // "tmp-planted-outside" lacks the prefix, so this one is refused by name with the
    // invalid-arguments code, before the folder is opened.
    EXPECT_EQ(HVFXTemporaryFolders::makeTaskFolder(outside, &task), kYResultInvalidArguments);
    // Holds for all three refused calls, as they share the variable.
    EXPECT_TRUE(task.empty());
    EXPECT_NE(HVFXTemporaryFolders::removeFolder(link), kYResultOK);
    EXPECT_NE(HVFXTemporaryFolders::removeFolder(open), kYResultOK);
    EXPECT_EQ(HVFXTemporaryFolders::removeFolder(outside), kYResultInvalidArguments);
    EXPECT_TRUE(std::filesystem::exists(outside + "/keep.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(open));
    // One entry, keep.txt, means that no task folder was made through the link either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside), std::filesystem::directory_iterator()), 1);
}

TEST(HVFXTemporaryFolders, OnlyPlainRemoteNamesBecomeLocalPaths)
{
    // The explicit length 4 keeps the bytes after the NUL; built from the literal alone, the
    // string would end at "n" and count as a plain name.
    std::vector<std::string> names = {"notes.pdf", "", ".", "..", "../../x", "a/b", std::string("n\0ul", 4),
                                      "..hidden", "with space"};
    std::vector<std::string> skipped;
    std::vector<std::string> paths = HVFXTemporaryFolders::localPaths("/run/t", names, &skipped);
    EXPECT_EQ(paths, (std::vector<std::string>{"/run/t/notes.pdf", "/run/t/..hidden", "/run/t/with space"}));
    // Nine names less the three accepted: the empty one, ".", "..", "../../x", "a/b" and the one
    // with a NUL.
    EXPECT_EQ(skipped.size(), 6u);
}

TEST(HVFXTemporaryFolders, FetchedCopiesLoseTheirExecuteBits)
{
    std::string path = freshFolder("tmp-exec") + "/tool.sh";
    std::ofstream(path) << "#!/bin/sh\n";
    // Sets the mode outright, so the starting point does not depend on the umask.
    ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    EXPECT_EQ(HVFXTemporaryFolders::dropExecuteBits(path), kYResultOK);
    // 0755 & 0666 is 0644: reading and the owner's writing survive.
    EXPECT_EQ(modeOf(path), 0644u);
}

} // namespace
