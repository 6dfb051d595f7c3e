// The file manager against real files, links, a full tmpfs in a private mount namespace, extended
// attributes read back with getfattr, and an unprivileged child for access-denied cases.

#include "RizuDuvadudova/YFileManager.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YError.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/AsNobody.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using halvane::test::testHome;

YSmartPtr<YString> str(const std::string& text)
{
    return YString::stringWithUTF8String(text.c_str());
}
YSmartPtr<YString> key(const char* text)
{
    return YFileAttributeString(text);
}

YSmartPtr<YFileManager> manager()
{
    YSmartPtr<YFileManager> shared = YFileManager::defaultManager();
    EXPECT_TRUE(shared);
    return shared;
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string run(const std::string& command)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[512];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, got);
    ::pclose(pipe);
    return output;
}

std::string text(const YData* data)
{
    return data ? std::string(static_cast<const char*>(data->bytes()), data->length())
                : std::string("<null>");
}

uint32_t modeOf(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

std::vector<std::string> entriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        ::closedir(dir);
    }
    return names;
}

TEST(YFileManager, ReadsWholeFiles)
{
    std::string big(5000, 'q');
    big[4999] = 'e';
    writeFile(testHome() + "/big", big);
    writeFile(testHome() + "/empty", "");
    YSmartPtr<YMutableData> data = manager()->contentsAtPath(str(testHome() + "/big").get());
    EXPECT_EQ(text(data.get()), big);
    data = manager()->contentsAtPath(str(testHome() + "/empty").get());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->length(), 0u);
    EXPECT_FALSE(manager()->contentsAtPath(str(testHome() + "/missing").get()));
}

TEST(YFileManager, ReplacesWholeFilesKeepingModeAndLinks)
{
    std::string path = testHome() + "/w";
    writeFile(path, "old contents");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    YSmartPtr<YData> data = YData::dataWithBytes("new", 3);
    EXPECT_EQ(manager()->createFileAtPath(str(path).get(), data.get()), 0);
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(modeOf(path) & 07777, 0640u);

    // Writing through a link replaces the file it names and leaves the link a link.
    std::string link = testHome() + "/l";
    ASSERT_EQ(::symlink("w", link.c_str()), 0);
    data = YData::dataWithBytes("via link", 8);
    EXPECT_EQ(manager()->createFileAtPath(str(link).get(), data.get()), 0);
    EXPECT_TRUE(S_ISLNK(modeOf(link)));
    EXPECT_EQ(readFile(path), "via link");

    // No data changes nothing; a new file gets 0644.
    EXPECT_EQ(manager()->createFileAtPath(str(path).get(), nullptr), -1);
    EXPECT_EQ(readFile(path), "via link");
    EXPECT_EQ(manager()->createFileAtPath(str(testHome() + "/fresh").get(), data.get()), 0);
    EXPECT_EQ(modeOf(testHome() + "/fresh") & 07777, 0644u);
    EXPECT_EQ(manager()->createFileAtPath(str(testHome() + "/no/such/folder").get(), data.get()), -506);
    // Nothing but the files themselves is left behind.
    for (const std::string& name : entriesOf(testHome()))
        EXPECT_NE(name.rfind(".w.", 0), 0u) << name;
}

// A tmpfs of 64 KiB mounted in a mount namespace of a child process; the parent reaches it through
// the child's /proc/<pid>/root.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& mountPoint)
    {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            char ok = 0;
            if (::unshare(CLONE_NEWNS) == 0 &&
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0)
                ok = 1;
            (void)!::write(ready[1], &ok, 1);
            char byte;
            (void)!::read(release[0], &byte, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char ok = 0;
        if (::read(ready[0], &ok, 1) == 1 && ok)
            root_ = "/proc/" + std::to_string(child_) + "/root" + mountPoint;
        ::close(ready[0]);
    }
    ~SmallDisk()
    {
        if (release_ >= 0) ::close(release_);
        if (child_ > 0) ::waitpid(child_, nullptr, 0);
    }
    // The mounted folder as the parent sees it; empty when mounting failed.
    const std::string& root() const { return root_; }

private:
    pid_t child_ = -1;
    int release_ = -1;
    std::string root_;
};

TEST(YFileManager, AFullDiskKeepsTheOldFile)
{
    std::string mountPoint = testHome() + "/disk";
    ASSERT_EQ(::mkdir(mountPoint.c_str(), 0755), 0);
    SmallDisk disk(mountPoint);
    HALVANE_REQUIRE(!disk.root().empty(), "cannot mount a tmpfs in a private mount namespace");
    std::string path = disk.root() + "/settings";
    writeFile(path, "precious");
    ASSERT_EQ(readFile(path), "precious");
    std::string huge(256 * 1024, 'x');
    YSmartPtr<YData> data = YData::dataWithBytes(huge.data(), huge.size());
    EXPECT_EQ(manager()->createFileAtPath(str(path).get(), data.get()), -509);
    EXPECT_EQ(readFile(path), "precious");
    EXPECT_EQ(entriesOf(disk.root()), std::vector<std::string>{"settings"});
}

TEST(YFileManager, CreatesDirectoriesWithIntermediates)
{
    std::string base = testHome() + "/d";
    YSmartPtr<YMutableDictionary> attributes = YMutableDictionary::dictionary();
    attributes->setObjectForKey(YNumber::numberWithInt(0750).get(), key(kYFilePosixPermissions).get());
    EXPECT_EQ(manager()->createDirectoryAtPath(str(base + "/a/b").get(), true, attributes.get()), 0);
    EXPECT_EQ(modeOf(base) & 0777, 0750u);
    EXPECT_EQ(modeOf(base + "/a/b") & 0777, 0755u);
    EXPECT_EQ(manager()->createDirectoryAtPath(str(base + "/a/b").get(), true, nullptr), 0);
    EXPECT_EQ(manager()->createDirectoryAtPath(str(base + "/a/b").get(), false, nullptr), -503);
    writeFile(base + "/file", "");
    EXPECT_EQ(manager()->createDirectoryAtPath(str(base + "/file/x").get(), true, nullptr), -1);
    EXPECT_EQ(manager()->createDirectoryAtPath(str("").get(), true, nullptr), -5);
}

TEST(YFileManager, PrivateFoldersAreTheOwnersAlone)
{
    const mode_t previous = ::umask(022);
    const std::string base = testHome() + "/p";
    EXPECT_EQ(manager()->createPrivateDirectoryAtPath(str(base + "/a/b").get()), 0);
    EXPECT_EQ(modeOf(base) & 0777, 0700u);
    EXPECT_EQ(modeOf(base + "/a/b") & 0777, 0700u);

    // An existing folder loses what group and others had, and keeps the owner's own rights.
    struct Case {
        mode_t before, after;
    };
    for (Case c : {Case{0755, 0700}, Case{0777, 0700}, Case{0750, 0700}, Case{0511, 0500}, Case{0700, 0700}}) {
        const std::string folder = base + "/m" + std::to_string(c.before);
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        writeFile(folder + "/kept", "k");
        ASSERT_EQ(::chmod(folder.c_str(), c.before), 0);
        EXPECT_EQ(manager()->createPrivateDirectoryAtPath(str(folder).get()), 0) << std::oct << c.before;
        EXPECT_EQ(modeOf(folder) & 0777, c.after) << std::oct << c.before;
        ::chmod(folder.c_str(), 0700);
        EXPECT_EQ(readFile(folder + "/kept"), "k");
    }

    // A link to a folder is taken as it is; a file or a link to one is no folder.
    const std::string shared = testHome() + "/shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    ASSERT_EQ(::symlink(shared.c_str(), (base + "/link").c_str()), 0);
    EXPECT_EQ(manager()->createPrivateDirectoryAtPath(str(base + "/link").get()), 0);
    EXPECT_EQ(modeOf(shared) & 0777, 0755u);
    writeFile(base + "/file", "f");
    ::chmod((base + "/file").c_str(), 0644);
    ASSERT_EQ(::symlink((base + "/file").c_str(), (base + "/filelink").c_str()), 0);
    EXPECT_EQ(manager()->createPrivateDirectoryAtPath(str(base + "/file").get()), -1);
    EXPECT_EQ(manager()->createPrivateDirectoryAtPath(str(base + "/filelink").get()), -1);
    EXPECT_EQ(modeOf(base + "/file") & 0777, 0644u);
    EXPECT_EQ(readFile(base + "/file"), "f");
    EXPECT_EQ(manager()->createPrivateDirectoryAtPath(str("").get()), -5);
    EXPECT_EQ(manager()->createPrivateDirectoryAtPath(nullptr), -5);
    ::umask(previous);
}

TEST(YFileManager, AttributesDescribeTheItemItself)
{
    std::string path = testHome() + "/.hidden";
    writeFile(path, "12345");
    ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
    ASSERT_EQ(::symlink(".hidden", (testHome() + "/link").c_str()), 0);
    YSmartPtr<YMutableDictionary> a = manager()->attributesOfItemAtPath(str(path).get(), nullptr);
    ASSERT_TRUE(a);
    EXPECT_STREQ(a->stringForKey(key(kYFileManagerFileType).get())->UTF8String(),
                 kYFileManagerFileTypeRegular);
    EXPECT_EQ(a->numberForKey(key(kYFileManagerFileSize).get())->longValue(), 5);
    EXPECT_EQ(a->numberForKey(key(kYFilePosixPermissions).get())->unsignedIntValue(), S_IFREG | 0604u);
    EXPECT_TRUE(a->numberForKey(key(kYFileManagerHidden).get())->boolValue());
    EXPECT_EQ(a->numberForKey(key(kYFileOwnerAccountID).get())->unsignedIntValue(), ::getuid());
    EXPECT_FALSE(a->objectForKey(key(kYFileManagerMacOSXFinderInfo).get()));
    // The birth time as stat(1) reports it, where the file system keeps one.
    std::string birth = run("stat -c %W '" + path + "'");
    YSmartPtr<YDate> created = a->dateForKey(key(kYFileManagerFileCreationDate).get());
    if (std::stoll(birth) != 0) {
        ASSERT_TRUE(created);
        EXPECT_EQ(static_cast<long long>(created->timeIntervalSince1970()), std::stoll(birth));
    }
    ASSERT_TRUE(a->dateForKey(key(kYFileManagerFileModificationDate).get()));

    YSmartPtr<YMutableDictionary> link =
        manager()->attributesOfItemAtPath(str(testHome() + "/link").get(), nullptr);
    ASSERT_TRUE(link);
    EXPECT_STREQ(link->stringForKey(key(kYFileManagerFileType).get())->UTF8String(),
                 kYFileManagerFileTypeSymbolicLink);
    EXPECT_FALSE(link->numberForKey(key(kYFileManagerHidden).get())->boolValue());

    YSmartPtr<YError> error;
    EXPECT_FALSE(manager()->attributesOfItemAtPath(str(testHome() + "/none").get(), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), -506);
}

TEST(YFileManager, SetsAttributesKeyByKey)
{
    HALVANE_REQUIRE_TOOL("getfattr");
    std::string path = testHome() + "/s";
    writeFile(path, "x");
    YSmartPtr<YMutableDictionary> attributes = YMutableDictionary::dictionary();
    attributes->setObjectForKey(YNumber::numberWithInt(0600).get(), key(kYFilePosixPermissions).get());
    attributes->setObjectForKey(YNumber::numberWithInt(65534).get(), key(kYFileOwnerAccountID).get());
    attributes->setObjectForKey(YDate::dateWithTimeIntervalSince1970(1000000000.5).get(),
                                key(kYFileManagerFileModificationDate).get());
    attributes->setObjectForKey(YDate::dateWithTimeIntervalSince1970(1.0).get(),
                                key(kYFileManagerFileCreationDate).get());
    YSmartPtr<YMutableDictionary> xattr = YMutableDictionary::dictionary();
    xattr->setObjectForKey(str("com.example.tag").get(), str("key").get());
    xattr->setObjectForKey(str("grün").get(), str("value").get());
    attributes->setObjectForKey(xattr.get(), key(kYFileManagerMacOSXExtendedAttribute).get());
    attributes->setObjectForKey(str("?").get(), str("madeUpKey").get());
    halvane::test::LogCapture log;
    EXPECT_EQ(manager()->setAttributesOfItemAtPath(attributes.get(), str(path).get()), 0);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);
    EXPECT_NEAR(info.st_mtim.tv_nsec, 500000000, 1000);
    EXPECT_EQ(run("getfattr --only-values -n user.com.example.tag '" + path + "'"), "grün");
    EXPECT_TRUE(log.contains("FileManagerPosix", 1, "unknown attribute: [madeUpKey]"));
    EXPECT_TRUE(log.contains("FileManagerPosix", 1, "kYFileManagerFileCreationDate cannot be set"));

    // A date key holding no date ends the call with -5; the keys enumerated before it are applied.
    YSmartPtr<YMutableDictionary> bad = YMutableDictionary::dictionary();
    bad->setObjectForKey(YNumber::numberWithInt(0644).get(), key(kYFilePosixPermissions).get());
    bad->setObjectForKey(str("yesterday").get(), key(kYFileManagerFileModificationDate).get());
    EXPECT_EQ(manager()->setAttributesOfItemAtPath(bad.get(), str(path).get()), -5);
    YSmartPtr<YMutableArray> order = bad->allKeys();
    bool permissionsFirst =
        order->objectAtIndexAs<YString>(0)->isEqualToString(key(kYFilePosixPermissions).get());
    EXPECT_EQ(modeOf(path) & 07777, permissionsFirst ? 0644u : 0600u);
    EXPECT_EQ(manager()->setAttributesOfItemAtPath(attributes.get(), str(testHome() + "/gone").get()), -506);
}

TEST(YFileManager, RemovesFilesLinksAndTreesWithoutFollowingLinks)
{
    std::string base = testHome() + "/r";
    std::string outside = testHome() + "/outside";
    ASSERT_EQ(::mkdir(base.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(outside.c_str(), 0755), 0);
    writeFile(outside + "/keep", "k");
    writeFile(base + "/one", "1");
    EXPECT_EQ(manager()->removeItemAtPath(str(base + "/one").get()), 0);
    EXPECT_EQ(modeOf(base) & S_IFMT, static_cast<uint32_t>(S_IFDIR));
    EXPECT_EQ(manager()->removeItemAtPath(str(base + "/one").get()), -506);
    EXPECT_EQ(manager()->removeItemAtPath(str("").get()), -5);

    ASSERT_EQ(::symlink("nowhere", (base + "/dangling").c_str()), 0);
    EXPECT_FALSE(manager()->fileExistsAtPath(str(base + "/dangling").get(), nullptr));
    EXPECT_EQ(manager()->removeItemAtPath(str(base + "/dangling").get()), 0);
    EXPECT_EQ(modeOf(base + "/dangling"), 0u);

    ASSERT_EQ(::mkdir((base + "/t").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((base + "/t/u").c_str(), 0755), 0);
    writeFile(base + "/t/u/f", "f");
    ASSERT_EQ(::symlink(outside.c_str(), (base + "/t/out").c_str()), 0);
    ASSERT_EQ(::mkfifo((base + "/t/fifo").c_str(), 0600), 0);
    EXPECT_EQ(manager()->removeItemAtPath(str(base + "/t").get()), 0);
    EXPECT_EQ(modeOf(base + "/t"), 0u);
    EXPECT_EQ(readFile(outside + "/keep"), "k");
}

TEST(YFileManager, ATreeRemovalGoesOnPastAnUnreadableFolder)
{
    HALVANE_REQUIRE(::getuid() == 0, "needs root to become another user");
    std::string owned = testHome() + "/owned";
    std::string base = owned + "/tree";
    ASSERT_EQ(::mkdir(owned.c_str(), 0755), 0);
    ASSERT_EQ(::chown(owned.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::mkdir(base.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((base + "/closed").c_str(), 0755), 0);
    writeFile(base + "/closed/inside", "i");
    writeFile(base + "/a", "a");
    writeFile(base + "/z", "z");
    ASSERT_EQ(run("chown -R 65534:65534 '" + base + "' && echo ok"), "ok\n");
    ASSERT_EQ(::chmod((base + "/closed").c_str(), 0300), 0);
    YSmartPtr<YFileManager> files = manager();
    // Reached from inside its folder: the temporary folder above it may be closed to nobody.
    int status = halvane::test::asNobodyIn(owned, [&] {
        halvane::test::LogCapture log;
        YResult result = files->removeItemAtPath(str("tree").get());
        if (result != -8) std::fprintf(stderr, "removal result %d\n", result);
        return (result == -8 ? 1 : 0) | (log.contains("FileManagerPosix", 3, "dnr") ? 2 : 0);
    });
    EXPECT_EQ(status, 3);
    // Everything else went; the unreadable folder and the folders above it stay.
    EXPECT_EQ(entriesOf(base), std::vector<std::string>{"closed"});
    ::chmod((base + "/closed").c_str(), 0755);
}

TEST(YFileManager, ListsFoldersSkippingNamesThatAreNotUTF8)
{
    std::string base = testHome() + "/list";
    ASSERT_EQ(::mkdir(base.c_str(), 0755), 0);
    writeFile(base + "/b", "");
    writeFile(base + "/\xff\xfe", "");
    ASSERT_EQ(::mkdir((base + "/sub").c_str(), 0755), 0);
    halvane::test::LogCapture log;
    YSmartPtr<YMutableArray> names = manager()->contentsOfDirectoryAtPath(str(base).get(), nullptr);
    ASSERT_TRUE(names);
    std::vector<std::string> got;
    for (uint64_t i = 0; i < names->count(); ++i)
        got.push_back(names->objectAtIndexAs<YString>(i)->UTF8String());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"b", "sub"}));
    EXPECT_TRUE(log.contains("FileManagerPosix", 3, "not UTF-8"));
    YSmartPtr<YError> error;
    EXPECT_FALSE(manager()->contentsOfDirectoryAtPath(str(base + "/b").get(), &error));
    ASSERT_TRUE(error);
    EXPECT_NE(error->code(), 0);
}

std::string hexAttribute(const std::string& path, const std::string& name)
{
    return run("getfattr -h -e hex --only-values -n " + name + " '" + path +
               "' 2>/dev/null | od -An -tx1 | tr -d ' \\n'");
}

TEST(YFileManager, CopiesTreesWithModesTimesAttributesAndLinks)
{
    HALVANE_REQUIRE_TOOL("getfattr");
    HALVANE_REQUIRE_TOOL("setfattr");
    std::string from = testHome() + "/from";
    std::string to = testHome() + "/to";
    ASSERT_EQ(::mkdir(from.c_str(), 0751), 0);
    ASSERT_EQ(::mkdir((from + "/sub").c_str(), 0700), 0);
    writeFile(from + "/sub/f", "data");
    ASSERT_EQ(::chmod((from + "/sub/f").c_str(), 0640), 0);
    ASSERT_EQ(run("setfattr -n user.colour -v blue '" + from + "/sub/f' && echo ok"), "ok\n");
    // An access ACL granting user nobody read: version 2; user::rw-, user:65534:r--, group::r--,
    // mask::r--, other::---.
    ASSERT_EQ(
        run("setfattr -n system.posix_acl_access -v "
            "0x0200000001000600ffffffff02000400feff000004000400ffffffff10000400ffffffff20000000ffffffff '" +
            from + "/sub/f' && echo ok"),
        "ok\n");
    struct timespec times[2] = {{1200000000, 0}, {1300000000, 250}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (from + "/sub/f").c_str(), times, 0), 0);
    ASSERT_EQ(::symlink("sub/f", (from + "/link").c_str()), 0);
    ASSERT_EQ(::symlink("missing", (from + "/dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo((from + "/fifo").c_str(), 0620), 0);

    EXPECT_EQ(manager()->copyItemAtPath(str(from).get(), str(to).get()), 0);
    EXPECT_EQ(modeOf(to) & 07777, 0751u);
    EXPECT_EQ(modeOf(to + "/sub") & 07777, 0700u);
    EXPECT_EQ(readFile(to + "/sub/f"), "data");
    EXPECT_EQ(modeOf(to + "/sub/f") & 07777, modeOf(from + "/sub/f") & 07777);
    EXPECT_EQ(run("getfattr --only-values -n user.colour '" + to + "/sub/f'"), "blue");
    std::string acl = hexAttribute(from + "/sub/f", "system.posix_acl_access");
    EXPECT_FALSE(acl.empty());
    EXPECT_EQ(hexAttribute(to + "/sub/f", "system.posix_acl_access"), acl);
    struct stat info {};
    ASSERT_EQ(::stat((to + "/sub/f").c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1300000000);
    EXPECT_EQ(info.st_mtim.tv_nsec, 250);
    EXPECT_TRUE(S_ISLNK(modeOf(to + "/link")));
    YSmartPtr<YString> target;
    EXPECT_EQ(manager()->destinationOfSymbolicLinkAtPath(str(to + "/link").get(), target), 0);
    EXPECT_STREQ(target->UTF8String(), "sub/f");
    EXPECT_TRUE(S_ISLNK(modeOf(to + "/dangling")));
    EXPECT_TRUE(S_ISFIFO(modeOf(to + "/fifo")));

    // An existing destination stays as it was; a folder never goes into itself.
    writeFile(testHome() + "/taken", "mine");
    EXPECT_EQ(manager()->copyItemAtPath(str(from + "/sub/f").get(), str(testHome() + "/taken").get()), -503);
    EXPECT_EQ(readFile(testHome() + "/taken"), "mine");
    EXPECT_EQ(manager()->copyItemAtPath(str(from).get(), str(from + "/sub/again").get()), -5);
    EXPECT_EQ(modeOf(from + "/sub/again"), 0u);
    EXPECT_EQ(manager()->copyItemAtPath(str("").get(), str(to).get()), -5);
}

TEST(YFileManager, MovesAndMakesLinksOfAnyLength)
{
    std::string base = testHome();
    writeFile(base + "/m", "m");
    EXPECT_EQ(manager()->moveItemAtPath(str(base + "/m").get(), str(base + "/n").get()), 0);
    EXPECT_EQ(readFile(base + "/n"), "m");
    EXPECT_EQ(manager()->moveItemAtPath(str(base + "/m").get(), str(base + "/o").get()), -506);

    std::string longTarget;
    while (longTarget.size() < 3000)
        longTarget += "segment/";
    EXPECT_EQ(manager()->createSymbolicLinkAtPath(str(base + "/long").get(), str(longTarget).get()), 0);
    YSmartPtr<YString> read;
    EXPECT_EQ(manager()->destinationOfSymbolicLinkAtPath(str(base + "/long").get(), read), 0);
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(read->UTF8String()), longTarget);
    EXPECT_TRUE(manager()->isSymbolicLinkAtPath(str(base + "/long").get()));
    EXPECT_FALSE(manager()->isSymbolicLinkAtPath(str(base + "/n").get()));
    EXPECT_LT(manager()->destinationOfSymbolicLinkAtPath(str(base + "/n").get(), read), 0);
    EXPECT_EQ(manager()->createSymbolicLinkAtPath(str(base + "/long").get(), str("x").get()), -503);

    // A loop of links: it exists as links only, and goes when removed.
    ASSERT_EQ(::symlink("loopB", (base + "/loopA").c_str()), 0);
    ASSERT_EQ(::symlink("loopA", (base + "/loopB").c_str()), 0);
    EXPECT_FALSE(manager()->fileExistsAtPath(str(base + "/loopA").get(), nullptr));
    EXPECT_TRUE(manager()->isSymbolicLinkAtPath(str(base + "/loopA").get()));
    EXPECT_EQ(manager()->removeItemAtPath(str(base + "/loopA").get()), 0);

    YSmartPtr<YData> bookmark;
    EXPECT_EQ(manager()->unlockItemAtPath(str(base + "/n").get()), -1);
    EXPECT_EQ(manager()->sandboxBookmarkDataForPath(str(base + "/n").get(), bookmark), -1);
}

TEST(YFileManager, DataAndStringsReadWholeFiles)
{
    std::string big;
    for (int i = 0; i < 5000; ++i)
        big.push_back(static_cast<char>('a' + i % 26));
    writeFile(testHome() + "/5000", big);
    writeFile(testHome() + "/empty", "");
    writeFile(testHome() + "/utf8", "gr\xc3\xbc\xc3\x9f");
    writeFile(testHome() + "/bad", "\xff\xfe\x80");
    EXPECT_EQ(text(YData::dataWithContentsOfFile(str(testHome() + "/5000").get()).get()), big);
    YSmartPtr<YData> empty = YData::dataWithContentsOfFile(str(testHome() + "/empty").get());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->length(), 0u);
    EXPECT_FALSE(YData::dataWithContentsOfFile(str(testHome() + "/missing").get()));
    // A folder opens but cannot be read.
    EXPECT_FALSE(YData::dataWithContentsOfFile(str(testHome()).get()));

    YSmartPtr<YString> decoded =
        YString::stringWithContentsOfFile(str(testHome() + "/utf8").get(), kYStringEncodingUTF8);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->length(), 4u);
    EXPECT_STREQ(decoded->UTF8String(), "grüß");
    EXPECT_FALSE(YString::stringWithContentsOfFile(str(testHome() + "/bad").get(), kYStringEncodingUTF8));
    EXPECT_FALSE(YString::stringWithContentsOfFile(str(testHome() + "/missing").get(), kYStringEncodingUTF8));
}

} // namespace
