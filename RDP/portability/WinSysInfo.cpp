/*
 * Answers Windows-style queries about time, processors, host name and system version from Linux
 * calls, the CPUID instruction and fixed values. The feature queries share one CPUID helper, and
 * both system-info calls share one processor count. Nothing is cached, so each call asks again.
 */
#include "RDP/portability/WinSysInfo.h"
#include "RDP/portability/WinLog.h"

#include "RizuDuvadudova/YCPUInfo.h"
#include "RizuDuvadudova/YTime.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <unistd.h>

ULONGLONG GetTickCount64() { return YMonotonicMicroseconds() / 1000u; }

// Keeps the low 32 bits, so the value wraps to 0 after about 49.7 days; compare two readings by
// unsigned subtraction.
DWORD GetTickCount() { return DWORD(GetTickCount64()); }

void GetSystemTimeAsFileTime(FILETIME* fileTime)
{
    // FILETIME counts 100 ns steps from 1601, so microseconds are multiplied by 10 and shifted by
    // the distance to 1970. One second after the 1970 epoch gives this constant plus 10000000.
    constexpr uint64_t k1601To1970 = 116444736000000000ull;
    uint64_t ticks = uint64_t(YCurrentTimeMicroseconds()) * 10u + k1601To1970;
    fileTime->dwLowDateTime = DWORD(ticks);
    fileTime->dwHighDateTime = DWORD(ticks >> 32);
}

namespace {

DWORD processorCount()
{
    // Counts the processors this thread may run on: pinned to 2 of 16, it reports 2. The online
    // count is the fallback, and the result is at least 1.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int count = CPU_COUNT(&set);
        if (count > 0) return DWORD(count);
    }
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? DWORD(online) : 1;
}

bool cpuidBit(uint32_t leaf, int reg, int bit)
{
    uint32_t registers[4];
    uint32_t maximum[4];
    // The leaf's top bit picks the basic or extended range, whose first leaf returns the highest
    // supported leaf in EAX. For 0x80000001 that is leaf 0x80000000. Without this check, an
    // unsupported leaf could return unrelated bits.
    if (!YCPUID(leaf & 0x80000000u, 0, maximum) || maximum[0] < leaf) return false;
    if (!YCPUID(leaf, 0, registers)) return false;
    return (registers[reg] >> bit) & 1;
}

constexpr int kECX = 2;
constexpr int kEDX = 3;

} // namespace

void GetSystemInfo(SYSTEM_INFO* info)
{
    // Fields not assigned below read as 0.
    std::memset(info, 0, sizeof *info);
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    info->dwNumberOfProcessors = processorCount();
}

void GetNativeSystemInfo(SYSTEM_INFO* info) { GetSystemInfo(info); }

BOOL IsProcessorFeaturePresent(DWORD feature)
{
    switch (feature) {
    case PF_MMX_INSTRUCTIONS_AVAILABLE: return cpuidBit(1, kEDX, 23);
    case PF_XMMI_INSTRUCTIONS_AVAILABLE: return cpuidBit(1, kEDX, 25);
    case PF_3DNOW_INSTRUCTIONS_AVAILABLE: return cpuidBit(0x80000001u, kEDX, 31);
    case PF_XMMI64_INSTRUCTIONS_AVAILABLE: return cpuidBit(1, kEDX, 26);
    case PF_SSE3_INSTRUCTIONS_AVAILABLE: return cpuidBit(1, kECX, 0);
    default: return FALSE;
    }
}

BOOL IsProcessorFeaturePresentEx(DWORD feature)
{
    switch (feature) {
    case PF_EX_TM2: return cpuidBit(1, kECX, 8);
    case PF_EX_SSSE3: return cpuidBit(1, kECX, 9);
    case PF_EX_SSE41: return cpuidBit(1, kECX, 19);
    case PF_EX_SSE42: return cpuidBit(1, kECX, 20);
    default: return FALSE;
    }
}

BOOL GetComputerNameExA(COMPUTER_NAME_FORMAT format, LPSTR buffer, DWORD* size)
{
    if (!size) return FALSE;
    // The zeroed array and the size less one keep the name terminated even if gethostname cuts it
    // off.
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return FALSE;
    switch (format) {
    case ComputerNameNetBIOS:
    case ComputerNamePhysicalNetBIOS:
        if (char* dot = std::strchr(name, '.')) *dot = 0;
        break;
    case ComputerNameDnsHostname:
    case ComputerNameDnsDomain:
    case ComputerNameDnsFullyQualified:
    case ComputerNamePhysicalDnsHostname:
    case ComputerNamePhysicalDnsDomain:
    case ComputerNamePhysicalDnsFullyQualified: break;
    default: return FALSE;
    }
    DWORD length = DWORD(std::strlen(name));
    // Checked before the buffer, so a null buffer with *size 0 works as a size query. For "node7"
    // the length is 5 and *size becomes 6, terminator included.
    if (length + 1 > *size) {
        *size = length + 1;
        return FALSE;
    }
    if (!buffer) return FALSE;
    std::memcpy(buffer, name, length + 1);
    return TRUE;
}

BOOL GetComputerNameExW(COMPUTER_NAME_FORMAT, LPWSTR, DWORD*)
{
    wpl_log("hrdp.portability", kYLogLevelDebug, "GetComputerNameExW unimplemented\n");
    return FALSE;
}

BOOL GetVersionExA(OSVERSIONINFOA* info)
{
    if (!info) return FALSE;
    // The caller must set the size first; it selects the plain or extended structure, and the
    // extended fields are written only for the larger one.
    DWORD size = info->dwOSVersionInfoSize;
    if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) return FALSE;
    info->dwMajorVersion = 6;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 7601;
    info->dwPlatformId = 2;
    std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
    if (size == sizeof(OSVERSIONINFOEXA)) {
        auto* extended = reinterpret_cast<OSVERSIONINFOEXA*>(info);
        extended->wServicePackMajor = 1;
        extended->wServicePackMinor = 0;
        extended->wSuiteMask = 0;
        extended->wProductType = 1;
    }
    return TRUE;
}

BOOL GetVersionExW(void*)
{
    wpl_log("hrdp.portability", kYLogLevelDebug, "GetVersionExW unimplemented\n");
    return FALSE;
}
