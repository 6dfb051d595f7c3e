// The file-transfer utilities: counts of trees made in the test's home, checked against
// Python's os.walk (links not followed); failures, cancellation and the progress receiver; the
// file channel's result codes, the categories of extensions and the checks of names.

#include "Engine/HVP/FT/HVPFTTestSupport.h"
#include "Engine/HVP/FT/HVPFTUtils.h"
#include "Engine/HVP/FT/MHVPFTUtilsStatsProgress.h"
#include "Engine/HVP/FT/MHVPFileCancellator.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YResult.h"
#include "Tests/Support/AsNobody.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using hvpft_test::str;

namespace {

std::string countsText(const HVPFilePathStats& stats)
{
    return std::to_string(stats.files) + " " + std::to_string(stats.folders) + " " +
           std::to_string(stats.symbolicLinks) + " " + std::to_string(stats.bytes);
}

// Reports cancelled from its nth question on, and keeps every progress report.
class CountingCancellator : public YObject, public MHVPFileCancellator, public MHVPFTUtilsStatsProgress {
    Y_IMPLEMENTS_INTERFACES()
public:
    explicit CountingCancellator(int cancelAt = -1) : cancelAt_(cancelAt) {}
    void* cast(YClassName name) const override
    {
        if (name == MHVPFileCancellator::kClassName)
            return const_cast<MHVPFileCancellator*>(static_cast<const MHVPFileCancellator*>(this));
        if (name == MHVPFTUtilsStatsProgress::kClassName)
            return const_cast<MHVPFTUtilsStatsProgress*>(static_cast<const MHVPFTUtilsStatsProgress*>(this));
        return YObject::cast(name);
    }
    bool isCancelled() override { return cancelAt_ >= 0 && ++asked_ > cancelAt_; }
    void statsProgress(HVPFilePathStats stats) override { reports.push_back(stats); }

    std::vector<HVPFilePathStats> reports;

private:
    int cancelAt_;
    int asked_ = 0;
};

YResult countPath(const std::string& path, HVPFilePathStats* stats, YSmartPtr<YString>* lastPath = nullptr,
                  MHVPFileCancellator* cancellator = nullptr)
{
    YSmartPtr<YString> last;
    YResult result = HVPFTUtils::statsForPath(str(path).get(), stats, last, cancellator);
    if (lastPath) *lastPath = last;
    return result;
}

TEST(HVPFTUtils, CountsTreesAsPythonsWalkDoesWithoutFollowingLinks)
{
    const std::string empty = hvpft_test::folder("empty");
    const std::string small = hvpft_test::folder("small");
    hvpft_test::writeFile(small + "/ten", "0123456789");
    const std::string large = hvpft_test::folder("large");
    for (int i = 0; i < 50; ++i) hvpft_test::writeFile(large + "/f" + std::to_string(i), std::string(100, 'x'));
    ASSERT_EQ(::symlink(large.c_str(), (small + "/to-large").c_str()), 0);
    const std::string mixed = hvpft_test::folder("mixed");
    hvpft_test::makeMixedTree(mixed);

    struct Case {
        std::string path;
        std::string expected;
    } cases[] = {
        {empty, "0 1 0 0"},
        {small, "1 1 1 10"},
        {mixed, hvpft_test::walkCounts(mixed)},
        {small + "/ten", "1 0 0 10"},
        {small + "/to-large", "0 0 1 0"},
    };
    ASSERT_EQ(hvpft_test::walkCounts(small), "1 1 1 10");
    for (const Case& c : cases) {
        HVPFilePathStats stats;
        YSmartPtr<YString> last;
        EXPECT_EQ(countPath(c.path, &stats, &last), 0) << c.path;
        EXPECT_EQ(countsText(stats), c.expected) << c.path;
        EXPECT_TRUE(last) << c.path;
    }
}

TEST(HVPFTUtils, AddsSeveralPathsToOneRecordAndStopsAtTheFirstFailure)
{
    const std::string top = hvpft_test::folder("two");
    hvpft_test::writeFile(top + "/one", "1");
    hvpft_test::writeFile(top + "/three", "333");
    YSmartPtr<YArray> both = YArray::arrayWithObjects({str(top + "/one").get(), str(top + "/three").get()});
    HVPFilePathStats stats;
    YSmartPtr<YString> last;
    EXPECT_EQ(HVPFTUtils::statsForPaths(both.get(), &stats, last, nullptr), 0);
    EXPECT_EQ(countsText(stats), "2 0 0 4");
    EXPECT_STREQ(last->UTF8String(), (top + "/three").c_str());

    YSmartPtr<YArray> broken =
        YArray::arrayWithObjects({str(top + "/one").get(), str(top + "/missing").get(), str(top + "/three").get()});
    HVPFilePathStats partial;
    EXPECT_EQ(HVPFTUtils::statsForPaths(broken.get(), &partial, last, nullptr), -1);
    EXPECT_EQ(countsText(partial), "1 0 0 1");
    EXPECT_STREQ(last->UTF8String(), (top + "/missing").c_str());

    HVPFilePathStats none;
    EXPECT_EQ(HVPFTUtils::statsForPaths(nullptr, &none, last, nullptr), 0);
    EXPECT_EQ(HVPFTUtils::statsForPaths(YArray::array().get(), &none, last, nullptr), 0);
    EXPECT_EQ(countsText(none), "0 0 0 0");
}

TEST(HVPFTUtils, RefusesMissingAndUnusablePaths)
{
    HVPFilePathStats stats;
    EXPECT_EQ(countPath(halvane::test::testHome() + "/missing", &stats), -1);
    YSmartPtr<YString> last;
    EXPECT_EQ(HVPFTUtils::statsForPath(nullptr, &stats, last, nullptr), -5);
    EXPECT_EQ(HVPFTUtils::statsForPath(str("").get(), &stats, last, nullptr), -5);
    // A NUL inside would cut the path short, to the home folder itself.
    const YUniChar withNul[] = {'/', 't', 'm', 'p', 0, 'x'};
    EXPECT_EQ(HVPFTUtils::statsForPath(YString::stringWithCharacters(withNul, 6).get(), &stats, last, nullptr), -5);
    EXPECT_EQ(countsText(stats), "0 0 0 0");
}

TEST(HVPFTUtils, AFolderThatCannotBeListedGivesItsCodeAndIsTheLastPath)
{
    HALVANE_REQUIRE(::getuid() == 0, "needs root to become another user");
    ASSERT_EQ(::chmod(halvane::test::testHome().c_str(), 0755), 0);
    const std::string top = hvpft_test::folder("denied");
    hvpft_test::writeFile(top + "/a", "aa");
    ASSERT_EQ(::mkdir((top + "/b-closed").c_str(), 0700), 0);
    hvpft_test::writeFile(top + "/b-closed/inside", "i");
    const std::string closed = top + "/b-closed";
    int status = halvane::test::asNobody([&] {
        HVPFilePathStats stats;
        YSmartPtr<YString> last;
        YResult result = countPath(closed, &stats, &last);
        bool named = last && closed == last->UTF8String();
        return (result == -501 ? 1 : 0) | (named ? 2 : 0) | (stats.folders == 0 && stats.files == 0 ? 4 : 0);
    });
    EXPECT_EQ(status, 7);
}

TEST(HVPFTUtils, ACancelStopsTheCountWithCancelled)
{
    const std::string top = hvpft_test::folder("cancel");
    for (int i = 0; i < 20; ++i) hvpft_test::writeFile(top + "/f" + std::to_string(i), "x");
    YSmartPtr<CountingCancellator> cancellator = YMake<CountingCancellator>(5);
    HVPFilePathStats stats;
    EXPECT_EQ(countPath(top, &stats, nullptr, cancellator.get()), -3);
    EXPECT_EQ(stats.files, 5u);
    EXPECT_EQ(stats.folders, 0u);
    // Before the first path already.
    YSmartPtr<CountingCancellator> at0 = YMake<CountingCancellator>(0);
    YSmartPtr<YString> last;
    HVPFilePathStats none;
    EXPECT_EQ(HVPFTUtils::statsForPaths(YArray::arrayWithObject(str(top).get()).get(), &none, last, at0.get()), -3);
    EXPECT_FALSE(last);
}

TEST(HVPFTUtils, TheProgressReceiverGetsTheRunningCountsAfterEveryFile)
{
    const std::string top = hvpft_test::folder("progress");
    hvpft_test::writeFile(top + "/a", "12");
    ::symlink("a", (top + "/l").c_str());
    std::filesystem::create_directories(top + "/d");
    hvpft_test::writeFile(top + "/d/b", "345");
    YSmartPtr<CountingCancellator> receiver = YMake<CountingCancellator>();
    HVPFilePathStats stats;
    EXPECT_EQ(countPath(top, &stats, nullptr, receiver.get()), 0);
    ASSERT_EQ(receiver->reports.size(), 2u);
    EXPECT_EQ(receiver->reports.back().files, 2u);
    EXPECT_EQ(receiver->reports.back().bytes, 5u);
    EXPECT_EQ(receiver->reports.front().files, 1u);
}

TEST(HVPFTUtils, LinkLoopsAndDeepTreesCountWithoutRunningAway)
{
    const std::string loop = hvpft_test::folder("loop");
    ASSERT_EQ(::symlink("b", (loop + "/a").c_str()), 0);
    ASSERT_EQ(::symlink("a", (loop + "/b").c_str()), 0);
    ASSERT_EQ(::symlink(".", (loop + "/self").c_str()), 0);
    HVPFilePathStats looped;
    EXPECT_EQ(countPath(loop, &looped), 0);
    EXPECT_EQ(countsText(looped), "0 1 3 0");

    std::string deep = hvpft_test::folder("deep");
    const std::string top = deep;
    for (int level = 0; level < 500; ++level) deep += "/d";
    std::filesystem::create_directories(deep);
    hvpft_test::writeFile(deep + "/leaf", "leaf");
    HVPFilePathStats stats;
    YSmartPtr<YString> last;
    EXPECT_EQ(countPath(top, &stats, &last), 0);
    EXPECT_EQ(countsText(stats), "1 501 0 4");
    EXPECT_EQ(countsText(stats), hvpft_test::walkCounts(top));
}

TEST(HVPFTUtils, MapsLocalResultsToTheFileChannelsCodes)
{
    const std::pair<YResult, HVPFileResult> table[] = {
        {0, 0},      {-1, -1},    {-5, -5},    {-7, -7},    {-501, -4},  {-8, -4},    {-503, -8},  {-506, -9},
        {-507, -10}, {-509, -11}, {-103, -2},  {-14, -3},   {-9, -12},   {-15, -13},  {-3, -14},   {-502, -1},
        {-500, -1},  {-504, -1},  {-508, -1},  {-2, -1},    {-6, -1},    {-104, -1},  {1, -1},
    };
    for (const auto& [local, wire] : table) EXPECT_EQ(HVPFTUtils::wireResultForResult(local), wire) << local;
}

TEST(HVPFTUtils, ClassifiesExtensionsIgnoringCase)
{
    const std::pair<const char*, uint32_t> table[] = {
        {"JPG", 3},  {"jpg", 3},  {"jpeg", 3}, {"tar", 7},     {"", 7},      {"7z", 0},   {"zipx", 0}, {"MP3", 1},
        {"m3a", 1},  {"cpp", 2},  {"vcxproj", 2}, {"pdf", 4},  {"Pages", 5}, {"txt", 5}, {"mkv", 6},  {"3gp", 6},
        {"yuv", 3},  {"ps", 3},   {"pyc", 2},  {".jpg", 7},    {"jp", 7},    {"jpgx", 7},
    };
    for (const auto& [extension, category] : table)
        EXPECT_EQ(HVPFTUtils::categoryForExtension(str(extension).get()), category) << extension;
    EXPECT_EQ(HVPFTUtils::categoryForExtension(nullptr), 7u);
}

TEST(HVPFTUtils, ChecksNamesForNewItems)
{
    const std::pair<const char*, bool> table[] = {
        {"report.txt", true}, {"  spaced  ", true}, {"ünïcode ✓", true}, {"a.b.c", true},
        {"a:b", false},       {"a|b", false},       {"a\tb", false},     {"   ", false},
        {"", false},          {"a/b", false},       {"a\\b", false},     {"a*b", false},
        {"a?b", false},       {"a<b", false},       {"a>b", false},      {"a\"b", false},
        {"a\x01z", false},
    };
    for (const auto& [name, valid] : table) EXPECT_EQ(HVPFTUtils::isValidFileName(str(name).get()), valid) << name;
    EXPECT_FALSE(HVPFTUtils::isValidFileName(nullptr));
}

} // namespace
