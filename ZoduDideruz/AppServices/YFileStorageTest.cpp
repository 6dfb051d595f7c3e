/*
 * Exercises the storage against real files under the test home, checking both what its calls
 * return and what is left on disk. The fixture gives its tests a storage with a folder already
 * set; the tests of escaping and of folder creation do without it. Directory contents are compared
 * as hex lists of raw name bytes, produced by a Python script on one side and by expectedListing
 * on the other. Write failures are provoked by swapping the write function in YFileReplacement,
 * which TearDown puts back.
 */
#include "ZoduDideruz/AppServices/YFileStorage.h"

#include "RizuDuvadudova/YDate.h"
#include "RizuDuvadudova/YResult.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/AppServicesTestSupport.h"
#include "ZoduDideruz/AppServices/YFileReplacement.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace appservices::test;
namespace fs = std::filesystem;

namespace {

// The loop variable is unsigned because a negative char would index before the digits. Byte 0xc3
// gives 12 and 3, hence "c3".
std::string hexOf(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

// Each name in the folder as the hex of its bytes, one a line, sorted; "invalid" for a name that
// is no UTF-8.
const char* const kListNames = R"(
import os, sys
for name in sorted(os.listdir(sys.argv[1]), key=os.fsencode):
    try:
        name.encode('utf-8')
        print(os.fsencode(name).hex())
    except UnicodeEncodeError:
        print('invalid', os.fsencode(name).hex())
)";

// std::set orders strings by unsigned byte value, the same order as the script's sort on
// os.fsencode, so callers may list names in any order. An empty folder corresponds to an empty
// string.
std::string expectedListing(std::set<std::string> names)
{
    std::string listing;
    for (const std::string& name : names)
        listing += hexOf(name) + "\n";
    return listing;
}

class YFileStorageTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = halvane::test::testHome() + "/data/sshKeys";
        // A fatal failure here keeps the test body from running without a usable folder.
        ASSERT_EQ(storage->setFolder(str(folder)), kYResultOK);
    }
    // The write function is shared by the whole process, so it is reset here as well, in case a
    // failed assertion leaves a test before its own reset.
    void TearDown() override { YFileReplacement::setWriteFunctionForTesting(nullptr); }

    std::string listing() { return runPython(halvane::test::testHome(), kListNames, "'" + folder + "'"); }

    YSmartPtr<YFileStorage> storage = YMake<YFileStorage>();
    std::string folder;
};

TEST(YFileStorageNames, EscapeOneToOneAndKeepEveryNameUTF8)
{
    // The NUL and lone-surrogate keys are built with the count constructor: a u"\0" literal would
    // convert to an empty string, and a lone surrogate cannot be written as a universal character
    // name.
    struct Case {
        std::u16string key;
        const char* plain;
        const char* strict;
    } cases[] = {
        {u"ab-12.png", "ab-12.png", "ab%2d12%2epng"},
        {u"a/b:c", "a%2fb%3ac", "a%2fb%3ac"},
        {u"\u00e9 x", "%e9 x", "%e9%20x"},
        {u"under_score", "under_score", "under%5fscore"},
        {u"\u0141", "\u0141", "\u0141"}, // low byte 0x41: copied whole
        {u"\u0416", "%u0416", "%u0416"}, // low byte 0x16
        {u"\ta", "%09a", "%09a"},        // no longer the same name as U+009A
        {u"\u009a", "%9a", "%9a"},
        {u"%", "%25", "%25"},
        {std::u16string(1, u'\0'), "%00", "%00"},
        {std::u16string(1, char16_t(0xD841)), "%ud841", "%ud841"}, // lone surrogate, low byte 'A'
        {u"\U0001F511", "%ud83d%udd11", "%ud83d%udd11"},
    };
    for (const Case& c : cases) {
        // Names the failing case by its plain name, since the key itself may be unprintable.
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(utf8(YFileStorage::fileNameForKey(units(c.key), false)), c.plain);
        EXPECT_EQ(utf8(YFileStorage::fileNameForKey(units(c.key), true)), c.strict);
    }
}

TEST_F(YFileStorageTest, WritesEachKeyUnderItsPlainNameOnly)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::u16string keys[] = {u"ab-12.png", u"\u00e9 x", u"\u0141",
                                   u"\ta",       u"\u009a",   std::u16string(1, char16_t(0xD841)),
                                   u"a/b:c"};
    // The stored value contains the key's own escaped name, so two keys sharing a file would show
    // up as wrong contents in the reads below.
    for (const std::u16string& key : keys)
        ASSERT_EQ(storage->setDataForKey(dataOf("v:" + utf8(YFileStorage::fileNameForKey(units(key), false))),
                                         units(key)),
                  kYResultOK);
    // A second write of a key replaces its file.
    ASSERT_EQ(storage->setDataForKey(dataOf("second"), units(u"ab-12.png")), kYResultOK);

    EXPECT_EQ(bytesOf(storage->dataForKey(units(u"ab-12.png"))), "second");
    EXPECT_EQ(bytesOf(storage->dataForKey(units(u"\ta"))), "v:%09a");
    EXPECT_EQ(bytesOf(storage->dataForKey(units(u"\u009a"))), "v:%9a");
    EXPECT_EQ(bytesOf(storage->dataForKey(units(u"\u0141"))), "v:\u0141");
    // Seven keys and eight writes leave exactly seven names: no strict-name copies, no temporary
    // files and no second "ab-12.png".
    EXPECT_EQ(listing(),
              expectedListing({"ab-12.png", "%e9 x", "\u0141", "%09a", "%9a", "%ud841", "a%2fb%3ac"}));

    struct stat info {};
    ASSERT_EQ(::stat((folder + "/ab-12.png").c_str(), &info), 0);
    // The file was written twice, so this covers both the 0600 given to a new file and its being
    // kept on replacement.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(YFileStorageTest, StrictNameIsFoundReadRemovedAndReplacedByThePlainOne)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<YString> key = str("thumb-1.png");
    // Written directly, because the storage itself does not create strict names: "-" is 0x2d and
    // "." is 0x2e, hence "%2d" and "%2e".
    writeFile(folder + "/thumb%2d1%2epng", "old");
    EXPECT_EQ(utf8(storage->existingPathForKey(key)), folder + "/thumb%2d1%2epng");
    EXPECT_EQ(bytesOf(storage->dataForKey(key)), "old");
    EXPECT_EQ(storage->removeDataForKey(key), kYResultOK);
    EXPECT_EQ(listing(), "");
    EXPECT_EQ(storage->dataForKey(key), nullptr);
    EXPECT_EQ(storage->removeDataForKey(key), kYResultOK); // no file: nothing to do

    writeFile(folder + "/thumb%2d1%2epng", "old");
    // The write creates "thumb-1.png" first and then unlinks the strict file, so the listing below
    // must hold one name.
    ASSERT_EQ(storage->setDataForKey(dataOf("new"), key), kYResultOK);
    EXPECT_EQ(listing(), expectedListing({"thumb-1.png"}));
    EXPECT_EQ(bytesOf(storage->dataForKey(key)), "new");
}

TEST(YFileStorageFolder, CreatesMissingFoldersAcceptsOneAndFailsOnAFile)
{
    std::string base = halvane::test::testHome() + "/a/b/c";
    YSmartPtr<YFileStorage> storage = YMake<YFileStorage>();
    EXPECT_EQ(storage->setFolder(str(base)), kYResultOK);
    EXPECT_TRUE(fs::is_directory(base));
    // owner_all is 0700: the user may do everything, group and others nothing.
    EXPECT_EQ(fs::status(base).permissions(), fs::perms::owner_all);
    writeFile(base + "/keep", "k");
    // A folder others may read is narrowed to the user's own; what it holds stays.
    fs::permissions(base, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(storage->setFolder(str(base)), kYResultOK);
    EXPECT_EQ(fs::status(base).permissions(), fs::perms::owner_all);
    EXPECT_EQ(readFile(base + "/keep"), "k");

    std::string file = halvane::test::testHome() + "/plain-file";
    writeFile(file, "f");
    // setFolder fails but keeps the path, so the write below gets past the null-folder check and
    // has to fail in the file system without touching the file.
    EXPECT_LT(storage->setFolder(str(file)), 0);
    EXPECT_EQ(readFile(file), "f");
    EXPECT_LT(storage->setDataForKey(dataOf("x"), str("k")), 0);
    EXPECT_EQ(readFile(file), "f");

    // With no folder set, pathForKey returns null, which a write reports as invalid arguments and
    // a read as no data.
    YSmartPtr<YFileStorage> none = YMake<YFileStorage>();
    EXPECT_EQ(none->setDataForKey(dataOf("x"), str("k")), kYResultInvalidArguments);
    EXPECT_EQ(none->dataForKey(str("k")), nullptr);
}

TEST_F(YFileStorageTest, KeysOfOnlyDotsNeverReachTheFolderOrItsParents)
{
    writeFile(folder + "/sibling", "s");
    // This lies in the parent of the storage folder, where a key of ".." would lead.
    writeFile(folder + "/../other", "o");
    for (const char* key : {"", ".", "..", "..."}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(storage->dataForKey(str(key)), nullptr);
        EXPECT_EQ(storage->existingPathForKey(str(key)), nullptr);
        EXPECT_EQ(storage->modificationDateForKey(str(key)), nullptr);
        EXPECT_EQ(storage->setDataForKey(dataOf("x"), str(key)), kYResultInvalidArguments);
        EXPECT_EQ(storage->removeDataForKey(str(key)), kYResultInvalidArguments);
    }
    // A null key is refused like an empty one.
    EXPECT_EQ(storage->removeDataForKey(nullptr), kYResultInvalidArguments);
    EXPECT_EQ(readFile(folder + "/sibling"), "s");
    EXPECT_EQ(readFile(folder + "/../other"), "o");
    // Only "sibling" is counted, so the refused writes left no entry behind, not even a temporary
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    // Dots with anything else are ordinary names.
    EXPECT_EQ(storage->setDataForKey(dataOf("h"), str("..a")), kYResultOK);
    EXPECT_EQ(bytesOf(storage->dataForKey(str("..a"))), "h");
}

TEST_F(YFileStorageTest, FoldersAndLinksToThemAtAKeysPathStay)
{
    fs::create_directories(folder + "/dir");
    writeFile(folder + "/dir/inside", "i");
    fs::create_directories(folder + "/../elsewhere");
    writeFile(folder + "/../elsewhere/inside", "e");
    // A relative link target is resolved from the folder that holds the link, so this points at
    // the "elsewhere" directory created just above.
    ASSERT_EQ(::symlink("../elsewhere", (folder + "/link").c_str()), 0);

    // "dir" is recognised by lstat alone; "link" needs the further stat in itemKind, which sees
    // the directory behind it.
    for (const char* key : {"dir", "link"}) {
        SCOPED_TRACE(key);
        EXPECT_LT(storage->removeDataForKey(str(key)), 0);
        EXPECT_LT(storage->setDataForKey(dataOf("x"), str(key)), 0);
        EXPECT_EQ(storage->dataForKey(str(key)), nullptr);
    }
    EXPECT_EQ(readFile(folder + "/dir/inside"), "i");
    EXPECT_TRUE(fs::is_symlink(folder + "/link"));
    // Reads through the link, which shows that both the link and the contents of its target
    // survived.
    EXPECT_EQ(readFile(folder + "/link/inside"), "e");

    // A link to a file is removed itself; its target stays.
    writeFile(folder + "/../target", "t");
    ASSERT_EQ(::symlink("../target", (folder + "/filelink").c_str()), 0);
    // Reading follows the link to the target's bytes, while the removal below unlinks the link
    // itself.
    EXPECT_EQ(bytesOf(storage->dataForKey(str("filelink"))), "t");
    EXPECT_EQ(storage->removeDataForKey(str("filelink")), kYResultOK);
    EXPECT_FALSE(fs::is_symlink(folder + "/filelink"));
    EXPECT_EQ(readFile(folder + "/../target"), "t");
}

// Stands in for write: odd calls really write, even calls fail with ENOSPC, so a file is left
// partly written at the moment of the error. The counter is static and is not reset between uses.
ssize_t failAfterFirstPiece(int fd, const void* bytes, size_t length)
{
    static int calls = 0;
    if (++calls % 2 == 0) {
        errno = ENOSPC;
        return -1;
    }
    return ::write(fd, bytes, length);
}

TEST_F(YFileStorageTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<YString> key = str("categories.plist");
    ASSERT_EQ(storage->setDataForKey(dataOf("old contents"), key), kYResultOK);
    YFileReplacement::setWriteFunctionForTesting(&failAfterFirstPiece);
    // The 307,200 bytes have to take at least two write calls for the failing second one to be
    // reached; a payload written in one call would succeed.
    EXPECT_EQ(storage->setDataForKey(dataOf(std::string(300 * 1024, 'n')), key), kYResultFileNoSpace);
    YFileReplacement::setWriteFunctionForTesting(nullptr);
    EXPECT_EQ(bytesOf(storage->dataForKey(key)), "old contents");
    // The partly written temporary file must be gone as well, or its "%t" name would appear here.
    EXPECT_EQ(listing(), expectedListing({"categories.plist"}));

    // The folder replaced by a regular file: the write fails and the file stays as it was.
    fs::remove_all(folder);
    writeFile(folder, "not a folder");
    // lstat on a path below a regular file fails, so the item counts as absent and the error comes
    // from the replacement step, not from the folder check.
    EXPECT_LT(storage->setDataForKey(dataOf("x"), key), 0);
    EXPECT_EQ(readFile(folder), "not a folder");
    // Lists the parent directory this time, to show that no temporary file was left beside the
    // file that took the folder's place.
    EXPECT_EQ(runPython(halvane::test::testHome(), kListNames, "'" + halvane::test::testHome() + "/data'"),
              expectedListing({"sshKeys"}));
}

TEST_F(YFileStorageTest, ModificationDateIsTheFiles)
{
    YSmartPtr<YString> key = str("server.hvserver");
    // Before the first write the key has no path, so there is no date either.
    EXPECT_EQ(storage->modificationDateForKey(key), nullptr);
    ASSERT_EQ(storage->setDataForKey(dataOf("s"), key), kYResultOK);
    // utimes takes the access time first and the modification time second. They differ by 500000
    // microseconds, so returning the access time would give 981173106.0 and fail the check.
    struct timeval times[2] = {{981173106, 0}, {981173106, 500000}}; // 2001-02-03 04:05:06.5 UTC
    ASSERT_EQ(::utimes((folder + "/server.hvserver").c_str(), times), 0);
    YSmartPtr<YDate> date = storage->modificationDateForKey(key);
    ASSERT_TRUE(date);
    // The half second is exactly representable in a double, so a date cut to whole seconds would
    // be noticed.
    EXPECT_DOUBLE_EQ(date->timeIntervalSince1970(), 981173106.5);
}

} // namespace
