// Fuzzes the user-table reader: any file contents give entries or none, without reading past the
// file or the lines.

#include "RDP/encoding/Sam.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/hrdp-sam-fuzz-" + std::to_string(getpid());
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) return 0;
    fwrite(data, 1, size, out);
    fclose(out);
    SamTable* table = SamOpen(path.c_str(), TRUE);
    if (!table) return 0;
    SamFreeEntry(table, SamLookupUserA(table, "nobody"));
    const char16_t user[] = u"a";
    SamFreeEntry(table, SamLookupUserW(table, user, 2, nullptr, 0));
    SamClose(table);
    return 0;
}
