/*
 * Checks the processor info against two sources: the kernel's view in /proc/cpuinfo for the
 * machine at hand, and made-up register values for other processors. Tests of the first kind are
 * built for x86-64 alone and go through the shared instance or run CPUID directly. Those of the
 * second kind call the flag decoder with fixed numbers, so the processor they run on doesn't
 * matter.
 */
#include "RizuDuvadudova/YCPUInfo.h"

#include "RizuDuvadudova/Platform/Linux/YCPUInfoPosix.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YString.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace {

// The first value of a "name : value" line of /proc/cpuinfo, or empty.
std::string cpuinfoField(const std::string& name)
{
    std::ifstream file("/proc/cpuinfo");
    std::string line;
    while (std::getline(file, line)) {
        size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = line.substr(0, colon);
        // In a line made of flags, two tabs, a colon, a space and fpu, the colon is at index 7;
        // the key loses both tabs and the value starts at 9. For a key of blanks alone the search
        // gives npos, and npos + 1 is 0, so the whole key is erased.
        key.erase(key.find_last_not_of(" \t") + 1);
        // When a line ends at its colon, colon + 2 is one past the size and substr would throw, so
        // the value is empty instead. Returning at the first match takes the first processor's
        // entry.
        if (key == name) return colon + 2 <= line.size() ? line.substr(colon + 2) : std::string();
    }
    return {};
}

// Splits the line into whole words, so that a search for sse isn't answered by sse2.
std::set<std::string> cpuinfoFlags()
{
    std::istringstream words(cpuinfoField("flags"));
    std::set<std::string> flags;
    for (std::string word; words >> word;) flags.insert(word);
    return flags;
}

} // namespace

TEST(YCPUInfo, ArchitectureNames)
{
    EXPECT_STREQ(YCPUInfo::nameOfArchitecture(1), "x86");
    EXPECT_STREQ(YCPUInfo::nameOfArchitecture(2), "x86_64");
    EXPECT_STREQ(YCPUInfo::nameOfArchitecture(3), "ARM");
    EXPECT_STREQ(YCPUInfo::nameOfArchitecture(4), "ARM64");
    EXPECT_STREQ(YCPUInfo::nameOfArchitecture(5), "68k");
    // 0 and 6 lie just outside the known codes 1 to 5.
    EXPECT_STREQ(YCPUInfo::nameOfArchitecture(0), "Unknown");
    EXPECT_STREQ(YCPUInfo::nameOfArchitecture(6), "Unknown");
}

TEST(YCPUInfo, SharedInfoComesFromTheFactory)
{
    YSmartPtr<YCPUInfo> info = YCPUInfo::sharedInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info.get(), YCPUInfo::sharedInfo().get());
    EXPECT_TRUE(YCastPtr<YCPUInfoPosix>(info.get()));
    // A new factory has no back end registered, so there is no instance to hand out.
    EXPECT_FALSE(YCPUInfo::sharedInfoWithFactory(YMake<YClassFactory>()));
    EXPECT_FALSE(YCPUInfo::sharedInfoWithFactory(nullptr));
}

#if defined(__x86_64__)
TEST(YCPUInfo, FlagsMatchTheKernelsView)
{
    std::set<std::string> flags = cpuinfoFlags();
    HALVANE_REQUIRE(!flags.empty(), "/proc/cpuinfo has no flags line");
    YSmartPtr<YCPUInfo> info = YCPUInfo::sharedInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->architecture(), kYCPUArchitectureX86_64);
    EXPECT_STREQ(info->architectureName()->UTF8String(), "x86_64");
    EXPECT_EQ(info->hasMMX(), flags.count("mmx") == 1);
    EXPECT_EQ(info->hasSSE(), flags.count("sse") == 1);
    EXPECT_EQ(info->hasSSE2(), flags.count("sse2") == 1);
    EXPECT_EQ(info->hasMMXExtensions(), flags.count("mmxext") == 1);
    EXPECT_EQ(info->has3DNow(), flags.count("3dnow") == 1);
    EXPECT_EQ(info->has3DNowExtensions(), flags.count("3dnowext") == 1);
}

TEST(YCPUInfo, LeafZeroNamesTheVendor)
{
    ASSERT_TRUE(YCPUInfoHasCPUID());
    uint32_t r[4];
    ASSERT_TRUE(YCPUID(0, 0, r));
    // Leaf 0 spreads the 12 vendor characters over EBX, EDX and ECX in that order, hence the
    // indexes 1, 3, 2 below. The thirteenth byte stays 0 and ends the string.
    char vendor[13] = {0};
    std::memcpy(vendor, &r[1], 4);
    std::memcpy(vendor + 4, &r[3], 4);
    std::memcpy(vendor + 8, &r[2], 4);
    std::string expected = cpuinfoField("vendor_id");
    HALVANE_REQUIRE(!expected.empty(), "/proc/cpuinfo has no vendor_id");
    EXPECT_EQ(std::string(vendor), expected);
}
#endif

TEST(YCPUInfo, FlagsFromRegisters)
{
    const uint32_t mmx = 1u << 23, sse = 1u << 25, sse2 = 1u << 26;
    // No extended leaf: the 3DNow! flags stay clear and MMX extensions follow SSE.
    auto basic = YCPUInfoPosix::flagsFromRegisters(1, mmx | sse | sse2, 0x80000000u, 0xFFFFFFFFu);
    // The highest extended leaf, 0x80000000, is below 0x80000001, which holds the extended flags,
    // so the all-ones value passed for them must be ignored.
    EXPECT_TRUE(basic.mmx && basic.sse && basic.sse2 && basic.mmxExtensions);
    EXPECT_FALSE(basic.threeDNow || basic.threeDNowExtensions);

    // Intel: the extended leaf has neither MMX bit; MMX stays, MMX extensions go.
    auto intel = YCPUInfoPosix::flagsFromRegisters(0x16, mmx | sse | sse2, 0x80000008u, 0);
    EXPECT_TRUE(intel.mmx && intel.sse && intel.sse2);
    EXPECT_FALSE(intel.mmxExtensions || intel.threeDNow || intel.threeDNowExtensions);

    // An AMD K7-like answer with every extended bit.
    auto amd = YCPUInfoPosix::flagsFromRegisters(1, mmx | sse, 0x80000001u, (1u << 22) | mmx | (3u << 30));
    // Bit 22 stands for the MMX extensions, and 3u << 30 sets bits 30 and 31, the 3DNow!
    // extensions and 3DNow! itself.
    EXPECT_TRUE(amd.mmx && amd.sse && amd.mmxExtensions && amd.threeDNow && amd.threeDNowExtensions);
    EXPECT_FALSE(amd.sse2);

    // No basic leaf 1: nothing from EDX of leaf 1 counts.
    auto none = YCPUInfoPosix::flagsFromRegisters(0, 0xFFFFFFFFu, 0, 0xFFFFFFFFu);
    // Both register values have all bits set, so a flag that came through would show that a
    // highest leaf of 0 had been overlooked.
    EXPECT_FALSE(none.mmx || none.sse || none.sse2 || none.mmxExtensions || none.threeDNow);
}
