// Fuzzes the registry file reader with outside bytes: whatever the file holds, loading and every
// lookup end without a crash, and a string query never writes past the size it was given.

#include "RDP/portability/WinConfigurationFolder.h"
#include "RDP/portability/WinRegistry.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string& folder()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/wpl-registry-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return path;
}

void query(HKEY key, const char* name)
{
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size) != 0) return;
    for (DWORD room : {size, size + 1}) {
        std::vector<BYTE> buffer(room ? room : 1);
        DWORD given = room;
        RegQueryValueExA(key, name, nullptr, nullptr, buffer.data(), &given);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string file = folder() + "/HKLM.reg";
    FILE* out = fopen(file.c_str(), "wb");
    if (!out) return 0;
    fwrite(data, 1, size, out);
    fclose(out);
    wpl::setConfigurationFolder(folder());
    wpl::registryUnload();
    for (const char* subPath : {REGISTRY_KEY_NTLM, REGISTRY_KEY_LSA, REGISTRY_KEY_REMOTEFX, "A", ""}) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, subPath, 0, KEY_READ, &key) != 0) continue;
        for (const char* name : {"NTLMv2", "WorkstationName", "UseThreads", "a", ""}) query(key, name);
    }
    return 0;
}
