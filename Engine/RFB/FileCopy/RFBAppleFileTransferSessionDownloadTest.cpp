// The download's tree on disk without a connection: items at their levels with the modes they
// get, the progress attribute, the move into place beside what is there already, the names and
// orders a server could use to reach outside the container, and the container's removal.

#include "Engine/RFB/FileCopy/RFBAppleFileTransferSessionDownload.h"

#include "Engine/RFB/FileCopy/RFBAppleFileTransferItem.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace RFBAppleFileTransferItem;
namespace fs = std::filesystem;

namespace {

NewItem itemOf(uint8_t type, uint32_t level, const std::string& name, uint16_t permissions = 0644,
               const std::string& target = "")
{
    NewItem item;
    item.type = type;
    item.level = level;
    item.name = name;
    item.permissions = permissions;
    item.target = target;
    return item;
}

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t modeOf(const fs::path& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::string attributeOf(const fs::path& path)
{
    char text[32] = {};
    const ssize_t length =
        getxattr(path.c_str(), "user.com.apple.progress.fractionCompleted", text, sizeof text);
    return length < 0 ? "" : std::string(text, size_t(length));
}

struct DownloadTree {
    explicit DownloadTree(const std::string& serverPath = "/srv/item", const std::string& folder = "local")
        : local(fs::path(halvane::test::testHome()) / folder)
    {
        fs::create_directories(local);
        download.begin(local.string(), serverPath);
    }
    YResult write(const std::string& bytes)
    {
        return download.write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    fs::path local;
    RFBAppleFileTransferSessionDownload download{nullptr};
};

} // namespace

TEST(RFBAppleFileTransferSessionDownload, TreeModesProgressAndTheMoveIntoPlace)
{
    DownloadTree tree;
    std::ofstream(tree.local / "item") << "already here";
    fs::create_directory(tree.local / "item.hvdownload");
    ASSERT_EQ(tree.download.createContainer(), kYResultOK);
    const fs::path container = tree.local / "item 1.hvdownload";
    ASSERT_TRUE(fs::is_directory(container));

    // item/ (read-only once left), item/inner/ with a setuid file, a link back at level 1, then
    // a file at level 1 again after the inner folder was left.
    ASSERT_EQ(tree.download.addItem(itemOf(kTypeFolder, 0, "item", 0555)), kYResultOK);
    ASSERT_EQ(tree.download.addItem(itemOf(kTypeFolder, 1, "inner", 0750)), kYResultOK);
    ASSERT_EQ(tree.download.addItem(itemOf(kTypeFile, 2, "tool", 04755)), kYResultOK);
    ASSERT_EQ(tree.write("ab"), kYResultOK);
    tree.download.setProgressAttribute(1, 4);
    EXPECT_EQ(attributeOf(container), "0.25");
    ASSERT_EQ(tree.download.addItem(itemOf(kTypeLink, 1, "up", 0777, "../../..")), kYResultOK);
    ASSERT_EQ(tree.download.addItem(itemOf(kTypeFile, 1, "readme", 0444)), kYResultOK);
    ASSERT_EQ(tree.write("cd"), kYResultOK);
    tree.download.setProgressAttribute(4, 4);
    EXPECT_EQ(attributeOf(container), "1.00");
    // Written while still open to us, the mode lands when the next item closes it.
    EXPECT_EQ(modeOf(container / "item" / "inner" / "tool"), 0755u);
    EXPECT_EQ(modeOf(container / "item" / "inner"), 0750u);
    EXPECT_EQ(modeOf(container / "item"), 0700u);

    RFBAppleFileTransferSessionDownload::Placement placement;
    ASSERT_EQ(tree.download.place(&placement), kYResultOK);
    EXPECT_TRUE(placement.moved);
    EXPECT_EQ(placement.name, "item");
    EXPECT_EQ(placement.target, (tree.local / "item 1").string());
    const fs::path placed = tree.local / "item 1";
    EXPECT_EQ(readFile(placed / "inner" / "tool"), "ab");
    EXPECT_EQ(readFile(placed / "readme"), "cd");
    EXPECT_EQ(modeOf(placed / "readme"), 0444u);
    EXPECT_EQ(fs::read_symlink(placed / "up"), "../../..");
    EXPECT_EQ(modeOf(placed), 0555u);
    EXPECT_EQ(readFile(tree.local / "item"), "already here");
    EXPECT_FALSE(fs::exists(container));
    EXPECT_FALSE(tree.download.hasContainer());
    EXPECT_TRUE(fs::is_directory(tree.local / "item.hvdownload"));
}

// Nothing lands outside the container and no existing name is reused.
TEST(RFBAppleFileTransferSessionDownload, RefusedNamesAndOrders)
{
    {
        DownloadTree tree;
        RFBAppleFileTransferSessionDownload::Placement placement;
        EXPECT_LT(tree.download.addItem(itemOf(kTypeFile, 0, "item")), 0) << "before the container";
        EXPECT_LT(tree.download.place(&placement), 0) << "before the container";
        ASSERT_EQ(tree.download.createContainer(), kYResultOK);
        EXPECT_LT(tree.download.createContainer(), 0) << "a second container";
        for (const char* name : {"", ".", "..", "a/b", "../item"})
            EXPECT_LT(tree.download.addItem(itemOf(kTypeFile, 0, name)), 0) << "name [" << name << "]";
        // A link first, then a file of its name to write through it.
        ASSERT_EQ(tree.download.addItem(itemOf(kTypeLink, 0, "item", 0777, "/etc/passwd")), kYResultOK);
        EXPECT_LT(tree.download.addItem(itemOf(kTypeFile, 0, "item")), 0);
        EXPECT_LT(tree.download.addItem(itemOf(kTypeFolder, 0, "item")), 0);
        // No file open: the data goes nowhere and is no failure.
        EXPECT_EQ(tree.write("lost"), kYResultOK);
        EXPECT_EQ(fs::read_symlink(tree.local / "item.hvdownload" / "item"), "/etc/passwd");
    }
    for (const char* serverPath : {"/srv/..", "/", ""}) {
        DownloadTree tree(serverPath, "refused");
        EXPECT_LT(tree.download.createContainer(), 0) << "server path [" << serverPath << "]";
        EXPECT_TRUE(fs::is_empty(tree.local)) << serverPath;
        fs::remove_all(tree.local);
    }
}

TEST(RFBAppleFileTransferSessionDownload, AFailedMoveKeepsTheContainerAndRemovalEmptiesIt)
{
    DownloadTree tree;
    ASSERT_EQ(tree.download.createContainer(), kYResultOK);
    const fs::path container = tree.local / "item.hvdownload";
    // The server never sent the item itself: nothing of its name to move.
    ASSERT_EQ(tree.download.addItem(itemOf(kTypeFile, 0, "other")), kYResultOK);
    RFBAppleFileTransferSessionDownload::Placement placement;
    ASSERT_EQ(tree.download.place(&placement), kYResultOK);
    EXPECT_FALSE(placement.moved);
    EXPECT_EQ(placement.error, ENOENT);
    EXPECT_EQ(placement.container, container.string());
    EXPECT_TRUE(fs::exists(container / "other"));
    EXPECT_TRUE(tree.download.hasContainer());

    // Read-only folders and a file in the middle of being written are removed all the same.
    DownloadTree second("/srv/tree", "second");
    ASSERT_EQ(second.download.createContainer(), kYResultOK);
    ASSERT_EQ(second.download.addItem(itemOf(kTypeFolder, 0, "tree", 0500)), kYResultOK);
    ASSERT_EQ(second.download.addItem(itemOf(kTypeFolder, 1, "locked", 0500)), kYResultOK);
    ASSERT_EQ(second.download.addItem(itemOf(kTypeFile, 2, "deep", 0400)), kYResultOK);
    ASSERT_EQ(second.download.addItem(itemOf(kTypeFile, 1, "half", 0400)), kYResultOK);
    ASSERT_EQ(second.write("partial"), kYResultOK);
    second.download.removeContainer();
    EXPECT_FALSE(fs::exists(second.local / "tree.hvdownload"));
    EXPECT_FALSE(second.download.hasContainer());
    EXPECT_TRUE(fs::exists(container / "other"));
}
