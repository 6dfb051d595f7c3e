#pragma once
// Shared-library loading. Failures write one line with the loader's reason to standard error.

#include "RDP/portability/WinTypes.h"

HMODULE LoadLibraryA(LPCSTR path);
HMODULE LoadLibraryExA(LPCSTR path, HANDLE file, DWORD flags);
FARPROC GetProcAddress(HMODULE library, LPCSTR name);
BOOL FreeLibrary(HMODULE library);
// Not offered: null or 0.
HMODULE LoadLibraryW(LPCWSTR path);
HMODULE LoadLibraryExW(LPCWSTR path, HANDLE file, DWORD flags);
void* AddDllDirectory(LPCWSTR directory);
BOOL RemoveDllDirectory(void* cookie);
BOOL SetDefaultDllDirectories(DWORD flags);
