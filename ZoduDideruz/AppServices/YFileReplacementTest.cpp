// Creating a new file through a temporary one: an existing file at the path is never replaced,
// and no temporary file is left behind either way.

#include "ZoduDideruz/AppServices/YFileReplacement.h"

#include "RizuDuvadudova/YResult.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/AppServicesTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

using appservices::test::dataOf;
using appservices::test::readFile;
using appservices::test::writeFile;

int filesIn(const std::string& folder)
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

TEST(YFileReplacement, CreateNewNeverReplacesWhatIsThere)
{
    std::string folder = halvane::test::testHome() + "/new";
    std::filesystem::create_directories(folder);
    std::string path = folder + "/entry";
    EXPECT_EQ(YFileReplacement::createNew(path, dataOf("first").get(), ".entry.", 0640), kYResultOK);
    EXPECT_EQ(readFile(path), "first");
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0640));
    EXPECT_EQ(YFileReplacement::createNew(path, dataOf("second").get(), ".entry.", 0640), kYResultFileExists);
    EXPECT_EQ(readFile(path), "first");
    writeFile(folder + "/other", "x");
    EXPECT_EQ(YFileReplacement::replace(path, dataOf("third").get(), ".entry.", 0640), kYResultOK);
    EXPECT_EQ(readFile(path), "third");
    EXPECT_EQ(filesIn(folder), 2);
}

// Bytes written as they are made: the writer's success replaces the file with what it wrote, its
// failure (after writing part) keeps the old file, answers the writer's code and leaves nothing.
TEST(YFileReplacement, ReplaceWritingKeepsTheOldFileWhenTheWriterFails)
{
    std::string folder = halvane::test::testHome() + "/writing";
    std::filesystem::create_directories(folder);
    std::string path = folder + "/entry";
    writeFile(path, "old");
    auto writing = [](const char* text, YResult result) {
        return [text, result](int fd) {
            return ::write(fd, text, std::strlen(text)) == ssize_t(std::strlen(text)) ? result : kYResultFail;
        };
    };
    EXPECT_EQ(YFileReplacement::replaceWriting(path, writing("half", kYResultFileIOError), ".entry.", 0600),
              kYResultFileIOError);
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(filesIn(folder), 1);
    EXPECT_EQ(YFileReplacement::replaceWriting(path, writing("new", kYResultOK), ".entry.", 0600), kYResultOK);
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(filesIn(folder), 1);
}

} // namespace
