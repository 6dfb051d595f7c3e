#pragma once
// The Windows-style string functions of the RDP stack: bounded moves, duplicates, comparison,
// tokenising, functions on 16-bit wide strings (never the platform's 32-bit wchar_t), ASCII case
// mapping and classification, integer formatting and service principal names.

#include "RDP/portability/WinError.h"
#include "RDP/portability/WinTypes.h"

#include <cstddef>

// -1 when count exceeds the destination's size; else the bytes (units) are moved and 0.
int memmove_s(void* destination, size_t destinationSize, const void* source, size_t count);
int wmemmove_s(WCHAR* destination, size_t destinationUnits, const WCHAR* source, size_t count);

// Copies for free(); null for null (and, with a line on standard error, when memory runs out).
char* _strdup(const char* text);
WCHAR* _wcsdup(const WCHAR* text);

// ASCII case-insensitive comparison.
int _stricmp(const char* a, const char* b);
int _strnicmp(const char* a, const char* b, size_t count);

int lstrcmpA(LPCSTR a, LPCSTR b);
// The difference of the first differing units as an unsigned subtraction; 0 when equal.
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int _wcscmp(const WCHAR* a, const WCHAR* b);
int lstrlenA(LPCSTR text);
int lstrlenW(LPCWSTR text); // 0 for null
size_t _wcslen(const WCHAR* text);
// The first position of the unit (the terminator for 0), or null.
WCHAR* _wcschr(const WCHAR* text, WCHAR unit);

char* strtok_s(char* text, const char* delimiters, char** context);
WCHAR* wcstok_s(WCHAR* text, const WCHAR* delimiters, WCHAR** context);

// ASCII case mapping in place; the whole-string forms give null for an empty string.
LPSTR CharUpperA(LPSTR text);
LPSTR CharLowerA(LPSTR text);
DWORD CharUpperBuffA(LPSTR buffer, DWORD length);
DWORD CharLowerBuffA(LPSTR buffer, DWORD length);
// Each unit through the single-character Unicode case mapping.
DWORD CharUpperBuffW(LPWSTR buffer, DWORD units);
DWORD CharLowerBuffW(LPWSTR buffer, DWORD units);

BOOL IsCharAlphaA(CHAR c);
BOOL IsCharAlphaNumericA(CHAR c);
BOOL IsCharUpperA(CHAR c);
BOOL IsCharLowerA(CHAR c);
// Not offered: each writes "<name> unimplemented!" to standard error and gives 0.
LPWSTR CharUpperW(LPWSTR text);
LPWSTR CharLowerW(LPWSTR text);
BOOL IsCharAlphaW(WCHAR c);
BOOL IsCharAlphaNumericW(WCHAR c);
BOOL IsCharUpperW(WCHAR c);
BOOL IsCharLowerW(WCHAR c);

// The decimal text of value (the radix is not used); -1 when it does not fit size.
int _itoa_s(int value, char* buffer, size_t size, int radix);

// "class/name" into buffer: 0, 87 for a null buffer with a length, or 111 with *length set to
// the size needed (terminator included). Instance name, port and referrer are not used.
DWORD DsMakeSpnA(LPCSTR serviceClass, LPCSTR serviceName, LPCSTR instanceName, USHORT instancePort,
                 LPCSTR referrer, DWORD* length, LPSTR buffer);
DWORD DsMakeSpnW(LPCWSTR serviceClass, LPCWSTR serviceName, LPCWSTR instanceName, USHORT instancePort,
                 LPCWSTR referrer, DWORD* length, LPWSTR buffer);
// Not offered: 120.
DWORD DsCrackSpnA(LPCSTR spn, DWORD* serviceClassLength, LPSTR serviceClass, DWORD* serviceNameLength,
                  LPSTR serviceName, DWORD* instanceNameLength, LPSTR instanceName, USHORT* instancePort);
DWORD DsCrackSpnW(LPCWSTR spn, DWORD* serviceClassLength, LPWSTR serviceClass, DWORD* serviceNameLength,
                  LPWSTR serviceName, DWORD* instanceNameLength, LPWSTR instanceName, USHORT* instancePort);
