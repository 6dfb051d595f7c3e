/*
 * Matches file names against Windows-style patterns and finds the wildcards inside a pattern.
 * FilePatternMatchA settles null arguments, the match-all patterns and the DOS specials first, so
 * the glob matcher sees only stars, question marks and literal characters.
 */
#include "RDP/portability/WinFilePattern.h"
#include "RDP/portability/WinLog.h"

#include <cstdio>
#include <cstring>

namespace {

char foldCase(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool isDosSpecial(const char* p) { return p[0] == '~' && (p[1] == '?' || p[1] == '.' || p[1] == '*'); }

// Whole-name glob match with backtracking to the last star (linear in practice, never recursive).
bool globMatch(const char* name, const char* pattern)
{
    // The last star seen, and the place in the name where the text after that star is being tried.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*name) {
        if (*pattern == '*') {
            star = pattern++;
            resume = name;
        } else if (*pattern == '?' || (*pattern && foldCase(*pattern) == foldCase(*name))) {
            ++pattern;
            ++name;
        } else if (star) {
            // The star takes one more character and the rest is tried again: "abcb" against "a*b"
            // fails at "c" after the first "b", then matches at the last "b".
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*') ++pattern;
    return *pattern == 0;
}

} // namespace

LPSTR FilePatternFindNextWildcardA(LPCSTR pattern, DWORD* flags)
{
    if (!pattern) return nullptr;
    const char* p = std::strpbrk(pattern, "*?~");
    if (!p) return nullptr;
    DWORD found = 0;
    switch (*p) {
    case '*': found = WILDCARD_STAR; break;
    case '?': found = WILDCARD_QM; break;
    default:
        if (p[1] == '?') found = WILDCARD_DOS_QM;
        else if (p[1] == '.') found = WILDCARD_DOS_DOT;
        else if (p[1] == '*') found = WILDCARD_DOS_STAR;
        else return nullptr;
        break;
    }
    // Written only when something was found; on null the caller's flags keep their old value.
    if (flags) *flags = found;
    return const_cast<LPSTR>(p);
}

BOOL FilePatternMatchA(LPCSTR name, LPCSTR pattern)
{
    if (!name || !pattern) return FALSE;
    // The matcher would demand a dot for "*.*", so "readme" needs this shortcut.
    if (std::strcmp(pattern, "*") == 0 || std::strcmp(pattern, "*.*") == 0) return TRUE;
    for (const char* p = pattern; *p; ++p) {
        if (isDosSpecial(p)) {
            wpl_log("hrdp.portability", kYLogLevelDebug, "warning: unimplemented '~' pattern match\n");
            return TRUE;
        }
    }
    return globMatch(name, pattern);
}
