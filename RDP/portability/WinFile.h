#pragma once
// The file layer: directory search through file-name patterns. Nothing in the stack opens, reads
// or writes files through it; those functions answer their failure values.

#include "RDP/portability/WinTypes.h"

inline constexpr size_t MAX_PATH = 260;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
static_assert(sizeof(WIN32_FIND_DATAA) == 320);

// Lists the entries of the folder before the last "/" (else "\") whose names match the pattern
// behind it; "." and ".." are never listed. Only the name is filled in. INVALID_HANDLE_VALUE when
// the folder does not exist, is no folder, the path has no separator, or nothing matches.
HANDLE FindFirstFileA(LPCSTR pathPattern, WIN32_FIND_DATAA* findData);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* findData);
BOOL FindClose(HANDLE search);

// Not offered: INVALID_HANDLE_VALUE, null or 0.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                   HANDLE templateFile);
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, void* security, DWORD disposition, DWORD flags,
                   HANDLE templateFile);
HANDLE FindFirstFileW(LPCWSTR pathPattern, void* findData);
HANDLE FindFirstFileExA(LPCSTR pathPattern, int infoLevel, void* findData, int searchOp, void* filter, DWORD flags);
HANDLE FindFirstFileExW(LPCWSTR pathPattern, int infoLevel, void* findData, int searchOp, void* filter, DWORD flags);
BOOL FindNextFileW(HANDLE search, void* findData);
BOOL DeleteFileA(LPCSTR name);
BOOL DeleteFileW(LPCWSTR name);
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* read, void* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* written, void* overlapped);
BOOL ReadFileEx(HANDLE file, void* buffer, DWORD count, void* overlapped, void* completion);
BOOL ReadFileScatter(HANDLE file, void* segments, DWORD count, DWORD* reserved, void* overlapped);
BOOL WriteFileEx(HANDLE file, const void* buffer, DWORD count, void* overlapped, void* completion);
BOOL WriteFileGather(HANDLE file, void* segments, DWORD count, DWORD* reserved, void* overlapped);
BOOL FlushFileBuffers(HANDLE file);
BOOL SetEndOfFile(HANDLE file);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
BOOL SetFilePointerEx(HANDLE file, LONGLONG distance, LONGLONG* newPointer, DWORD method);
BOOL LockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh);
BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD bytesLow, DWORD bytesHigh, void* overlapped);
BOOL UnlockFile(HANDLE file, DWORD offsetLow, DWORD offsetHigh, DWORD bytesLow, DWORD bytesHigh);
BOOL UnlockFileEx(HANDLE file, DWORD reserved, DWORD bytesLow, DWORD bytesHigh, void* overlapped);

inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
