// The local volumes from mount-table fixtures: which mounts count, escaped blanks, read-only
// mounts, labels (also from a folder of links laid out like /dev/disk/by-label), and lines that
// are malformed or huge.

#include "Client/Desktop/Sources/Shell/FileManager/HVFXMountInfo.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

const char* const kTable =
    "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
    "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
    "24 22 0:5 / /dev rw - devtmpfs udev rw,size=1000k\n"
    "25 22 0:22 / /sys/fs/fuse/connections rw - fusectl fusectl rw\n"
    "30 22 8:17 / /media/u/USB\\040STICK ro,nosuid shared:5 master:2 - vfat /dev/sdb1 ro,fmask=0022\n"
    "31 22 0:40 / /mnt/share rw - nfs4 server:/export rw,vers=4.2\n"
    "32 22 0:41 / /home/u/remote rw,nosuid - fuse.sshfs u@host:/ rw,user_id=1000\n"
    "33 22 0:23 / /run rw - tmpfs tmpfs rw\n"
    "40 22 8:3 / /too/few rw\n"
    "41 22 8:4 / /no/separator rw shared:1 ext4 /dev/sda4 rw\n"
    "42 22 8:5 / /bad\\04x rw - ext4 /dev/sda5 rw\n";

TEST(HVFXMountInfo, KeepsDevicesNetworkAndFuseMountsOnly)
{
    std::vector<HVFXMountedVolume> volumes = HVFXMountInfo::volumes(kTable, {{"/dev/sdb1", "USB STICK"}});
    ASSERT_EQ(volumes.size(), 4u);
    struct Expected {
        const char* mountPoint;
        const char* type;
        const char* label;
        bool readOnly;
    } expected[] = {
        {"/", "ext4", "", false},
        {"/media/u/USB STICK", "vfat", "USB STICK", true},
        {"/mnt/share", "nfs4", "", false},
        {"/home/u/remote", "fuse.sshfs", "", false},
    };
    for (size_t i = 0; i < volumes.size(); ++i) {
        EXPECT_EQ(volumes[i].mountPoint, expected[i].mountPoint);
        EXPECT_EQ(volumes[i].type, expected[i].type);
        EXPECT_EQ(volumes[i].label, expected[i].label);
        EXPECT_EQ(volumes[i].isReadOnly, expected[i].readOnly) << expected[i].mountPoint;
    }
}

TEST(HVFXMountInfo, SkipsHugeLinesAndKeepsTheRest)
{
    std::string table = "50 22 8:6 / /" + std::string(HVFXMountInfo::kMaximumLineLength, 'x') +
                        " rw - ext4 /dev/sda6 rw\n" + "51 22 8:7 / /ok rw - ext4 /dev/sda7 rw";
    std::vector<HVFXMountedVolume> volumes = HVFXMountInfo::volumes(table, {});
    ASSERT_EQ(volumes.size(), 1u);
    EXPECT_EQ(volumes[0].mountPoint, "/ok");
    EXPECT_TRUE(HVFXMountInfo::volumes("", {}).empty());
}

TEST(HVFXMountInfo, UnescapesOctalAndRejectsBrokenEscapes)
{
    struct Case {
        const char* field;
        bool ok;
        const char* text;
    } cases[] = {
        {"a\\040b", true, "a b"},   {"tab\\011", true, "tab\t"}, {"back\\134slash", true, "back\\slash"},
        {"cut\\04", false, ""},     {"bad\\08x", false, ""},     {"nul\\000", false, ""},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(HVFXMountInfo::unescape(c.field, &out), c.ok) << c.field;
        if (c.ok) EXPECT_EQ(out, c.text);
    }
}

TEST(HVFXMountInfo, LabelsComeFromTheLinksOfTheLabelFolder)
{
    std::string base = halvane::test::testHome() + "/labels";
    std::filesystem::create_directories(base + "/by-label");
    std::ofstream(base + "/sdb1") << "";
    ASSERT_EQ(symlink((base + "/sdb1").c_str(), (base + "/by-label/USB\\x20STICK").c_str()), 0);
    std::map<std::string, std::string> labels = HVFXMountInfo::labelsInFolder(base + "/by-label");
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels.begin()->first, std::filesystem::canonical(base + "/sdb1").string());
    EXPECT_EQ(labels.begin()->second, "USB STICK");
    EXPECT_TRUE(HVFXMountInfo::labelsInFolder(base + "/missing").empty());
}

} // namespace
