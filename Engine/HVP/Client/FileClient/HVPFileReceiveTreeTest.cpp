// The receive side of a transfer session against a temporary folder, with the hostile trees an
// agent could send: links that would lead a later item outside, names that are not one
// component, modes with setuid, setgid and sticky bits, and a read-only folder with contents.

#include "Engine/HVP/Client/FileClient/HVPFileReceiveTree.h"

#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YFileAttributes.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/DescriptorLimit.h"
#include "Tests/Support/SmallDisk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

YSmartPtr<YDictionary> attributes(uint32_t mode, double modified = 0)
{
    YSmartPtr<YMutableDictionary> out = YMutableDictionary::dictionary();
    if (mode) out->setObjectForKey(YNumber::numberWithUnsignedInt(mode).get(), YFileAttributeString(kYFilePosixPermissions).get());
    if (modified)
        out->setObjectForKey(YDate::dateWithTimeIntervalSince1970(modified).get(),
                             YFileAttributeString(kYFileManagerFileModificationDate).get());
    return out;
}

struct stat lstatOf(const fs::path& path)
{
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

class HVPFileReceiveTreeTest : public testing::Test {
protected:
    void SetUp() override
    {
        base_ = fs::path(testing::TempDir()) / ("receive-tree-" + std::to_string(::getpid()));
        fs::remove_all(base_);
        destination_ = base_ / "destination";
        outside_ = base_ / "outside";
        fs::create_directories(destination_);
        fs::create_directories(outside_ / "folder");
        std::ofstream(outside_ / "keep") << "outside";
        ASSERT_EQ(tree_.open(destination_.string()), 0);
    }
    void TearDown() override
    {
        tree_.abandon();
        // Read-only folders made by a test are opened up so that they can go.
        for (auto& entry : fs::recursive_directory_iterator(base_))
            if (entry.is_directory() && !entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(base_);
    }
    YResult file(const char* name, const std::string& data, uint32_t mode = 0)
    {
        YResult result = tree_.createFile(YStr(name).get(), static_cast<int64_t>(data.size()), attributes(mode).get());
        if (result == 0 && !data.empty())
            result = tree_.writeData(reinterpret_cast<const uint8_t*>(data.data()), data.size());
        return result;
    }

    fs::path base_, destination_, outside_;
    HVPFileReceiveTree tree_;
};

} // namespace

// A tree of folders, files, links and an empty file arrives as sent: the read-only folder is
// filled and ends with its mode and date; no setuid, setgid or sticky bit lands.
TEST_F(HVPFileReceiveTreeTest, ATreeArrivesWithItsModesAndDates)
{
    ASSERT_EQ(tree_.createFolder(YStr("ro").get(), attributes(0555, 1000000000).get()), 0);
    EXPECT_EQ(tree_.depth(), 1);
    ASSERT_EQ(file("a.txt", "hello", 04755), 0);
    EXPECT_FALSE(tree_.hasCurrentFile());
    ASSERT_EQ(file("empty", ""), 0);
    ASSERT_EQ(tree_.createFolder(YStr("sub").get(), attributes(03777).get()), 0);
    EXPECT_EQ(tree_.currentFolder(), "ro/sub");
    ASSERT_EQ(file("g", "data", 02644), 0);
    ASSERT_EQ(tree_.createLink(YStr("link").get(), YStr("../a.txt").get(), nullptr), 0);
    ASSERT_EQ(tree_.levelUp(), 0);
    EXPECT_EQ(tree_.currentFolder(), "ro");
    // The last folder is left by the end of the session.
    tree_.finish();
    EXPECT_EQ(tree_.depth(), 0);

    const fs::path ro = destination_ / "ro";
    EXPECT_EQ(contents(ro / "a.txt"), "hello");
    EXPECT_EQ(contents(ro / "sub" / "g"), "data");
    EXPECT_EQ(contents(ro / "sub" / "link"), "hello");
    EXPECT_EQ(fs::read_symlink(ro / "sub" / "link"), "../a.txt");
    EXPECT_EQ(fs::file_size(ro / "empty"), 0u);
    EXPECT_EQ(lstatOf(ro).st_mode & 07777, 0555u);
    EXPECT_EQ(lstatOf(ro).st_mtime, 1000000000);
    EXPECT_EQ(lstatOf(ro / "a.txt").st_mode & 07777, 0755u);
    EXPECT_EQ(lstatOf(ro / "sub").st_mode & 07777, 0777u);
    EXPECT_EQ(lstatOf(ro / "sub" / "g").st_mode & 07777, 0644u);
}

// Whatever exists under the name, a link (dangling or not) included, the item fails with -503
// and nothing outside the destination changes.
TEST_F(HVPFileReceiveTreeTest, AnExistingNameOfAnyKindFailsAndNoLinkIsFollowed)
{
    const std::string outside = outside_.string();
    struct Case {
        const char* what;
        std::function<YResult(HVPFileReceiveTree&)> before;
        std::function<YResult(HVPFileReceiveTree&)> item;
    };
    auto link = [](const char* name, std::string target) {
        return [=](HVPFileReceiveTree& t) { return t.createLink(YStr(name).get(), YStr(target.c_str()).get(), nullptr); };
    };
    auto folder = [](const char* name) {
        return [=](HVPFileReceiveTree& t) { return t.createFolder(YStr(name).get(), attributes(0755).get()); };
    };
    auto plainFile = [](const char* name) {
        return [=](HVPFileReceiveTree& t) {
            YResult r = t.createFile(YStr(name).get(), 3, nullptr);
            return r < 0 ? r : t.writeData(reinterpret_cast<const uint8_t*>("bad"), 3);
        };
    };
    const Case cases[] = {
        {"link to an outside file, then a file", link("x", outside + "/keep"), plainFile("x")},
        {"dangling link, then a file", link("y", outside + "/new"), plainFile("y")},
        {"link to an outside folder, then a folder", link("d", outside + "/folder"), folder("d")},
        {"link, then a link", link("l", outside + "/keep"), link("l", "elsewhere")},
        {"file, then a folder", plainFile("f"), folder("f")},
        {"folder, then a file", folder("e"), [](HVPFileReceiveTree& t) {
             EXPECT_EQ(t.levelUp(), 0);
             return t.createFile(YStr("e").get(), 0, nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.before(tree_), 0);
        EXPECT_EQ(c.item(tree_), kYResultFileExists);
        EXPECT_FALSE(tree_.hasCurrentFile());
    }
    EXPECT_EQ(tree_.depth(), 0);
    EXPECT_EQ(contents(outside_ / "keep"), "outside");
    EXPECT_FALSE(fs::exists(outside_ / "new"));
    EXPECT_TRUE(fs::is_empty(outside_ / "folder"));
    EXPECT_EQ(contents(destination_ / "f"), "bad");
}

TEST_F(HVPFileReceiveTreeTest, NamesMustBeOneComponent)
{
    // A NUL inside would cut "x\0y" to "x" at the system call.
    const std::string nul("x\0y", 3);
    const std::string tooLong(4096, 'n');
    const char* names[] = {"", ".", "..", "a/b", "/etc/x", nul.c_str(), tooLong.c_str(), nullptr};
    for (const char* name : names) {
        SCOPED_TRACE(name ? name : "(null)");
        YSmartPtr<YString> text =
            name == nul.c_str()
                ? YString::stringWithBytes(nul.data(), nul.size(), kYStringEncodingUTF8)
                : name ? YStr(name) : nullptr;
        if (name == nul.c_str()) ASSERT_EQ(text->length(), 3u);
        EXPECT_EQ(tree_.createFolder(text.get(), nullptr), kYResultInvalidArguments);
        EXPECT_EQ(tree_.createFile(text.get(), 0, nullptr), kYResultInvalidArguments);
        EXPECT_EQ(tree_.createLink(text.get(), YStr("t").get(), nullptr), kYResultInvalidArguments);
    }
    EXPECT_EQ(tree_.createLink(YStr("t").get(), nullptr, nullptr), kYResultInvalidArguments);
    EXPECT_TRUE(fs::is_empty(destination_));
}

// Data needs a current file and fits its announced size; a level up needs an entered folder.
TEST_F(HVPFileReceiveTreeTest, DataAndLevelsOutOfPlaceFail)
{
    const uint8_t bytes[] = {1, 2, 3, 4};
    EXPECT_EQ(tree_.levelUp(), kYResultNoPermission);
    EXPECT_EQ(tree_.writeData(bytes, 1), kYResultFileNotFound);
    ASSERT_EQ(tree_.createFile(YStr("f").get(), 3, nullptr), 0);
    EXPECT_EQ(tree_.writeData(bytes, 4), kYResultOverflow);
    EXPECT_FALSE(fs::exists(destination_ / "f")) << "not under its name before it is whole";
    EXPECT_EQ(tree_.writeData(bytes, 2), 0);
    EXPECT_TRUE(tree_.hasCurrentFile());
    EXPECT_EQ(tree_.writeData(bytes, 1), 0);
    // Complete: the file is no longer current.
    EXPECT_EQ(tree_.writeData(bytes, 1), kYResultFileNotFound);
    EXPECT_EQ(fs::file_size(destination_ / "f"), 3u);
    EXPECT_EQ(tree_.createFile(YStr("n").get(), -1, nullptr), kYResultInvalidArguments);
}

// Giving up deletes only the half-written file; completed items stay.
TEST_F(HVPFileReceiveTreeTest, AbandoningDeletesTheHalfWrittenFile)
{
    ASSERT_EQ(tree_.createFolder(YStr("d").get(), nullptr), 0);
    ASSERT_EQ(file("done", "all"), 0);
    ASSERT_EQ(tree_.createFile(YStr("half").get(), 10, nullptr), 0);
    ASSERT_EQ(tree_.writeData(reinterpret_cast<const uint8_t*>("abc"), 3), 0);
    tree_.abandon();
    EXPECT_EQ(contents(destination_ / "d" / "done"), "all");
    EXPECT_FALSE(fs::exists(destination_ / "d" / "half"));
    EXPECT_EQ(tree_.depth(), 0);
}

// A file being filled has a hidden name of its own in its folder and takes its name only whole;
// a name taken meanwhile is never written over.
TEST_F(HVPFileReceiveTreeTest, AFileTakesItsNameOnlyWhenWhole)
{
    ASSERT_EQ(tree_.createFile(YStr("report.pdf").get(), 6, nullptr), 0);
    ASSERT_EQ(tree_.writeData(reinterpret_cast<const uint8_t*>("abc"), 3), 0);
    EXPECT_FALSE(fs::exists(destination_ / "report.pdf"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(destination_)) names.push_back(entry.path().filename());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].rfind(".hvpart-", 0), 0u) << names[0];
    ASSERT_EQ(tree_.writeData(reinterpret_cast<const uint8_t*>("def"), 3), 0);
    EXPECT_EQ(contents(destination_ / "report.pdf"), "abcdef");
    EXPECT_EQ(std::distance(fs::directory_iterator(destination_), fs::directory_iterator()), 1);

    ASSERT_EQ(tree_.createFile(YStr("late").get(), 2, nullptr), 0);
    std::ofstream(destination_ / "late") << "mine";
    EXPECT_EQ(tree_.writeData(reinterpret_cast<const uint8_t*>("xy"), 2), kYResultFileExists);
    EXPECT_EQ(contents(destination_ / "late"), "mine");
    EXPECT_EQ(std::distance(fs::directory_iterator(destination_), fs::directory_iterator()), 2);
}

// A disk that fills up says so, and leaves neither the final name nor the hidden one behind.
TEST_F(HVPFileReceiveTreeTest, AFullDiskIsToldAndLeavesNothing)
{
    halvane::test::SmallDisk disk((base_ / "small").string(), 64 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.error();
    ASSERT_EQ(tree_.open((base_ / "small").string()), 0);
    const std::string block(16 * 1024, 'z');
    ASSERT_EQ(tree_.createFile(YStr("big").get(), 1024 * 1024, nullptr), 0);
    YResult result = 0;
    for (int i = 0; i < 64 && result == 0; ++i)
        result = tree_.writeData(reinterpret_cast<const uint8_t*>(block.data()), block.size());
    EXPECT_EQ(result, kYResultFileNoSpace);
    tree_.discardCurrentFile();
    EXPECT_EQ(std::distance(fs::directory_iterator(base_ / "small"), fs::directory_iterator()), 0);
}

namespace {

// The lowest descriptor number free now: the process's descriptors in use stay below it.
int lowestFreeDescriptor()
{
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(fd);
    return fd;
}

} // namespace

// A tree far deeper than the descriptors left to the process arrives whole, each folder with its
// mode once left, and its bottom file written; the folder path is told all the way down and up.
TEST_F(HVPFileReceiveTreeTest, ATreeDeeperThanTheDescriptorLimitArrives)
{
    constexpr int kDepth = 400;
    std::string expected;
    {
        // Room for the folders kept open and a few more, far fewer than the tree's depth.
        halvane::test::DescriptorLimit limit(static_cast<rlim_t>(lowestFreeDescriptor()) + HVPFileReceiveTree::kOpenFolders + 8);
        ASSERT_TRUE(limit.set);
        for (int level = 1; level <= kDepth; ++level) {
            ASSERT_EQ(tree_.createFolder(YStr(("d" + std::to_string(level % 10)).c_str()).get(),
                                         attributes(level % 2 ? 0750 : 0705).get()),
                      0)
                << level;
            expected += (level > 1 ? "/d" : "d") + std::to_string(level % 10);
        }
        EXPECT_EQ(tree_.currentFolder(), expected);
        ASSERT_EQ(file("bottom", "deep"), 0);
        for (int level = kDepth; level > 1; --level) {
            ASSERT_EQ(tree_.levelUp(), 0) << level;
            expected.resize(expected.rfind('/'));
            ASSERT_EQ(tree_.currentFolder(), expected) << level;
        }
        ASSERT_EQ(tree_.levelUp(), 0);
        EXPECT_EQ(tree_.currentFolder(), "");
        EXPECT_EQ(tree_.depth(), 0);
    }
    fs::path path = destination_;
    for (int level = 1; level <= kDepth; ++level) {
        path /= "d" + std::to_string(level % 10);
        ASSERT_EQ(lstatOf(path).st_mode & 07777, level % 2 ? 0750u : 0705u) << level;
    }
    EXPECT_EQ(contents(path / "bottom"), "deep");
}

// A folder whose descriptor was let go must be the one made when the tree comes back to it: the
// folder below, moved elsewhere meanwhile, leads elsewhere by "..", and leaving it fails instead
// of filling that other folder.
TEST_F(HVPFileReceiveTreeTest, AFolderMovedAwayFailsTheWayBackToAClosedOne)
{
    const int depth = static_cast<int>(HVPFileReceiveTree::kOpenFolders) + 2;
    for (int level = 1; level <= depth; ++level) ASSERT_EQ(tree_.createFolder(YStr("f").get(), nullptr), 0);
    // Back up to the third folder: the second's descriptor went when the last one was made.
    for (int level = depth; level > 3; --level) ASSERT_EQ(tree_.levelUp(), 0);
    ASSERT_EQ(tree_.currentFolder(), "f/f/f");
    fs::rename(destination_ / "f" / "f" / "f", base_ / "moved");
    EXPECT_EQ(tree_.levelUp(), kYResultFileNotFound);
    EXPECT_NE(file("x", "no"), 0);
    EXPECT_FALSE(fs::exists(base_ / "x"));
    EXPECT_FALSE(fs::exists(destination_ / "f" / "f" / "x"));
    // Unmoved, the same way back works.
    ASSERT_EQ(tree_.open(destination_.string()), 0);
    for (const char* name : {"g", "g", "g"}) ASSERT_EQ(tree_.createFolder(YStr(name).get(), nullptr), 0);
    for (int level = 4; level <= depth; ++level) ASSERT_EQ(tree_.createFolder(YStr("g").get(), nullptr), 0);
    for (int level = depth; level > 1; --level) ASSERT_EQ(tree_.levelUp(), 0) << level;
    EXPECT_EQ(file("y", "yes"), 0);
    EXPECT_EQ(contents(destination_ / "g" / "y"), "yes");
}
