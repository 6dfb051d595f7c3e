#pragma once
// Ticks, system time, processor information, the computer name and the Windows version the stack
// reports to its peers.

#include "RDP/portability/WinTypes.h"

// Milliseconds of the library's monotonic clock (through its seam), never moved by a change of
// the time of day: elapsed times measured with it stay right.
ULONGLONG GetTickCount64();
DWORD GetTickCount(); // the same cut to 32 bits (wraps)
// Wall-clock time in 100-nanosecond units since 1601.
void GetSystemTimeAsFileTime(FILETIME* fileTime);

inline constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;

struct SYSTEM_INFO {
    WORD wProcessorArchitecture;
    WORD wReserved;
    DWORD dwPageSize;
    void* lpMinimumApplicationAddress;
    void* lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
};

// The architecture and the number of processors this process may run on; every other field 0.
void GetSystemInfo(SYSTEM_INFO* info);
void GetNativeSystemInfo(SYSTEM_INFO* info);

inline constexpr DWORD PF_MMX_INSTRUCTIONS_AVAILABLE = 3;
inline constexpr DWORD PF_XMMI_INSTRUCTIONS_AVAILABLE = 6;
inline constexpr DWORD PF_3DNOW_INSTRUCTIONS_AVAILABLE = 7;
inline constexpr DWORD PF_XMMI64_INSTRUCTIONS_AVAILABLE = 10;
inline constexpr DWORD PF_SSE3_INSTRUCTIONS_AVAILABLE = 13;
// MMX, SSE, 3DNow!, SSE2 and SSE3 from CPUID; 0 for any other feature.
BOOL IsProcessorFeaturePresent(DWORD feature);
inline constexpr DWORD PF_EX_TM2 = 1;
inline constexpr DWORD PF_EX_SSSE3 = 2;
inline constexpr DWORD PF_EX_SSE41 = 3;
inline constexpr DWORD PF_EX_SSE42 = 4;
BOOL IsProcessorFeaturePresentEx(DWORD feature);

enum COMPUTER_NAME_FORMAT : int { // a fixed type: callers may pass any number
    ComputerNameNetBIOS = 0,
    ComputerNameDnsHostname = 1,
    ComputerNameDnsDomain = 2,
    ComputerNameDnsFullyQualified = 3,
    ComputerNamePhysicalNetBIOS = 4,
    ComputerNamePhysicalDnsHostname = 5,
    ComputerNamePhysicalDnsDomain = 6,
    ComputerNamePhysicalDnsFullyQualified = 7,
};
// The host name (up to its first "." for the NetBIOS formats). When it does not fit *size
// characters with its terminator, *size is set to what it needs and the result is 0.
BOOL GetComputerNameExA(COMPUTER_NAME_FORMAT format, LPSTR buffer, DWORD* size);
BOOL GetComputerNameExW(COMPUTER_NAME_FORMAT format, LPWSTR buffer, DWORD* size); // not offered: 0

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);

struct OSVERSIONINFOEXA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
static_assert(sizeof(OSVERSIONINFOEXA) == 156);

// Windows 7 SP1 (6.1.7601); only records whose size field is 148 or 156 are filled.
BOOL GetVersionExA(OSVERSIONINFOA* info);
BOOL GetVersionExW(void* info); // not offered: 0
