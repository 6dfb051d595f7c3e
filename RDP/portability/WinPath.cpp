/*
 * Edits and queries path strings by plain character work, without looking at the file system.
 * Shared helpers hold the logic, and the exported functions bind them to a character type and to a
 * backslash or a slash. Helpers that lengthen a path in place compare the grown length with size
 * before the first write, so a refused call leaves the path as it was. The combining functions
 * instead hand out a new heap buffer that the caller owns. Texts must be null-terminated, since
 * their lengths are found by scanning.
 */
#include "RDP/portability/WinPath.h"

#include "RDP/portability/WinHeap.h"
#include "RDP/portability/WinString.h"

#include <cstring>

namespace {

template <class Char> size_t length(const Char* text)
{
    size_t n = 0;
    while (text[n]) ++n;
    return n;
}

// Gives null when c does not occur, so a caller has to check before stepping past the result.
template <class Char> const Char* lastOf(const Char* text, Char c)
{
    const Char* found = nullptr;
    for (; *text; ++text)
        if (*text == c) found = text;
    return found;
}

// An empty path is accepted and becomes the separator alone. Just the given separator counts as
// already present; the other kind of slash at the end does not stop the addition.
template <class Char> HRESULT addSeparator(Char* path, size_t size, Char separator)
{
    if (!path) return S_FALSE;
    size_t n = length(path);
    if (n > 0 && path[n - 1] == separator) return S_FALSE;
    // The result takes n + 2 characters with its terminator: "a" can grow in a size of 3 but not
    // in 2.
    if (n + 1 >= size) return S_FALSE;
    path[n] = separator;
    path[n + 1] = 0;
    return S_OK;
}

HRESULT addExtension(char* path, size_t size, const char* extension, char separator)
{
    if (!path || !extension || !*extension) return S_FALSE;
    // The dot is looked for only behind the last separator, so "dir.d/file" still gets an
    // extension while "dir/file.c" is refused.
    const char* fileName = lastOf(path, separator);
    fileName = fileName ? fileName + 1 : path;
    if (std::strchr(fileName, '.')) return S_FALSE;
    size_t n = length(path);
    bool dotted = extension[0] == '.';
    // This length leaves out the terminator, hence the >= below: "dir/file" with "txt" gives 8 + 1
    // + 3 = 12 and needs a size of at least 13.
    size_t grown = n + (dotted ? 0 : 1) + length(extension);
    if (grown >= size) return S_FALSE;
    char* end = path + n;
    if (!dotted) *end++ = '.';
    std::memcpy(end, extension, length(extension) + 1);
    return S_OK;
}

HRESULT append(char* path, size_t size, const char* more, char separator)
{
    if (!path || !more) return S_FALSE;
    size_t pathLength = length(path);
    size_t moreLength = length(more);
    bool pathEnds = pathLength > 0 && path[pathLength - 1] == separator;
    bool moreBegins = more[0] == separator;
    // Both sides bring a separator, so the one in more is skipped. From more + 1 on, moreLength
    // characters are the rest of the text plus its terminator.
    if (pathEnds && moreBegins) {
        if (pathLength + moreLength - 1 >= size) return S_FALSE;
        std::memcpy(path + pathLength, more + 1, moreLength);
    } else if (pathEnds || moreBegins) {
        // One side has the separator, so joining the texts as they are is enough; the + 1 carries
        // the terminator over.
        if (pathLength + moreLength >= size) return S_FALSE;
        std::memcpy(path + pathLength, more, moreLength + 1);
    } else {
        // Neither side has a separator. An empty path also lands here, so "" with "b" becomes "/b"
        // in the Unix form, which is a rooted path.
        if (pathLength + moreLength + 1 >= size) return S_FALSE;
        path[pathLength] = separator;
        std::memcpy(path + pathLength + 1, more, moreLength + 1);
    }
    return S_OK;
}

bool hasDrive(const char* path, char separator)
{
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // The && chain stops at the first mismatch, so a path shorter than three characters is not
    // read past its terminator. "C:x" does not count, because a separator must follow the colon.
    return letter(path[0]) && path[1] == ':' && path[2] == separator;
}

// A heap copy of the parts, joined.
HRESULT combineInto(LPSTR* result, const char* first, size_t firstLength, const char* middle, const char* last)
{
    size_t middleLength = length(middle);
    size_t lastLength = length(last);
    // The three copies bring no terminator; the extra byte, zeroed by HEAP_ZERO_MEMORY, is the
    // one. Taking firstLength from the caller allows just the start of first to be used.
    auto* buffer = static_cast<char*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, firstLength + middleLength + lastLength + 1));
    if (!buffer) return S_FALSE;
    std::memcpy(buffer, first, firstLength);
    std::memcpy(buffer + firstLength, middle, middleLength);
    std::memcpy(buffer + firstLength + middleLength, last, lastLength);
    *result = buffer;
    return S_OK;
}

// Sets *result only once the new buffer is filled, so a refused or failed call leaves it
// untouched.
HRESULT allocCombine(LPCSTR path, LPCSTR more, LPSTR* result, char separator)
{
    if (!path || !more || !result) return S_FALSE;
    const char separatorText[2] = {separator, 0};
    if (more[0] != separator) {
        size_t n = length(path);
        bool ends = n > 0 && path[n - 1] == separator;
        return combineInto(result, path, n, ends ? "" : separatorText, more);
    }
    // Two characters keep the drive letter and colon, and more supplies the separator: "C:\x" with
    // "\y" gives "C:\y".
    if (hasDrive(path, separator)) return combineInto(result, path, 2, "", more);
    // A rooted more with no drive to keep stands for itself.
    return combineInto(result, "", 0, "", more);
}

// The server pointer is optional. It is written only on a match and points into path, so it lives
// no longer than path does.
template <class Char> BOOL isUNC(const Char* path, const Char** server)
{
    if (!path || path[0] != Char('\\') || path[1] != Char('\\')) return FALSE;
    if (server) *server = path + 2;
    return TRUE;
}

template <class Char> HRESULT stripPrefix(Char* path, size_t size)
{
    // The test below reads indexes 0 to 6, so size has to be at least 7.
    if (!path || size <= 6) return S_FALSE;
    auto letter = [](Char c) { return (c >= Char('A') && c <= Char('Z')) || (c >= Char('a') && c <= Char('z')); };
    if (!(path[0] == Char('\\') && path[1] == Char('\\') && path[2] == Char('?') && path[3] == Char('\\') &&
          letter(path[4]) && path[5] == Char(':') && path[6] == Char('\\')))
        return S_FALSE;
    // Source and target overlap, which memmove allows. The count comes from size and not from the
    // text's length, so size must not exceed the real buffer. For "\\?\C:\dir" with size 11, 7
    // characters move: "C:\dir" and its terminator.
    std::memmove(path, path + 4, (size - 4) * sizeof(Char));
    return S_OK;
}

template <class Char> HRESULT convertStyle(Char* path, size_t size, unsigned long style)
{
    if (!path) return S_FALSE;
    Char from, to;
    // With both style bits set, the Windows style wins.
    if (style & PATH_STYLE_WINDOWS) {
        from = Char('/');
        to = Char('\\');
    } else if (style & PATH_STYLE_UNIX) {
        from = Char('\\');
        to = Char('/');
    } else {
        return S_FALSE;
    }
    // Stops at size or at the terminator, whichever comes first: size 3 turns "a/b/c" into
    // "a\b/c". S_OK means that the style was known, even if no character changed.
    for (size_t i = 0; i < size && path[i]; ++i)
        if (path[i] == from) path[i] = to;
    return S_OK;
}

// Index into the extension texts: 0 dll, 1 so, 2 dylib; -1 unknown.
int sharedLibraryKind(unsigned long flags)
{
    if (flags & PATH_SHARED_LIB_EXT_EXPLICIT) {
        // The low two bits form a number here, not separate flags: 0x80000003 is dylib, and 0
        // names no kind.
        switch (flags & 0x3) {
        case 1: return 0;
        case 2: return 1;
        case 3: return 2;
        default: return -1;
        }
    }
    return (flags & PATH_SHARED_LIB_EXT_APPLE_SO) ? 1 : 2;
}

// An explicit kind uses the low bits for itself, so its dot has a bit of its own.
bool sharedLibraryDotted(unsigned long flags)
{
    // 0x80000001 is "dll" without a dot although its bit 0 is set, while 0x80000006 is ".so".
    if (flags & PATH_SHARED_LIB_EXT_EXPLICIT) return flags & PATH_SHARED_LIB_EXT_EXPLICIT_WITH_DOT;
    return flags & PATH_SHARED_LIB_EXT_WITH_DOT;
}

} // namespace

HRESULT PathCchAddBackslashA(LPSTR path, size_t size) { return addSeparator(path, size, '\\'); }
HRESULT PathCchAddBackslashW(LPWSTR path, size_t size) { return addSeparator(path, size, u'\\'); }
HRESULT PathCchAddBackslashExA(LPSTR path, size_t size, LPSTR*, size_t*) { return addSeparator(path, size, '\\'); }
HRESULT PathCchAddBackslashExW(LPWSTR path, size_t size, LPWSTR*, size_t*) { return addSeparator(path, size, u'\\'); }
HRESULT PathCchAddSlashA(LPSTR path, size_t size) { return addSeparator(path, size, '/'); }
HRESULT PathCchAddSlashW(LPWSTR path, size_t size) { return addSeparator(path, size, u'/'); }
HRESULT PathCchAddSlashExA(LPSTR path, size_t size, LPSTR*, size_t*) { return addSeparator(path, size, '/'); }
HRESULT PathCchAddSlashExW(LPWSTR path, size_t size, LPWSTR*, size_t*) { return addSeparator(path, size, u'/'); }
// The separator forms act like the slash forms here, not like the backslash ones.
HRESULT PathCchAddSeparatorA(LPSTR path, size_t size) { return addSeparator(path, size, '/'); }
HRESULT PathCchAddSeparatorW(LPWSTR path, size_t size) { return addSeparator(path, size, u'/'); }
HRESULT PathCchAddSeparatorExA(LPSTR path, size_t size, LPSTR*, size_t*) { return addSeparator(path, size, '/'); }
HRESULT PathCchAddSeparatorExW(LPWSTR path, size_t size, LPWSTR*, size_t*) { return addSeparator(path, size, u'/'); }

// In this flavour only a backslash ends a directory, so the dot in "dir.d/file" counts as the file
// name's and nothing is added.
HRESULT PathCchAddExtensionA(LPSTR path, size_t size, LPCSTR extension) { return addExtension(path, size, extension, '\\'); }
HRESULT UnixPathCchAddExtensionA(LPSTR path, size_t size, LPCSTR extension) { return addExtension(path, size, extension, '/'); }
HRESULT NativePathCchAddExtensionA(LPSTR path, size_t size, LPCSTR extension) { return addExtension(path, size, extension, '/'); }

// Searches from the end, so "name.tar.gz" gives ".gz". On success *extension points into path
// itself; otherwise it is not written.
HRESULT PathCchFindExtensionA(LPCSTR path, size_t size, LPCSTR* extension)
{
    if (!path || !extension || size == 0 || !*path) return S_FALSE;
    size_t end = 0;
    while (end < size && path[end]) ++end;
    // The index drops after the comparison, so i runs from end - 1 down to 1. Index 0 is not
    // examined, which leaves ".profile" without an extension.
    for (size_t i = end; i-- > 1;) {
        char c = path[i];
        // Reaching one of these before a dot means the file name has none; a dot further left, as
        // in "dir.d/name", belongs to a directory. Both slashes count, unlike in addExtension.
        if (c == '/' || c == ':' || c == '\\') return S_FALSE;
        if (c == '.') {
            *extension = path + i;
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT PathCchAppendA(LPSTR path, size_t size, LPCSTR more) { return append(path, size, more, '\\'); }
HRESULT UnixPathCchAppendA(LPSTR path, size_t size, LPCSTR more) { return append(path, size, more, '/'); }
HRESULT NativePathCchAppendA(LPSTR path, size_t size, LPCSTR more) { return append(path, size, more, '/'); }

HRESULT PathAllocCombineA(LPCSTR path, LPCSTR more, ULONG, LPSTR* result) { return allocCombine(path, more, result, '\\'); }
HRESULT UnixPathAllocCombineA(LPCSTR path, LPCSTR more, ULONG, LPSTR* result) { return allocCombine(path, more, result, '/'); }
HRESULT NativePathAllocCombineA(LPCSTR path, LPCSTR more, ULONG, LPSTR* result) { return allocCombine(path, more, result, '/'); }

BOOL PathIsUNCExA(LPCSTR path, LPCSTR* server) { return isUNC(path, server); }
BOOL PathIsUNCExW(LPCWSTR path, LPCWSTR* server) { return isUNC(path, server); }

HRESULT PathCchStripPrefixA(LPSTR path, size_t size) { return stripPrefix(path, size); }
HRESULT PathCchStripPrefixW(LPWSTR path, size_t size) { return stripPrefix(path, size); }

HRESULT PathCchConvertStyleA(LPSTR path, size_t size, unsigned long style) { return convertStyle(path, size, style); }
HRESULT PathCchConvertStyleW(LPWSTR path, size_t size, unsigned long style) { return convertStyle(path, size, style); }

// Returns a static text, which the caller must not free or change.
LPCSTR PathGetSharedLibraryExtensionA(unsigned long flags)
{
    static const char* const plain[] = {"dll", "so", "dylib"};
    static const char* const dotted[] = {".dll", ".so", ".dylib"};
    int kind = sharedLibraryKind(flags);
    if (kind < 0) return nullptr;
    return sharedLibraryDotted(flags) ? dotted[kind] : plain[kind];
}

LPCWSTR PathGetSharedLibraryExtensionW(unsigned long flags)
{
    static const WCHAR* const plain[] = {u"dll", u"so", u"dylib"};
    static const WCHAR* const dotted[] = {u".dll", u".so", u".dylib"};
    int kind = sharedLibraryKind(flags);
    if (kind < 0) return nullptr;
    return sharedLibraryDotted(flags) ? dotted[kind] : plain[kind];
}

HRESULT PathCchRemoveBackslashA(LPSTR, size_t) { return S_FALSE; }
HRESULT PathCchRemoveBackslashW(LPWSTR, size_t) { return S_FALSE; }
HRESULT PathCchCanonicalizeA(LPSTR, size_t, LPCSTR) { return S_FALSE; }
HRESULT PathCchCanonicalizeW(LPWSTR, size_t, LPCWSTR) { return S_FALSE; }
HRESULT PathCchCombineA(LPSTR, size_t, LPCSTR, LPCSTR) { return S_FALSE; }
HRESULT PathCchCombineW(LPWSTR, size_t, LPCWSTR, LPCWSTR) { return S_FALSE; }
HRESULT PathCchRemoveExtensionA(LPSTR, size_t) { return S_FALSE; }
HRESULT PathCchRemoveExtensionW(LPWSTR, size_t) { return S_FALSE; }
HRESULT PathCchRemoveFileSpecA(LPSTR, size_t) { return S_FALSE; }
HRESULT PathCchRemoveFileSpecW(LPWSTR, size_t) { return S_FALSE; }
HRESULT PathCchFindExtensionW(LPCWSTR, size_t, LPCWSTR*) { return S_FALSE; }
HRESULT PathAllocCombineW(LPCWSTR, LPCWSTR, ULONG, LPWSTR*) { return S_FALSE; }
HRESULT UnixPathAllocCombineW(LPCWSTR, LPCWSTR, ULONG, LPWSTR*) { return S_FALSE; }
HRESULT NativePathAllocCombineW(LPCWSTR, LPCWSTR, ULONG, LPWSTR*) { return S_FALSE; }
HRESULT PathCchAddExtensionW(LPWSTR, size_t, LPCWSTR) { return S_FALSE; }
HRESULT UnixPathCchAddExtensionW(LPWSTR, size_t, LPCWSTR) { return S_FALSE; }
HRESULT NativePathCchAddExtensionW(LPWSTR, size_t, LPCWSTR) { return S_FALSE; }
HRESULT PathCchAppendW(LPWSTR, size_t, LPCWSTR) { return S_FALSE; }
HRESULT UnixPathCchAppendW(LPWSTR, size_t, LPCWSTR) { return S_FALSE; }
HRESULT NativePathCchAppendW(LPWSTR, size_t, LPCWSTR) { return S_FALSE; }
