/*
 * Maps the Windows library-loading calls onto dlopen, dlsym and dlclose. A handle from either
 * narrow loader serves GetProcAddress for lookups and ends in FreeLibrary. Failed loads and
 * lookups return null and log the reason at debug level.
 */
#include "RDP/portability/WinLibrary.h"
#include "RDP/portability/WinLog.h"

#include <cstdio>
#include <dlfcn.h>

HMODULE LoadLibraryA(LPCSTR path)
{
    HMODULE library = path ? dlopen(path, RTLD_LAZY | RTLD_LOCAL) : nullptr;
    if (!library) wpl_log("hrdp.portability", kYLogLevelDebug, "LoadLibraryA: %s\n", path ? dlerror() : "no path");
    return library;
}

HMODULE LoadLibraryExA(LPCSTR path, HANDLE, DWORD)
{
    HMODULE library = path ? dlopen(path, RTLD_LAZY | RTLD_LOCAL) : nullptr;
    if (!library) wpl_log("hrdp.portability", kYLogLevelDebug, "LoadLibraryA: failed to open %s: %s\n", path ? path : "(null)", path ? dlerror() : "no path");
    return library;
}

FARPROC GetProcAddress(HMODULE library, LPCSTR name)
{
    if (!library || !name) return nullptr;
    // Clears any older error, so the text read after dlsym belongs to this lookup. A symbol whose
    // value really is null leaves no error, hence the fallback text.
    dlerror();
    void* symbol = dlsym(library, name);
    if (!symbol) {
        const char* reason = dlerror();
        wpl_log("hrdp.portability", kYLogLevelDebug, "GetProcAddress: could not find procedure %s: %s\n", name, reason ? reason : "null symbol");
    }
    return symbol;
}

// A null handle gives false without reaching dlclose, whose success value is 0.
BOOL FreeLibrary(HMODULE library) { return library && dlclose(library) == 0; }

HMODULE LoadLibraryW(LPCWSTR) { return nullptr; }
HMODULE LoadLibraryExW(LPCWSTR, HANDLE, DWORD) { return nullptr; }
void* AddDllDirectory(LPCWSTR) { return nullptr; }
BOOL RemoveDllDirectory(void*) { return FALSE; }
BOOL SetDefaultDllDirectories(DWORD) { return FALSE; }
