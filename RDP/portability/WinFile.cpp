/*
 * Lists folder entries by name pattern on top of opendir and readdir, behind the Windows search
 * calls. FindFirstFileA splits the path, opens the folder and allocates a record that serves as
 * the search handle; FindNextFileA reads on from that record, and FindClose releases it. Both
 * listing calls get their entries from one helper, which filters through FilePatternMatchA. The
 * remaining functions ignore their arguments and return a fixed failure value.
 */
#include "RDP/portability/WinFile.h"

#include "RDP/portability/WinFilePattern.h"

#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

namespace {

// State of one search, and what its HANDLE points to. It owns the open directory stream until
// FindClose.
struct FileSearch {
    DIR* directory;
    std::string path;
    std::string pattern;
};

// The next entry matching the search's pattern, "." and ".." left out; null at the end.
const dirent* nextMatch(FileSearch* search)
{
    while (const dirent* entry = readdir(search->directory)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        if (FilePatternMatchA(entry->d_name, search->pattern.c_str())) return entry;
    }
    return nullptr;
}

// Must run before the next readdir on the same stream, which may overwrite the entry.
void fill(WIN32_FIND_DATAA* findData, const dirent* entry)
{
    // The copy below stops one byte short of the field, so this zeroing supplies the terminator.
    std::memset(findData, 0, sizeof *findData);
    // Directory entry names fit 255 bytes; the field holds 259 and a terminator.
    std::strncpy(findData->cFileName, entry->d_name, MAX_PATH - 1);
}

} // namespace

HANDLE FindFirstFileA(LPCSTR pathPattern, WIN32_FIND_DATAA* findData)
{
    if (!pathPattern || !findData) return INVALID_HANDLE_VALUE;
    std::memset(findData, 0, sizeof *findData);
    const char* split = std::strrchr(pathPattern, '/');
    // A backslash counts only when there is no slash at all: "/a/b\c" searches "/a" for the
    // pattern "b\c".
    if (!split) split = std::strrchr(pathPattern, '\\');
    if (!split) return INVALID_HANDLE_VALUE;
    std::string path(pathPattern, size_t(split - pathPattern));
    if (path.empty()) path = "/";
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return INVALID_HANDLE_VALUE;
    DIR* directory = opendir(path.c_str());
    if (!directory) return INVALID_HANDLE_VALUE;
    auto* search = new FileSearch{directory, path, split + 1};
    const dirent* entry = nextMatch(search);
    if (!entry) {
        // No caller will get this handle, so the stream and the record are released here.
        FindClose(search);
        return INVALID_HANDLE_VALUE;
    }
    fill(findData, entry);
    return search;
}

BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* findData)
{
    if (!search || search == INVALID_HANDLE_VALUE || !findData) return FALSE;
    const dirent* entry = nextMatch(static_cast<FileSearch*>(search));
    // At the end findData keeps the previous entry, and the search stays open until FindClose.
    if (!entry) return FALSE;
    fill(findData, entry);
    return TRUE;
}

BOOL FindClose(HANDLE search)
{
    if (!search || search == INVALID_HANDLE_VALUE) return FALSE;
    auto* record = static_cast<FileSearch*>(search);
    closedir(record->directory);
    delete record;
    return TRUE;
}

HANDLE CreateFileA(LPCSTR, DWORD, DWORD, void*, DWORD, DWORD, HANDLE) { return INVALID_HANDLE_VALUE; }
HANDLE CreateFileW(LPCWSTR, DWORD, DWORD, void*, DWORD, DWORD, HANDLE) { return INVALID_HANDLE_VALUE; }
HANDLE FindFirstFileW(LPCWSTR, void*) { return INVALID_HANDLE_VALUE; }
HANDLE FindFirstFileExA(LPCSTR, int, void*, int, void*, DWORD) { return INVALID_HANDLE_VALUE; }
HANDLE FindFirstFileExW(LPCWSTR, int, void*, int, void*, DWORD) { return INVALID_HANDLE_VALUE; }
BOOL FindNextFileW(HANDLE, void*) { return FALSE; }
BOOL DeleteFileA(LPCSTR) { return FALSE; }
BOOL DeleteFileW(LPCWSTR) { return FALSE; }
BOOL ReadFile(HANDLE, void*, DWORD, DWORD*, void*) { return FALSE; }
BOOL WriteFile(HANDLE, const void*, DWORD, DWORD*, void*) { return FALSE; }
BOOL ReadFileEx(HANDLE, void*, DWORD, void*, void*) { return FALSE; }
BOOL ReadFileScatter(HANDLE, void*, DWORD, DWORD*, void*) { return FALSE; }
BOOL WriteFileEx(HANDLE, const void*, DWORD, void*, void*) { return FALSE; }
BOOL WriteFileGather(HANDLE, void*, DWORD, DWORD*, void*) { return FALSE; }
BOOL FlushFileBuffers(HANDLE) { return FALSE; }
BOOL SetEndOfFile(HANDLE) { return FALSE; }
DWORD SetFilePointer(HANDLE, LONG, LONG*, DWORD) { return INVALID_SET_FILE_POINTER; }
BOOL SetFilePointerEx(HANDLE, LONGLONG, LONGLONG*, DWORD) { return FALSE; }
BOOL LockFile(HANDLE, DWORD, DWORD, DWORD, DWORD) { return FALSE; }
BOOL LockFileEx(HANDLE, DWORD, DWORD, DWORD, DWORD, void*) { return FALSE; }
BOOL UnlockFile(HANDLE, DWORD, DWORD, DWORD, DWORD) { return FALSE; }
BOOL UnlockFileEx(HANDLE, DWORD, DWORD, DWORD, void*) { return FALSE; }
