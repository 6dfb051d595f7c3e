// The system zone's name from TZ, the /etc/localtime link and /etc/timezone of a fake root.

#include "ZoduDideruz/AppServices/Platform/Linux/YSystemTimeZoneName.h"

#include "Tests/Support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The steps build on each other: each one starts from the files the previous one left below the
// fake root.
TEST(YSystemTimeZoneName, TZThenTheLocaltimeLinkThenTheTimezoneFile)
{
    const std::string root = halvane::test::testHome() + "/root";
    fs::create_directories(root + "/etc");
    EXPECT_EQ(YSystemTimeZoneName(std::nullopt, root), "");

    // A plain /etc/localtime file names nothing.
    std::ofstream(root + "/etc/localtime") << "TZif";
    EXPECT_EQ(YSystemTimeZoneName(std::nullopt, root), "");
    fs::remove(root + "/etc/localtime");
    std::ofstream(root + "/etc/timezone") << "Europe/Berlin\n";
    EXPECT_EQ(YSystemTimeZoneName(std::nullopt, root), "Europe/Berlin");
    // A plain /etc/localtime file names nothing: the timezone file still does.
    std::ofstream(root + "/etc/localtime") << "TZif";
    EXPECT_EQ(YSystemTimeZoneName(std::nullopt, root), "Europe/Berlin");
    fs::remove(root + "/etc/localtime");
    // The target need not exist, since only the link's text is read.
    fs::create_symlink("/usr/share/zoneinfo/America/Anchorage", root + "/etc/localtime");
    // /etc/timezone still says Europe/Berlin here, so this also shows that the link comes first.
    EXPECT_EQ(YSystemTimeZoneName(std::nullopt, root), "America/Anchorage");
    EXPECT_EQ(YSystemTimeZoneName(std::string(), root), "America/Anchorage");
    // After the colon is dropped nothing is left, so TZ is passed over like an empty one.
    EXPECT_EQ(YSystemTimeZoneName(std::string(":"), root), "America/Anchorage");

    // The link still names America/Anchorage during these cases, so each result can only come from
    // TZ. The last two show that a name is returned as it stands, without a lookup.
    const std::pair<const char*, const char*> cases[] = {
        {"America/Los_Angeles", "America/Los_Angeles"},
        {":Asia/Kolkata", "Asia/Kolkata"},
        {":/usr/share/zoneinfo/Europe/Paris", "Europe/Paris"},
        {"/usr/share/zoneinfo/posix/Etc/UTC", "Etc/UTC"},
        {"<+03>-3", "<+03>-3"},
        {"No/Such_Zone", "No/Such_Zone"},
    };
    for (const auto& [tz, name] : cases) EXPECT_EQ(YSystemTimeZoneName(std::string(tz), root), name) << tz;
}

} // namespace
