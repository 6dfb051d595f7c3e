#pragma once
// Path helpers of the Windows path API in three flavours: the plain functions on Windows paths
// (separator "\"), the UnixPath and NativePath ones on Unix paths ("/"). Sizes are in characters
// and include the terminator. Results: S_OK (0) when done, S_FALSE (1) for no change or failure,
// including every null argument and the forms that are not offered.

#include "RDP/portability/WinTypes.h"

HRESULT PathCchAddBackslashA(LPSTR path, size_t size);
HRESULT PathCchAddBackslashW(LPWSTR path, size_t size);
HRESULT PathCchAddBackslashExA(LPSTR path, size_t size, LPSTR* end, size_t* remaining);
HRESULT PathCchAddBackslashExW(LPWSTR path, size_t size, LPWSTR* end, size_t* remaining);
HRESULT PathCchAddSlashA(LPSTR path, size_t size);
HRESULT PathCchAddSlashW(LPWSTR path, size_t size);
HRESULT PathCchAddSlashExA(LPSTR path, size_t size, LPSTR* end, size_t* remaining);
HRESULT PathCchAddSlashExW(LPWSTR path, size_t size, LPWSTR* end, size_t* remaining);
HRESULT PathCchAddSeparatorA(LPSTR path, size_t size);
HRESULT PathCchAddSeparatorW(LPWSTR path, size_t size);
HRESULT PathCchAddSeparatorExA(LPSTR path, size_t size, LPSTR* end, size_t* remaining);
HRESULT PathCchAddSeparatorExW(LPWSTR path, size_t size, LPWSTR* end, size_t* remaining);

// Appends the extension (with a "." before it when it has none) unless the file name already
// has one.
HRESULT PathCchAddExtensionA(LPSTR path, size_t size, LPCSTR extension);
HRESULT UnixPathCchAddExtensionA(LPSTR path, size_t size, LPCSTR extension);
HRESULT NativePathCchAddExtensionA(LPSTR path, size_t size, LPCSTR extension);

// The "." of the file name's extension.
HRESULT PathCchFindExtensionA(LPCSTR path, size_t size, LPCSTR* extension);

// Appends more with exactly one separator between.
HRESULT PathCchAppendA(LPSTR path, size_t size, LPCSTR more);
HRESULT UnixPathCchAppendA(LPSTR path, size_t size, LPCSTR more);
HRESULT NativePathCchAppendA(LPSTR path, size_t size, LPCSTR more);

// A new buffer (HeapFree it) with path and more joined; a more that begins with the separator
// is rooted: it keeps path's drive when path has one, else it stands alone.
HRESULT PathAllocCombineA(LPCSTR path, LPCSTR more, ULONG flags, LPSTR* result);
HRESULT UnixPathAllocCombineA(LPCSTR path, LPCSTR more, ULONG flags, LPSTR* result);
HRESULT NativePathAllocCombineA(LPCSTR path, LPCSTR more, ULONG flags, LPSTR* result);

// 1 when the path begins with two backslashes (server set behind them), else 0.
BOOL PathIsUNCExA(LPCSTR path, LPCSTR* server);
BOOL PathIsUNCExW(LPCWSTR path, LPCWSTR* server);

// Removes a "\\?\" before a drive path.
HRESULT PathCchStripPrefixA(LPSTR path, size_t size);
HRESULT PathCchStripPrefixW(LPWSTR path, size_t size);

inline constexpr unsigned long PATH_STYLE_WINDOWS = 0x1;
inline constexpr unsigned long PATH_STYLE_UNIX = 0x2;
HRESULT PathCchConvertStyleA(LPSTR path, size_t size, unsigned long style);
HRESULT PathCchConvertStyleW(LPWSTR path, size_t size, unsigned long style);

inline constexpr unsigned long PATH_SHARED_LIB_EXT_WITH_DOT = 0x1;
inline constexpr unsigned long PATH_SHARED_LIB_EXT_APPLE_SO = 0x2;
inline constexpr unsigned long PATH_SHARED_LIB_EXT_EXPLICIT = 0x80000000;
inline constexpr unsigned long PATH_SHARED_LIB_EXT_EXPLICIT_DLL = 0x80000001;
inline constexpr unsigned long PATH_SHARED_LIB_EXT_EXPLICIT_SO = 0x80000002;
inline constexpr unsigned long PATH_SHARED_LIB_EXT_EXPLICIT_DYLIB = 0x80000003;
inline constexpr unsigned long PATH_SHARED_LIB_EXT_EXPLICIT_WITH_DOT = 0x4;
// "dylib", or "so" with PATH_SHARED_LIB_EXT_APPLE_SO, with a leading dot for bit 0; with bit 31
// set the explicit kind named by the low two bits ("dll", "so", "dylib"), with a leading dot for
// bit 2 (the low bits are the kind's). Null for an unknown explicit kind.
LPCSTR PathGetSharedLibraryExtensionA(unsigned long flags);
LPCWSTR PathGetSharedLibraryExtensionW(unsigned long flags);

// Not offered: S_FALSE.
HRESULT PathCchRemoveBackslashA(LPSTR path, size_t size);
HRESULT PathCchRemoveBackslashW(LPWSTR path, size_t size);
HRESULT PathCchCanonicalizeA(LPSTR out, size_t size, LPCSTR path);
HRESULT PathCchCanonicalizeW(LPWSTR out, size_t size, LPCWSTR path);
HRESULT PathCchCombineA(LPSTR out, size_t size, LPCSTR path, LPCSTR more);
HRESULT PathCchCombineW(LPWSTR out, size_t size, LPCWSTR path, LPCWSTR more);
HRESULT PathCchRemoveExtensionA(LPSTR path, size_t size);
HRESULT PathCchRemoveExtensionW(LPWSTR path, size_t size);
HRESULT PathCchRemoveFileSpecA(LPSTR path, size_t size);
HRESULT PathCchRemoveFileSpecW(LPWSTR path, size_t size);
HRESULT PathCchFindExtensionW(LPCWSTR path, size_t size, LPCWSTR* extension);
HRESULT PathAllocCombineW(LPCWSTR path, LPCWSTR more, ULONG flags, LPWSTR* result);
HRESULT UnixPathAllocCombineW(LPCWSTR path, LPCWSTR more, ULONG flags, LPWSTR* result);
HRESULT NativePathAllocCombineW(LPCWSTR path, LPCWSTR more, ULONG flags, LPWSTR* result);
HRESULT PathCchAddExtensionW(LPWSTR path, size_t size, LPCWSTR extension);
HRESULT UnixPathCchAddExtensionW(LPWSTR path, size_t size, LPCWSTR extension);
HRESULT NativePathCchAddExtensionW(LPWSTR path, size_t size, LPCWSTR extension);
HRESULT PathCchAppendW(LPWSTR path, size_t size, LPCWSTR more);
HRESULT UnixPathCchAppendW(LPWSTR path, size_t size, LPCWSTR more);
HRESULT NativePathCchAppendW(LPWSTR path, size_t size, LPCWSTR more);
