#pragma once
// The registry reading calls over a read-only text file in the format of exported registry
// files, "HKLM.reg" in the configuration folder, standing for HKEY_LOCAL_MACHINE. Only opening a
// key, reading string and 32-bit values and closing a key work. Without the file every open
// fails and the callers keep their built-in defaults.
//
// The file is loaded once, on the first open (under a lock, since two sessions may connect at
// once); a failed load is tried again by the next open, so a file created later is found.

#include "RDP/portability/WinError.h"
#include "RDP/portability/WinTypes.h"

using HKEY = void*;
using REGSAM = DWORD;
using LSTATUS = LONG;

inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t(0x80000002));
inline constexpr REGSAM KEY_READ = 0x20019;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_LINK = 6;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_RESOURCE_LIST = 8;
inline constexpr DWORD REG_FULL_RESOURCE_DESCRIPTOR = 9;
inline constexpr DWORD REG_RESOURCE_REQUIREMENTS_LIST = 10;
inline constexpr DWORD REG_QWORD = 11;


// The keys the stack reads (sub-paths under HKEY_LOCAL_MACHINE).
inline constexpr const char* REGISTRY_KEY_NTLM = "Software\\WPL\\NTLM";
inline constexpr const char* REGISTRY_KEY_LSA = "System\\CurrentControlSet\\Control\\LSA";
inline constexpr const char* REGISTRY_KEY_REMOTEFX = "Software\\HRDP\\RemoteFX";

// The root, options and access are not used. 0 with the first key (in file order) whose
// sub-path equals subKey ignoring ASCII case; 2 (and a null key) when none does; 0xFFFFFFFF
// when the file cannot be read.
LSTATUS RegOpenKeyExA(HKEY root, LPCSTR subKey, DWORD options, REGSAM access, HKEY* key);
// The first REG_SZ or REG_DWORD value of that exact name. A string is copied with its
// terminating zero when data is given, and *size becomes its length without the terminator; a
// number is stored in 4 bytes, *size 4. A buffer smaller than what the value needs (the string
// plus its terminator) receives nothing: 234, with the bytes needed in *size. 2 when there is no
// such value; 87 for data without a size.
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);
LSTATUS RegCloseKey(HKEY key); // keys belong to the registry: nothing to release
// Leaves its output untouched.
LSTATUS RegOpenKeyExW(HKEY root, LPCWSTR subKey, DWORD options, REGSAM access, HKEY* key);

// The registry is read-only and has no other keys: each of these changes nothing and answers
// 120 (not implemented), its outputs untouched.
LSTATUS RegCopyTreeA(HKEY source, LPCSTR subKey, HKEY destination);
LSTATUS RegCopyTreeW(HKEY source, LPCWSTR subKey, HKEY destination);
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className, DWORD options,
                        REGSAM access, void* security, HKEY* result, DWORD* disposition);
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR className, DWORD options,
                        REGSAM access, void* security, HKEY* result, DWORD* disposition);
LSTATUS RegDeleteKeyExA(HKEY key, LPCSTR subKey, REGSAM access, DWORD reserved);
LSTATUS RegDeleteKeyExW(HKEY key, LPCWSTR subKey, REGSAM access, DWORD reserved);
LSTATUS RegDeleteTreeA(HKEY key, LPCSTR subKey);
LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey);
LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName);
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName);
LSTATUS RegDisablePredefinedCacheEx();
LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* nameLength, DWORD* reserved, LPSTR className,
                      DWORD* classLength, FILETIME* lastWrite);
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD* reserved,
                      LPWSTR className, DWORD* classLength, FILETIME* lastWrite);
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, DWORD* nameLength, DWORD* reserved, DWORD* type,
                      BYTE* data, DWORD* size);
LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD* reserved, DWORD* type,
                      BYTE* data, DWORD* size);
LSTATUS RegFlushKey(HKEY key);
LSTATUS RegGetKeySecurity(HKEY key, DWORD information, void* descriptor, DWORD* size);
LSTATUS RegGetValueA(HKEY key, LPCSTR subKey, LPCSTR value, DWORD flags, DWORD* type, void* data,
                     DWORD* size);
LSTATUS RegGetValueW(HKEY key, LPCWSTR subKey, LPCWSTR value, DWORD flags, DWORD* type, void* data,
                     DWORD* size);
LSTATUS RegLoadAppKeyA(LPCSTR file, HKEY* result, REGSAM access, DWORD options, DWORD reserved);
LSTATUS RegLoadAppKeyW(LPCWSTR file, HKEY* result, REGSAM access, DWORD options, DWORD reserved);
LSTATUS RegLoadKeyA(HKEY key, LPCSTR subKey, LPCSTR file);
LSTATUS RegLoadKeyW(HKEY key, LPCWSTR subKey, LPCWSTR file);
LSTATUS RegLoadMUIStringA(HKEY key, LPCSTR value, LPSTR out, DWORD outSize, DWORD* data, DWORD flags,
                          LPCSTR directory);
LSTATUS RegLoadMUIStringW(HKEY key, LPCWSTR value, LPWSTR out, DWORD outSize, DWORD* data, DWORD flags,
                          LPCWSTR directory);
LSTATUS RegNotifyChangeKeyValue(HKEY key, BOOL subtree, DWORD filter, HANDLE event, BOOL asynchronous);
LSTATUS RegOpenCurrentUser(REGSAM access, HKEY* result);
LSTATUS RegOpenUserClassesRoot(HANDLE token, DWORD options, REGSAM access, HKEY* result);
LSTATUS RegQueryInfoKeyA(HKEY key, LPSTR className, DWORD* classLength, DWORD* reserved, DWORD* subKeys,
                         DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                         DWORD* maxValueNameLength, DWORD* maxValueLength, DWORD* securityDescriptor,
                         FILETIME* lastWrite);
LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR className, DWORD* classLength, DWORD* reserved, DWORD* subKeys,
                         DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                         DWORD* maxValueNameLength, DWORD* maxValueLength, DWORD* securityDescriptor,
                         FILETIME* lastWrite);
LSTATUS RegRestoreKeyA(HKEY key, LPCSTR file, DWORD flags);
LSTATUS RegRestoreKeyW(HKEY key, LPCWSTR file, DWORD flags);
LSTATUS RegSaveKeyExA(HKEY key, LPCSTR file, void* security, DWORD flags);
LSTATUS RegSaveKeyExW(HKEY key, LPCWSTR file, void* security, DWORD flags);
LSTATUS RegSetKeySecurity(HKEY key, DWORD information, void* descriptor);
LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegUnLoadKeyA(HKEY key, LPCSTR subKey);
LSTATUS RegUnLoadKeyW(HKEY key, LPCWSTR subKey);

namespace wpl {
// Writes every key and value to standard error in the file's own format.
void registryDump();
// Forgets the loaded registry, so the next open reads the file again. Keys handed out before
// become invalid: for tests that load several files in one process.
void registryUnload();
// The name of a registry type ("REG_SZ"), "REG_NONE" for an unknown number.
const char* registryTypeName(DWORD type);
} // namespace wpl
