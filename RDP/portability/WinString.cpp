#include "RDP/portability/WinString.h"
#include "RDP/portability/WinLog.h"

#include <unicode/uchar.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

int memmove_s(void* destination, size_t destinationSize, const void* source, size_t count)
{
    if (count > destinationSize) return -1;
    if (count) std::memmove(destination, source, count);
    return 0;
}

int wmemmove_s(WCHAR* destination, size_t destinationUnits, const WCHAR* source, size_t count)
{
    if (count > destinationUnits) return -1;
    if (count) std::memmove(destination, source, count * sizeof(WCHAR));
    return 0;
}

char* _strdup(const char* text)
{
    if (!text) return nullptr;
    char* copy = strdup(text);
    if (!copy) wpl_log("hrdp.portability", kYLogLevelDebug, "%s: %s", "strdup", std::strerror(errno));
    return copy;
}

WCHAR* _wcsdup(const WCHAR* text)
{
    if (!text) return nullptr;
    size_t bytes = (_wcslen(text) + 1) * sizeof(WCHAR);
    auto* copy = static_cast<WCHAR*>(std::malloc(bytes));
    if (!copy) {
        wpl_log("hrdp.portability", kYLogLevelDebug, "%s: %s", "wcsdup", std::strerror(errno));
        return nullptr;
    }
    std::memcpy(copy, text, bytes);
    return copy;
}

int _stricmp(const char* a, const char* b) { return strcasecmp(a, b); }
int _strnicmp(const char* a, const char* b, size_t count) { return strncasecmp(a, b, count); }

int lstrcmpA(LPCSTR a, LPCSTR b) { return std::strcmp(a, b); }

int lstrcmpW(LPCWSTR a, LPCWSTR b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return int(uint32_t(*a) - uint32_t(*b));
}

int _wcscmp(const WCHAR* a, const WCHAR* b) { return lstrcmpW(a, b); }
int lstrlenA(LPCSTR text) { return text ? int(std::strlen(text)) : 0; }
int lstrlenW(LPCWSTR text) { return text ? int(_wcslen(text)) : 0; }

size_t _wcslen(const WCHAR* text)
{
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

WCHAR* _wcschr(const WCHAR* text, WCHAR unit)
{
    for (;; ++text) {
        if (*text == unit) return const_cast<WCHAR*>(text);
        if (!*text) return nullptr;
    }
}

char* strtok_s(char* text, const char* delimiters, char** context) { return strtok_r(text, delimiters, context); }

WCHAR* wcstok_s(WCHAR* text, const WCHAR* delimiters, WCHAR** context)
{
    if (!text) text = *context;
    if (!text) return nullptr;
    while (*text && _wcschr(delimiters, *text) && *text) ++text;
    if (!*text) {
        *context = text;
        return nullptr;
    }
    WCHAR* token = text;
    while (*text && !_wcschr(delimiters, *text)) ++text;
    if (*text) *text++ = 0;
    *context = text;
    return token;
}

namespace {

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

void unimplemented(const char* name) { wpl_log("hrdp.portability", kYLogLevelDebug, "%s unimplemented!\n", name); }

} // namespace

LPSTR CharUpperA(LPSTR text)
{
    if (!text || !*text) return nullptr;
    for (char* p = text; *p; ++p) *p = asciiUpper(*p);
    return text;
}

LPSTR CharLowerA(LPSTR text)
{
    if (!text || !*text) return nullptr;
    for (char* p = text; *p; ++p) *p = asciiLower(*p);
    return text;
}

DWORD CharUpperBuffA(LPSTR buffer, DWORD length)
{
    for (DWORD i = 0; i < length; ++i) buffer[i] = asciiUpper(buffer[i]);
    return length;
}

DWORD CharLowerBuffA(LPSTR buffer, DWORD length)
{
    for (DWORD i = 0; i < length; ++i) buffer[i] = asciiLower(buffer[i]);
    return length;
}

DWORD CharUpperBuffW(LPWSTR buffer, DWORD units)
{
    for (DWORD i = 0; i < units; ++i) {
        UChar32 mapped = u_toupper(buffer[i]);
        if (mapped != buffer[i] && mapped <= 0xFFFF) buffer[i] = WCHAR(mapped);
    }
    return units;
}

DWORD CharLowerBuffW(LPWSTR buffer, DWORD units)
{
    for (DWORD i = 0; i < units; ++i) {
        UChar32 mapped = u_tolower(buffer[i]);
        if (mapped != buffer[i] && mapped <= 0xFFFF) buffer[i] = WCHAR(mapped);
    }
    return units;
}

BOOL IsCharAlphaA(CHAR c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
BOOL IsCharAlphaNumericA(CHAR c) { return IsCharAlphaA(c) || (c >= '0' && c <= '9'); }
BOOL IsCharUpperA(CHAR c) { return c >= 'A' && c <= 'Z'; }
BOOL IsCharLowerA(CHAR c) { return c >= 'a' && c <= 'z'; }

LPWSTR CharUpperW(LPWSTR)
{
    unimplemented("CharUpperW");
    return nullptr;
}
LPWSTR CharLowerW(LPWSTR)
{
    unimplemented("CharLowerW");
    return nullptr;
}
BOOL IsCharAlphaW(WCHAR)
{
    unimplemented("IsCharAlphaW");
    return 0;
}
BOOL IsCharAlphaNumericW(WCHAR)
{
    unimplemented("IsCharAlphaNumericW");
    return 0;
}
BOOL IsCharUpperW(WCHAR)
{
    unimplemented("IsCharUpperW");
    return 0;
}
BOOL IsCharLowerW(WCHAR)
{
    unimplemented("IsCharLowerW");
    return 0;
}

int _itoa_s(int value, char* buffer, size_t size, int)
{
    char text[16];
    int length = std::snprintf(text, sizeof text, "%d", value);
    if (!buffer || size < size_t(length) + 1) return -1;
    std::memcpy(buffer, text, size_t(length) + 1);
    return 0;
}

namespace {

template <class Char> size_t textLength(const Char* text)
{
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

template <class Char> DWORD makeSpn(const Char* serviceClass, const Char* serviceName, DWORD* length, Char* buffer)
{
    if (!serviceClass || !serviceName || !length) return ERROR_INVALID_PARAMETER;
    size_t classLength = textLength(serviceClass);
    size_t nameLength = textLength(serviceName);
    size_t needed = classLength + nameLength + 2;
    if (*length && !buffer) return ERROR_INVALID_PARAMETER;
    if (*length == 0 || *length < needed) {
        *length = DWORD(needed);
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memcpy(buffer, serviceClass, classLength * sizeof(Char));
    buffer[classLength] = Char('/');
    std::memcpy(buffer + classLength + 1, serviceName, nameLength * sizeof(Char));
    buffer[needed - 1] = 0;
    return ERROR_SUCCESS;
}

} // namespace

DWORD DsMakeSpnA(LPCSTR serviceClass, LPCSTR serviceName, LPCSTR, USHORT, LPCSTR, DWORD* length, LPSTR buffer)
{
    return makeSpn(serviceClass, serviceName, length, buffer);
}

DWORD DsMakeSpnW(LPCWSTR serviceClass, LPCWSTR serviceName, LPCWSTR, USHORT, LPCWSTR, DWORD* length, LPWSTR buffer)
{
    return makeSpn(serviceClass, serviceName, length, buffer);
}

DWORD DsCrackSpnA(LPCSTR, DWORD*, LPSTR, DWORD*, LPSTR, DWORD*, LPSTR, USHORT*) { return ERROR_CALL_NOT_IMPLEMENTED; }
DWORD DsCrackSpnW(LPCWSTR, DWORD*, LPWSTR, DWORD*, LPWSTR, DWORD*, LPWSTR, USHORT*)
{
    return ERROR_CALL_NOT_IMPLEMENTED;
}
