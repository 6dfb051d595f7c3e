/*
 * Checks the path functions against literal results, largely through tables that pair a function
 * pointer and its inputs with the expected outcome. In-place functions run through onCopy, which
 * returns both the result code and the text left in the buffer, so a refusal is also checked for
 * leaving the text alone. Functions that allocate are called directly, and the test frees their
 * buffers.
 */
#include "RDP/portability/WinHeap.h"
#include "RDP/portability/WinPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Runs a helper on a copy of path in a buffer of size characters.
template <class F> std::pair<HRESULT, std::string> onCopy(const char* path, size_t size, F helper)
{
    // The real buffer has 64 characters whatever size the helper is told, so a case can state a
    // small size to probe a limit. The path itself must fit in 63 characters plus the terminator.
    char buffer[64] = {};
    std::strcpy(buffer, path);
    HRESULT result = helper(buffer, size);
    // The pair's string copies the buffer up to its first null, so the result outlives the local
    // array.
    return {result, buffer};
}

using Result = std::pair<HRESULT, std::string>;

} // namespace

TEST(WinPath, Appending)
{
    // The tight sizes bracket the limit: "a\b" has three characters, so size 3 is refused and 4 is
    // enough. When both sides have a separator one is dropped, and the limit is the same.
    struct Case {
        HRESULT (*append)(LPSTR, size_t, LPCSTR);
        const char* path;
        size_t size;
        const char* more;
        Result expected;
    } cases[] = {
        {PathCchAppendA, "a\\", 64, "\\b", {S_OK, "a\\b"}},
        {PathCchAppendA, "a", 64, "b", {S_OK, "a\\b"}},
        {PathCchAppendA, "a\\", 64, "b", {S_OK, "a\\b"}},
        {PathCchAppendA, "a", 64, "\\b", {S_OK, "a\\b"}},
        {PathCchAppendA, "a", 3, "b", {S_FALSE, "a"}},
        {PathCchAppendA, "a", 4, "b", {S_OK, "a\\b"}},
        {PathCchAppendA, "a\\", 3, "\\b", {S_FALSE, "a\\"}},
        {UnixPathCchAppendA, "dir", 64, "file", {S_OK, "dir/file"}},
        {UnixPathCchAppendA, "dir/", 64, "/file", {S_OK, "dir/file"}},
        {NativePathCchAppendA, "/", 64, "x", {S_OK, "/x"}},
    };
    for (const Case& c : cases) {
        // The lambda supplies the third argument, since onCopy calls its helper with just a buffer
        // and a size.
        auto got = onCopy(c.path, c.size, [&](LPSTR p, size_t n) { return c.append(p, n, c.more); });
        EXPECT_EQ(got, c.expected) << c.path << " + " << c.more << " in " << c.size;
    }
    EXPECT_EQ(PathCchAppendA(nullptr, 8, "x"), S_FALSE);
}

TEST(WinPath, SeparatorsAndExtensions)
{
    EXPECT_EQ(onCopy("a", 64, PathCchAddBackslashA), (Result{S_OK, "a\\"}));
    EXPECT_EQ(onCopy("a\\", 64, PathCchAddBackslashA), (Result{S_FALSE, "a\\"}));
    // Size 2 holds "a" and its terminator with no room to grow; size 3 in the next check is the
    // smallest that works.
    EXPECT_EQ(onCopy("a", 2, PathCchAddBackslashA), (Result{S_FALSE, "a"}));
    EXPECT_EQ(onCopy("a", 3, PathCchAddSlashA), (Result{S_OK, "a/"}));
    EXPECT_EQ(onCopy("a/", 64, PathCchAddSeparatorA), (Result{S_FALSE, "a/"}));
    WCHAR wide[8] = u"w";
    EXPECT_EQ(PathCchAddBackslashW(wide, 8), S_OK);
    EXPECT_EQ(std::u16string(wide), u"w\\");

    // "dir/file.txt" has 12 characters, so size 12 is refused and 13 succeeds. The "dir.d/file"
    // row shows that a dot in a directory name does not count as an extension.
    struct Case {
        HRESULT (*add)(LPSTR, size_t, LPCSTR);
        const char* path;
        size_t size;
        const char* extension;
        Result expected;
    } cases[] = {
        {UnixPathCchAddExtensionA, "dir/file", 64, "txt", {S_OK, "dir/file.txt"}},
        {UnixPathCchAddExtensionA, "dir/file", 64, ".txt", {S_OK, "dir/file.txt"}},
        {UnixPathCchAddExtensionA, "dir/file.c", 64, "txt", {S_FALSE, "dir/file.c"}},
        {UnixPathCchAddExtensionA, "dir.d/file", 64, "txt", {S_OK, "dir.d/file.txt"}},
        {UnixPathCchAddExtensionA, "file.c", 64, "txt", {S_FALSE, "file.c"}},
        {UnixPathCchAddExtensionA, "dir/file", 12, "txt", {S_FALSE, "dir/file"}},
        {UnixPathCchAddExtensionA, "dir/file", 13, "txt", {S_OK, "dir/file.txt"}},
        {PathCchAddExtensionA, "c:\\x\\file", 64, "doc", {S_OK, "c:\\x\\file.doc"}},
        {NativePathCchAddExtensionA, "/a/b", 64, "so", {S_OK, "/a/b.so"}},
    };
    for (const Case& c : cases) {
        auto got = onCopy(c.path, c.size, [&](LPSTR p, size_t n) { return c.add(p, n, c.extension); });
        EXPECT_EQ(got, c.expected) << c.path << " + " << c.extension;
    }

    // Has a dot in the directory and two in the file name, and only the last one may be found.
    const char* path = "dir.d/name.tar.gz";
    LPCSTR extension = nullptr;
    EXPECT_EQ(PathCchFindExtensionA(path, 64, &extension), S_OK);
    EXPECT_STREQ(extension, ".gz");
    EXPECT_EQ(PathCchFindExtensionA("dir.d/name", 64, &extension), S_FALSE);
    // A dot at the very start of the text is not taken as the start of an extension.
    EXPECT_EQ(PathCchFindExtensionA(".profile", 64, &extension), S_FALSE);
    EXPECT_EQ(PathCchFindExtensionA("", 64, &extension), S_FALSE);
}

TEST(WinPath, CombiningIntoNewBuffers)
{
    // A rooted more replaces everything but the drive, and stands alone when there is no drive.
    // The last row fixes the empty path's behaviour: the separator is still put in, giving "/a".
    struct Case {
        HRESULT (*combine)(LPCSTR, LPCSTR, ULONG, LPSTR*);
        const char* path;
        const char* more;
        const char* expected;
    } cases[] = {
        {PathAllocCombineA, "C:\\x", "\\y", "C:\\y"},
        {PathAllocCombineA, "C:\\x", "y", "C:\\x\\y"},
        {PathAllocCombineA, "C:\\x\\", "y", "C:\\x\\y"},
        {PathAllocCombineA, "x", "\\y", "\\y"},
        {UnixPathAllocCombineA, "/home", "user", "/home/user"},
        {UnixPathAllocCombineA, "/home/", "user", "/home/user"},
        {UnixPathAllocCombineA, "/home", "/etc", "/etc"},
        {NativePathAllocCombineA, "", "a", "/a"},
    };
    for (const Case& c : cases) {
        LPSTR result = nullptr;
        // The ASSERT forms end the test at once, so a failed call cannot lead to comparing or
        // freeing a null result.
        ASSERT_EQ(c.combine(c.path, c.more, 0, &result), S_OK) << c.path;
        ASSERT_NE(result, nullptr);
        EXPECT_STREQ(result, c.expected) << c.path << " + " << c.more;
        HeapFree(GetProcessHeap(), 0, result);
    }
    LPSTR result = nullptr;
    EXPECT_EQ(PathAllocCombineA(nullptr, "x", 0, &result), S_FALSE);
    EXPECT_EQ(result, nullptr);
}

TEST(WinPath, PrefixesStylesAndLibraryExtensions)
{
    LPCSTR server = nullptr;
    EXPECT_TRUE(PathIsUNCExA("\\\\srv\\share", &server));
    EXPECT_STREQ(server, "srv\\share");
    EXPECT_FALSE(PathIsUNCExA("\\srv", &server));
    LPCWSTR wideServer = nullptr;
    EXPECT_TRUE(PathIsUNCExW(u"\\\\s", &wideServer));

    // Size 11 is the text's 10 characters plus the terminator, the least that keeps the moved text
    // terminated.
    EXPECT_EQ(onCopy("\\\\?\\C:\\dir", 11, PathCchStripPrefixA), (Result{S_OK, "C:\\dir"}));
    EXPECT_EQ(onCopy("\\\\?\\UNC\\x", 10, PathCchStripPrefixA), (Result{S_FALSE, "\\\\?\\UNC\\x"}));
    // The text does have the prefix and a drive; the stated size of 6 alone causes the refusal.
    EXPECT_EQ(onCopy("\\\\?\\C:\\", 6, PathCchStripPrefixA), (Result{S_FALSE, "\\\\?\\C:\\"}));
    WCHAR wide[] = u"\\\\?\\D:\\w";
    EXPECT_EQ(PathCchStripPrefixW(wide, 9), S_OK);
    EXPECT_EQ(std::u16string(wide), u"D:\\w");

    // The style is captured by value because the returned lambda is used after the call to convert
    // has ended.
    auto convert = [](unsigned long style) {
        return [style](LPSTR p, size_t n) { return PathCchConvertStyleA(p, n, style); };
    };
    EXPECT_EQ(onCopy("a\\b\\c", 64, convert(PATH_STYLE_UNIX)), (Result{S_OK, "a/b/c"}));
    EXPECT_EQ(onCopy("a/b/c", 64, convert(PATH_STYLE_WINDOWS)), (Result{S_OK, "a\\b\\c"}));
    // Size 3 covers "a/b", so the second slash stays as it is.
    EXPECT_EQ(onCopy("a/b/c", 3, convert(PATH_STYLE_WINDOWS)), (Result{S_OK, "a\\b/c"}));
    EXPECT_EQ(onCopy("a/b", 64, convert(0)), (Result{S_FALSE, "a/b"}));

    // Without bit 31, bit 0 adds the dot and bit 1 chooses "so" over "dylib", so the values 0 to 3
    // cover each combination.
    EXPECT_STREQ(PathGetSharedLibraryExtensionA(0), "dylib");
    EXPECT_STREQ(PathGetSharedLibraryExtensionA(1), ".dylib");
    EXPECT_STREQ(PathGetSharedLibraryExtensionA(2), "so");
    EXPECT_STREQ(PathGetSharedLibraryExtensionA(3), ".so");
    EXPECT_STREQ(PathGetSharedLibraryExtensionA(PATH_SHARED_LIB_EXT_EXPLICIT_DLL), "dll");
    // With bit 31 set the dot comes from bit 2, as bits 0 and 1 hold the kind.
    EXPECT_STREQ(PathGetSharedLibraryExtensionA(PATH_SHARED_LIB_EXT_EXPLICIT_SO | PATH_SHARED_LIB_EXT_EXPLICIT_WITH_DOT), ".so");
    EXPECT_STREQ(PathGetSharedLibraryExtensionA(PATH_SHARED_LIB_EXT_EXPLICIT_DYLIB), "dylib");
    // Bit 31 alone leaves the kind at 0, which names no library type and gives null.
    EXPECT_EQ(PathGetSharedLibraryExtensionA(PATH_SHARED_LIB_EXT_EXPLICIT), nullptr);
    EXPECT_EQ(std::u16string(PathGetSharedLibraryExtensionW(3)), u".so");

    char buffer[8] = "x";
    EXPECT_EQ(PathCchCanonicalizeA(buffer, 8, "a\\..\\b"), S_FALSE); // not offered: never a success
}
