#pragma once
// Windows file-name patterns: "*" matches any run of characters, "?" exactly one, over the whole
// name and ignoring ASCII case; "*.*" matches every name, with or without a dot. The DOS special
// characters "~?", "~." and "~*" are not interpreted: a pattern holding one matches every name,
// with a warning on standard error.

#include "RDP/portability/WinTypes.h"

inline constexpr DWORD WILDCARD_STAR = 0x1;
inline constexpr DWORD WILDCARD_QM = 0x2;
inline constexpr DWORD WILDCARD_DOS = 0x100;
inline constexpr DWORD WILDCARD_DOS_STAR = 0x110;
inline constexpr DWORD WILDCARD_DOS_QM = 0x120;
inline constexpr DWORD WILDCARD_DOS_DOT = 0x140;

// The first special character of the pattern ("*", "?", or a "~" that starts a DOS special) and
// its flags, or null; a "~" followed by anything else ends the search.
LPSTR FilePatternFindNextWildcardA(LPCSTR pattern, DWORD* flags);
BOOL FilePatternMatchA(LPCSTR name, LPCSTR pattern);
