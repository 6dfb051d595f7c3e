/*
 * Runs the settings file against a real folder below the test home and compares the bytes, names
 * and permissions found there. The fixture gives each test a path and opens objects on it; opening
 * a second object shows what really reached the disk, since a new one starts from the file alone.
 * Failures come from damaged bytes, a replaced write function, a folder turned into a file and a
 * small full disk. Log lines are captured, and posted results are collected by a recorder while
 * the run loop is pumped.
 */
#include "ZoduDideruz/AppServices/Platform/Linux/YUserDefaultsFile.h"

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YPropertyListWriter.h"
#include "RizuDuvadudova/YResult.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/SmallDisk.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/AppServicesTestSupport.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/AppServices/YFileReplacement.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <unistd.h>

using namespace appservices::test;
namespace fs = std::filesystem;

namespace {

class YUserDefaultsFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder = halvane::test::testHome() + "/.config/Halvane";
        path = folder + "/settings.plist";
        fs::create_directories(folder);
    }
    // The write function is shared by the process, so it is put back even when a test stops early
    // at an ASSERT.
    void TearDown() override { YFileReplacement::setWriteFunctionForTesting(nullptr); }

    YSmartPtr<YUserDefaultsFile> openDefaults() { return YMake<YUserDefaultsFile>(str(path)); }
    std::string validFile()
    {
        return bytesOf(YPropertyListWriter::binaryDataWithObject(
            YDictionary::dictionaryWithObjectForKey(str("old"), str("key"))));
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            found.push_back(entry.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted to compare them.
        std::sort(found.begin(), found.end());
        return found;
    }

    std::string folder, path;
};

TEST_F(YUserDefaultsFileTest, ADamagedFileIsKeptAsideAndNeverWrittenAgain)
{
    std::string valid = validFile();
    const std::string rootArray =
        bytesOf(YPropertyListWriter::binaryDataWithObject(YArray::arrayWithObject(str("x"))));
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated", valid.substr(0, valid.size() - 5)},
        {"no property list", "key = value\n"},
        {"root no dictionary", rootArray},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a fresh folder the copy kept by the previous case would push this one to
        // .broken-2.
        fs::remove_all(folder);
        fs::create_directories(folder);
        writeFile(path, c.bytes);
        halvane::test::LogCapture log;
        YSmartPtr<YUserDefaultsFile> defaults = openDefaults();
        EXPECT_TRUE(log.contains("AppSettings", 1, "is damaged"));
        EXPECT_EQ(defaults->dictionaryRepresentation()->count(), 0);
        EXPECT_EQ(utf8(defaults->keptCopyPath()), path + ".broken");
        EXPECT_EQ(readFile(path + ".broken"), c.bytes);

        ASSERT_TRUE(defaults->setObjectForKey(str("new"), str("key")));
        ASSERT_EQ(defaults->synchronize(), kYResultOK);
        // The write went to settings.plist; the kept copy still has the damaged bytes.
        EXPECT_EQ(readFile(path + ".broken"), c.bytes);
        EXPECT_EQ(names(), (std::vector<std::string>{"settings.plist", "settings.plist.broken"}));
        EXPECT_EQ(utf8(YCastPtr<YString>(openDefaults()->objectForKey(str("key")))), "new");
    }

    // A second damaged file does not replace the first kept copy.
    writeFile(path, "again");
    YSmartPtr<YUserDefaultsFile> defaults = openDefaults();
    EXPECT_EQ(utf8(defaults->keptCopyPath()), path + ".broken-2");
    EXPECT_EQ(readFile(path + ".broken-2"), "again");
    // Empty because the last case of the loop damaged the file by emptying it.
    EXPECT_EQ(readFile(path + ".broken"), "");
}

// Lets odd calls through and fails even ones, so a replacement breaks with part of its bytes
// written. The count lives on between calls and is never reset.
ssize_t failAfterFirstPiece(int fd, const void* bytes, size_t length)
{
    static int calls = 0;
    if (++calls % 2 == 0) {
        errno = EIO;
        return -1;
    }
    return ::write(fd, bytes, length);
}

TEST_F(YUserDefaultsFileTest, AFailedReplacementKeepsTheOldFileAndThePendingChanges)
{
    std::string valid = validFile();
    writeFile(path, valid);
    YSmartPtr<YUserDefaultsFile> defaults = openDefaults();
    // The value has to be so big that one write call does not take it all, or the failing second
    // call would never come.
    ASSERT_TRUE(defaults->setObjectForKey(dataOf(std::string(300 * 1024, 'z')), str("big")));
    YFileReplacement::setWriteFunctionForTesting(&failAfterFirstPiece);
    {
        halvane::test::LogCapture log;
        EXPECT_EQ(defaults->synchronize(), kYResultFileIOError);
        EXPECT_TRUE(log.contains("AppSettings", 1, "cannot write the settings"));
    }
    YFileReplacement::setWriteFunctionForTesting(nullptr);
    EXPECT_EQ(readFile(path), valid);
    // The half-written temporary file is gone as well.
    EXPECT_EQ(names(), std::vector<std::string>{"settings.plist"});
    EXPECT_EQ(defaults->synchronize(), kYResultOK); // still pending
    // The two entries are "key" from the old file and "big".
    EXPECT_EQ(openDefaults()->dictionaryRepresentation()->count(), 2);

    // Its folder replaced by a regular file: nothing can be written, and that file stays.
    fs::remove_all(folder);
    writeFile(folder, "a file");
    ASSERT_TRUE(defaults->setObjectForKey(str("v"), str("k")));
    // The folder's name exists, so writeFile does not try to make it, and the failure comes from
    // the replacement.
    EXPECT_LT(defaults->synchronize(), 0);
    EXPECT_EQ(readFile(folder), "a file");
}

// Collects the results posted as "not written" and "written again", in order.
class NotWrittenRecorder : public YObject {
public:
    NotWrittenRecorder()
    {
        for (const char* name : {YAppSettings::kNotWrittenNotification, YAppSettings::kWrittenAgainNotification})
            YNotificationCenter::defaultCenter()->addObserver(YMakeSelectorMethod(this, &NotWrittenRecorder::received),
                                                              str(name), nullptr);
    }
    // The observer is removed before the members go, so nothing is delivered to a destroyed
    // recorder.
    ~NotWrittenRecorder() override { YNotificationCenter::defaultCenter()->removeObserver(this, nullptr, nullptr); }
    void received(YNotification* notification)
    {
        auto* code = YCastPtr<YNumber>(notification->userInfo()->objectForKey(str("result").get()));
        // 99 marks a notification without a number under "result"; it keeps its place in the list
        // and makes the comparison fail.
        results.push_back(code ? code->intValue() : 99);
    }
    std::vector<YResult> results;
};

TEST_F(YUserDefaultsFileTest, AFullDiskIsToldInWordsAndTheChangeWaitsForTheNextWrite)
{
    halvane::test::SmallDisk disk(folder, 256 * 1024);
    // Mounting may not be possible where the test runs; it is then skipped, not failed.
    if (!disk.mounted()) GTEST_SKIP() << disk.error();
    YSmartPtr<YUserDefaultsFile> defaults = openDefaults();
    ASSERT_TRUE(defaults->setObjectForKey(str("first"), str("key")));
    ASSERT_EQ(defaults->synchronize(), kYResultOK);
    ASSERT_TRUE(disk.fill());
    halvane::test::pumpPending(); // what earlier tests posted
    // Made after the pump, so posts from other tests are not counted.
    YSmartPtr<NotWrittenRecorder> recorder = YMake<NotWrittenRecorder>();
    ASSERT_TRUE(defaults->setObjectForKey(str("second"), str("key")));
    {
        halvane::test::LogCapture log;
        EXPECT_EQ(defaults->synchronize(), kYResultFileNoSpace);
        EXPECT_TRUE(log.contains("AppSettings", 1, ": the disk is full."));
    }
    ASSERT_TRUE(defaults->setObjectForKey(str("third"), str("key")));
    // A second failure in a row is posted again, which gives the second entry expected below.
    EXPECT_EQ(defaults->synchronize(), kYResultFileNoSpace);
    fs::remove(folder + "/.filler");
    // Writes "third"; "second" was replaced in memory and never reached the file.
    EXPECT_EQ(defaults->synchronize(), kYResultOK);
    EXPECT_TRUE(halvane::test::pumpUntil([&] { return recorder->results.size() >= 3; }, 5.0));
    // One more pump brings in any surplus notification, which the exact comparison would then
    // catch.
    halvane::test::pumpPending();
    EXPECT_EQ(recorder->results, (std::vector<YResult>{kYResultFileNoSpace, kYResultFileNoSpace, kYResultOK}));
    YSmartPtr<YObject> kept = openDefaults()->objectForKey(str("key").get());
    auto* text = YCastPtr<YString>(kept.get());
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->isEqualToString(str("third")));
}

TEST_F(YUserDefaultsFileTest, PendingChangesAreWrittenWhenReleasedAndTheFolderIsMade)
{
    fs::remove_all(folder);
    {
        YSmartPtr<YUserDefaultsFile> defaults = openDefaults();
        ASSERT_TRUE(defaults->setObjectForKey(str("at exit"), str("last")));
        // Setting a value alone writes nothing; the end of this block releases the object, whose
        // destructor does.
        EXPECT_FALSE(fs::exists(path));
    }
    EXPECT_EQ(utf8(YCastPtr<YString>(openDefaults()->objectForKey(str("last")))), "at exit");
    // Masked with all, only the read, write and execute bits are compared.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(YUserDefaultsFileTest, ALinkedSettingsFileStaysALink)
{
    std::string real = halvane::test::testHome() + "/dotfiles-settings.plist";
    writeFile(real, validFile());
    ASSERT_EQ(::symlink(real.c_str(), path.c_str()), 0);
    YSmartPtr<YUserDefaultsFile> defaults = openDefaults();
    EXPECT_EQ(utf8(YCastPtr<YString>(defaults->objectForKey(str("key")))), "old");
    ASSERT_TRUE(defaults->setObjectForKey(str("new"), str("key")));
    ASSERT_EQ(defaults->synchronize(), kYResultOK);
    // A rename onto the link's own path would have turned it into a plain file.
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(utf8(YCastPtr<YString>(openDefaults()->objectForKey(str("key")))), "new");
}

} // namespace
