// The local files of a drop's URI list: which URIs count, escapes, comments and line ends, and the
// names left out (no UTF-8, a NUL, a bad escape, too long), with the cap on their number.

#include "Client/Desktop/Sources/Windows/Viewer/HVDroppedFiles.h"

#include "Engine/Clipboard/HVPasteboardHelper.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of the table: the raw list, the paths expected in list order, and the number of file
// URLs expected to be refused.
struct DroppedCase {
    const char* name;
    std::string list;
    std::vector<std::string> paths;
    uint64_t refused;
};

std::vector<std::string> pathsOf(const std::string& list, uint64_t* refused)
{
    // The temporary YData lives until the end of this full expression, so the raw pointer stays
    // valid for the whole call.
    HVDroppedFiles::Result result = HVDroppedFiles::pathsFromURIList(YData::dataWithBytes(list.data(), list.size()).get());
    *refused = result.refused;
    std::vector<std::string> out;
    for (uint64_t i = 0; i < result.paths->count(); ++i)
        out.push_back(YCastPtr<YString>(result.paths->objectAtIndex(i))->UTF8String());
    return out;
}

} // namespace

TEST(DroppedFiles, LocalFileURLsCountAndBadNamesAreLeftOut)
{
    // The third slash belongs to the path, which is therefore "/" plus kMaximumPathLength letters:
    // one byte over the limit.
    const std::string longName = "file:///" + std::string(HVPasteboardHelper::kMaximumPathLength, 'a');
    const DroppedCase cases[] = {
        {"two files, CRLF", "file:///tmp/a.txt\r\nfile:///tmp/b.txt\r\n", {"/tmp/a.txt", "/tmp/b.txt"}, 0},
        {"localhost, escapes, no final line end", "file://localhost/tmp/caf%C3%A9%20x", {"/tmp/café x"}, 0},
        {"comments, blank lines and other schemes", "# list\n\nhttps://example.invalid/a\nfile:///x\n", {"/x"}, 0},
        {"another host is no local file", "file://server/share/a\n", {}, 1},
        {"no UTF-8", "file:///tmp/%FF.txt\nfile:///ok\n", {"/ok"}, 1},
        {"a NUL", "file:///tmp/a%00b\n", {}, 1},
        {"a cut or bad escape", "file:///a%2\nfile:///b%zz\n", {}, 2},
        {"too long a path", longName + "\n", {}, 1},
        {"nothing", "", {}, 0},
    };
    for (const DroppedCase& c : cases) {
        SCOPED_TRACE(c.name);
        uint64_t refused = 0;
        // pathsOf() fills refused, so this check has to run before the one on the count.
        EXPECT_EQ(pathsOf(c.list, &refused), c.paths);
        EXPECT_EQ(refused, c.refused);
    }
}

TEST(DroppedFiles, AtMostTheCapOfFilesIsTaken)
{
    std::string list;
    // Ten valid URLs more than the cap, each with a different name, so that only the cap can
    // shorten the result.
    for (uint64_t i = 0; i < HVDroppedFiles::kMaximumFiles + 10; ++i) list += "file:///f" + std::to_string(i) + "\n";
    uint64_t refused = 0;
    EXPECT_EQ(pathsOf(list, &refused).size(), HVDroppedFiles::kMaximumFiles);
    // A null list still yields an array, empty but not null, so callers can ask for its count
    // without a check of their own.
    EXPECT_EQ(HVDroppedFiles::pathsFromURIList(nullptr).paths->count(), 0u);
}
