#pragma once
// UTF-8 <-> UTF-16 conversion with the Windows names and result conventions. Conversions are
// strict: they stop at the first ill-formed or truncated sequence, or before a character that
// does not fit, and report the units (or bytes) produced before that point. A source length of -1
// means the whole zero-terminated string, terminator included. The code page and flags are
// accepted and not used: every caller passes UTF-8 (65001).

#include "RDP/portability/WinTypes.h"

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength, LPWSTR destination,
                        int destinationUnits);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceUnits, LPSTR destination,
                        int destinationBytes, LPCSTR defaultChar, LPBOOL usedDefault);

// The allocating forms. With a destination count of 0 a buffer of the needed size is allocated
// into *destination (ConvertFromUnicode adds one zero byte, so the text is always terminated);
// the caller frees it with free(). The result is the count written, or 0 when the source is
// ill-formed or truncated (then nothing is allocated) or does not fit a caller's buffer.
int ConvertToUnicode(UINT codePage, DWORD flags, LPCSTR source, int sourceLength, LPWSTR* destination,
                     int destinationUnits);
int ConvertFromUnicode(UINT codePage, DWORD flags, LPCWSTR source, int sourceUnits, LPSTR* destination,
                       int destinationBytes, LPCSTR defaultChar, LPBOOL usedDefault);
