/*
 * Compares the system-information calls with sources that do not depend on them: a host name set
 * in a private namespace, Python's affinity count, the flags in /proc/cpuinfo and a fake clock.
 * Checks that would change the state of the process, such as renaming the host or narrowing the
 * affinity, run on a short-lived thread that records results in locals, and the test reads them
 * after the join. The version tests use fixed expected values, since the reported Windows version
 * does not depend on the machine.
 */
#include "RDP/portability/NtlmVersion.h"
#include "RDP/portability/WinSysInfo.h"
#include "RDP/portability/wStream.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sched.h>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Reads the first "flags" line only, as one processor's set is enough for the comparison. The
// result is empty when the file cannot be opened or has no such line, so the caller must check
// that before trusting an absent flag.
std::set<std::string> cpuinfoFlags()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::set<std::string> flags;
    for (std::string line; std::getline(cpuinfo, line);) {
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a prefix test.
        if (line.rfind("flags", 0) != 0) continue;
        std::istringstream words(line.substr(line.find(':') + 1));
        for (std::string word; words >> word;) flags.insert(word);
        break;
    }
    return flags;
}

} // namespace

TEST(WinSysInfo, ComputerNameInAHostNamespace)
{
    // The host name is set in a UTS namespace of one thread, so the machine's name is untouched.
    bool isolated = false;
    std::string netbios, dns, tooSmallResult;
    DWORD tooSmallSize = 0;
    BOOL sizeOnly = TRUE, badFormat = TRUE;
    std::thread probe([&] {
        // 11 is the length of "mac.example" without its terminator. If either call fails, isolated
        // stays false and the defaults below are never judged.
        if (unshare(CLONE_NEWUTS) != 0 || sethostname("mac.example", 11) != 0) return;
        isolated = true;
        char buffer[64];
        DWORD size = sizeof buffer;
        if (GetComputerNameExA(ComputerNameNetBIOS, buffer, &size)) netbios = buffer;
        size = sizeof buffer;
        if (GetComputerNameExA(ComputerNameDnsHostname, buffer, &size)) dns = buffer;
        // "mac" needs 3 characters and a terminator, so a size of 3 is one short and must come
        // back as 4.
        tooSmallSize = 3;
        tooSmallResult = std::to_string(GetComputerNameExA(ComputerNameNetBIOS, buffer, &tooSmallSize));
        size = sizeof buffer;
        sizeOnly = GetComputerNameExA(ComputerNameNetBIOS, nullptr, &size);
        // 8 is one past the last format; the enum's fixed underlying type keeps the cast well
        // defined.
        badFormat = GetComputerNameExA(COMPUTER_NAME_FORMAT(8), buffer, &size);
    });
    probe.join();
    HALVANE_REQUIRE(isolated, "no UTS namespace (needs CAP_SYS_ADMIN)");
    EXPECT_EQ(netbios, "mac");
    EXPECT_EQ(dns, "mac.example");
    EXPECT_EQ(tooSmallResult, "0");
    EXPECT_EQ(tooSmallSize, 4u);
    EXPECT_FALSE(sizeOnly);
    EXPECT_FALSE(badFormat);
}

TEST(WinSysInfo, VersionTakesOnlyTheTwoRecordSizes)
{
    OSVERSIONINFOEXA info{};
    // 100 is neither 148 nor 156, and the 77 shows that a refused record is left unwritten.
    info.dwOSVersionInfoSize = 100;
    info.dwMajorVersion = 77;
    EXPECT_FALSE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)));
    EXPECT_EQ(info.dwMajorVersion, 77u);
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
    EXPECT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)));
    EXPECT_EQ(info.dwMajorVersion, 6u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_EQ(info.dwBuildNumber, 7601u);
    EXPECT_EQ(info.dwPlatformId, 2u);
    EXPECT_EQ(info.wServicePackMajor, 0); // the short form leaves the long fields alone
    // The same record is used again with the longer size, so the service pack can turn from 0 to 1
    // only through the long form.
    info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXA);
    EXPECT_TRUE(GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info)));
    EXPECT_EQ(info.wServicePackMajor, 1);
    EXPECT_EQ(info.wProductType, 1);
    EXPECT_FALSE(GetVersionExW(&info));
}

// Build 7601 is 0x1DB1, sent low byte first as B1 1D; three zero bytes follow, then the revision
// 15. Reading the same 8 bytes back must give the same numbers.
TEST(WinSysInfo, NtlmVersionRecordOnTheWire)
{
    NTLM_VERSION_INFO version;
    ntlm_version_fill(&version);
    wStream s;
    ASSERT_TRUE(s.initWithCapacity(8));
    ntlm_version_write(&s, &version);
    const uint8_t expected[] = {6, 1, 0xB1, 0x1D, 0, 0, 0, 15};
    EXPECT_EQ(std::memcmp(s.data, expected, 8), 0);
    // Without the rewind the read would start behind the record just written.
    ws_to_start(&s);
    NTLM_VERSION_INFO read;
    ntlm_version_read(&s, &read);
    EXPECT_EQ(read.ProductBuild, 7601);
    EXPECT_EQ(read.NTLMRevisionCurrent, 15);
}

TEST(WinSysInfo, ProcessorsThisProcessMayUse)
{
    HALVANE_REQUIRE_TOOL("python3");
    SYSTEM_INFO info;
    GetNativeSystemInfo(&info);
    EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
    // The child process inherits this thread's affinity mask, so Python counts the same allowed
    // processors, which can be fewer than the machine has.
    std::string python = halvane::test::trimmed(
        halvane::test::runPython("import os\nprint(len(os.sched_getaffinity(0)))", {}));
    EXPECT_EQ(std::to_string(info.dwNumberOfProcessors), python);
    EXPECT_EQ(info.dwPageSize, 0u);

    // A thread pinned to one processor counts one.
    DWORD pinned = 0;
    std::thread one([&] {
        cpu_set_t set;
        CPU_ZERO(&set);
        // The processor the thread is running on is allowed for certain, while a fixed number such
        // as 0 could lie outside the mask.
        CPU_SET(sched_getcpu(), &set);
        // Pid 0 means the calling thread, so the test's own thread keeps its mask. On failure
        // pinned stays 0 and the expectation fails.
        if (sched_setaffinity(0, sizeof set, &set) != 0) return;
        SYSTEM_INFO narrow;
        GetSystemInfo(&narrow);
        pinned = narrow.dwNumberOfProcessors;
    });
    one.join();
    EXPECT_EQ(pinned, 1u);
}

TEST(WinSysInfo, ProcessorFeaturesAgreeWithProcCpuinfo)
{
    std::set<std::string> flags = cpuinfoFlags();
    ASSERT_FALSE(flags.empty());
    struct Feature {
        DWORD number;
        bool extended;
        // The two calls number features separately: 3 is MMX in the plain call and SSE4.1 in the
        // extended one. Linux lists SSE3 as "pni".
        const char* flag;
    } features[] = {{3, false, "mmx"},  {6, false, "sse"},    {7, false, "3dnow"},  {10, false, "sse2"},
                    {13, false, "pni"}, {1, true, "tm2"},     {2, true, "ssse3"},   {3, true, "sse4_1"},
                    {4, true, "sse4_2"}};
    for (const Feature& f : features) {
        BOOL present = f.extended ? IsProcessorFeaturePresentEx(f.number) : IsProcessorFeaturePresent(f.number);
        EXPECT_EQ(bool(present), flags.count(f.flag) == 1) << f.flag;
    }
    EXPECT_FALSE(IsProcessorFeaturePresent(99));
    EXPECT_FALSE(IsProcessorFeaturePresentEx(0));
}

TEST(WinSysInfo, TicksFollowTheMonotonicClockSeam)
{
    // 5,000,000,000 microseconds are 5,000,000 ms, and 90 seconds add 90,000. The start value
    // exceeds 32 bits, so cutting it before the division would show.
    halvane::test::FakeClock clock(5000000000ull); // microseconds
    EXPECT_EQ(GetTickCount64(), 5000000ull);
    clock.advanceSeconds(90);
    EXPECT_EQ(GetTickCount64(), 5090000ull);
    EXPECT_EQ(GetTickCount(), DWORD(5090000));

    FILETIME time;
    GetSystemTimeAsFileTime(&time);
    uint64_t ticks = (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // 10,000,000 units make a second, and 11,644,473,600 seconds lie between 1601 and the Unix
    // epoch of 1970.
    int64_t seconds = int64_t(ticks / 10000000u) - 11644473600ll;
    EXPECT_LE(std::llabs(seconds - int64_t(::time(nullptr))), 2); // wall time, not the fake clock
}
