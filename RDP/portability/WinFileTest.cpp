/*
 * Tests the pattern matcher with tables of names and patterns, and the folder search against a
 * real folder on disk. makeFolder fills a folder under the test home and listWithFind runs a full
 * search over it, from the first call to the close, so the listing tests compare sorted name
 * lists. One test takes its expected list from Python's os.listdir instead of a literal.
 */
#include "RDP/portability/WinFile.h"
#include "RDP/portability/WinFilePattern.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An invalid handle gives an empty list. The names are sorted because readdir promises no order.
std::vector<std::string> listWithFind(const std::string& pathPattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pathPattern.c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already filled in the first match, so that name is taken before asking
    // for the next.
    do {
        names.emplace_back(data.cFileName);
    } while (FindNextFileA(search, &data));
    EXPECT_TRUE(FindClose(search));
    std::sort(names.begin(), names.end());
    return names;
}

std::string makeFolder()
{
    std::string folder = halvane::test::testHome() + "/listing";
    // Does not fail when the folder is already there, so several tests can call this in one home.
    std::filesystem::create_directory(folder);
    // The names cover an upper-case extension, a name without a dot, a leading dot, a space, and
    // near misses such as abc beside axb.
    for (const char* name : {"Report.TXT", "readme", "notes.txt", "abc", "axb", "file1.dat", "file22.dat", ".hidden",
                             "with space.txt"})
        std::ofstream(folder + "/" + name) << name;
    std::filesystem::create_directory(folder + "/sub.dir");
    return folder;
}

} // namespace

TEST(WinFilePattern, WindowsNameMatching)
{
    // Near misses matter as much as matches: "aa" fails "a*a*a" because the last "a" finds no
    // character left, and "file.dat" fails "file?.dat" because "?" uses up the dot.
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"Report.TXT", "*.txt", true}, {"readme", "*.txt", false}, {"abc", "ABC", true}, {"abc", "abd", false},
        {"file1.dat", "file?.dat", true}, {"file22.dat", "file?.dat", false}, {"file.dat", "file?.dat", false},
        {"readme", "*.*", true}, {"a.b.c", "*.*", true}, {"abc", "a*b", false}, {"axb", "a*b", true},
        {"ab", "a*b", true}, {"abcb", "a*b", true}, {"abc", "*", true}, {"", "*", true}, {"abc", "a*", true},
        {"abc", "*c", true}, {"abc", "*b", false}, {"a", "?", true}, {"", "?", false}, {"ab", "?", false},
        {"x.tar.gz", "*.gz", true}, {"x.tar.gz", "*.tar", false}, {"aaa", "a*a*a", true}, {"aa", "a*a*a", false},
        {"abc", "", false}, {"", "", true}, {"x", "~*", true}, {"x", "~.", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(FilePatternMatchA(c.name, c.pattern)), c.matches) << c.name << " / " << c.pattern;
    // Null is refused even with "*", which otherwise matches every name.
    EXPECT_FALSE(FilePatternMatchA(nullptr, "*"));
    EXPECT_FALSE(FilePatternMatchA("a", nullptr));
}

TEST(WinFilePattern, NextSpecialCharacter)
{
    DWORD flags = 0;
    const char* pattern = "ab?c*";
    EXPECT_EQ(FilePatternFindNextWildcardA(pattern, &flags), pattern + 2);
    EXPECT_EQ(flags, WILDCARD_QM);
    pattern = "a*";
    EXPECT_EQ(FilePatternFindNextWildcardA(pattern, &flags), pattern + 1);
    EXPECT_EQ(flags, WILDCARD_STAR);
    pattern = "x~.y";
    EXPECT_EQ(FilePatternFindNextWildcardA(pattern, &flags), pattern + 1);
    EXPECT_EQ(flags, WILDCARD_DOS_DOT);
    pattern = "~*";
    EXPECT_EQ(FilePatternFindNextWildcardA(pattern, &flags), pattern);
    EXPECT_EQ(flags, WILDCARD_DOS_STAR);
    // The "~" before "b" starts no special, and the search stops there without reaching the star.
    EXPECT_EQ(FilePatternFindNextWildcardA("a~b*", &flags), nullptr);
    EXPECT_EQ(FilePatternFindNextWildcardA("plain", &flags), nullptr);
}

TEST(WinFile, ListingAgreesWithPython)
{
    HALVANE_REQUIRE_TOOL("python3");
    std::string folder = makeFolder();
    // The script reads the folder's path from the file named in its first argument, so the path is
    // passed as bytes.
    std::vector<uint8_t> path(folder.begin(), folder.end());
    std::string output = halvane::test::runPython(
        "import os, sys\nfor n in sorted(os.listdir(open(sys.argv[1]).read())): print(n)", path);
    std::vector<std::string> expected;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) expected.push_back(line);
    // Nine files and one subfolder; this also keeps two empty lists from passing as equal.
    ASSERT_EQ(expected.size(), 10u);
    EXPECT_EQ(listWithFind(folder + "/*"), expected);
    EXPECT_EQ(listWithFind(folder + "/*.*"), expected);
}

TEST(WinFile, ListingThroughPatterns)
{
    std::string folder = makeFolder();
    using Names = std::vector<std::string>;
    // Upper case sorts before lower case byte by byte, so Report.TXT comes first.
    EXPECT_EQ(listWithFind(folder + "/*.txt"), (Names{"Report.TXT", "notes.txt", "with space.txt"}));
    EXPECT_EQ(listWithFind(folder + "/file?.dat"), (Names{"file1.dat"}));
    EXPECT_EQ(listWithFind(folder + "/a*b"), (Names{"axb"}));
    EXPECT_EQ(listWithFind(folder + "\\readme"), (Names{}));                // the last "/" splits first
    EXPECT_EQ(listWithFind(folder + "/README"), (Names{"readme"}));
    WIN32_FIND_DATAA data;
    // Nothing to close here: a search without a match has released its own record.
    EXPECT_EQ(FindFirstFileA((folder + "/*.none").c_str(), &data), INVALID_HANDLE_VALUE);
}

TEST(WinFile, BadSearchPathsGiveTheInvalidHandle)
{
    std::string folder = makeFolder();
    WIN32_FIND_DATAA data;
    // The second path names a regular file as the folder: stat succeeds on it and the directory
    // check refuses it.
    for (std::string path : {folder + "/missing/*", folder + "/readme/*", std::string("nosepar*"), std::string("")})
        EXPECT_EQ(FindFirstFileA(path.c_str(), &data), INVALID_HANDLE_VALUE) << path;
    EXPECT_EQ(FindFirstFileA(nullptr, &data), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(FindNextFileA(INVALID_HANDLE_VALUE, &data));
    EXPECT_FALSE(FindNextFileA(nullptr, &data));
}

TEST(WinFile, UnofferedFileCallsReportFailure)
{
    EXPECT_FALSE(DeleteFileA("/tmp/x"));
    EXPECT_FALSE(FlushFileBuffers(nullptr));
    EXPECT_FALSE(WriteFile(nullptr, "x", 1, nullptr, nullptr));
    EXPECT_EQ(CreateFileA("x", 0, 0, nullptr, 0, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(SetFilePointer(nullptr, 0, nullptr, 0), INVALID_SET_FILE_POINTER);
}
