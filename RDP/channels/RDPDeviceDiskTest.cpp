// The redirected drive answering the Python server of Tests/RDPPeer on a temporary shared folder:
// every disposition, reads and writes, the query, set, volume and directory classes, removal on
// close, and paths that try to leave the folder ("..", drive names, symlinks out, rename targets
// outside; a path starting with "/" names the folder's own file), each checked by the peer against
// what the file system shows.

#include "RDP/channels/RDPDeviceDisk.h"
#include "RDP/channels/RDPDRTestSupport.h"
#include "RDP/channels/RDPSharedFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

namespace {

using RDPDeviceDiskTest = halvane::test::rdp::RDPDRPeerTest;

TEST_F(RDPDeviceDiskTest, AnswersFileRequestsConfinedToTheSharedFolder)
{
    const std::string share = temporaryFolder("rdpdr-share"), outside = temporaryFolder("rdpdr-outside");
    connect("Files", share, false);
    EXPECT_EQ(runPeer({"drive", share, outside}), "ok");
}

std::string rdpDeviceDiskTestRelative(const std::u16string& path)
{
    std::string out;
    const int error = RDPSharedFolder::relativePath(reinterpret_cast<const uint8_t*>(path.data()), path.size() * 2, &out);
    return error ? "error " + std::to_string(error) : out;
}

TEST(RDPSharedFolderTest, ServerPathsBecomePathsBeneathTheFolderOrAreRefused)
{
    const struct {
        std::u16string path;
        std::string expected;
    } cases[] = {
        {u"", ""},
        {u"\\", ""},
        {u"\\Dir\\", "Dir"},
        {u"\\Dir\\.\\a.txt", "Dir/a.txt"},
        {u"\\a\\\\b", "a/b"},
        {std::u16string(u"\\x\0", 3), "x"},
        {u"\\..", "error " + std::to_string(EACCES)},
        {u"\\a\\..\\b", "error " + std::to_string(EACCES)},
        {u"\\a/../b", "error " + std::to_string(EACCES)},
        {u"/etc", "etc"},
        {u"/Dir/a.txt", "Dir/a.txt"},
        {u"C:\\x", "error " + std::to_string(EACCES)},
        {u"\\C:x", "C:x"},
        {std::u16string(u"\\a\0b", 4), "error " + std::to_string(EINVAL)},
        {std::u16string(1, char16_t(0xD800)), "error " + std::to_string(EINVAL)},
    };
    for (const auto& c : cases) EXPECT_EQ(rdpDeviceDiskTestRelative(c.path), c.expected);
}

// An absolute symlink leads out of a folder, but not out of the machine's root folder (the all
// disks share), where it opens what it names.
TEST_F(RDPDeviceDiskTest, AbsoluteSymlinksOpenOnlyWhenTheShareIsTheRoot)
{
    const std::string folder = temporaryFolder("rdpdr-absolute");
    std::ofstream(folder + "/target") << "target";
    ASSERT_EQ(symlink((folder + "/target").c_str(), (folder + "/link").c_str()), 0);
    const struct {
        std::string share, relative;
        int expected;
    } cases[] = {
        {folder, "link", -EACCES},
        {folder, "target", 0},
        {"/", folder.substr(1) + "/link", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.share + " " + c.relative);
        YSmartPtr<RDPSharedFolder> share = RDPSharedFolder::openFolder(c.share);
        ASSERT_TRUE(share);
        const int fd = share->openBeneath(c.relative, O_RDONLY);
        EXPECT_EQ(fd < 0 ? fd : 0, c.expected);
        if (fd < 0) continue;
        char text[16] = {};
        EXPECT_EQ(read(fd, text, sizeof text), 6);
        EXPECT_STREQ(text, "target");
        close(fd);
    }
}

} // namespace
